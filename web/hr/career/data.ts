// The career reads the screens share, with the organisation's day. Succession plans are read only
// with the manage right; the catalogue only with the skills view right (else the matrix's own names
// are what the member can see).
import { queryOptions, useQuery, useQueryClient } from "@tanstack/react-query";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { usePermission } from "@/shell/member-context";
import { getHrmsOverview, hrKeys, STALE_MS } from "../kit/api";
import { useOrg } from "../kit/time-api";
import { getSkills, skillsKey } from "../profile/api";
import { careerKeys, getCareerGoals, getCareerPaths, getSkillMatrix, getSuccessionPlans, ENTRY_STALE_MS, refreshCareer } from "./api";
import type { MatrixRow } from "./rules";

export function useCareer() {
  const org = useOrg();
  const qc = useQueryClient();
  const manage = usePermission("hrms.career.manage");
  const catalogue = usePermission("hrms.skill.view");
  return {
    manage,
    readsCatalogue: catalogue,
    paths: useQuery({ queryKey: careerKeys.paths(org), queryFn: getCareerPaths, staleTime: ENTRY_STALE_MS }),
    goals: useQuery({ queryKey: careerKeys.goals(org), queryFn: () => getCareerGoals(), staleTime: ENTRY_STALE_MS }),
    plans: useQuery({ queryKey: careerKeys.plans(org), queryFn: () => getSuccessionPlans(), enabled: manage }),
    catalogue: useQuery({ queryKey: skillsKey(org), queryFn: getSkills, staleTime: 60_000, enabled: catalogue }),
    // The headcount the goal coverage is measured against: the hub's, over the caller's scope.
    overview: useQuery({ queryKey: hrKeys.overview(org), queryFn: getHrmsOverview, staleTime: STALE_MS.overview }),
    today: dayIn(new Date(), getDisplayTimeZone()),
    refresh: (skills = false) => refreshCareer(qc, skills),
  };
}
export type Career = ReturnType<typeof useCareer>;

// The skill matrix is read by the sections that show it, not by the page: its answer is large and
// comes last, and when it lands only those sections draw again.
const matrixQuery = (org: string | null) => queryOptions({ queryKey: careerKeys.matrix(org), queryFn: () => getSkillMatrix(), staleTime: ENTRY_STALE_MS });
export function useMatrix() {
  return useQuery(matrixQuery(useOrg()));
}

const rowCount = (rows: readonly MatrixRow[]) => rows.length;
/** The people goal coverage counts: the headcount in scope, else the matrix's people. */
export function useHeadcount(C: Career): number {
  const people = useQuery({ ...matrixQuery(useOrg()), select: rowCount }).data;
  return C.overview.data?.totalEmployees ?? people ?? 0;
}

// Distinct names per matrix answer (a stable function, so the cache keeps its result per answer).
const distinctNames = (rows: readonly MatrixRow[]) => {
  const names = new Set<string>();
  for (const r of rows) for (const s of r.skills) names.add(s.name);
  return names.size;
};

/** The number of skills shown as the catalogue's: the catalogue when readable, else the matrix's distinct names. */
export function useCatalogueSize(C: Career): number {
  const fromMatrix = useQuery({ ...matrixQuery(useOrg()), select: distinctNames }).data;
  return C.catalogue.data?.length ?? fromMatrix ?? 0;
}

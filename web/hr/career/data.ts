// The career reads the screens share, with the organisation's day. Succession plans are read only
// with the manage right; the catalogue only with the skills view right (else the matrix's own names
// are what the member can see).
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { usePermission } from "@/shell/member-context";
import { getEmployees, hrKeys, STALE_MS } from "../kit/api";
import { useOrg } from "../kit/time-api";
import { getSkills, skillsKey } from "../profile/api";
import { careerKeys, getCareerGoals, getCareerPaths, getSkillMatrix, getSuccessionPlans, refreshCareer } from "./api";

export function useCareer() {
  const org = useOrg();
  const qc = useQueryClient();
  const manage = usePermission("hrms.career.manage");
  const catalogue = usePermission("hrms.skill.view");
  const people = usePermission("hrms.employee.view");
  return {
    manage,
    readsCatalogue: catalogue,
    paths: useQuery({ queryKey: careerKeys.paths(org), queryFn: getCareerPaths }),
    goals: useQuery({ queryKey: careerKeys.goals(org), queryFn: () => getCareerGoals() }),
    plans: useQuery({ queryKey: careerKeys.plans(org), queryFn: () => getSuccessionPlans(), enabled: manage }),
    matrix: useQuery({ queryKey: careerKeys.matrix(org), queryFn: () => getSkillMatrix() }),
    catalogue: useQuery({ queryKey: skillsKey(org), queryFn: getSkills, staleTime: 60_000, enabled: catalogue }),
    employees: useQuery({
      queryKey: hrKeys.employees(org, { status: "active" }),
      queryFn: () => getEmployees({ status: "active" }),
      staleTime: STALE_MS.employees,
      enabled: people,
    }),
    today: dayIn(new Date(), getDisplayTimeZone()),
    refresh: (skills = false) => refreshCareer(qc, skills),
  };
}
export type Career = ReturnType<typeof useCareer>;

/** The number of skills shown as the catalogue's: the catalogue when readable, else the matrix's distinct names. */
export function catalogueSize(C: Career): number {
  if (C.catalogue.data) return C.catalogue.data.length;
  return new Set((C.matrix.data ?? []).flatMap((r) => r.skills.map((s) => s.name))).size;
}

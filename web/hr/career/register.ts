// What the career pages lend the shell at start: the reads My Career and the career page wait on
// longest (the caller's own record and the skill matrix), started as either view opens.
import type { QueryClient } from "@tanstack/react-query";
import { registerPageReads } from "@/shell/pages";
import { getMyEmployee, hrKeys, STALE_MS } from "../kit/api";
import { careerKeys, getSkillMatrix, MATRIX_STALE_MS } from "./api";

function startCareerReads(qc: QueryClient, org: string | null): void {
  void qc.prefetchQuery({ queryKey: hrKeys.me(org), queryFn: getMyEmployee, staleTime: STALE_MS.me });
  void qc.prefetchQuery({ queryKey: careerKeys.matrix(org), queryFn: () => getSkillMatrix(), staleTime: MATRIX_STALE_MS });
}

export function registerCareer(): void {
  registerPageReads("my-career", startCareerReads);
  registerPageReads("career", startCareerReads);
}

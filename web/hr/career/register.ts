// What the career pages lend the shell at start: the reads My Career and the career page wait on
// longest (the caller's own record and the skill matrix), started as either view is entered.
import { registerViewReads, type ViewEntry } from "@/shell/view-reads";
import { isViewAllowed } from "@/store/views";
import { getMyEmployee, hrKeys, STALE_MS } from "../kit/api";
import { careerKeys, getSkillMatrix, MATRIX_STALE_MS } from "./api";

function careerReads(view: string) {
  return ({ client, organisationId: org, member }: ViewEntry) => {
    // A view the member may not open reads nothing (its refusal would only raise an error toast).
    if (!isViewAllowed(view, member)) return;
    void client.prefetchQuery({ queryKey: hrKeys.me(org), queryFn: getMyEmployee, staleTime: STALE_MS.me });
    void client.prefetchQuery({ queryKey: careerKeys.matrix(org), queryFn: () => getSkillMatrix(), staleTime: MATRIX_STALE_MS });
  };
}

export function registerCareer(): void {
  registerViewReads("my-career", careerReads("my-career"));
  registerViewReads("career", careerReads("career"));
}

// What the career pages lend the shell at start: the reads My Career and the career page wait on,
// started as either view is entered.
import { registerViewReads, type ViewEntry } from "@/shell/view-reads";
import { isViewAllowed } from "@/store/views";
import { getMyEmployee, hrKeys, STALE_MS } from "../kit/api";
import { careerKeys, ENTRY_STALE_MS, getCareerGoals, getCareerPaths, getSkillMatrix } from "./api";

function careerReads(view: string) {
  return ({ client, organisationId: org, member }: ViewEntry) => {
    // A view the member may not open reads nothing (its refusal would only raise an error toast).
    if (!isViewAllowed(view, member)) return;
    // The small reads the page needs before it draws anything leave first: the service answers
    // them in a moment, while the matrix takes it a while to compute and to carry. Sent after the
    // matrix they waited behind it, and the whole page was drawn only once it had arrived.
    void client.prefetchQuery({ queryKey: hrKeys.me(org), queryFn: getMyEmployee, staleTime: STALE_MS.me });
    void client.prefetchQuery({ queryKey: careerKeys.paths(org), queryFn: getCareerPaths, staleTime: ENTRY_STALE_MS });
    void client.prefetchQuery({ queryKey: careerKeys.goals(org), queryFn: () => getCareerGoals(), staleTime: ENTRY_STALE_MS });
    void client.prefetchQuery({ queryKey: careerKeys.matrix(org), queryFn: () => getSkillMatrix(), staleTime: ENTRY_STALE_MS });
  };
}

export function registerCareer(): void {
  registerViewReads("my-career", careerReads("my-career"));
  registerViewReads("career", careerReads("career"));
}

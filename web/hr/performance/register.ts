// What the performance pages lend the shell at start: the cycle page's reads, started as its view is
// entered rather than after its first render (every review of the organisation is a long read).
import { prefetchAll, registerViewReads } from "@/shell/view-reads";
import { isViewAllowed } from "@/store/views";
import { cyclePageReads } from "./api";

export function registerPerformance(): void {
  registerViewReads("performance-reviews", ({ client, organisationId, member }) => {
    // A member the page refuses reads nothing (the refusal would only raise an error toast).
    if (!isViewAllowed("performance-reviews", member)) return;
    prefetchAll(client, cyclePageReads(organisationId));
  });
}

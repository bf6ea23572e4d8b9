import { afterEach, describe, expect, it, vi } from "vitest";
import { QueryClient, QueryObserver } from "@tanstack/react-query";
import { ApiError } from "@/api/errors";
import { dashboardReads, startDashboardReads } from "./reads";

let answer: (path: string) => unknown = () => [];
const asked: string[] = [];
vi.mock("@/api/client", () => ({
  apiRequest: async (path: string) => {
    asked.push(path);
    return answer(path);
  },
}));

const ORG = "org-1";
const TODAY = "2026-03-10";
const settle = () => new Promise((r) => setTimeout(r, 0));
const client = () => new QueryClient({ defaultOptions: { queries: { retry: false } } });
/** The page showing a list: an observer subscribing as useQuery does on mount. */
const mount = (qc: QueryClient, options: object) => {
  const o = new QueryObserver(qc, options as never);
  const stop = o.subscribe(() => {});
  return { o, stop };
};
const count = (path: string) => asked.filter((p) => p === path).length;

afterEach(() => {
  asked.length = 0;
  answer = () => [];
});

describe("the entry's reads and the page's own", () => {
  it("asks for every list once when entered, and the page mounting after the answers asks for none again", async () => {
    const qc = client();
    startDashboardReads({ client: qc, organisationId: ORG, member: null }, TODAY);
    // Sent at once, not after a wait: they leave before the page renders.
    expect(asked).toHaveLength(11);
    await settle();
    const reads = dashboardReads(ORG, TODAY);
    const mounted = Object.values(reads).map((r) => mount(qc, r));
    await settle();
    expect(asked).toHaveLength(11);
    expect(mounted.every(({ o }) => o.getCurrentResult().status === "success")).toBe(true);
    mounted.forEach(({ stop }) => stop());
  });

  it("a list the entry failed to read keeps its failure for its own retry instead of being asked again on mount", async () => {
    const qc = client();
    answer = (p) => {
      if (p === "/todos") throw new ApiError(400, "To-dos are down");
      return [];
    };
    startDashboardReads({ client: qc, organisationId: ORG, member: null }, TODAY);
    await settle();
    const { todos, leaves } = dashboardReads(ORG, TODAY);
    const t = mount(qc, todos);
    const l = mount(qc, leaves);
    await settle();
    expect(count("/todos")).toBe(1);
    expect(t.o.getCurrentResult().status).toBe("error");
    expect(l.o.getCurrentResult().status).toBe("success");
    answer = () => [];
    await t.o.refetch();
    expect(count("/todos")).toBe(2);
    expect(t.o.getCurrentResult().status).toBe("success");
    t.stop();
    l.stop();
  });

  it("a server failure is tried once more, a refusal is not", async () => {
    const qc = client();
    answer = (p) => {
      if (p === "/todos") throw new ApiError(500, "down");
      if (p === "/hrms/payroll/periods") throw new ApiError(403, "no");
      return [];
    };
    vi.useFakeTimers();
    startDashboardReads({ client: qc, organisationId: ORG, member: null }, TODAY);
    await vi.advanceTimersByTimeAsync(5_000);
    vi.useRealTimers();
    expect(count("/todos")).toBe(2);
    expect(count("/hrms/payroll/periods")).toBe(1);
  });
});

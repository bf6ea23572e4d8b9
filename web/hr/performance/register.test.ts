import { describe, expect, it, vi } from "vitest";
import { QueryClient } from "@tanstack/react-query";
import type { MemberContext } from "@/api/permissions";
import { apiRequest } from "@/api/client";
import { startViewReads } from "@/shell/view-reads";
import { perfKeys } from "./api";
import { registerPerformance } from "./register";

vi.mock("@/api/client", async (orig) => ({ ...(await orig<typeof import("@/api/client")>()), apiRequest: vi.fn().mockResolvedValue([]) }));

const member = (permissions: string[]) => ({ id: "m", organisationId: "o", permissions, dataScopes: [], isSuperAdmin: false }) as unknown as MemberContext;

describe("the cycle page's reads on entering its view", () => {
  registerPerformance();
  it("leave in the same call, the short lists before every review", async () => {
    vi.mocked(apiRequest).mockClear();
    const client = new QueryClient();
    startViewReads("performance-reviews", { client, organisationId: "o", member: member(["hrms.performance.view"]) });
    expect(vi.mocked(apiRequest).mock.calls.map((c) => c[0])).toEqual(["/hrms/performance/cycles", "/hrms/employees", "/hrms/performance/reviews"]);
    // The page's own queries then find the answers rather than asking again.
    await vi.waitFor(() => expect(client.getQueryData(perfKeys.reviews("o"))).toEqual([]));
    expect(client.getQueryData(perfKeys.cycles("o"))).toEqual([]);
  });
  it("are not started for a member the page refuses", () => {
    vi.mocked(apiRequest).mockClear();
    startViewReads("performance-reviews", { client: new QueryClient(), organisationId: "o", member: member(["hrms.access"]) });
    expect(apiRequest).not.toHaveBeenCalled();
  });
});

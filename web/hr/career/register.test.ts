import { describe, expect, it, vi } from "vitest";
import { QueryClient } from "@tanstack/react-query";
import type { MemberContext } from "@/api/permissions";
import { apiRequest } from "@/api/client";
import { startViewReads } from "@/shell/view-reads";
import { careerKeys } from "./api";
import { registerCareer } from "./register";

vi.mock("@/api/client", async (orig) => ({ ...(await orig<typeof import("@/api/client")>()), apiRequest: vi.fn().mockResolvedValue([]) }));

const member = (permissions: string[]) => ({ id: "m", organisationId: "o", permissions, dataScopes: [], isSuperAdmin: false }) as unknown as MemberContext;

describe("career's reads on entering its views", () => {
  registerCareer();
  it.each([
    ["my-career", ["hrms.access"], true],
    ["career", ["hrms.career.view"], true],
    ["my-career", ["collaboration.access"], false],
  ])("%s with %j reads the matrix: %s", async (view, permissions, reads) => {
    vi.mocked(apiRequest).mockClear();
    const client = new QueryClient();
    startViewReads(view, { client, organisationId: "o", member: member(permissions) });
    const paths = vi.mocked(apiRequest).mock.calls.map((c) => c[0]);
    expect(paths.includes("/hrms/career/skills/matrix")).toBe(reads);
    if (reads) {
      // What the page draws first leaves ahead of the matrix, which the service is slow to answer.
      expect(paths).toEqual(["/hrms/employees/me", "/hrms/career/paths", "/hrms/career/goals", "/hrms/career/skills/matrix"]);
      // The page's own query then finds the answer rather than asking again.
      await vi.waitFor(() => expect(client.getQueryData(careerKeys.matrix("o"))).toEqual([]));
    }
  });
});

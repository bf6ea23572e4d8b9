import { afterEach, describe, expect, it, vi } from "vitest";
import { QueryClient, QueryObserver } from "@tanstack/react-query";
import type { MemberContext } from "@/api/permissions";
import { ApiError } from "@/api/errors";
import { normaliseBrief } from "./brief";
import { homeReads, startHomeReads, takeBrief } from "./reads";

// Each read answers when the test says so, so what leaves before which answer can be seen.
const asked: string[] = [];
const waiting = new Map<string, Array<() => void>>();
let answer: (path: string) => unknown = () => [];
let held: RegExp | null = null;
vi.mock("@/api/client", async () => ({
  ApiError: (await import("@/api/errors")).ApiError,
  apiRequest: async (path: string) => {
    asked.push(path);
    if (held?.test(path)) await new Promise<void>((r) => waiting.set(path, [...(waiting.get(path) ?? []), r]));
    return answer(path);
  },
}));
vi.mock("@/api/auth", () => ({ getMe: async () => ({ id: "u1" }) }));

const ORG = "org-1";
const settle = () => new Promise((r) => setTimeout(r, 0));
const client = () => new QueryClient({ defaultOptions: { queries: { retry: false } } });
const release = async (path: string) => {
  for (const r of waiting.get(path) ?? []) r();
  waiting.delete(path);
  await settle();
};
/** A card showing a read: an observer subscribing as useQuery does on mount. */
const mount = (qc: QueryClient, options: object) => {
  const o = new QueryObserver(qc, options as never);
  return { o, stop: o.subscribe(() => {}) };
};
const member = (permissions: string[] = []) => ({ permissions, roleCategory: "staff" }) as unknown as MemberContext;
const count = (path: string) => asked.filter((p) => p === path).length;

const PROJECTS = [
  { id: "p1", name: "Old", status: "archived" },
  { id: "p2", name: "A", status: "active" },
  { id: "p3", name: "B", status: "active" },
  { id: "p4", name: "C", status: "active" },
  { id: "p5", name: "D", status: "active" },
];
const CHANNELS = [
  { id: "c1", name: "general", type: "public" },
  { id: "c2", name: "random", type: "public" },
];
const answers = (path: string): unknown => {
  if (path === "/projects") return PROJECTS;
  if (path === "/channels") return CHANNELS;
  if (path === "/hrms/employees/me") return { id: "e1", firstName: "Milo", lastName: "M" };
  if (path.startsWith("/channels/")) return [{ id: "m1", content: "hi", senderId: "u2", createdAt: "2026-01-01T00:00:00Z" }];
  if (path === "/ai/daily-digest") return { sections: [] };
  return [];
};

afterEach(() => {
  // A brief an entry left untaken would be the next test's.
  void takeBrief("none");
  asked.length = 0;
  waiting.clear();
  held = null;
  answer = () => [];
});

describe("entering the member home", () => {
  it("asks every read that needs no other's answer at once, and each dependent read as soon as its parent answers", async () => {
    answer = answers;
    held = /^\/(projects|channels|hrms\/employees\/me)$/;
    const qc = client();
    startHomeReads("member", { client: qc, organisationId: ORG, member: member() });
    await settle();
    expect(new Set(asked)).toEqual(
      new Set([
        "/todos",
        "/meetings",
        "/projects",
        `/organisations/${ORG}/members`,
        "/hrms/employees/me",
        "/notifications?limit=50",
        "/hrms/employees/birthdays?days=7",
        "/channels",
        "/ai/daily-digest",
      ]),
    );
    // Only the four projects the card lists, active first, have their tasks read.
    await release("/projects");
    expect(asked.filter((p) => p.endsWith("/tasks")).sort()).toEqual(["/projects/p2/tasks", "/projects/p3/tasks", "/projects/p4/tasks", "/projects/p5/tasks"]);
    await release("/channels");
    expect(asked.filter((p) => p.includes("/messages"))).toEqual(["/channels/c1/messages?limit=1", "/channels/c2/messages?limit=1"]);
    await release("/hrms/employees/me");
    expect(asked.some((p) => p.startsWith("/hrms/attendance?employeeId=e1&"))).toBe(true);
  });

  it("the cards mounting after the entry's answers ask for nothing again, and each shows its answer", async () => {
    answer = answers;
    const qc = client();
    startHomeReads("member", { client: qc, organisationId: ORG, member: member() });
    await settle();
    await settle();
    const before = asked.length;
    const cards = [
      homeReads.todos(ORG),
      homeReads.projects(ORG),
      homeReads.projectTasks("p2"),
      homeReads.channels(ORG),
      homeReads.previews(ORG, CHANNELS),
      homeReads.myEmployee(ORG),
      homeReads.attendance(ORG, "e1"),
      homeReads.birthdays(ORG),
    ].map((r) => mount(qc, r));
    await settle();
    expect(asked.slice(before)).toEqual([]);
    expect(cards.every(({ o }) => o.getCurrentResult().status === "success")).toBe(true);
    expect(qc.getQueryData(homeReads.previews(ORG, CHANNELS).queryKey)).toHaveLength(2);
    cards.forEach(({ stop }) => stop());
  });

  it("a read the entry failed keeps its failure for the card's own retry instead of being asked again on mount", async () => {
    answer = (p) => {
      if (p === "/hrms/employees/birthdays?days=7") throw new ApiError(500, "Birthdays are down");
      return answers(p);
    };
    const qc = client();
    startHomeReads("member", { client: qc, organisationId: ORG, member: member() });
    await settle();
    const t = mount(qc, homeReads.birthdays(ORG));
    await settle();
    expect(count("/hrms/employees/birthdays?days=7")).toBe(1);
    expect(t.o.getCurrentResult().status).toBe("error");
    answer = answers;
    await t.o.refetch();
    expect(t.o.getCurrentResult().status).toBe("success");
    t.stop();
  });

  it("without an employee record there is no attendance to ask for", async () => {
    answer = (p) => {
      if (p === "/hrms/employees/me") throw new ApiError(404, "No employee");
      return answers(p);
    };
    const qc = client();
    startHomeReads("member", { client: qc, organisationId: ORG, member: member() });
    await settle();
    await settle();
    expect(qc.getQueryData(homeReads.myEmployee(ORG).queryKey)).toBeNull();
    expect(asked.some((p) => p.startsWith("/hrms/attendance"))).toBe(false);
  });
});

describe("entering the administration home", () => {
  it.each([
    ["with the audit right, the activity too", ["admin.audit.view"], true],
    ["without it, no activity is asked for", [], false],
  ])("%s", async (_, permissions, audit) => {
    answer = answers;
    const qc = client();
    startHomeReads("admin", { client: qc, organisationId: ORG, member: member(permissions) });
    await settle();
    for (const p of [`/organisations/${ORG}/tickets`, `/organisations/${ORG}/assets`, "/hrms/onboarding", "/hrms/offboarding", "/channels", "/todos"])
      expect(asked).toContain(p);
    expect(asked.some((p) => p.startsWith("/time-entries?from="))).toBe(true);
    expect(asked).toContain("/notifications?unread=true&limit=1000");
    expect(asked.includes("/audit/events?take=50")).toBe(audit);
    // The member home's own cards are not the administrator's.
    expect(asked.some((p) => p.includes("/messages") || p.endsWith("/tasks") || p.includes("birthdays"))).toBe(false);
  });

  it.each(["grid", "recruiter", "hr"] as const)("the %s home starts none of these reads", async (kind) => {
    startHomeReads(kind, { client: client(), organisationId: ORG, member: member() });
    await settle();
    expect(asked).toEqual([]);
  });
});

describe("the brief started by the entry", () => {
  it.each([
    ["the first card of the same workspace takes it", "w1", 1_000, 1],
    ["a card of another workspace asks anew", "w2", 1_000, 2],
    ["a card asking long after the entry asks anew", "w1", 60_000, 2],
  ])("%s", async (_, workspace, later, asks) => {
    answer = answers;
    const { useMainStore } = await import("@/store/main");
    useMainStore.setState({ activeWorkspaceId: "w1" });
    startHomeReads("member", { client: client(), organisationId: ORG, member: member() }, 0);
    await takeBrief(workspace, later);
    expect(count("/ai/daily-digest")).toBe(asks);
    // Taken once: a refresh asks again.
    await takeBrief(workspace, later);
    expect(count("/ai/daily-digest")).toBe(asks + 1);
  });

  it("a failed brief is an empty brief, not a failure", async () => {
    answer = (p) => {
      if (p === "/ai/daily-digest") throw new ApiError(503, "busy");
      return answers(p);
    };
    startHomeReads("member", { client: client(), organisationId: ORG, member: member() });
    await expect(takeBrief(null)).resolves.toEqual(normaliseBrief(null));
  });
});

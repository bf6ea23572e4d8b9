import { describe, expect, it } from "vitest";
import { canChangeStatus, filterTickets, ticketCounts, ticketsCsv, type Ticket, type TicketFilters } from "./rules";

const t = (id: string, over: Partial<Ticket> = {}): Ticket => ({ id, subject: id, priority: "low", status: "new", createdAt: "2026-03-30T10:00:00Z", ...over });

describe("status rights", () => {
  const ticket = t("a", { assigneeRoleId: "r-it" });
  it.each<[string, Ticket, Parameters<typeof canChangeStatus>[1], boolean]>([
    ["holder of the assignee role", ticket, { roleIds: ["r-hr", "r-it"] }, true],
    ["holder of another role", ticket, { roleIds: ["r-hr"] }, false],
    ["super-administrator without the role", ticket, { isSuperAdmin: true, roleIds: [] }, true],
    ["a ticket routed to no role", t("b"), { roleIds: ["r-it"] }, false],
    ["no member context yet", ticket, null, false],
  ])("%s", (_, tk, me, want) => expect(canChangeStatus(tk, me)).toBe(want));
});

describe("filters and counters", () => {
  const now = Date.parse("2026-03-31T12:00:00Z");
  const list = [t("a", { priority: "urgent", status: "open" }), t("b", { status: "solved", createdAt: "2026-01-01T00:00:00Z" }), t("c", { status: "open" })];
  it.each<[string, Partial<TicketFilters>, string[]]>([
    ["none", {}, ["a", "b", "c"]],
    ["priority", { priority: "urgent" }, ["a"]],
    ["status", { status: "open" }, ["a", "c"]],
    ["period on the creation date", { period: "30" }, ["a", "c"]],
  ])("%s", (_, f, ids) => expect(filterTickets(list, { priority: "", status: "", period: "all", ...f }, now).map((x) => x.id)).toEqual(ids));
  it("counts by status", () => expect(ticketCounts(list)).toEqual({ new: 0, open: 2, pending: 0, solved: 1 }));
});

describe("export", () => {
  it("quotes every cell, doubles inner quotes, guards formulas and joins lines with LF", () => {
    const text = ticketsCsv([
      t("x", { subject: '=HYPERLINK("http://evil.test","go")', category: "it", assigneeRole: { name: "it_support", description: "IT desk" } }),
      t("y", { subject: 'Say "hi"', assigneeRole: { name: "hr" } }),
    ]);
    expect(text).toBe(
      [
        '"Subject","Category","Priority","Status","Assigned to","Created"',
        '"\'=HYPERLINK(""http://evil.test"",""go"")","it","low","new","IT desk","2026-03-30T10:00:00Z"',
        '"Say ""hi""","","low","new","hr","2026-03-30T10:00:00Z"',
      ].join("\n"),
    );
  });
});

import { describe, expect, it } from "vitest";
import {
  buildDirectory,
  counters,
  filterDirectory,
  freeAssets,
  inviteRoles,
  NO_FILTERS,
  roleChoices,
  rowActions,
  tabCounts,
  type DirectoryFilters,
  type DirectoryRow,
  type DirectorySources,
  type RowAction,
} from "./directory";

const NOW = new Date("2026-03-10T20:00:00Z"); // 01:30 on 11 March in Asia/Kolkata
const ZONE = "Asia/Kolkata";
const roles = [
  { id: "r-owner", name: "owner", roleCategory: "administrative" },
  { id: "r-admin", name: "org_admin", roleCategory: "administrative" },
  { id: "r-lead", name: "team_lead", roleCategory: "managerial" },
  { id: "r-mem", name: "member", roleCategory: "member" },
  { id: "r-guest", name: "visitor", roleCategory: "guest" },
  { id: "r-client", name: "Client Viewer", roleCategory: "member" },
];
const role = (id: string) => roles.find((r) => r.id === id)!;

function sources(): DirectorySources {
  return {
    memberships: [
      { id: "1", userId: "u-ada", role: role("r-owner"), createdAt: "2025-01-01T00:00:00Z" },
      { id: "2", userId: "u-ben", role: role("r-mem"), createdAt: "2026-03-01T00:00:00Z" },
      { id: "3", userId: "u-cy", role: role("r-lead"), createdAt: "2025-06-01T00:00:00Z" },
      { id: "4", userId: "u-dee", role: role("r-client"), createdAt: "2025-06-01T00:00:00Z" },
      { id: "5", userId: "u-eve", role: role("r-mem"), createdAt: "2025-06-01T00:00:00Z" },
      { id: "6", userId: "u-fay", role: role("r-guest"), createdAt: "2025-06-01T00:00:00Z" },
      { id: "7", userId: "u-gus", role: role("r-mem"), createdAt: "2025-06-01T00:00:00Z" },
    ],
    users: [
      { id: "u-ada", email: "ada@x.test", firstName: "Ada", lastName: "Lovelace", active: true },
      { id: "u-ben", email: "Ben.Stone@X.test", active: true },
      { id: "u-cy", email: "cy@x.test", firstName: "Cy", lastName: "Ng", active: true },
      { id: "u-dee", email: "dee@x.test", firstName: "Dee", active: false },
      { id: "u-eve", email: "eve@x.test", firstName: "Eve", active: true },
      { id: "u-fay", email: "fay@x.test", firstName: "Fay", active: true },
      // u-gus has no account record: the name falls back to the user id.
    ],
    roles,
    invitations: [
      { id: "i1", email: "ben.stone@x.test", roleId: "r-mem", status: "pending" },
      { id: "i2", email: "new@x.test", roleId: "r-guest", status: "pending", acceptUrl: "https://x.test/accept/i2" },
      { id: "i3", email: "old@x.test", roleId: "r-mem", status: "revoked" },
      { id: "i4", email: "ben.stone@x.test", roleId: "r-admin", status: "pending" },
    ],
    employees: [
      { id: "e-cy", userId: "u-cy", status: "active", offboardingCases: [{ id: "o1" }], departmentName: "Ops" },
      { id: "e-eve", userId: "u-eve", status: "active", department: { name: "Eng" }, designation: { title: "SRE" }, phone: "+91 1" },
      { id: "e-ada", userId: "u-ada", status: "active", departmentName: "Eng" },
    ],
    assets: [
      { id: "a1", name: "MacBook", category: "laptop", assetTag: "LT-1", currentAssignment: { assigneeUserId: "u-eve" } },
      { id: "a2", name: "Dell", category: "monitor", assetTag: "MN-1", status: "available" },
    ],
    // Whole days: this leave ends on the organisation's today (11 March in Kolkata, still 10 March in UTC).
    leave: [{ employeeId: "e-eve", startDate: "2026-03-11", endDate: "2026-03-11" }],
  };
}

const build = (s = sources(), self = "u-ben") => buildDirectory(s, { selfUserId: self, now: NOW, zone: ZONE });
const byKey = (rows: DirectoryRow[]) => Object.fromEntries(rows.map((r) => [r.key, r]));

describe("directory rows", () => {
  const rows = byKey(build());
  it.each<[string, string, Partial<DirectoryRow>]>([
    ["owner reads super admin", "m:1", { name: "Ada Lovelace", roleName: "super admin", owner: true, status: "active" }],
    ["invitation matched by e-mail in other case; name from the local part", "m:2", { name: "Ben.Stone", status: "invited", recent: true, self: true }],
    ["open offboarding case is an exit while the account is active", "m:3", { status: "terminated", roleName: "team lead", department: "Ops" }],
    ["deactivated account; external by role name", "m:4", { status: "inactive", external: true }],
    ["leave ending on the organisation's today", "m:5", { status: "on_leave", department: "Eng", designation: "SRE" }],
    ["external by category", "m:6", { external: true, status: "active" }],
    ["no account: the user id", "m:7", { name: "u-gus", email: "", status: "active" }],
    ["leftover invitation becomes a row", "i:i2", { kind: "invite", name: "new@x.test", status: "invited", roleName: "visitor", external: true, joined: null }],
  ])("%s", (_, key, want) => expect(rows[key]).toMatchObject(want));

  it("uses every invitation once: the second one for the same address stays a row, revoked ones never show", () => {
    expect(Object.keys(rows).filter((k) => k.startsWith("i:"))).toEqual(expect.arrayContaining(["i:i2", "i:i4"]));
    expect(rows["m:2"]!.invitation!.id).toBe("i1");
    expect(rows["i:i3"]).toBeUndefined();
  });

  it("matches by user id before e-mail", () => {
    const s = sources();
    s.invitations = [
      { id: "byMail", email: "eve@x.test", status: "pending" },
      { id: "byId", email: "other@x.test", userId: "u-eve", status: "pending" },
    ];
    const r = byKey(build(s));
    expect(r["m:5"]!.invitation!.id).toBe("byId");
    expect(r["i:byMail"]).toBeDefined();
  });

  it.each<[string, DirectorySources["leave"], string]>([
    ["the day after the leave is back to active", [{ employeeId: "e-eve", startDate: "2026-03-09", endDate: "2026-03-10" }], "active"],
    ["a leave starting today counts", [{ employeeId: "e-eve", startDate: "2026-03-11", endDate: "2026-03-20" }], "on_leave"],
    ["no HR data never fails the build", null, "active"],
  ])("%s", (_, leave, want) => {
    const s = sources();
    s.leave = leave;
    if (leave === null) s.employees = null;
    expect(byKey(build(s))["m:5"]!.status).toBe(want);
  });

  it("assets follow their holder and the rows sort by name in locale order", () => {
    const list = build();
    expect(byKey(list)["m:5"]!.assets.map((a) => a.id)).toEqual(["a1"]);
    expect(list.map((r) => r.name)).toEqual(["Ada Lovelace", "Ben.Stone", "ben.stone@x.test", "Cy Ng", "Dee", "Eve", "Fay", "new@x.test", "u-gus"]);
  });
});

describe("tabs, counters and filters", () => {
  const rows = build();
  it("counts every tab and the counters", () => {
    expect(tabCounts(rows)).toEqual({ all: 9, active: 3, inactive: 1, on_leave: 1, recent: 1, terminated: 1, invited: 3, external: 3 });
    expect(counters(rows)).toEqual({ total: 7, active: 3, onLeave: 1, recent: 1, pendingInvites: 3 });
  });
  it.each<[string, Partial<DirectoryFilters>, string[]]>([
    ["Exits tab", { tab: "terminated" }, ["m:3"]],
    ["External tab", { tab: "external" }, ["m:4", "m:6", "i:i2"]],
    ["department", { department: "Eng" }, ["m:1", "m:5"]],
    ["role by membership or invitation", { roleId: "r-guest" }, ["m:6", "i:i2"]],
    ["status filter inside a tab", { tab: "recent", status: "invited" }, ["m:2"]],
    ["asset type in any case", { assetType: "Laptop" }, ["m:5"]],
  ])("%s", (_, f, keys) => expect(filterDirectory(rows, { ...NO_FILTERS, ...f }).map((r) => r.key)).toEqual(keys));
});

describe("row actions", () => {
  const rows = byKey(build());
  const all = { manage: true, assignAssets: true };
  it.each<[string, string, { manage: boolean; assignAssets: boolean }, RowAction[]]>([
    ["the owner keeps role and membership", "m:1", all, ["view", "message", "email", "assign"]],
    ["oneself: no message, no removal", "m:2", all, ["view", "email", "assign", "role", "resend", "revoke"]],
    ["a phone adds Call", "m:5", all, ["view", "message", "email", "call", "assign", "role", "remove"]],
    ["without rights only the reading actions", "m:5", { manage: false, assignAssets: false }, ["view", "message", "email", "call"]],
    ["an invitation with a link", "i:i2", all, ["view", "email", "resend", "revoke", "copy"]],
    ["a plain member's view of an invitation", "i:i2", { manage: false, assignAssets: true }, ["view", "email", "copy"]],
  ])("%s", (_, key, rights, want) => expect(rowActions(rows[key]!, rights)).toEqual(want));
});

describe("dialog choices", () => {
  it.each<["member" | "external", string[]]>([
    ["member", ["r-owner", "r-admin", "r-lead", "r-mem", "r-client"]],
    ["external", ["r-guest"]],
  ])("invite roles in %s mode", (mode, ids) => expect(inviteRoles(roles, mode).map((r) => r.id)).toEqual(ids));
  it("role change lists administrative and managerial roles plus the current one", () =>
    expect(roleChoices(roles, "r-guest").map((r) => r.id)).toEqual(["r-owner", "r-admin", "r-lead", "r-guest"]));
  it("assigns only free assets, shown with their tag", () => expect(freeAssets(sources().assets)).toEqual([{ id: "a2", label: "Dell (MN-1)" }]));
});

import { describe, expect, it } from "vitest";
import {
  aiBadge,
  aiPosture,
  aiSwitches,
  auditQuery,
  filterChoices,
  filterMeetings,
  filterProjects,
  graceDays,
  groupRoles,
  isEditableRole,
  mailPosture,
  mfaPosture,
  NO_AUDIT_FILTERS,
  newerOffset,
  olderEnabled,
  permissionLabel,
  permissionModules,
  privilegedMembers,
  resourceText,
  roleBody,
  roleCounts,
  showingLine,
  storageBar,
  targetText,
  type ProjectFilter,
  type RoleLike,
} from "./section-rules";
import { eventText } from "./rules";
import { isViewAllowed } from "@/store/views";
import { HR_GROUPS, hrLinks, hrmsTabOf } from "./section-rules";

const role = (over: Partial<RoleLike>): RoleLike => ({ id: over.name ?? "r", name: "r", roleCategory: "administrative", ...over });

describe("roles", () => {
  it.each([
    // name, category, system, group, editable
    ["ops_lead", "administrative", false, "Administrative Roles", true],
    ["team_lead", "managerial", false, "Managerial Roles", true],
    ["org_admin", "administrative", true, "Administrative Roles", false],
    ["member", "member", false, "Restricted Roles", false],
    ["guest", "guest", false, "Restricted Roles", false],
    ["candidate", "candidate", false, "Restricted Roles", false],
  ] as const)("%s (%s, system %s) sits under %s, editable %s", (name, roleCategory, isSystem, group, editable) => {
    const r = role({ name, roleCategory, isSystem });
    const groups = groupRoles([r]);
    expect(groups.map((g) => g.group)).toEqual(["Administrative Roles", "Managerial Roles", "Restricted Roles"]);
    expect(groups.find((g) => g.roles.includes(r))?.group).toBe(group);
    expect(isEditableRole(r)).toBe(editable);
  });

  it.each([
    [0, 0, "0 permissions"],
    [3, 1, "3 permissions · 1 scope"],
    [1, 2, "1 permissions · 2 scopes"],
  ])("%i permissions and %i scopes read %s", (p, s, text) => {
    const r = role({
      rolePermissions: Array.from({ length: p }, (_, i) => ({ permissionId: `a.b${i}` })),
      roleScopes: Array.from({ length: s }, () => ({ module: "hrms", scope: "team" })),
    });
    expect(roleCounts(r)).toBe(text);
  });

  it("labels a two-part permission by its action and orders modules by locale", () => {
    const cat = [
      { id: "hrms.employee.view", module: "hrms", resource: "employee", action: "view" },
      { id: "dashboard.view", module: "dashboard", resource: "*", action: "view" },
      { id: "admin.user.manage", module: "admin", resource: "user", action: "manage" },
      { id: "Zeta.x", module: "Zeta", resource: "*", action: "x" },
      { id: "hrms.access", module: "hrms", resource: "*", action: "access" },
    ];
    const mods = permissionModules(cat);
    expect(mods.map((m) => m.module)).toEqual(["admin", "dashboard", "hrms", "Zeta"]);
    expect(mods[2].entries.map(permissionLabel)).toEqual(["employee.view", "access"]);
  });

  it("sends the trimmed name and description and drops scope rows without a module", () => {
    const body = roleBody({
      name: "  content_editor ",
      description: " edits ",
      roleCategory: "managerial",
      mfaRequired: true,
      permissionIds: ["hrms.employee.view"],
      scopes: [
        { module: " hrms ", scope: "team" },
        { module: "   ", scope: "own" },
        { module: "", scope: "organisation" },
      ],
    });
    expect(body).toEqual({
      name: "content_editor",
      description: "edits",
      roleCategory: "managerial",
      permissionIds: ["hrms.employee.view"],
      scopes: [{ module: "hrms", scope: "team" }],
      mfaRequired: true,
    });
  });
});

describe("policies and posture", () => {
  it.each([
    ["-1", null],
    ["0", 0],
    ["90", 90],
    ["91", null],
    ["", 0],
    ["abc", null],
    ["Infinity", null],
    ["14", 14],
  ])("grace %j gives %j", (text, days) => expect(graceDays(text)).toBe(days));

  it.each([
    [{}, { external: true, features: true }, "Enabled", "On · external allowed"],
    [{ aiEnabled: true, externalProcessingAllowed: false }, { external: true, features: false }, "Local only", "On · internal only"],
    [{ aiEnabled: false, externalProcessingAllowed: true }, { external: false, features: false }, "Disabled", "Disabled"],
    [null, { external: true, features: true }, "Enabled", "Unknown"],
  ])("AI policy %j: switches %j, badge %s, posture %s", (policy, switches, badge, posture) => {
    expect(aiSwitches(policy)).toEqual(switches);
    expect(aiBadge(policy)).toBe(badge);
    expect(aiPosture(policy)).toBe(posture);
  });

  const now = Date.parse("2026-06-01T00:00:00Z");
  it.each([
    [null, "Optional"],
    [{ required: false, enforcedAt: null }, "Optional"],
    [{ required: true, enforcedAt: "2026-06-05T00:00:00Z" }, "Grace period"],
    [{ required: true, enforcedAt: "2026-05-01T00:00:00Z" }, "Enforced"],
    [{ required: true, enforcedAt: null }, "Enforced"],
  ])("MFA policy %j reads %s", (p, text) => expect(mfaPosture(p, now)).toBe(text));

  it.each([
    [null, "Platform default"],
    [{ enabled: true }, "Custom SMTP"],
    [{ enabled: false }, "Disabled"],
  ])("mail server %j reads %s", (s, text) => expect(mailPosture(s)).toBe(text));

  it("reviews only members whose role holds an admin permission", () => {
    const roles = [
      role({ id: "owner", rolePermissions: [{ permissionId: "*" }] }),
      role({ id: "auditor", rolePermissions: [{ permissionId: "hrms.employee.view" }, { permissionId: "admin.audit.view" }] }),
      role({ id: "hr", rolePermissions: [{ permissionId: "hrms.employee.view" }] }),
      role({ id: "empty" }),
    ];
    const cat = [{ id: "admin.audit.view", module: "admin", resource: "audit", action: "view" }];
    const members = ["owner", "auditor", "hr", "empty"].map((id) => ({ id: `m-${id}`, role: { id } })).concat([{ id: "m-none", role: null as never }]);
    expect(privilegedMembers(members, roles, cat).map((m) => m.id)).toEqual(["m-owner", "m-auditor"]);
  });
});

describe("operations", () => {
  const projects = [
    { id: "a", status: "active" },
    { id: "h", status: "on-hold" },
    { id: "c", status: "completed" },
    { id: "x", status: "active", archived: true },
    { id: "s", status: "archived" },
    { id: "t", status: "active", isTemplate: true },
  ];
  it.each([
    ["active", ["a", "h", "c"]],
    ["status-active", ["a"]],
    ["status-on-hold", ["h"]],
    ["status-completed", ["c"]],
    ["archived", ["x", "s"]],
  ] as Array<[ProjectFilter, string[]]>)("projects filtered %s: %j (templates never)", (f, ids) => {
    expect(filterProjects(projects, f).map((p) => p.id)).toEqual(ids);
  });

  const meetings = [
    { id: "1", status: "scheduled" },
    { id: "2", status: "started" },
    { id: "3", status: "ended" },
  ];
  it.each([
    ["", ["1", "2", "3"]],
    ["scheduled", ["1"]],
    ["live", ["2"]],
    ["ended", ["3"]],
  ] as const)("meetings filtered %j: %j", (f, ids) => expect(filterMeetings(meetings, f).map((m) => m.id)).toEqual(ids));

  it.each([
    [70, 100, 70, "ok"],
    [71, 100, 71, "warn"],
    [90, 100, 90, "warn"],
    [91, 100, 91, "high"],
    [5, 0, 0, "ok"],
    [300, 100, 100, "high"],
  ])("%i of %i bytes: %i %% marked %s", (used, limit, percent, mark) => expect(storageBar(used, limit)).toEqual({ percent, mark }));
});

describe("audit log", () => {
  it("bounds From and To by the organisation's day, not the machine's", () => {
    // Kolkata is UTC+5:30 all year; the machine's zone plays no part.
    const q = new URLSearchParams(auditQuery("events", { ...NO_AUDIT_FILTERS, from: "2026-03-10", to: "2026-03-12" }, 0, "Asia/Kolkata"));
    expect(q.get("from")).toBe("2026-03-09T18:30:00.000Z");
    expect(q.get("to")).toBe("2026-03-12T18:29:59.999Z");
  });

  it.each([
    ["events", { first: "hrms", actor: "u1", resourceType: " file " }, 100, "take=50&skip=100&module=hrms&actorId=u1&resourceType=file"],
    ["actions", { first: "role", actor: "u1", resourceType: "" }, 0, "take=50&skip=0&action=role&userId=u1"],
    ["actions", { first: "", actor: "", resourceType: "  " }, 50, "take=50&skip=50"],
  ] as const)("%s with %j at %i asks %s", (tab, f, offset, query) => {
    expect(auditQuery(tab, { ...NO_AUDIT_FILTERS, ...f }, offset, "UTC")).toBe(query);
  });

  it("lists the fixed choices first, then the values present that are new", () => {
    expect(filterChoices(["user", "hrms"], ["hrms", "zoo", "", "asset", "zoo"])).toEqual(["user", "hrms", "asset", "zoo"]);
  });

  it.each([
    [49, false],
    [50, true],
    [0, false],
  ])("a page of %i rows enables Older: %s", (n, on) => expect(olderEnabled(n)).toBe(on));

  it.each([
    [0, 0],
    [30, 0],
    [50, 0],
    [120, 70],
  ])("Newer from offset %i goes to %i", (from, to) => expect(newerOffset(from)).toBe(to));

  it("writes the row texts", () => {
    expect(showingLine(20, 100)).toBe("Showing 20 records (offset 100)");
    expect(eventText("corvanta.hrms.leave_request.approved")).toBe("hrms leave request approved");
    expect(resourceText("file", "0123456789abcdef")).toBe("file · 01234567");
    expect(resourceText(null, null)).toBe("");
    expect(targetText("role", "0123456789abcdef")).toBe("role · 0123456789abcdef");
  });
});

describe("HR links", () => {
  const member = (permissions: string[]) => ({
    id: "m",
    organisationId: "o",
    permissions,
    dataScopes: [],
    isSuperAdmin: false,
    roleName: "r",
    roleCategory: "managerial",
  });
  it.each([
    [["hrms.leave.view"], [["Time & leave", ["Leave", "Calendar"]]]],
    [
      ["hrms.payroll.view", "hrms.ai.use"],
      [
        ["Time & leave", ["Calendar"]],
        ["Pay & benefits", ["Payroll"]],
        ["Operations", ["HR Copilot"]],
      ],
    ],
    [[], [["Time & leave", ["Calendar"]]]],
    [["hrms.*"], HR_GROUPS.map(([g, links]) => [g, links.map(([l]) => l)])],
  ])("%j shows %j", (permissions, shown) => {
    const m = member(permissions);
    expect(hrLinks((v) => isViewAllowed(v, m)).map(([g, links]) => [g, links.map(([l]) => l)])).toEqual(shown);
  });
});

describe("HR links open the hub's own tab", () => {
  it.each([
    ["leaves", "leave"],
    ["performance-reviews", "performance"],
    ["hr-copilot", "ai"],
    ["employees", "employees"],
    ["analytics", "analytics"],
  ])("the %s view opens the %s tab", (view, tab) => expect(hrmsTabOf(view)).toBe(tab));
});

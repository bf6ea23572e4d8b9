import { describe, expect, it } from "vitest";
import { can, hasAreaPermission, hasPermission, hasPermissionPrefix, permissionMatches, aiAllowed, type MemberContext } from "./permissions";

const member = (over: Partial<MemberContext> = {}): MemberContext => ({
  id: "u1",
  organisationId: "o1",
  permissions: [],
  dataScopes: [],
  isSuperAdmin: false,
  roleName: "Member",
  roleCategory: "managerial",
  ...over,
});

describe("permissionMatches", () => {
  it.each([
    ["*", "hrms.employee.view", true],
    ["hrms.employee.view", "hrms.employee.view", true],
    ["hrms.*", "hrms.employee.view", true],
    ["hrms.*.view", "hrms.employee.view", true],
    ["hrms.*.view", "hrms.employee.edit", false],
    ["hrms.employee", "hrms.employee.view", false],
    ["*.view", "qa.view", true],
    ["*.view", "hrms.employee.view", false],
    ["hrms.employee.view.extra", "hrms.employee.view", false],
    ["qa.*", "qa.view", true],
    ["interview.*", "hrms.employee.view", false],
  ])("%s grants %s: %s", (granted, wanted, ok) => {
    expect(permissionMatches(granted, wanted)).toBe(ok);
  });
});

describe("hasAreaPermission", () => {
  // Where the looser test and the segment-wise one part: "*.view" and "social.*.view" are not prefixes here,
  // while "social.*" reaches any depth and "socialx" never matches "social.x".
  it.each<[string[], string, boolean]>([
    [["*"], "email.domain.view", true],
    [["email.domain.view"], "email.domain.view", true],
    [["email.*"], "email.domain.view", true],
    [["email.domain.*"], "email.domain.view", true],
    [["email.domain.*"], "email.migration.view", false],
    [["email.*.view"], "email.domain.view", false],
    [["*.view"], "social.view", false],
    [["social"], "social.view", false],
    [["socialx.*"], "social.view", false],
    [["email.domain"], "email.domain.view", false],
    [[], "growth.view", false],
  ])("%j grants %s: %s", (permissions, wanted, ok) => {
    expect(hasAreaPermission(member({ permissions }), wanted)).toBe(ok);
  });

  it("holds nothing without a member", () => {
    expect(hasAreaPermission(null, "email.view")).toBe(false);
  });
});

describe("can", () => {
  const orgScope = member({ dataScopes: [{ module: "hrms", scope: "organisation" }] });
  const own = member({ permissions: ["collaboration.*"], dataScopes: [{ module: "collaboration", scope: "own" }] });
  const team = member({ permissions: ["collaboration.task.view"], dataScopes: [{ module: "*", scope: "team" }] });
  const dept = member({ permissions: [], dataScopes: [{ module: "hrms", scope: "department", scopeValue: "d1" }] });
  it.each([
    ["super admin passes everything", member({ isSuperAdmin: true }), "hrms.payroll.view", undefined, true],
    ["other organisation's record is refused", member({ permissions: ["*"] }), "qa.view", { resourceOrganisationId: "o2" }, false],
    ["organisation scope passes without the permission", orgScope, "hrms.employee.view", undefined, true],
    ["organisation scope only for its module", orgScope, "qa.view", undefined, false],
    ["own scope without context follows the permission", own, "collaboration.task.view", undefined, true],
    ["own scope refuses a record of someone else", own, "collaboration.task.view", { actorIds: ["u2"] }, false],
    ["own scope grants my record", own, "collaboration.task.view", { actorIds: ["u2", "u1"] }, true],
    ["team scope grants when team and actors meet", team, "collaboration.task.view", { actorIds: ["u7"], teamMemberIds: ["u7", "u8"] }, true],
    ["team scope refuses when they do not", team, "collaboration.task.view", { actorIds: ["u9"], teamMemberIds: ["u7"] }, false],
    ["department scope by department id", dept, "hrms.employee.view", { resourceDepartmentId: "d1" }, true],
    ["department scope by members", dept, "hrms.employee.view", { resourceDepartmentId: "d2", actorIds: ["a"], departmentMemberIds: ["a"] }, true],
    ["department scope refuses another department", dept, "hrms.employee.view", { resourceDepartmentId: "d2" }, false],
    ["no scopes at all: the permission decides", member({ permissions: ["qa.*"] }), "qa.edit", { actorIds: [] }, true],
    ["scopes of other modules: the permission decides", own, "qa.edit", { actorIds: [] }, false],
    ["no member context", null, "qa.view", undefined, false],
  ] as const)("%s", (_name, m, wanted, ctx, ok) => {
    expect(can(m, wanted, ctx)).toBe(ok);
  });
});

describe("hasPermissionPrefix", () => {
  it.each([
    [["hrms.employee.view"], "hrms.", true],
    [["hrms.*"], "hrms.employee.", true],
    [["hrms.employee.*"], "hrms.employee", true],
    [["hrms.leave.*"], "hrms.employee.", false],
    [["*"], "growth.", true],
    [["qa.view"], "hrms.", false],
  ])("%j with prefix %s: %s", (permissions, prefix, ok) => {
    expect(hasPermissionPrefix(member({ permissions }), prefix)).toBe(ok);
  });
});

it("hasPermission ignores data scopes", () => {
  expect(hasPermission(member({ dataScopes: [{ module: "hrms", scope: "organisation" }] }), "hrms.employee.view")).toBe(false);
});

it.each([
  [undefined, true],
  [{ aiEnabled: true }, true],
  [{ aiEnabled: false }, false],
  [{ externalProcessingAllowed: false }, false],
  [{ meetingSummaries: false }, false],
  [{ meetingTranscription: false }, true],
])("aiAllowed(meetingSummaries) with policy %j is %s", (aiPolicy, ok) => {
  expect(aiAllowed(member({ aiPolicy }), "meetingSummaries")).toBe(ok);
});

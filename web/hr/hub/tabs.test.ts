import { describe, expect, it } from "vitest";
import type { MemberContext } from "@/api/permissions";
import { hubAccess, selectedTab, visibleTabs } from "./tabs";

const m = (permissions: string[], isSuperAdmin = false): MemberContext => ({
  id: "m",
  organisationId: "o",
  permissions,
  dataScopes: [],
  isSuperAdmin,
  roleName: "r",
  roleCategory: "operational",
});

describe("hub tabs by role", () => {
  it.each([
    ["self-service", ["hrms.access", "hrms.leave.apply"], true, ["overview", "calendar"]],
    ["a single hrms permission opens the hub", ["hrms.department.view"], true, ["overview", "departments", "calendar"]],
    ["HR assistant", ["hrms.employee.view", "hrms.department.view", "hrms.designation.view"], true, ["overview", "employees", "departments", "calendar"]],
    ["no HR permission", ["chat.view"], false, ["overview", "calendar"]],
    ["a family wildcard", ["hrms.*"], true, null],
  ])("%s", (_, perms, access, tabs) => {
    expect(hubAccess(m(perms))).toBe(access);
    const v = visibleTabs(m(perms)).map((t) => t.id);
    if (tabs) expect(v).toEqual(tabs);
    else expect(v).toHaveLength(36);
  });

  it.each([
    [null, "overview"],
    ["calendar", "calendar"],
    ["employees", "overview"],
    ["payroll", "overview"],
  ])("stored %s lands on %s for self-service", (stored, want) => expect(selectedTab(stored, visibleTabs(m(["hrms.access"])))?.id).toBe(want));
  it("a hidden overview is impossible; a hidden stored tab falls back to the first visible", () =>
    expect(selectedTab("analytics", visibleTabs(m(["hrms.employee.view"])))?.id).toBe("overview"));
});

import { describe, expect, it } from "vitest";
import { formatMoney } from "./money";
import { departmentName, designationName, effectiveStatus, genderLabel, initials, reference, roleChoices, statusBadge } from "./records";

describe("effective status", () => {
  it.each([
    ["active", [], "active"],
    ["inactive", [], "inactive"],
    ["terminated", [], "terminated"],
    ["terminated", [{ status: "cancelled" }], "terminated"],
    ["active", [{ status: "initiated" }], "terminated"],
    ["inactive", [{ status: "in_progress" }], "terminated"],
    ["active", [{ status: "completed" }, { status: "cancelled" }], "active"],
  ])("%s with cases %j → %s", (status, cases, want) => expect(effectiveStatus({ status, offboardingCases: cases })).toBe(want));
});

describe("names and labels", () => {
  it.each([
    [{ department: { name: "Ops" }, departmentName: "Old" }, "Ops"],
    [{ department: null, departmentName: "Old" }, "Old"],
    [{}, "—"],
  ])("department of %j is %s", (e, want) => expect(departmentName(e)).toBe(want));
  it.each([
    [{ designation: { title: "Lead", name: "X" } }, "Lead"],
    [{ designation: { name: "Older" } }, "Older"],
    [{ designationName: "Flat" }, "Flat"],
    [{}, "—"],
  ])("designation of %j is %s", (e, want) => expect(designationName(e)).toBe(want));
  it.each([
    ["prefer_not_to_say", "Prefer not to say"],
    ["non_binary", "Non Binary"],
    [null, "—"],
  ])("gender %s → %s", (g, want) => expect(genderLabel(g)).toBe(want));
  it.each([
    ["Asha Rao Menon", "AR"],
    ["  milo ", "M"],
  ])("initials of %j", (n, want) => expect(initials(n)).toBe(want));
});

describe("status badges", () => {
  it.each([
    ["completed", "green", "completed"],
    ["draft", "amber", "draft"],
    ["manager_approved", "amber", "awaiting hr"],
    ["absent", "red", "absent"],
    ["on_hold", "neutral", "on hold"],
    [null, "neutral", "unknown"],
  ])("%s → %s %s", (s, tone, label) => expect(statusBadge(s)).toEqual({ tone, label }));
});

describe("references", () => {
  it.each([
    ["REQ", "ab-9", null, "REQ-2026-AB9"],
    ["REQ", "x1", null, "REQ-2026-0X1"],
    ["LN", "loan-77f3c", "2024-12-31T23:00:00Z", "LN-2024-F3C"],
    ["EXP", "9", "2025-01-02", "EXP-2025-009"],
  ] as const)("%s of %s created %s", (prefix, id, created, want) => expect(reference(prefix, id, created, 2026)).toBe(want));
});

describe("money", () => {
  it.each([
    [150000, "INR", "₹1,50,000.00"],
    [150000, null, "₹1,50,000.00"],
    [1234567.5, "usd", "$12,34,567.50"],
    [99, "ZZZZ", "ZZZZ 99.00"],
  ])("%d %s → %s", (n, c, want) => expect(formatMoney(n, c)).toBe(want));
});

describe("roles offered for an employee's login", () => {
  const roles = [
    { id: "r-owner", name: "Owner", roleCategory: "administrative", isSuperAdmin: true },
    { id: "r-member", name: "member", roleCategory: "managerial", isDefault: true },
    { id: "r-guest", name: "Guest", roleCategory: "guest" },
    { id: "r-ext", name: "Client", roleCategory: "external" },
    { id: "r-hr", name: "HR_manager", roleCategory: "managerial" },
    { id: "r-emp", name: "Employee" },
  ];
  it.each([
    [
      false,
      [
        ["", "Default role"],
        ["r-emp", "Employee"],
        ["r-hr", "HR Manager"],
        ["r-member", "Member (default)"],
      ],
    ],
    [
      true,
      [
        ["", "Default role"],
        ["r-emp", "Employee"],
        ["r-hr", "HR Manager"],
        ["r-member", "Member (default)"],
        ["r-owner", "Owner"],
      ],
    ],
  ])("a super administrator: %s", (superAdmin, want) => expect(roleChoices(roles, superAdmin)).toEqual(want));
});

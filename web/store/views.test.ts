import { expect, it } from "vitest";
import { isViewAllowed, VIEW_KEYS } from "./views";
import type { MemberContext } from "@/api/permissions";

const m = (permissions: string[]): MemberContext => ({
  id: "u",
  organisationId: "o",
  permissions,
  dataScopes: [],
  isSuperAdmin: false,
  roleName: "",
  roleCategory: "managerial",
});

it("knows every page key once", () => {
  expect(new Set(VIEW_KEYS).size).toBe(VIEW_KEYS.length);
});

it.each([
  ["inbox", null, true],
  ["settings", null, true],
  ["unknown-view", null, true],
  ["home", null, false],
  ["home", m(["hrms.access"]), true],
  ["channel", m(["collaboration.*"]), true],
  ["channel", m(["collaboration.channel.view"]), false],
  ["hrms", m(["hrms.leave.apply"]), true],
  ["interview", m(["interview.job.view"]), true],
  ["hr-dashboard", m(["hrms.leave.apply"]), false],
  ["admin", m(["interview.interview.evaluate"]), true],
  ["platform", m(["*"]), true],
  ["my-attendance", m(["hrms.attendance.checkin"]), true],
])("%s with %j → %s", (view, member, ok) => {
  expect(isViewAllowed(view, member)).toBe(ok);
});

import { expect, it } from "vitest";
import { landingView, sidebarLists, sidebarVariant } from "./nav";
import { isViewAllowed } from "@/store/views";
import type { MemberContext } from "@/api/permissions";

const m = (over: Partial<MemberContext>): MemberContext => ({
  id: "u",
  organisationId: "o",
  permissions: [],
  dataScopes: [],
  isSuperAdmin: false,
  roleName: "Member",
  roleCategory: "managerial",
  ...over,
});

it.each([
  [{ isSuperAdmin: true }, "admin"],
  [{ permissions: ["*"] }, "admin"],
  [{ roleName: "Thread moderator" }, "hr"],
  [{ roleName: "HR Admin", roleCategory: "administrative" }, "hr"],
  [{ roleName: "Office manager", roleCategory: "administrative" }, "admin"],
  [{ permissions: ["hrms.designation.view"] }, "hr"],
  [{ roleName: "Hiring-Manager" }, "recruiter"],
  [{ permissions: ["interview.job.view"] }, "recruiter"],
  [{ permissions: ["interview.job.view"], roleCategory: "candidate" }, "member"],
  [{ permissions: ["collaboration.*"] }, "member"],
])("%j → %s", (over, variant) => {
  expect(sidebarVariant(m(over))).toBe(variant);
});

it("filters by view permission, restriction, preference and duplicates", () => {
  const member = m({ permissions: ["*"], isSuperAdmin: true });
  const views = (g: { items: { view: string }[] }[]) => g.flatMap((x) => x.items.map((i) => i.view));
  const { top, bottom } = sidebarLists(member, {}, false);
  expect(views(top)).not.toContain("code");
  expect(views(top)).not.toContain("platform");
  expect(views(top).filter((v) => v === "tickets")).toHaveLength(1);
  expect(views(top).filter((v) => v === "interview")).toHaveLength(1);
  expect(views(bottom)).toContain("my-leaves");
  expect(views(sidebarLists(member, { showCodeWorkspace: true }, true).top)).toEqual(expect.arrayContaining(["code", "platform"]));

  const guest = m({ roleCategory: "guest", permissions: ["collaboration.*", "hrms.access"] });
  const g = sidebarLists(guest, {}, false);
  expect(views(g.top)).toEqual(["home", "email", "channel", "dm", "meeting", "canvas", "files"]);
  expect(g.bottom).toEqual([]);
});

it.each([
  ["no member context", null, "home"],
  ["an owner", m({ isSuperAdmin: true, permissions: ["*"] }), "home"],
  ["a member with the HR home", m({ permissions: ["hrms.access"] }), "home"],
  ["a guest", m({ roleCategory: "guest", roleName: "Guest", permissions: ["collaboration.access", "collaboration.channel.view"] }), "email"],
  ["a member with no permission", m({ roleCategory: "external", permissions: [] }), "email"],
])("%s lands on %s", (_, member, view) => {
  expect(landingView(member, {}, false)).toBe(view);
  // The landing is never refused, so "Back to home" cannot lead back to a refusal.
  if (member) expect(isViewAllowed(view, member)).toBe(true);
});

import { describe, expect, it } from "vitest";
import type { MemberContext } from "@/api/permissions";
import { ADMIN_GROUPS, ADMIN_SECTIONS, shownAdminSection, visibleAdminSections } from "./admin-sections";

const member = (permissions: string[], over: Partial<MemberContext> = {}): MemberContext => ({
  id: "m1",
  organisationId: "o1",
  permissions,
  dataScopes: [],
  isSuperAdmin: false,
  roleName: "Member",
  roleCategory: "managerial",
  ...over,
});
const ids = (m: MemberContext | null) => visibleAdminSections(m).map((s) => s.id);
const ALL = ADMIN_SECTIONS.map((s) => s.id);

describe("admin section visibility", () => {
  it.each<[string, MemberContext | null, string[]]>([
    ["only hrms.leave.view reaches HRMS", member(["hrms.leave.view"]), ["overview", "hrms"]],
    ["only interview.job.view reaches Recruitment", member(["interview.job.view"]), ["overview", "recruitment"]],
    ["hrms.* reaches every section an HR permission opens", member(["hrms.*"]), ["overview", "people", "hrms", "ai", "analytics"]],
    ["the bare module name covers its prefix", member(["hrms"]), ["overview", "hrms"]],
    ["a pattern of a longer module is not under the prefix", member(["hrmsx.*", "interviewer.view"]), ["overview"]],
    ["a wildcard segment grants segment-wise", member(["hrms.*.view"]), ["overview", "people", "hrms", "analytics"]],
    ["a scope alone opens no section", member([], { dataScopes: [{ module: "hrms", scope: "organisation" }] }), ["overview"]],
    [
      "segment-wise: admin.* grants the admin sections",
      member(["admin.*"]),
      ["overview", "organisation", "people", "ai", "security", "integrations", "notifications", "audit", "settings"],
    ],
    ["an ancestor without its wildcard grants nothing", member(["admin.organization"]), ["overview"]],
    ["* sees every section", member(["*"]), ALL],
    ["a super-administrator sees every section", member([], { isSuperAdmin: true }), ALL],
    ["no member context: no section", null, []],
  ])("%s", (_, m, want) => expect(ids(m)).toEqual(want));

  it("keeps the menu's groups in their order", () => {
    const groups = [...new Set(ADMIN_SECTIONS.map((s) => s.group))];
    expect(groups).toEqual(ADMIN_GROUPS);
  });
});

describe("shown admin section", () => {
  const hr = visibleAdminSections(member(["hrms.leave.view"]));
  it.each<[string, string | null, typeof hr, string | null]>([
    ["a visible stored section stays", "hrms", hr, "hrms"],
    ["a hidden stored section falls back to the first visible", "settings", hr, "overview"],
    ["an unknown section falls back too", "nowhere", hr, "overview"],
    ["no stored section starts at the first visible", null, hr, "overview"],
    ["nothing visible: none, and the page shows the notice", "overview", [], null],
  ])("%s", (_, stored, visible, want) => expect(shownAdminSection(stored, visible)?.id ?? null).toBe(want));
});

import { describe, expect, it } from "vitest";
import type { MemberContext } from "@/api/permissions";
import { adminEntries, localEntries, mergeAndFilter, searchQuery } from "./search-local";
import type { SearchEntry } from "./search-results";
import { formatDateTime } from "@/ui/dates";

const member = (over: Partial<MemberContext>): MemberContext => ({
  id: "m1",
  organisationId: "o1",
  permissions: [],
  dataScopes: [],
  isSuperAdmin: false,
  roleName: "Member",
  roleCategory: "general",
  ...over,
});

describe("local entries", () => {
  const entries = localEntries({
    channels: [
      { id: "c1", name: "general", type: "public" },
      { id: "d1", name: "Ada, Milo", type: "direct" },
    ],
    projects: [{ id: "p1", name: "Apollo", status: "on_hold" }],
    meetings: [
      { id: "mt1", title: "Stand-up", type: "meeting", status: "started" },
      { id: "mt2", title: "Retro", type: "meeting", status: "ended" },
      { id: "mt3", title: "Later", type: "meeting", status: "scheduled" },
      { id: "v1", title: "Lounge", type: "voice_room", status: "scheduled" },
    ],
    files: [{ id: "f1", name: "plan.pdf" }],
    members: [
      { id: "x1", userId: "u-me", role: null, createdAt: "" },
      {
        id: "x2",
        userId: "u-2",
        role: { id: "r", name: "HR Lead", roleCategory: "administrative" },
        createdAt: "",
        user: { id: "u-2", email: "hana@x.test", firstName: "Hana", lastName: "Ito" },
      },
    ],
    meUserId: "u-me",
  });
  const byKey = Object.fromEntries(entries.map((e) => [e.key, e]));

  it.each([
    ["channel:c1", "#general", "Workspace channel", "channel", { channelId: "c1" }],
    ["channel:d1", "Ada, Milo", "Direct message", "dm", { channelId: "d1" }],
    ["project:p1", "Apollo", "Status: on_hold", "project", { projectId: "p1" }],
    ["meeting:mt1", "Stand-up", "Live", "meeting", { meetingId: "mt1" }],
    ["meeting:mt2", "Retro", "Ended", "meeting", { meetingId: "mt2" }],
    ["meeting:mt3", "Later", "Upcoming", "meeting", { meetingId: "mt3" }],
    ["voice-room:v1", "Lounge", "Upcoming", "voice", { meetingId: "v1" }],
    ["file:f1", "plan.pdf", "Shared file", "files", {}],
    ["member:u-2", "Hana Ito", "HR Lead", "dm", {}],
  ])("%s → %s / %s opens %s", (key, title, subtitle, view, params) => {
    expect(byKey[key]).toMatchObject({ title, subtitle, view, params });
  });

  it("leaves the signer out and marks members for a direct conversation", () => {
    expect(byKey["member:u-me"]).toBeUndefined();
    expect(byKey["member:u-2"]!.memberUserId).toBe("u-2");
  });

  it("shows a scheduled time when the meeting has one", () => {
    const [e] = localEntries({ meetings: [{ id: "m", title: "Plan", status: "scheduled", scheduledAt: "2030-05-01T09:30:00Z" }] });
    expect(e!.subtitle).toBe(formatDateTime("2030-05-01T09:30:00Z"));
  });
});

describe("administration entries", () => {
  const labels = (m: MemberContext, allowed = true) => adminEntries(m, allowed).map((e) => e.title.replace("Admin: ", ""));
  it.each<[string, Partial<MemberContext>, string[]]>([
    ["nothing granted: overview only", {}, ["Overview"]],
    [
      "organisation settings",
      { permissions: ["admin.organization.settings"] },
      ["Overview", "Organisation", "AI", "Security & Compliance", "Integrations", "Notifications", "Settings"],
    ],
    [
      "hrms wildcard reaches the HR section and people through the segment rule",
      { permissions: ["hrms.*"] },
      ["Overview", "People", "HRMS", "AI", "Analytics"],
    ],
    ["a bare module name counts for its prefix", { permissions: ["interview"] }, ["Overview", "Recruitment"]],
    ["a permission under a prefix", { permissions: ["interview.job.create"] }, ["Overview", "Recruitment"]],
    ["another module's wildcard does not", { permissions: ["hrmsx.*"] }, ["Overview"]],
  ])("%s", (_name, over, want) => {
    expect(labels(member(over))).toEqual(want);
  });

  it("lists every section for a super administrator or a holder of *, and none without the admin view", () => {
    expect(labels(member({ isSuperAdmin: true }))).toHaveLength(16);
    expect(labels(member({ permissions: ["*"] }))).toHaveLength(16);
    expect(labels(member({ isSuperAdmin: true }), false)).toEqual([]);
  });

  it("opens the admin view at the section", () => {
    expect(adminEntries(member({ permissions: ["admin.audit.view"] }), true).at(-1)).toMatchObject({ view: "admin", params: { adminSection: "audit" } });
  });
});

describe("merge and filter", () => {
  const e = (key: string, type: string, title: string, extra: Partial<SearchEntry> = {}): SearchEntry => ({
    key,
    type,
    title,
    subtitle: "",
    preview: "",
    view: "home",
    params: {},
    ...extra,
  });
  const local = [e("channel:1", "channel", "#general"), e("project:9", "project", "Apollo"), e("user:u2", "member", "Hana")];
  const server = [e("channel:1", "channel", "general (server)", { preview: "Release notes" }), e("message:5", "message", "Deploy at noon")];
  const admin = [e("admin:audit", "admin", "Admin: Audit Logs")];

  it.each<[string, string, string, string[]]>([
    ["everything", "", "All", ["channel:1", "project:9", "user:u2", "message:5", "admin:audit"]],
    ["text in the preview", "release", "All", ["channel:1"]],
    ["text is case-insensitive", "APOLLO", "All", ["project:9"]],
    ["messages chip", "", "Messages", ["message:5"]],
    ["channels chip", "", "Channels", ["channel:1"]],
    ["members chip", "", "Members", ["user:u2"]],
    ["admin chip", "audit", "Admin", ["admin:audit"]],
    ["chip and text together", "noon", "Channels", []],
  ])("%s", (_n, text, chip, want) => {
    expect(mergeAndFilter([local, server, admin], text, chip as never).map((x) => x.key)).toEqual(want);
  });

  it("a later source replaces an earlier entry with the same key", () => {
    expect(mergeAndFilter([local, server], "", "All").find((x) => x.key === "channel:1")!.title).toBe("general (server)");
  });
});

describe("search query", () => {
  const startOf = new Date(2024, 2, 5, 0, 0, 0).toISOString();
  const endOf = new Date(2024, 2, 5, 23, 59, 59).toISOString();
  it.each<[string, string, string, object, Record<string, string | string[]> | null]>([
    ["nothing typed nor filtered", "", "All", {}, null],
    ["blank text", "   ", "All", {}, null],
    ["text", " plan ", "All", {}, { q: "plan" }],
    ["a type chip alone", "", "Messages", {}, { q: "", type: "message" }],
    ["members are never searched on the server", "ada", "Members", {}, null],
    ["admin is never searched on the server", "ada", "Admin", {}, null],
    ["a filter alone", "", "All", { workspaceId: "w1" }, { q: "", workspaceId: "w1" }],
    ["author and day", "x", "Files", { authorId: "u1", day: "2024-03-05" }, { q: "x", type: "file", authorId: "u1", from: startOf, to: endOf }],
    ["a malformed day is left out", "x", "All", { day: "05/03/2024" }, { q: "x" }],
  ])("%s", (_n, text, chip, filters, want) => {
    const q = searchQuery(text, chip as never, filters);
    if (want === null) return expect(q).toBeNull();
    expect(Object.fromEntries(new URLSearchParams(q!))).toEqual(want);
  });
});

// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import type { MemberContext } from "@/api/permissions";
import { CHECK_EVENT, RESULT_EVENT } from "@/desktop/update/controller";
import { canChangePassword, meetingSwitch, shownSection, startUpdateCheck, visibleSections, type CheckState } from "./rules";

const member = (permissions: string[], aiPolicy?: MemberContext["aiPolicy"]): MemberContext => ({
  id: "m",
  organisationId: "o",
  permissions,
  dataScopes: [],
  isSuperAdmin: false,
  roleName: "member",
  roleCategory: "member",
  aiPolicy,
});

describe("sections", () => {
  it.each([
    { perms: [], ids: ["account", "appearance", "notifications", "shortcuts", "privacy", "devices", "sessions", "meetings", "about"] },
    {
      perms: ["admin.organization.settings"],
      ids: ["account", "company", "appearance", "notifications", "shortcuts", "privacy", "devices", "sessions", "meetings", "integrations", "about"],
    },
    {
      perms: ["hrms.integration.view"],
      ids: ["account", "appearance", "notifications", "shortcuts", "privacy", "devices", "sessions", "meetings", "migration", "about"],
    },
  ])("with $perms", ({ perms, ids }) => expect(visibleSections(member(perms)).map((s) => s.id)).toEqual(ids));

  it.each([
    { section: null, perms: [], shown: "account" },
    { section: "developer", perms: [], shown: "account" },
    { section: "company", perms: [], shown: null },
    { section: "company", perms: ["admin.organization.settings"], shown: "company" },
    { section: "about", perms: [], shown: "about" },
    { section: "nonsense", perms: [], shown: null },
  ])("$section with $perms shows $shown", ({ section, perms, shown }) => expect(shownSection(section, member(perms))?.id ?? null).toBe(shown));
});

describe("meeting switch", () => {
  it.each([
    { pref: undefined, policy: undefined, saving: false, want: { checked: true, disabled: false, note: null } },
    { pref: false, policy: undefined, saving: false, want: { checked: false, disabled: false, note: null } },
    { pref: true, policy: undefined, saving: true, want: { checked: true, disabled: true, note: null } },
    {
      pref: true,
      policy: { meetingSummaries: false },
      saving: false,
      want: { checked: false, disabled: true, note: "AI meeting summaries are disabled by your organisation." },
    },
    {
      pref: true,
      policy: { meetingTranscription: false },
      saving: false,
      want: { checked: true, disabled: false, note: "Live transcription is disabled by your organisation." },
    },
    {
      pref: true,
      policy: { meetingSummaries: false, meetingTranscription: false },
      saving: false,
      want: { checked: false, disabled: true, note: "AI meeting summaries and live transcription are disabled by your organisation." },
    },
    {
      pref: true,
      policy: { aiEnabled: false },
      saving: false,
      want: { checked: false, disabled: true, note: "AI meeting summaries and live transcription are disabled by your organisation." },
    },
  ])("pref $pref, policy $policy, saving $saving", ({ pref, policy, saving, want }) => expect(meetingSwitch(pref, member([], policy), saving)).toEqual(want));
});

it.each([
  { current: "", next: "x".repeat(12), code: "", mfaEnabled: false, ok: false },
  { current: "old", next: "x".repeat(11), code: "", mfaEnabled: false, ok: false },
  { current: "old", next: "x".repeat(12), code: "", mfaEnabled: false, ok: true },
  { current: "old", next: "x".repeat(12), code: " ", mfaEnabled: true, ok: false },
  { current: "old", next: "x".repeat(12), code: "123456", mfaEnabled: true, ok: true },
  { current: "old", next: "x".repeat(12), code: "123456", mfaEnabled: true, busy: true, ok: false },
])("password change enabled: %o", ({ ok, ...f }) => expect(canChangePassword(f)).toBe(ok));

describe("update check", () => {
  afterEach(() => vi.useRealTimers());
  it.each(["latest", "available", "error"] as const)("ends with the answer %s", (answer) => {
    vi.useFakeTimers();
    const states: CheckState[] = [];
    const asked = vi.fn();
    window.addEventListener(CHECK_EVENT, asked, { once: true });
    startUpdateCheck((s) => states.push(s));
    expect(asked).toHaveBeenCalledTimes(1);
    window.dispatchEvent(new CustomEvent(RESULT_EVENT, { detail: "bogus" }));
    window.dispatchEvent(new CustomEvent(RESULT_EVENT, { detail: answer }));
    vi.advanceTimersByTime(20_000);
    window.dispatchEvent(new CustomEvent(RESULT_EVENT, { detail: "latest" }));
    expect(states).toEqual(["checking", answer]);
  });

  it("ends without a result after 15 seconds of silence", () => {
    vi.useFakeTimers();
    const states: CheckState[] = [];
    startUpdateCheck((s) => states.push(s));
    vi.advanceTimersByTime(14_999);
    expect(states).toEqual(["checking"]);
    vi.advanceTimersByTime(1);
    expect(states).toEqual(["checking", "idle"]);
  });
});

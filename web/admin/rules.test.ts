import { describe, expect, it } from "vitest";
import { formatDate } from "@/ui/dates";
import {
  attentionItems,
  canDeleteOrganisation,
  eventText,
  isPngOrJpeg,
  joinFrom,
  mailServerBody,
  relativeTime,
  splitFrom,
  validSignInEmail,
  type MailServerForm,
} from "./rules";

describe("needs your attention", () => {
  const both = { hr: true, recruitment: true };
  it.each<[string, Parameters<typeof attentionItems>[0], string[]]>([
    [
      "one of each is singular",
      { pendingLeave: 1, corrections: 1, offboardings: 1, tickets: 1 },
      ["1 leave request awaiting approval", "1 attendance correction to review", "1 offboarding case open", "1 support ticket open"],
    ],
    [
      "two take an s",
      { pendingLeave: 2, onboardings: 2, evaluations: 2, interviews: 2 },
      ["2 leave requests awaiting approval", "2 onboardings in progress", "2 interview evaluations pending", "2 interviews scheduled"],
    ],
    ["zero and missing counts are left out", { pendingLeave: 0, tickets: 3 }, ["3 support tickets open"]],
  ])("%s", (_, counts, want) => expect(attentionItems(counts, both).map((i) => i.title)).toEqual(want));

  it("keeps the fixed order and each area's items to its holders", () => {
    const counts = { tickets: 1, interviews: 1, evaluations: 1, offboardings: 1, onboardings: 1, corrections: 1, pendingLeave: 1 };
    expect(attentionItems(counts, both).map((i) => i.subtitle)).toEqual([
      "HRMS · Leave",
      "HRMS · Attendance",
      "HRMS · Onboarding",
      "HRMS · Offboarding",
      "Recruitment · Evaluations",
      "Recruitment · Sessions",
      "Support · Tickets",
    ]);
    expect(attentionItems(counts, { hr: false, recruitment: true }).map((i) => i.key)).toEqual(["evaluations", "interviews", "tickets"]);
    expect(attentionItems(counts, { hr: true, recruitment: false }).map((i) => i.key)).toEqual([
      "pendingLeave",
      "corrections",
      "onboardings",
      "offboardings",
      "tickets",
    ]);
  });
});

describe("relative time", () => {
  const now = Date.parse("2026-06-15T12:00:00Z");
  const ago = (ms: number) => new Date(now - ms).toISOString();
  it.each<[string, string]>([
    [ago(0), "now"],
    [ago(59_999), "now"],
    [ago(60_000), "1m ago"],
    [ago(59 * 60_000 + 59_999), "59m ago"],
    [ago(3_600_000), "1h ago"],
    [ago(23 * 3_600_000 + 3_599_999), "23h ago"],
    [ago(24 * 3_600_000), formatDate(ago(24 * 3_600_000))],
    ["not a date", ""],
  ])("%s → %s", (iso, want) => expect(relativeTime(iso, now)).toBe(want));
});

it.each([
  ["corvanta.member.role_changed", "member role changed"],
  ["organisation.profile_updated", "organisation profile updated"],
  ["xcorvanta.a", "xcorvanta a"],
])("event %s reads %s", (t, want) => expect(eventText(t)).toBe(want));

describe("mail server from", () => {
  it.each<[string | null, string, string]>([
    ['"Corvanta Mail" <noreply@corvanta.test>', "Corvanta Mail", "noreply@corvanta.test"],
    ["Corvanta <noreply@corvanta.test>", "Corvanta", "noreply@corvanta.test"],
    ["<noreply@corvanta.test>", "", "noreply@corvanta.test"],
    ["noreply@corvanta.test", "", "noreply@corvanta.test"],
    ['"Ops, Team" <ops@corvanta.test>', "Ops, Team", "ops@corvanta.test"],
    [null, "", ""],
  ])("splits %j", (from, name, address) => expect(splitFrom(from)).toEqual({ name, address }));

  it.each<[string, string, string]>([
    ["Corvanta Mail", "noreply@corvanta.test", '"Corvanta Mail" <noreply@corvanta.test>'],
    ["", "noreply@corvanta.test", "noreply@corvanta.test"],
    ["   ", " noreply@corvanta.test ", "noreply@corvanta.test"],
    ['Evil "Boss" <x@y> \\', "a@b.test", '"Evil Boss x@y" <a@b.test>'],
  ])("joins %j and %j", (name, address, want) => expect(joinFrom(name, address)).toBe(want));

  it("round-trips a stored value", () => {
    const { name, address } = splitFrom('"Corvanta" <noreply@corvanta.test>');
    expect(joinFrom(name, address)).toBe('"Corvanta" <noreply@corvanta.test>');
  });
});

describe("mail server body", () => {
  const form: MailServerForm = {
    host: " smtp.corvanta.test ",
    port: "587",
    user: " mailer ",
    pass: "",
    fromName: "Corvanta",
    fromAddress: "noreply@corvanta.test",
    secure: false,
    enabled: true,
  };
  it.each<[string, Partial<MailServerForm>, Record<string, unknown> | null]>([
    [
      "host and user trimmed, no password",
      {},
      { host: "smtp.corvanta.test", port: 587, secure: false, from: '"Corvanta" <noreply@corvanta.test>', enabled: true, user: "mailer" },
    ],
    [
      "a password only when filled",
      { pass: " s3cret ", user: "" },
      { host: "smtp.corvanta.test", port: 587, secure: false, from: '"Corvanta" <noreply@corvanta.test>', enabled: true, pass: " s3cret " },
    ],
    [
      "an invalid port is 0",
      { port: "70000", user: "" },
      { host: "smtp.corvanta.test", port: 0, secure: false, from: '"Corvanta" <noreply@corvanta.test>', enabled: true },
    ],
    [
      "a fractional port is 0",
      { port: "25.5", user: "" },
      { host: "smtp.corvanta.test", port: 0, secure: false, from: '"Corvanta" <noreply@corvanta.test>', enabled: true },
    ],
    ["missing host", { host: "  " }, null],
    ["missing port", { port: "" }, null],
    ["missing from address", { fromAddress: " " }, null],
  ])("%s", (_, over, want) => expect(mailServerBody({ ...form, ...over })).toEqual(want));
});

describe("logo bytes", () => {
  const bytes = (...b: number[]) => new Uint8Array(b);
  it.each<[string, Uint8Array, boolean]>([
    ["PNG", bytes(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0), true],
    ["JPEG", bytes(0xff, 0xd8, 0xff, 0xe0), true],
    ["a GIF renamed .png", new TextEncoder().encode("GIF89a\x01\x00"), false],
    ["a PNG cut short", bytes(0x89, 0x50, 0x4e, 0x47), false],
    ["SVG text", new TextEncoder().encode("<svg xmlns="), false],
    ["empty", bytes(), false],
  ])("%s", (_, head, want) => expect(isPngOrJpeg(head)).toBe(want));
});

describe("delete organisation button", () => {
  it.each<[string, boolean, string, boolean]>([
    ["owner, exact name", true, "Vorlumex Demo", true],
    ["owner, other letter case", true, "vorlumex demo", false],
    ["owner, extra blank", true, "Vorlumex Demo ", false],
    ["owner, nothing typed", true, "", false],
    ["not the owner", false, "Vorlumex Demo", false],
  ])("%s", (_, owner, typed, want) => expect(canDeleteOrganisation(owner, typed, "Vorlumex Demo")).toBe(want));
});

it.each<[string, boolean]>([
  ["new@corvanta.test", true],
  [" new@corvanta.test ", true],
  ["new@corvanta", false],
  ["@corvanta.test", false],
  ["new@.test", false],
  ["new corvanta@x.test", false],
])("sign-in address %j valid: %s", (s, want) => expect(validSignInEmail(s)).toBe(want));

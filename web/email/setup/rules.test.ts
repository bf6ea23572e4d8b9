import { describe, expect, it } from "vitest";
import type { Member } from "@/api/members";
import {
  ACTION_LABEL,
  CONFIRM_FAILED,
  STEPS,
  actionsFor,
  detectionLines,
  domainsFigure,
  filterContacts,
  grantCandidates,
  memberName,
  mxLine,
  pendingStep,
  pickToken,
  shareRows,
  providerButton,
  ruleBody,
  sourceProgress,
  stepOf,
  storageSize,
} from "./rules";

describe("migration stepper and actions", () => {
  it.each([
    ["draft", "Provider", ["Discover source mailboxes", "Cancel"]],
    ["discovering", "Discover", ["Discover source mailboxes", "Cancel"]],
    ["mapping", "Map", ["Start migration", "Cancel"]],
    ["running", "Run", ["Pause", "Run final reconciliation", "Cancel"]],
    ["paused", "DNS", ["Resume", "Cancel"]],
    ["reconciling", "Reconcile", ["Mark verified & complete", "Cancel"]],
    ["verifying", "Verify", ["Mark verified & complete", "Cancel"]],
    ["completed", "Verify", []],
    ["failed", "Run", ["Start migration", "Cancel"]],
    ["cancelled", "Run", []],
    ["queued-by-a-newer-service", "Run", ["Cancel"]],
  ])("%s: step %s, actions %j", (status, step, labels) => {
    expect(STEPS[stepOf(status)]).toBe(step);
    expect(actionsFor(status).map((a) => ACTION_LABEL[a])).toEqual(labels);
  });

  it.each([
    [{ messageDone: 0, messageTotal: 0, messageFailed: 0 }, "0/? done"],
    [{ messageDone: 40, messageTotal: 120, messageFailed: 0 }, "40/120 done"],
    [{ messageDone: 40, messageTotal: 120, messageFailed: 3 }, "40/120 done, 3 failed"],
  ])("source progress %j", (m, text) => expect(sourceProgress(m)).toBe(text));
});

describe("administration figures", () => {
  it.each([
    [{ messageBytes: 999_999, attachmentBytes: 1 }, "977 KB"],
    [{ messageBytes: 1_000_000, attachmentBytes: 1 }, "1.0 MB"],
    [{ messageBytes: 0, attachmentBytes: 0 }, "0 KB"],
    [{ messageBytes: 512, attachmentBytes: 0 }, "1 KB"],
    [{ messageBytes: 600_000_000, attachmentBytes: 400_000_000 }, "1000.0 MB"],
    [{ messageBytes: 600_000_000, attachmentBytes: 400_000_001 }, "1.0 GB"],
    [{ messageBytes: 2_345_000_000, attachmentBytes: 0 }, "2.3 GB"],
    [{ messageBytes: 10 }, "—"],
    [undefined, "—"],
  ])("storage %j is %s", (s, text) => expect(storageSize(s)).toBe(text));

  it.each([
    [3, 1, "3 (1)"],
    [0, 0, "0 (0)"],
    [2, undefined, "2 (—)"],
    [undefined, 1, "—"],
  ])("domains %s verified %s", (d, v, text) => expect(domainsFigure(d, v)).toBe(text));
});

describe("DNS detection texts", () => {
  it("falls back on every line when nothing was found", () => {
    const d = { spfRecords: [], dkimSelectors: [], mtaSts: {}, mx: [] };
    expect(detectionLines(d)).toEqual([
      ["MX provider", "none"],
      ["DNS provider", "unknown"],
      ["Registrar (guess)", "unknown — ask your admin"],
      ["SPF", "none"],
      ["DMARC", "none"],
      ["DKIM selectors", "none found"],
      ["MTA-STS", "none"],
      ["TLS-RPT", "none"],
    ]);
    expect(mxLine(d)).toBe("MX: ");
  });

  it("reads a full zone", () => {
    const d = {
      mxProvider: "Google",
      dnsProvider: "Cloudflare",
      registrarGuess: "Namecheap",
      spfRecords: ["v=spf1 a", "v=spf1 b"],
      dmarc: "v=DMARC1; p=none",
      dkimSelectors: [{ selector: "google" }, { selector: "s1" }],
      mtaSts: { txt: "v=STSv1; id=1" },
      tlsRpt: "v=TLSRPTv1",
      mx: [
        { host: "mx1.example.com", priority: 10 },
        { host: "mx2.example.com", priority: 20 },
      ],
    };
    expect(Object.fromEntries(detectionLines(d))).toMatchObject({
      SPF: "2 record(s)",
      DMARC: "present",
      "DKIM selectors": "google, s1",
      "MTA-STS": "present",
      "TLS-RPT": "present",
    });
    expect(mxLine(d)).toBe("MX: mx1.example.com (10), mx2.example.com (20)");
  });

  it("MTA-STS without its txt counts as absent", () => {
    expect(Object.fromEntries(detectionLines({ mtaSts: { txt: null } }))["MTA-STS"]).toBe("none");
  });
});

const member = (userId: string, user: Member["user"], roleCategory = "member"): Member => ({
  id: "m-" + userId,
  userId,
  role: { id: "r", name: roleCategory, roleCategory },
  createdAt: "",
  user,
});

describe("sharing", () => {
  it.each([
    [member("u1", { id: "u1", email: "ada@x.test", firstName: "Ada", lastName: "Lovelace" }), "Ada Lovelace"],
    [member("u1", { id: "u1", email: "ada@x.test", firstName: "Ada", lastName: null }), "Ada"],
    [member("u1", { id: "u1", email: "ada.l@x.test", firstName: " ", lastName: "" }), "ada.l"],
    [undefined, "0123456789ab".slice(0, 8)],
  ])("member name %#", (m, name) => expect(memberName(m, "0123456789ab")).toBe(name));

  it("offers members who are no guest, not the owner and not yet granted", () => {
    const u = (id: string) => ({ id, email: `${id}@x.test` });
    const members = [member("owner", u("owner")), member("granted", u("granted")), member("guest", u("guest"), "guest"), member("milo", u("milo"))];
    expect(grantCandidates(members, "owner", [{ userId: "granted", level: "read" }]).map((m) => m.userId)).toEqual(["milo"]);
  });
});

describe("filter rule body", () => {
  it.each([
    [{ name: "", from: " ", subject: "" }, 2, { name: "Rule 3", conditions: {}, actions: { archive: true } }],
    [{ name: "", from: "boss@x.test", subject: "" }, 0, { name: "Rule 1", conditions: { from: "boss@x.test" }, actions: { archive: true } }],
    [
      { name: " News ", from: "", subject: " weekly ", action: "markRead" as const },
      5,
      { name: "News", conditions: { subject: "weekly" }, actions: { markRead: true } },
    ],
  ])("%j with %s rules", (input, n, body) => expect(ruleBody(input, n)).toEqual(body));
});

describe("provider button", () => {
  it.each([
    [
      { oauth: true, configured: true },
      { kind: "OAuth 2.0", enabled: true, title: "Connect with OAuth" },
    ],
    [
      { oauth: true, configured: false },
      { kind: "OAuth 2.0", enabled: false, title: "Not configured on this deployment" },
    ],
    [
      { oauth: false, configured: false },
      { kind: "IMAP + SMTP", enabled: true },
    ],
  ])("%j", (p, state) => expect(providerButton(p)).toMatchObject(state));
});

describe("pending connection", () => {
  it.each([
    ["?connect=fromquery", "stored", "fromquery"],
    ["?connect=", "stored", "stored"],
    ["", "stored", "stored"],
    ["?connect=", "", null],
    ["?other=1", null, null],
  ])("query %j, stored %j → %j", (search, stored, token) => expect(pickToken(search, stored)).toBe(token));

  it("keeps the token when the confirmation fails, clears it on success or cancel", () => {
    const start = { token: "t", busy: false, error: null };
    const failed = pendingStep(pendingStep(start, { type: "confirm" }), { type: "failed" });
    expect(failed).toEqual({ token: "t", busy: false, error: CONFIRM_FAILED });
    expect(pendingStep(pendingStep(failed, { type: "confirm" }), { type: "confirmed" }).token).toBeNull();
    expect(pendingStep(failed, { type: "cancelled" }).token).toBeNull();
  });

  it.each([
    [{ token: null, busy: false, error: null }, "new", "new"],
    [{ token: "old", busy: false, error: CONFIRM_FAILED }, "new", "new"],
    [{ token: "old", busy: false, error: CONFIRM_FAILED }, null, "old"],
    [{ token: "old", busy: true, error: null }, "new", "old"],
  ])("a link arriving over %j with %j leaves %j", (s, found, token) => expect(pendingStep(s, { type: "found", token: found }).token).toBe(token));
});

describe("contacts filter", () => {
  const list = [
    { address: "ADA@x.test", name: "Ada", count: 1 },
    { address: "milo@x.test", name: "Milo Brandt", count: 2 },
    { address: "noname@x.test", name: null, count: 3 },
  ];
  it.each([
    ["", 3],
    ["ada", 1],
    ["BRANDT", 1],
    ["x.TEST", 3],
    ["nobody", 0],
  ])("%j matches %s", (q, n) => expect(filterContacts(list, q)).toHaveLength(n));
});

describe("rows kept across a refetch", () => {
  const a = { id: "1", status: "sent", lastError: null };
  const b = { id: "2", status: "failed", lastError: "421" };
  it("answers the previous list when nothing changed", () => {
    const prev = [a, b];
    expect(shareRows(prev, [{ ...a }, { ...b }])).toBe(prev);
  });
  it.each([
    ["a changed field", [{ ...a }, { ...b, status: "sent" }], [true, false]],
    ["a new row first", [{ id: "0", status: "sent", lastError: null }, { ...a }, { ...b }], [false, false, false]],
    ["a row gone", [{ ...a }], [true]],
    ["an added field", [{ ...a, extra: 1 }, { ...b }], [false, true]],
  ])("%s: a new list keeping only the unchanged rows", (_, next, kept) => {
    const prev = [a, b];
    const out = shareRows(prev, next);
    expect(out).not.toBe(prev);
    expect(out).toEqual(next);
    expect(out.map((r, i) => r === prev[i])).toEqual(kept);
  });
  it("takes the new list when there was none", () => {
    const next = [a];
    expect(shareRows(undefined, next)).toBe(next);
  });
});

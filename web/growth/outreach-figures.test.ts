import { describe, expect, it, vi } from "vitest";
import {
  approveAndSend,
  batchNotices,
  canSendBatch,
  defaultSequence,
  DEFAULT_SUBJECTS,
  initialTemplate,
  statusAction,
  templateSaveBody,
  type TemplateCampaign,
} from "./campaign";
import {
  aiKeyReady,
  auditEntity,
  auditFooter,
  bounceAlarming,
  csvName,
  exportSegment,
  funnelBars,
  providerLine,
  rangeQuery,
  customDefault,
  segmentCsv,
  smtpBody,
  smtpSavable,
  SMTP_BLANK,
  type SegmentRow,
} from "./figures";

const WEB = "https://corvanta.example";
const step = (delayDays: number, body: string, extra = {}) => ({ delayDays, body, ...extra });

describe("the default sequence", () => {
  it("has four steps with the exact paragraphs and the sign-off", () => {
    const steps = defaultSequence(WEB);
    expect(steps.map((s) => s.delayDays)).toEqual([0, 4, 9, 15]);
    expect(steps[3]!.body).toBe("Hi {{FirstName}},\n\nI'll close the loop here.\n\nBest,\nFounder, Corvanta\nhttps://corvanta.example");
    expect(steps[1]!.body).toBe(
      "Hi {{FirstName}},\n\nJust following up on my note.\n\nIs this something you're currently looking at at {{Company}}?\n\nBest,\nFounder, Corvanta\nhttps://corvanta.example",
    );
  });
});

describe("the email template", () => {
  const first = defaultSequence(WEB)[0]!.body;
  it.each<[string, TemplateCampaign, string, string]>([
    ["nothing set", {}, DEFAULT_SUBJECTS.join("\n"), first],
    ["empty subject list", { subjectTemplates: [], bodyTemplate: "" }, DEFAULT_SUBJECTS.join("\n"), first],
    ["own subjects and body", { subjectTemplates: ["A", "B"], bodyTemplate: "Body", sequenceSteps: [step(0, "Step")] }, "A\nB", "Body"],
    ["steps but no body", { sequenceSteps: [step(2, "Step one"), step(5, "Two")] }, DEFAULT_SUBJECTS.join("\n"), "Step one"],
  ])("opens with %s", (_, campaign, subjects, body) => {
    expect(initialTemplate(campaign, WEB)).toEqual({ subjects, body });
  });

  it.each<[string, TemplateCampaign, string, string, object]>([
    ["no steps → no steps sent", {}, " A \n\n B\n", "Hello", { subjectTemplates: ["A", "B"], bodyTemplate: "Hello" }],
    ["an empty body → null", {}, "A", "  \n", { subjectTemplates: ["A"], bodyTemplate: null }],
    [
      "steps → first replaced at day 0, others kept",
      { sequenceSteps: [step(3, "Old", { id: "s1" }), step(7, "Later")] },
      "A",
      "New",
      { subjectTemplates: ["A"], bodyTemplate: "New", sequenceSteps: [step(0, "New", { id: "s1" }), step(7, "Later")] },
    ],
  ])("saves: %s", (_, campaign, subjects, body, expected) => {
    expect(templateSaveBody(campaign, subjects, body)).toStrictEqual(expected);
  });

  it.each<[TemplateCampaign, boolean]>([
    [{}, false],
    [{ bodyTemplate: "  " }, false],
    [{ bodyTemplate: "Hi" }, true],
    [{ sequenceSteps: [step(0, "x")] }, true],
  ])("send batch offered for %j: %s", (c, offered) => expect(canSendBatch(c)).toBe(offered));
});

describe("campaign notices and actions", () => {
  it.each<[number, number, "page" | "list", string[]]>([
    [3, 0, "page", ["3 emails queued — sending one every 15s"]],
    [3, 2, "page", ["3 emails queued — sending one every 15s", "2 companies skipped — no email extracted yet"]],
    [0, 4, "list", ["0 emails queued — sending one every 15s · 4 skipped (no email)"]],
  ])("batch %i queued %i skipped on the %s", (queued, skippedNoEmail, where, texts) => {
    expect(batchNotices({ queued, skippedNoEmail }, where)).toEqual(texts);
  });
  it.each([
    ["DRAFT", "Activate", "resume"],
    ["PAUSED", "Resume", "resume"],
    ["ACTIVE", "Pause", "pause"],
  ])("%s offers %s", (status, label, call) => expect(statusAction(status)).toEqual({ label, call }));
  it("offers nothing on a completed campaign", () => expect(statusAction("COMPLETED")).toBeNull());

  it("approve & send goes on after a failed approval, but not after a failed save", async () => {
    const send = vi.fn(async () => "ok");
    await approveAndSend({ save: async () => 1, approve: async () => Promise.reject(new Error("Already approved")), send });
    expect(send).toHaveBeenCalledOnce();
    const send2 = vi.fn();
    await expect(approveAndSend({ save: () => Promise.reject(new Error("Bad subject")), approve: async () => 1, send: send2 })).rejects.toThrow("Bad subject");
    expect(send2).not.toHaveBeenCalled();
  });
});

describe("dashboard ranges", () => {
  it.each<[Parameters<typeof rangeQuery>, Record<string, string> | null]>([
    [["30d", "2026-01-01", "2026-01-05"], { range: "30d" }],
    [["today"], { range: "today" }],
    [["custom", "2026-01-01", "2026-01-05"], { range: "custom", from: "2026-01-01", to: "2026-01-05" }],
    [["custom", "2026-01-05", "2026-01-05"], { range: "custom", from: "2026-01-05", to: "2026-01-05" }],
    [["custom", "2026-01-06", "2026-01-05"], null],
    [["custom", "", "2026-01-05"], null],
  ])("%j → %j", (args, query) => expect(rangeQuery(...args)).toEqual(query));
  it("custom opens on the last 30 days", () => {
    expect(customDefault(new Date("2026-03-10T12:00:00Z"))).toEqual({ from: "2026-02-08", to: "2026-03-10" });
  });
});

describe("analytics", () => {
  it("drops the lost stages from the funnel and sizes bars by the largest shown", () => {
    const bars = funnelBars([
      { stage: "DISCOVERED", count: 40 },
      { stage: "NOT_NOW", count: 90 },
      { stage: "QUALIFIED", count: 10 },
      { stage: "NOT_INTERESTED", count: 5 },
      { stage: "DISQUALIFIED", count: 200 },
      { stage: "CUSTOMER", count: 0 },
    ]);
    expect(bars).toEqual([
      { stage: "DISCOVERED", count: 40, width: 1 },
      { stage: "QUALIFIED", count: 10, width: 0.25 },
      { stage: "CUSTOMER", count: 0, width: 0 },
    ]);
    expect(funnelBars([{ stage: "DISCOVERED", count: 0 }])[0]!.width).toBe(0);
  });
  it.each<[number | null, boolean]>([
    [5, false],
    [5.1, true],
    [null, false],
  ])("bounce %s %% flagged: %s", (rate, flagged) => expect(bounceAlarming(rate)).toBe(flagged));

  it.each([
    ["2026-03-01T23:59:59.999Z", "growth-analytics-industry-2026-03-01.csv"],
    ["2026-03-02T00:00:00.000Z", "growth-analytics-industry-2026-03-02.csv"],
    ["2026-03-02T05:00:00+05:30", "growth-analytics-industry-2026-03-01.csv"],
  ])("names the file for %s in UTC", (when, name) => expect(csvName("industry", new Date(when))).toBe(name));

  const row = (segment: string, over: Partial<SegmentRow> = {}): SegmentRow => ({
    segment,
    companies: 12,
    avgIcpScore: 71.5,
    demoPlus: 3,
    customers: 1,
    conversionRatePct: 8.3,
    ...over,
  });
  it("quotes every cell, guards formulas in names and keeps numbers", () => {
    expect(segmentCsv([row('Say "hi", co'), row("=HYPERLINK(1)"), row("-5 team", { conversionRatePct: -1 })])).toBe(
      '"segment","companies","avg_icp_score","demo_plus","customers","conversion_rate_pct"\n' +
        '"Say ""hi"", co","12","71.5","3","1","8.3"\n' +
        '"\'=HYPERLINK(1)","12","71.5","3","1","8.3"\n' +
        '"\'-5 team","12","71.5","3","1","-1"\n',
    );
  });
  it.each<[SegmentRow[], string | null, string | null, number]>([
    [[], null, "Nothing to export", 0],
    [[row("IT")], "/home/u/a.csv", "CSV exported", 1],
    [[row("IT")], null, null, 1],
  ])("exports %j rows with the save answering %s", async (rows, saved, notice, calls) => {
    const save = vi.fn(async (_text: string, _name: string) => saved);
    expect(await exportSegment(rows, "industry", new Date("2026-03-01T10:00:00Z"), save)).toBe(notice);
    expect(save).toHaveBeenCalledTimes(calls);
    if (calls) expect(save.mock.calls[0]![1]).toBe("growth-analytics-industry-2026-03-01.csv");
  });
});

describe("settings", () => {
  it.each([
    ["x".repeat(19), false],
    ["  " + "x".repeat(19) + "  \n", false],
    ["x".repeat(20), true],
    [" " + "x".repeat(20) + " ", true],
  ])("an AI key %j is savable: %s", (key, ok) => expect(aiKeyReady(key)).toBe(ok));

  const form = { ...SMTP_BLANK, host: " smtp.acme.in ", from: "sales@acme.in", user: "u" };
  it.each([
    [form, true],
    [{ ...form, host: " " }, false],
    [{ ...form, from: "" }, false],
    [{ ...form, port: "58a" }, false],
    [{ ...form, port: "" }, false],
  ])("smtp form %j savable: %s", (f, ok) => expect(smtpSavable(f)).toBe(ok));
  it("sends the password only when typed", () => {
    expect(smtpBody(form)).toStrictEqual({ host: "smtp.acme.in", port: 587, secure: false, user: "u", from: "sales@acme.in", enabled: true });
    expect(smtpBody({ ...form, pass: "s3cret " })).toMatchObject({ pass: "s3cret " });
  });
  it.each([
    [{ configured: true, host: "mail.acme.in", port: 465, secure: true, enabled: false }, "mail.acme.in:465 (TLS) (disabled)"],
    [{ configured: true, host: "mail.acme.in", port: 587, secure: false, enabled: true }, "mail.acme.in:587"],
    [{ configured: false, host: "x" }, "not configured"],
    [null, "not configured"],
  ])("provider line %j", (p, line) => expect(providerLine(p)).toBe(line));
  it.each([
    [0, 1, 0, "0 events · page 1 of 1"],
    [120, 3, 3, "120 events · page 3 of 3"],
  ])("audit footer %i events", (total, page, pages, text) => expect(auditFooter(total, page, pages)).toBe(text));
  it.each([
    ["company", "0123456789ab", "company (01234567)"],
    [null, null, "—"],
  ])("audit entity %s", (e, id, text) => expect(auditEntity(e, id)).toBe(text));
});

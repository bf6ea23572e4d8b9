import { describe, expect, it } from "vitest";
import { pageButtons, showingText } from "./pager";
import { ageText, passesDateFilter, sessionEnd } from "./dates";
import { applyLink } from "./apply-link";
import { inTab, matchesSearch, talentRow, timeInPool } from "./talent";
import type { Application, Candidate } from "./types";

describe("pager", () => {
  it.each<[number, number, Array<number | "…">]>([
    [1, 5, [1, 2, 3, 4, 5]],
    [3, 7, [1, 2, 3, 4, 5, 6, 7]],
    [6, 12, [1, 2, "…", 5, 6, 7, "…", 11, 12]],
    [1, 12, [1, 2, "…", 11, 12]],
    [12, 12, [1, 2, "…", 11, 12]],
    [3, 12, [1, 2, 3, 4, "…", 11, 12]],
    [4, 8, [1, 2, 3, 4, 5, "…", 7, 8]],
    [1, 0, []],
  ])("page %i of %i", (cur, last, want) => expect(pageButtons(cur, last)).toEqual(want));
  it("words the count line", () => {
    expect([showingText(2, 10, 23, "candidates"), showingText(1, 10, 0, "jobs")]).toEqual(["Showing 11–20 of 23 candidates", "Showing 0–0 of 0 jobs"]);
  });
});

describe("dates", () => {
  const now = Date.parse("2026-06-15T12:00:00Z");
  const ago = (days: number) => new Date(now - days * 86_400_000).toISOString();
  it.each([
    [0, "today"],
    [1, "1 day ago"],
    [29, "29 days ago"],
    [30, "1 mo ago"],
    [364, "12 mo ago"],
    [365, "1 yr ago"],
    [800, "2 yr ago"],
  ])("%i days → %s", (d, want) => expect(ageText(ago(d as number), now)).toBe(want));
  it("ends a session after its duration, 60 minutes when none", () => {
    expect(sessionEnd("2026-06-15T10:00:00Z", 45).toISOString()).toBe("2026-06-15T10:45:00.000Z");
    expect(sessionEnd("2026-06-15T10:00:00Z", null).toISOString()).toBe("2026-06-15T11:00:00.000Z");
  });
  it("filters by today, the next 7 days from midnight, and this month", () => {
    const n = new Date(2026, 5, 15, 12, 0);
    const at = (d: number, h = 9) => new Date(2026, 5, d, h).toISOString();
    const cases: Array<[string | null, string, boolean]> = [
      [at(15, 8), "today", true],
      [at(16, 8), "today", false],
      [at(15, 8), "week", true],
      [at(14, 23), "week", false],
      [new Date(n.getTime() + 7 * 86_400_000).toISOString(), "week", true],
      [new Date(n.getTime() + 7 * 86_400_000 + 60_000).toISOString(), "week", false],
      [at(1), "month", true],
      [new Date(2026, 6, 1).toISOString(), "month", false],
      [null, "today", false],
      [null, "all", true],
    ];
    for (const [iso, f, want] of cases) expect(passesDateFilter(iso, f as "today", n), `${iso} ${f}`).toBe(want);
  });
});

describe("apply link", () => {
  it("uses the slugs, else the ids, percent-encoding each segment", () => {
    expect(applyLink("https://careers.test/", { id: "o1", slug: "acme" }, { id: "j1", slug: "go dev" })).toBe("https://careers.test/acme/go%20dev");
    expect(applyLink("https://careers.test", { id: "o/1", slug: "acme" }, { id: "j?1", slug: null })).toBe("https://careers.test/apply/o%2F1/j%3F1");
  });
});

describe("talent pool", () => {
  const now = Date.parse("2026-06-15T12:00:00Z");
  const app = (stage: string, daysAgo: number, over: Partial<Application> = {}): Application => ({
    id: `${stage}${daysAgo}`,
    jobOpeningId: "j",
    jobOpening: { title: `Role ${daysAgo}` },
    stage,
    screeningResult: null,
    hiringDecision: null,
    createdAt: new Date(now - daysAgo * 86_400_000).toISOString(),
    ...over,
  });
  const cand = (applications: Application[], over: Partial<Candidate> = {}): Candidate => ({
    id: "c",
    name: "Ana",
    email: "ana@x.test",
    phone: null,
    location: "Pune",
    source: "referral",
    status: "active",
    resumeFileId: null,
    resumeFileName: null,
    resumeText: null,
    createdAt: new Date(now - 3 * 86_400_000).toISOString(),
    applications,
    ...over,
  });
  const decision = (d: string, daysAgo: number, rationale = "") => ({ decision: d, rationale, createdAt: new Date(now - daysAgo * 86_400_000).toISOString() });
  it.each<[string, Candidate, string]>([
    ["rejected then a hire decision → hired", cand([app("rejected", 5), app("offer", 9, { hiringDecision: decision("hire", 1) })]), "hired"],
    ["hired status", cand([], { status: "hired" }), "hired"],
    ["newest application rejected", cand([app("rejected", 1), app("interview", 5)]), "rejected"],
    ["archived", cand([app("applied", 1)], { status: "archived" }), "rejected"],
    ["reject decision", cand([app("offer", 1, { hiringDecision: decision("reject", 1) })]), "rejected"],
    [
      "newest decision hold",
      cand([app("interview", 1, { hiringDecision: decision("hold", 1, "Budget") }), app("offer", 3, { hiringDecision: decision("offer", 2) })]),
      "on_hold",
    ],
    [
      "older hold, newer offer",
      cand([app("offer", 1, { hiringDecision: decision("offer", 1) }), app("interview", 3, { hiringDecision: decision("hold", 2) })]),
      "active",
    ],
    ["no applications", cand([]), "active"],
  ])("%s", (_, c, state) => expect(talentRow(c, now).state).toBe(state));
  it("names the hold reason, the newest role, stage and skills of every screening", () => {
    const r = talentRow(
      cand([
        app("screening", 1, { screeningResult: { skillsFound: ["Go", { name: "SQL" }] } }),
        app("interview", 4, {
          hiringDecision: decision("hold", 1, "Budget freeze"),
          screeningResult: { skillsFound: [{ skill: "Rust" }, { label: "go" }, "Kotlin"] },
        }),
      ]),
      now,
    );
    expect([r.role, r.stage, r.skills, r.holdReason, r.state]).toEqual(["Role 1", "Screening", ["Go", "SQL", "Rust", "Kotlin"], "Budget freeze", "on_hold"]);
  });
  it.each<[string, Candidate, string]>([
    ["interviewing", cand([app("evaluation", 1)]), "High"],
    ["shortlisted status", cand([app("applied", 1)], { status: "shortlisted" }), "Medium"],
    ["in screening", cand([app("screening", 1)]), "Medium"],
    ["applied", cand([app("applied", 1)]), "Low"],
  ])("engagement when %s", (_, c, want) => expect(talentRow(c, now).engagement).toBe(want));
  it.each([
    [29, "<1 mo"],
    [30, "1 mo"],
    [335, "11 mo"],
    [548, "1.5 yrs"],
    [731, "2 yrs"],
  ])("time in pool after %i days", (days, want) => {
    expect(timeInPool(new Date(now - (days as number) * 86_400_000).toISOString(), now)).toBe(want);
  });
  it("tabs and search", () => {
    const r = talentRow(cand([app("shortlisted", 1, { screeningResult: { skillsFound: ["Kotlin"] } })]), now);
    expect([inTab(r, "active"), inTab(r, "shortlisted"), inTab(r, "interviewing")]).toEqual([true, true, false]);
    expect(["kotlin", "PUNE", "referral", "role 1", "ana@", "nobody"].map((q) => matchesSearch(r, q))).toEqual([true, true, true, true, true, false]);
  });
});

describe("limited", () => {
  it("runs at most six at once and answers in order", async () => {
    const { limited } = await import("./api");
    let running = 0;
    let most = 0;
    const tasks = Array.from({ length: 20 }, (_, i) => async () => {
      running++;
      most = Math.max(most, running);
      await new Promise((r) => setTimeout(r, 1 + (i % 3)));
      running--;
      return i;
    });
    expect(await limited(tasks)).toEqual(Array.from({ length: 20 }, (_, i) => i));
    expect(most).toBe(6);
  });
});

import { describe, expect, it } from "vitest";
import { hasAreaPermission } from "@/api/permissions";
import type { MemberContext } from "@/api/permissions";
import { createHandover, linkTarget, listedSections, parseGrowthTab } from "./nav";
import {
  activityMark,
  aiRunLine,
  emailStatusLook,
  employeesText,
  fitText,
  growthDate,
  intentLook,
  relativeTime,
  reviewLook,
  signalLook,
  stageLabel,
  stageTone,
  STAGE_ORDER,
} from "./vocab";
import { changeCountry, chooseProfile, createBody, DEFAULT_FORM, mergeParse, parseable, progress, runLine, type ProfileFields } from "./discover";
import { NEW_PROFILE, profileBody, weightHeading, weightTotal, weightWarning } from "./icp";

const holder = (...permissions: string[]) => {
  const m = { permissions } as unknown as MemberContext;
  return (p: string) => hasAreaPermission(m, p);
};

describe("sections and the growth tab", () => {
  const sales = listedSections(holder("growth.access", "growth.company.*", "growth.review.view", "growth.icp.view"));
  const settingsOnly = listedSections(holder("growth.access", "growth.icp.view", "growth.team.view"));
  const all = listedSections(holder("*"));
  it("lists by the looser rule, settings last", () => {
    expect(sales.map((s) => s.id)).toEqual(["companies", "review", "settings-icp"]);
    expect(listedSections(holder("growth.*")).length).toBe(17);
    expect(listedSections(holder("growth.company")).map((s) => s.id)).toEqual([]);
  });
  it.each([
    ["companies?icpMin=75", sales, { kind: "section", section: "companies", icpMin: "75" }],
    ["company:c-1", sales, { kind: "company", id: "c-1" }],
    ["campaign:k-9", all, { kind: "campaign", id: "k-9" }],
    ["dashboard", sales, { kind: "section", section: "companies", icpMin: null }],
    [null, all, { kind: "section", section: "dashboard", icpMin: null }],
    ["settings-icp", sales, { kind: "section", section: "settings-icp", icpMin: null }],
    ["nowhere?icpMin=75", sales, { kind: "section", section: "companies", icpMin: null }],
    ["company:", sales, { kind: "section", section: "companies", icpMin: null }],
  ] as const)("%s", (tab, listed, want) => {
    const got = parseGrowthTab(tab, [...listed]);
    if (got?.kind === "section") expect({ kind: got.kind, section: got.section, icpMin: got.query.get("icpMin") }).toEqual(want);
    else expect(got).toEqual(want);
  });
  it("a settings-only holder has no section to show but the settings they name", () => {
    expect(parseGrowthTab("dashboard", settingsOnly)).toBeNull();
    expect(parseGrowthTab("settings-users", settingsOnly)).toMatchObject({ section: "settings-users" });
  });
});

describe("links", () => {
  it.each([
    ["/companies/abc", { kind: "tab", tab: "company:abc" }],
    ["/campaigns/k1", { kind: "tab", tab: "campaign:k1" }],
    ["/settings/icp", { kind: "tab", tab: "settings-icp" }],
    ["/companies?icpMin=75", { kind: "tab", tab: "companies?icpMin=75" }],
    ["/", { kind: "tab", tab: "dashboard" }],
    ["/review", { kind: "tab", tab: "review" }],
    ["https://acme.example/about", { kind: "external", url: "https://acme.example/about" }],
    ["acme.in", { kind: "external", url: "https://acme.in" }],
    ["www.acme.co.uk/team", { kind: "external", url: "https://www.acme.co.uk/team" }],
    ["//cdn.example.com/x", { kind: "external", url: "https://cdn.example.com/x" }],
    ["mailto:sales@acme.in", { kind: "external", url: "mailto:sales@acme.in" }],
    ["tel:+911234", { kind: "external", url: "tel:+911234" }],
    ["javascript:alert(document.domain)", { kind: "text" }],
    ["JavaScript:alert(1)", { kind: "text" }],
    ["file:///etc/passwd", { kind: "text" }],
    ["not a link", { kind: "text" }],
    ["", { kind: "text" }],
  ])("%s", (href, want) => expect(linkTarget(href)).toEqual(want));

  it("hands a link's query to the next screen once", () => {
    const h = createHandover();
    h.give("companies", new URLSearchParams("icpMin=75"));
    expect(h.peek("people")).toEqual({});
    expect(h.peek("companies")).toEqual({ icpMin: "75" });
    expect(h.peek("companies")).toEqual({ icpMin: "75" });
    h.drop("companies");
    expect(h.peek("companies")).toEqual({});
  });
});

describe("vocabularies", () => {
  it("stage order, labels and colours", () => {
    expect(STAGE_ORDER[0]).toBe("DISCOVERED");
    expect(STAGE_ORDER.at(-1)).toBe("DISQUALIFIED");
    expect(STAGE_ORDER.indexOf("READY")).toBeLessThan(STAGE_ORDER.indexOf("CONTACTED"));
    const cases: Array<[string, string, string]> = [
      ["DISCOVERED", "Discovered", "neutral"],
      ["QUALIFIED", "Qualified", "blue"],
      ["READY", "Ready", "blue"],
      ["RESEARCHING", "Researching", "purple"],
      ["NOT_NOW", "Not Now", "amber"],
      ["CUSTOMER", "Customer", "green"],
      ["NOT_INTERESTED", "Not Interested", "red"],
      ["DISQUALIFIED", "Disqualified", "red"],
    ];
    for (const [s, label, tone] of cases) expect([stageLabel(s), stageTone(s)]).toEqual([label, tone]);
  });
  it.each([
    ["HIRING", "red", "🔥"],
    ["FUNDING", "red", "🔥"],
    ["HYBRID_WORK", "amber", "🟡"],
    ["NEW_OFFICE", "green", "🟢"],
    ["EXPANSION", "neutral", ""],
  ])("signal %s", (t, tone, mark) => expect(signalLook(t)).toEqual({ tone, mark }));
  it.each([
    [95, "95 · High Fit"],
    [90, "90 · High Fit"],
    [89, "89 · Strong Fit"],
    [75, "75 · Strong Fit"],
    [74, "74 · Potential"],
    [60, "60 · Potential"],
    [59, "59 · Low Fit"],
  ])("fit %i", (n, text) => expect(fitText(n)).toBe(text));
  it("fit band alone", () => expect(fitText(75, false)).toBe("Strong Fit"));
  it.each([
    [{ employeeCount: 42, employeeCountMin: 10, employeeCountMax: 60 }, "42"],
    [{ employeeCount: 0 }, "0"],
    [{ employeeCount: null, employeeCountMin: 20, employeeCountMax: 45 }, "~20–45"],
    [{ employeeCount: null, employeeCountMin: 20, employeeCountMax: null }, "Unknown"],
    [{}, "Unknown"],
  ])("employees %o", (c, text) => expect(employeesText(c)).toBe(text));
  it("e-mail status, intent, review and activity marks", () => {
    expect([emailStatusLook("VERIFIED"), emailStatusLook(null), emailStatusLook("UNKNOWN"), emailStatusLook("RISKY")]).toEqual([
      { label: "verified", tone: "green" },
      { label: "unknown", tone: "neutral" },
      { label: "unknown", tone: "neutral" },
      { label: "risky", tone: "amber" },
    ]);
    expect([intentLook("BOOK_DEMO").tone, intentLook("UNSUBSCRIBE").tone, intentLook("OUT_OF_OFFICE").tone, intentLook(null).label]).toEqual([
      "green",
      "red",
      "amber",
      "pending…",
    ]);
    expect(["NO_EMAIL", "EMAIL_BOUNCED", "DUPLICATE_POSSIBLE", "PERSON_NOT_FOUND"].map((c) => reviewLook(c).mark)).toEqual(["🔴", "🔴", "🔴", "🟠"]);
    expect(["COMPANY_CREATED", "STAGE_CHANGED", "NOTE_ADDED", "SOMETHING_NEW"].map(activityMark)).toEqual(["🏢", "➡️", "📝", "•"]);
  });
  it("dates and relative times", () => {
    const now = Date.parse("2026-12-17T12:00:00Z");
    expect(growthDate("2026-03-05T20:00:00Z", "Asia/Kolkata")).toBe("6 Mar 2026");
    expect(growthDate("2026-03-05T20:00:00Z", "UTC")).toBe("5 Mar 2026");
    const cases: Array<[number, string]> = [
      [30, "just now"],
      [59, "just now"],
      [60, "1m ago"],
      [3599, "59m ago"],
      [3600, "1h ago"],
      [86400 * 2 + 5, "2d ago"],
      [86400 * 29, "29d ago"],
      [86400 * 31, "16 Nov 2026"],
    ];
    for (const [secs, text] of cases) expect(relativeTime(now - secs * 1000, now, "UTC")).toBe(text);
  });
  it.each([
    [{ kind: "company_research", model: "m1", tokensIn: 1200, tokensOut: 430, costUsd: 0.00231 }, "company_research · m1 · 1200+430 tok · $0.0023"],
    [{ kind: "sales_angle", model: null, tokensIn: 5, tokensOut: 6, costUsd: null }, "sales_angle · — · 5+6 tok"],
    [{ kind: "x", model: "m", tokensIn: 1, tokensOut: 1, costUsd: 0 }, "x · m · 1+1 tok · $0.0000"],
  ])("AI run %#", (run, text) => expect(aiRunLine(run)).toBe(text));
});

describe("the discovery form", () => {
  const profile: ProfileFields = {
    id: "p1",
    countries: ["United Arab Emirates"],
    industries: ["Digital Agency"],
    employeeMin: 20,
    employeeMax: 200,
    requiredSignals: ["HIRING"],
    excludedIndustries: ["Retail", "Hospitality"],
  };
  it("an ICP chosen then cleared", () => {
    const chosen = chooseProfile({ ...DEFAULT_FORM, cities: ["Bengaluru"] }, profile);
    expect(chosen).toMatchObject({
      icpProfileId: "p1",
      country: "United Arab Emirates",
      cities: [],
      industries: ["Digital Agency"],
      employeeMin: 20,
      employeeMax: 200,
      requiredSignals: ["HIRING"],
      excludedIndustries: "Retail, Hospitality",
    });
    const cleared = chooseProfile(chosen, null);
    expect(cleared).toMatchObject({
      icpProfileId: "",
      industries: DEFAULT_FORM.industries,
      employeeMin: 10,
      employeeMax: 50,
      requiredSignals: [],
      excludedIndustries: "Manufacturing, Retail",
    });
    expect(chooseProfile(DEFAULT_FORM, { ...profile, countries: [] }).country).toBe("India");
  });
  it("a country change keeps only its cities", () => {
    expect(changeCountry({ ...DEFAULT_FORM, cities: ["Pune", "Dubai"] }, "United Arab Emirates").cities).toEqual(["Dubai"]);
    expect(changeCountry(DEFAULT_FORM, "Singapore").cities).toEqual([]);
  });
  it.each([
    [
      "a parse without industries keeps them",
      { countries: ["India"], cities: ["Pune"], industries: [] },
      { industries: DEFAULT_FORM.industries, cities: ["Pune"] },
    ],
    ["cities of another country give none", { countries: ["United Kingdom"], cities: ["Pune", "Mumbai"] }, { country: "United Kingdom", cities: [] }],
    ["no country keeps the current", { cities: ["Chennai", "London"] }, { country: "India", cities: ["Chennai"] }],
    ["keywords joined", { keywords: ["remote", "series a"] }, { keywords: "remote, series a" }],
    ["no keywords keep the typed ones", { keywords: [] }, { keywords: DEFAULT_FORM.keywords }],
    [
      "bounds, target, name, lists",
      { employeeMin: 5, employeeMax: 20, targetCount: 40, name: "Tiny", requiredSignals: ["FUNDING"], excludedIndustries: ["Retail"] },
      { employeeMin: 5, employeeMax: 20, targetCount: 40, name: "Tiny", requiredSignals: ["FUNDING"], excludedIndustries: "Retail" },
    ],
    ["no name keeps the name; the profile is cleared", { name: null }, { name: DEFAULT_FORM.name, icpProfileId: "" }],
  ])("%s", (_what, parsed, want) => expect(mergeParse({ ...DEFAULT_FORM, icpProfileId: "p1" }, parsed)).toMatchObject(want));
  it("10 characters that are not blank", () => {
    expect([parseable("  a b c d e f g h i  "), parseable("abcdefghij"), parseable("abcdefghi          ")]).toEqual([false, true, false]);
  });
  it("the campaign it creates", () => {
    expect(createBody({ ...DEFAULT_FORM, keywords: " saas ,, hiring ", excludedIndustries: "Retail,  Manufacturing," })).toEqual({
      name: DEFAULT_FORM.name,
      country: "India",
      cities: ["Bengaluru", "Mumbai", "Pune"],
      industries: DEFAULT_FORM.industries,
      employeeMin: 10,
      employeeMax: 50,
      keywords: ["saas", "hiring"],
      requiredSignals: [],
      excludedIndustries: ["Retail", "Manufacturing"],
      targetCount: 200,
      status: "ACTIVE",
      sources: ["google_places"],
    });
    expect(createBody({ ...DEFAULT_FORM, icpProfileId: "p1", maxDomainAgeYears: "3" })).toMatchObject({ icpProfileId: "p1", maxDomainAgeYears: 3 });
  });
  it.each([
    [{ target: 200, found: 50 }, 0.25],
    [{ target: 10, found: 25 }, 1],
    [{ target: 0, found: 0 }, 0],
    [{ target: 0, found: 3 }, 1],
  ])("progress %o", (r, p) => expect(progress(r)).toBe(p));
  it("the runs line", () => expect(runLine({ inserted: 12, duplicates: 3, qualified: 4 })).toBe("12 inserted · 3 dupes · 4 qualified"));
});

describe("ICP profiles", () => {
  it("weights of 95 warn and still save", () => {
    const weights = { ...NEW_PROFILE.weights, hiring: 10 };
    expect(weightTotal(NEW_PROFILE.weights)).toBe(100);
    expect(weightWarning(100)).toBeNull();
    expect(weightTotal(weights)).toBe(95);
    expect(weightHeading(95)).toBe("Scoring weights (total 95 — should be 100)");
    expect(weightWarning(95)).toBe("Weights total 95 — recommended 100.");
    expect(profileBody({ ...NEW_PROFILE, name: " Gulf ", weights, countries: "India, United Arab Emirates ,", excludedIndustries: " Retail" })).toMatchObject({
      name: "Gulf",
      countries: ["India", "United Arab Emirates"],
      excludedIndustries: ["Retail"],
      weights: { hiring: 10 },
    });
  });
});

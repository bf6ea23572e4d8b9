import { after, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { readRange } from "../src/growth/analytics.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());
const org = IDS.orgMain;
const U = IDS.users;
const as = (userId: string) => d.ctx.auth.issue(userId).accessToken;
const api = (method: string, path: string, body?: unknown, user: string = U.admin) => call(method, path, { token: as(user), org, body });
const get = async (path: string) => {
  const res = await api("GET", path);
  assert.equal(res.status, 200, `${path}: ${res.text}`);
  return res.json;
};

test("a range names its UTC days; a custom one needs two ordered dates", () => {
  const now = Date.parse("2026-03-10T15:00:00Z");
  const q = (s: string) => new URLSearchParams(s);
  const day = (ms: number) => new Date(ms).toISOString();
  const cases: Array<[string, string | [string, string]]> = [
    ["range=today", ["2026-03-10T00:00:00.000Z", "2026-03-11T00:00:00.000Z"]],
    ["range=7d", ["2026-03-03T15:00:00.000Z", "2026-03-10T15:00:00.001Z"]],
    ["", ["2026-02-08T15:00:00.000Z", "2026-03-10T15:00:00.001Z"]],
    ["range=custom&from=2026-03-01&to=2026-03-01", ["2026-03-01T00:00:00.000Z", "2026-03-02T00:00:00.000Z"]],
    ["range=custom&from=2026-03-02&to=2026-03-01", "from must not be after to"],
    ["range=custom&from=2026-03-01", "from and to must be dates (YYYY-MM-DD)"],
    ["range=year", "range must be today, 7d, 30d, 90d or custom"],
  ];
  for (const [query, want] of cases) {
    const w = readRange(q(query), now);
    assert.deepEqual(typeof w === "string" ? w : [day(w.startMs), day(w.endMs)], want, query);
  }
});

test("the figures follow the store: discovered, a lifecycle move, sends, the funnel and segments", async () => {
  const all = (await call("GET", "/__control/growth/companies")).json as Array<{ id: string; stage: string; icpScore: number }>;
  const month = await get("/growth/analytics/summary?range=30d");
  assert.equal(month.kpis.companiesDiscovered, all.length);
  assert.equal(month.kpis.highFitProspects, all.filter((c) => c.icpScore >= 90).length);
  // Everything was found in the last 30 days: nothing to compare with.
  assert.equal(month.deltas.companiesDiscovered, null);
  const series = (await get("/growth/analytics/timeseries?range=30d")).series as Array<{ discovered: number }>;
  assert.equal(
    series.reduce((n, s) => n + s.discovered, 0),
    all.length,
  );
  assert.equal((await api("GET", "/growth/analytics/summary?range=custom&from=2026-03-02&to=2026-03-01")).status, 400);

  const funnel = (await get("/growth/analytics/funnel")).stages as Array<{ stage: string; count: number }>;
  assert.equal(funnel.length, 14);
  assert.equal(
    funnel.reduce((n, s) => n + s.count, 0),
    all.length,
  );

  // A lifecycle event moves a discovered company into Trial: the trials of today count it.
  const target = all.find((c) => c.stage === "DISCOVERED")!;
  const trialsBefore = (await get("/growth/analytics/summary?range=today")).kpis.trials;
  assert.equal((await api("POST", "/growth/webhooks/simulate", { event: "TRIAL_STARTED", data: { companyId: target.id, workspaceId: "ws-1" } })).status, 200);
  const after = await get("/growth/analytics/summary?range=today");
  assert.equal(after.kpis.trials, trialsBefore + 1);

  // A hand-added company whose industry reads as a formula has its own segment, as given.
  assert.equal((await api("POST", "/growth/companies", { name: "Formula Works", industry: "=SUM(A1:A9)" })).status, 201);
  for (const by of ["employees", "industry", "location", "icp_band", "campaign", "source"]) {
    const rows = (await get(`/growth/analytics/breakdown?by=${by}`)).rows as Array<{
      segment: string;
      companies: number;
      demoPlus: number;
      conversionRatePct: number;
    }>;
    assert.equal(
      rows.reduce((n, r) => n + r.companies, 0),
      all.length + 1,
      by,
    );
    for (const r of rows) assert.equal(r.conversionRatePct, Math.round((r.demoPlus / r.companies) * 1000) / 10, `${by} ${r.segment}`);
  }
  const industry = (await get("/growth/analytics/breakdown?by=industry")).rows as Array<{ segment: string; companies: number; customers: number }>;
  const formula = industry.find((r) => r.segment === "=SUM(A1:A9)");
  assert.deepEqual([formula?.companies, formula?.customers], [1, 0]);
  assert.equal((await api("GET", "/growth/analytics/breakdown?by=mood")).status, 400);
});

test("outreach rates, AI usage and provider calls; analytics stays closed to a dashboard-only viewer", async () => {
  const out = await get("/growth/analytics/outreach?range=30d");
  assert.equal(out.counts.sent, 1);
  assert.deepEqual(out.rates, { deliveryRate: 0, replyRate: 0, bounceRate: 0 });

  const usage = await get("/growth/analytics/usage");
  const list = (await get("/growth/research/runs")) as Array<{ kind: string; tokensIn: number }>;
  assert.equal(usage.ai.totalRuns, list.length);
  assert.equal(
    usage.ai.tokensIn,
    list.reduce((n, r) => n + r.tokensIn, 0),
  );
  assert.deepEqual(usage.ai.byKind.map((k: { kind: string }) => k.kind).sort(), ["company_research", "sales_angle"]);
  assert.ok(usage.providerCalls.length > 0);
  assert.equal(usage.emailsSent, 1);

  await call("POST", "/__control/growth/role", { body: { email: "milo@corvanta.test", role: "viewer" } });
  const member = U.member;
  assert.equal((await api("GET", "/growth/analytics/summary", undefined, member)).status, 200);
  assert.equal((await api("GET", "/growth/analytics/breakdown?by=industry", undefined, member)).status, 403);
});

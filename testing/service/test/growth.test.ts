import { after, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { parseDescription, scoreCompany, type Company, type IcpProfile } from "../src/growth/model.ts";
import { DEFAULT_WEIGHTS } from "../src/growth/vocab.ts";
import { normaliseName } from "../src/growth/provider.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());
const org = IDS.orgMain;
const U = IDS.users;
const as = (userId: string) => d.ctx.auth.issue(userId).accessToken;
const get = async (path: string, user: string = U.admin) => (await call("GET", path, { token: as(user), org })).json;
const post = (path: string, body: unknown, user: string = U.admin) => call("POST", path, { token: as(user), org, body });
const control = (path: string, body: unknown) => call("POST", path, { body });
const waitFor = async <T>(read: () => Promise<T>, ok: (v: T) => boolean): Promise<T> => {
  for (let i = 0; i < 200; i++) {
    const v = await read();
    if (ok(v)) return v;
    await new Promise((r) => setTimeout(r, 25));
  }
  throw new Error("state not reached");
};

test("rights: each section wants its permission, mutations their own, and the looser grant rule", async () => {
  await control("/__control/growth/role", { email: "milo@corvanta.test", role: "sales" });
  await control("/__control/growth/role", { email: "rhea@corvanta.test", role: "viewer" });
  const company = (await get("/growth/companies?pageSize=1")).items[0].id;
  const cases: Array<[string, string, string, string, unknown, number]> = [
    ["a member without growth", U.hr, "GET", "/growth/companies", undefined, 403],
    ["viewer reads companies", U.recruiter, "GET", "/growth/companies", undefined, 200],
    ["viewer cannot move a company", U.recruiter, "POST", `/growth/companies/${company}/stage`, { toStage: "READY" }, 403],
    ["viewer cannot resolve review", U.recruiter, "POST", "/growth/review/none/resolve", { action: "skip" }, 403],
    ["sales moves a company", U.member, "POST", `/growth/companies/${company}/stage`, { toStage: "READY" }, 200],
    ["sales starts a campaign for discovery", U.member, "POST", "/growth/campaigns", { name: "Mine", status: "ACTIVE" }, 201],
    ["sales cannot change ICP profiles", U.member, "POST", "/growth/icp", { name: "X" }, 403],
    ["sales cannot read the audit log", U.member, "GET", "/growth/audit", undefined, 403],
    ["sales reads the team to assign owners", U.member, "GET", "/growth/users", undefined, 200],
    ["a viewer does not", U.recruiter, "GET", "/growth/users", undefined, 403],
    ["the owner's * covers all", U.admin, "GET", "/growth/audit", undefined, 200],
  ];
  for (const [what, user, method, path, body, status] of cases) {
    const res = await call(method, path, { token: as(user), org, body });
    assert.equal(res.status, status, what);
  }
});

test("a discovery run advances over time to COMPLETED with its counts, inserting what it counts", async () => {
  await control("/__control/growth/discovery", { paceMs: 5 });
  const before = (await get("/growth/companies?pageSize=1")).total;
  const camp = (
    await post("/growth/campaigns", {
      name: "Test run",
      status: "ACTIVE",
      country: "India",
      cities: ["Bengaluru", "Mumbai", "Pune"],
      industries: ["SaaS", "Software", "AI"],
      excludedIndustries: ["Retail"],
      targetCount: 40,
    })
  ).json;
  const started = (await post(`/growth/campaigns/${camp.id}/discover`, {})).json;
  assert.equal(started.status, "RUNNING");
  assert.equal(started.target, 40);
  const done = await waitFor(
    () => get(`/growth/discovery/runs/${started.id}`),
    (r) => r.status !== "RUNNING",
  );
  assert.equal(done.status, "COMPLETED");
  assert.ok(done.found > 0 && done.found <= 40);
  assert.equal(done.found, done.inserted + done.duplicates + done.filtered);
  assert.ok(done.duplicates > 0, "the seeded companies come back as duplicates");
  assert.ok(done.filtered > 0, "industries outside the wanted ones are filtered");
  assert.equal((await get("/growth/companies?pageSize=1")).total, before + done.inserted);
  assert.equal((await get(`/growth/companies?pageSize=1&campaignId=${camp.id}&stage=QUALIFIED`)).total, done.qualified);
  assert.deepEqual(done.pending, { enrichment: 0, research: done.qualified });

  // A target of 0 finds nothing and completes at once; a scripted provider failure ends FAILED.
  const none = (await post("/growth/campaigns", { name: "Nothing", status: "ACTIVE", targetCount: 0 })).json;
  const zero = (await post(`/growth/campaigns/${none.id}/discover`, {})).json;
  assert.deepEqual([zero.status, zero.found, zero.target], ["COMPLETED", 0, 0]);
  await control("/__control/growth/discovery", { failAfter: 3, failWith: "Provider quota exceeded" });
  const bad = (await post(`/growth/campaigns/${camp.id}/discover`, {})).json;
  const failed = await waitFor(
    () => get(`/growth/discovery/runs/${bad.id}`),
    (r) => r.status !== "RUNNING",
  );
  assert.deepEqual([failed.status, failed.found, failed.error], ["FAILED", 3, "Provider quota exceeded"]);
});

test("scoring gives each component its weight, half or none, and the total is the share of the weights", () => {
  const profile = { weights: { ...DEFAULT_WEIGHTS }, employeeMin: 10, employeeMax: 50, industries: ["SaaS"] } as IcpProfile;
  const company = (over: Partial<Company>) =>
    ({ employeeCount: 30, employeeCountMin: null, employeeCountMax: null, industry: "SaaS", signals: [], ...over }) as unknown as Company;
  const sig = (type: string) => ({ type }) as Company["signals"][number];
  const cases: Array<[string, Company, Partial<IcpProfile>, number]> = [
    ["size and industry alone", company({}), {}, 40],
    ["size twice the range gives half", company({ employeeCount: 90 }), {}, 28],
    ["hiring and remote add theirs", company({ signals: [sig("HIRING"), sig("REMOTE_WORK")] }), {}, 65],
    ["other industry", company({ industry: "Retail" }), {}, 25],
    ["weights that do not sum to 100", company({}), { weights: { ...DEFAULT_WEIGHTS, hiring: 10 } }, 42],
    ["all weights zero", company({}), { weights: Object.fromEntries(Object.keys(DEFAULT_WEIGHTS).map((k) => [k, 0])) as IcpProfile["weights"] }, 0],
  ];
  for (const [what, c, over, total] of cases) {
    const s = scoreCompany(c, [], { ...profile, ...over });
    assert.equal(s.total, total, what);
    assert.deepEqual(s.components.employeeFit!.max, (over.weights ?? DEFAULT_WEIGHTS).employeeFit, what);
  }
});

test("rescoring reads the contacts added since: a decision maker raises the score", async () => {
  await control("/__control/growth/discovery", { rescoreMs: 0 });
  const list = (await get("/growth/companies?pageSize=200")).items;
  const target = list.find((c: { _count: { contacts: number } }) => c._count.contacts === 0);
  const before = (await get(`/growth/companies/${target.id}`)).scores[0];
  await post("/growth/contacts", { companyId: target.id, name: "Dee Maker", title: "CEO", isDecisionMaker: true, isPrimary: true });
  assert.equal((await post(`/growth/scoring/company/${target.id}/recalculate`, {})).status, 202);
  const after = await get(`/growth/companies/${target.id}`);
  assert.equal(after.scores[0].components.decisionMaker.score, 5);
  assert.equal(after.scores[0].total, Math.round((100 * (sum(before.components) + 5)) / 100));
  assert.equal(after.icpScore, after.scores[0].total);
});
const sum = (c: Record<string, { score: number }>) => Object.values(c).reduce((a, x) => a + x.score, 0);

test("company filters, sorts and paging", async () => {
  const all = (await get("/growth/companies?pageSize=200")).items as Array<Record<string, any>>;
  const total = all.length;
  const p2 = await get("/growth/companies?page=2");
  assert.deepEqual([p2.page, p2.total, p2.totalPages, p2.items.length], [2, total, Math.ceil(total / 25), 25]);
  const scores = all.map((c) => c.icpScore);
  assert.deepEqual(
    scores,
    [...scores].sort((a, b) => b - a),
    "ICP score, best first by default",
  );
  const cases: Array<[string, (c: Record<string, any>) => boolean]> = [
    ["stage=QUALIFIED", (c) => c.stage === "QUALIFIED"],
    ["industry=SaaS", (c) => c.industry === "SaaS"],
    ["icpMin=60", (c) => c.icpScore >= 60],
    ["signal=HIRING", (c) => c.signals.some((s: { type: string }) => s.type === "HIRING")],
    ["reviewRequired=true", (c) => c.reviewRequired],
    ["employeeMin=100", (c) => (c.employeeCount ?? c.employeeCountMax ?? -1) >= 100],
    ["q=acme", (c) => /acme/i.test(c.name) || /acme/i.test(c.domain ?? "")],
    ["industry=SaaS&icpMin=40", (c) => c.industry === "SaaS" && c.icpScore >= 40],
  ];
  for (const [query, keep] of cases) {
    const got = (await get(`/growth/companies?pageSize=200&${query}`)).items.map((c: { id: string }) => c.id).sort();
    const want = all
      .filter(keep)
      .map((c) => c.id)
      .sort();
    assert.ok(want.length > 0, `${query} keeps some`);
    assert.deepEqual(got, want, query);
  }
  const byName = (await get("/growth/companies?pageSize=200&sort=name&order=asc")).items.map((c: { name: string }) => c.name.toLowerCase());
  assert.deepEqual(byName, [...byName].sort());
  const facets = await get("/growth/companies/facets");
  assert.deepEqual(facets.industries, [...new Set(all.map((c) => c.industry))].sort());
});

test("stage moves from the page, the board and bulk are pipeline events and activities", async () => {
  const [a, b, c] = (await get("/growth/companies?stage=DISCOVERED&pageSize=3")).items;
  await post(`/growth/companies/${a.id}/stage`, { toStage: "READY" });
  await post(`/growth/pipeline/companies/${b.id}/move`, { toStage: "QUALIFIED" });
  await post("/growth/companies/bulk", { ids: [c.id], action: "disqualify" });
  const cases: Array<[string, string, string]> = [
    [a.id, "READY", "manual"],
    [b.id, "QUALIFIED", "pipeline"],
    [c.id, "DISQUALIFIED", "bulk"],
  ];
  for (const [id, to, source] of cases) {
    const co = await get(`/growth/companies/${id}`);
    assert.equal(co.stage, to);
    assert.deepEqual([co.pipelineEvents[0].fromStage, co.pipelineEvents[0].toStage, co.pipelineEvents[0].source], ["DISCOVERED", to, source]);
    assert.equal(co.activities[0].type, "STAGE_CHANGED");
  }
  const board = await get("/growth/pipeline/board");
  assert.ok(board.columns.QUALIFIED.some((x: { id: string }) => x.id === b.id));
  const auditActions = (await get("/growth/audit?pageSize=10")).items.map((x: { action: string }) => x.action);
  assert.deepEqual(auditActions.slice(0, 3), ["company.bulk", "pipeline.move", "company.stage"]);
});

test("review actions close items and the open counts per category fall", async () => {
  const q = await get("/growth/review?pageSize=200");
  const sumOpen = (o: Record<string, number>) => Object.values(o).reduce((x, y) => x + y, 0);
  assert.equal(sumOpen(q.openByCategory), q.total);
  const noEmail = q.items.find((x: { category: string; company: { contacts: unknown[] } }) => x.category === "NO_EMAIL");
  // Three items of three other companies, one item each, so each action closes exactly one.
  type Item = { id: string; company: { id: string } };
  const perCompany = (id: string) => q.items.filter((x: Item) => x.company.id === id).length;
  const [r1, r2, r3] = q.items.filter((x: Item) => x.company.id !== noEmail.company.id && perCompany(x.company.id) === 1);
  const cases: Array<[string, () => Promise<{ status: number }>, number]> = [
    [
      "an address without an at-sign",
      () => post(`/growth/review/${noEmail.id}/add-email`, { email: "nobody", contactId: noEmail.company.contacts[0].id }),
      400,
    ],
    ["add an address", () => post(`/growth/review/${noEmail.id}/add-email`, { email: "boss@example.test", contactId: noEmail.company.contacts[0].id }), 200],
    ["resolve", () => post(`/growth/review/${r1.id}/resolve`, { action: "resolve", resolution: "resolved manually" }), 200],
    ["skip", () => post(`/growth/review/${r2.id}/resolve`, { action: "skip" }), 200],
    ["resolve twice", () => post(`/growth/review/${r2.id}/resolve`, { action: "resolve" }), 409],
    ["disqualify", () => post(`/growth/review/${r3.id}/resolve`, { action: "disqualify" }), 200],
  ];
  for (const [what, act, status] of cases) assert.equal((await act()).status, status, what);
  const after = await get("/growth/review?pageSize=200");
  // The added address closes its item; resolve, skip and disqualify one each.
  assert.equal(after.total, q.total - 4);
  assert.equal(after.openByCategory.NO_EMAIL, q.openByCategory.NO_EMAIL - 1);
  assert.equal((await get(`/growth/companies/${r3.company.id}`)).stage, "DISQUALIFIED");
  const contact = (await get(`/growth/companies/${noEmail.company.id}`)).contacts.find((c: { id: string }) => c.id === noEmail.company.contacts[0].id);
  assert.equal(contact.email, "boss@example.test");
});

test("research is queued and lands later with its runs; batch takes the qualified without research", async () => {
  await control("/__control/growth/discovery", { researchMs: 50 });
  const target = (await get("/growth/companies?stage=DISCOVERED&pageSize=1")).items[0];
  assert.equal((await post(`/growth/research/company/${target.id}`, {})).status, 202);
  assert.equal((await get(`/growth/research?companyId=${target.id}`)).length, 0, "not there at once");
  const research = await waitFor(
    () => get(`/growth/research?companyId=${target.id}`),
    (l) => l.length === 2,
  );
  assert.deepEqual(research.map((x: { kind: string }) => x.kind).sort(), ["company_research", "sales_angle"]);
  const runs = await get("/growth/research/runs");
  assert.ok(runs.some((x: { costUsd: number | null }) => x.costUsd === null) && runs.some((x: { costUsd: number | null }) => x.costUsd !== null));
  const qualified = (await get("/growth/companies?stage=QUALIFIED&pageSize=200")).items;
  const researched = new Set((await get("/growth/research")).map((x: { companyId: string }) => x.companyId));
  const batch = (await post("/growth/research/batch", {})).json;
  assert.equal(batch.queued, qualified.filter((c: { id: string }) => !researched.has(c.id)).length);
});

test("ICP profiles: one default, the default cannot be deleted, weights are checked", async () => {
  const list = await get("/growth/icp");
  const def = list.find((p: { isDefault: boolean }) => p.isDefault);
  const other = list.find((p: { isDefault: boolean }) => !p.isDefault);
  assert.equal((await call("DELETE", `/growth/icp/${def.id}`, { token: as(U.admin), org })).status, 400);
  assert.equal((await post("/growth/icp", { name: "Bad", weights: { hiring: 101 } })).status, 400);
  const made = (await post("/growth/icp", { name: "Ninety-five", weights: { ...DEFAULT_WEIGHTS, hiring: 10 } })).json;
  assert.equal(made.weights.hiring, 10);
  await call("PATCH", `/growth/icp/${other.id}`, { token: as(U.admin), org, body: { isDefault: true } });
  const after = await get("/growth/icp");
  assert.deepEqual(
    after.filter((p: { isDefault: boolean }) => p.isDefault).map((p: { id: string }) => p.id),
    [other.id],
  );
  assert.equal((await call("DELETE", `/growth/icp/${def.id}`, { token: as(U.admin), org })).status, 200);
});

test("the provider data holds duplicates and hostile records; the lead push answers disabled", async () => {
  assert.equal(normaliseName("Acme Labs Pvt Ltd"), normaliseName("ACME Labs"));
  const all = (await get("/growth/companies?pageSize=200")).items as Array<{ id: string; name: string; website: string }>;
  assert.ok(all.some((c) => c.name.startsWith("=")));
  assert.ok(all.some((c) => c.website === "javascript:alert(document.domain)"));
  assert.ok(all.some((c) => c.website === "acme.in"));
  const push = await post(`/growth/integrations/corvanta/push-lead/${all[0]!.id}`, {});
  assert.deepEqual(push.json, { disabled: true });
  assert.equal((await get(`/growth/companies/${all[0]!.id}`)).corvantaSync.lastEvent, "LEAD_PUSHED");
});

test("the description parse: places, industries, range, target, keywords and exclusions", () => {
  const cases: Array<[string, Partial<ReturnType<typeof parseDescription>>]> = [
    [
      'SaaS and AI startups in Bengaluru and Pune, India, 10-50 employees, 80 companies, hiring, #remote "series a" excluding Retail',
      {
        countries: ["India"],
        cities: ["Bengaluru", "Pune"],
        industries: ["SaaS", "AI"],
        employeeMin: 10,
        employeeMax: 50,
        targetCount: 80,
        keywords: ["remote", "series a"],
        requiredSignals: ["HIRING", "REMOTE_WORK"],
        excludedIndustries: ["Retail"],
      },
    ],
    ["Agencies in Dubai for the UAE team", { countries: ["United Arab Emirates"], cities: ["Dubai"], industries: [], employeeMin: null, targetCount: null }],
    ["Consulting firms in London and Mumbai", { countries: [], cities: ["London", "Mumbai"], industries: ["Consulting"] }],
  ];
  for (const [text, want] of cases) {
    const got = parseDescription(text);
    for (const [k, v] of Object.entries(want)) assert.deepEqual(got[k as keyof typeof got], v, `${text}: ${k}`);
    assert.ok(got.summary.length > 0);
  }
});

import { after, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { sign } from "../src/growth/outreach.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());
const org = IDS.orgMain;
const token = () => d.ctx.auth.issue(IDS.users.admin).accessToken;
const req = async (method: string, path: string, body?: unknown) => {
  const r = await call(method, path, { token: token(), org, body });
  return { status: r.status, json: r.json };
};
const waitFor = async <T>(read: () => Promise<T>, ok: (v: T) => boolean): Promise<T> => {
  for (let i = 0; i < 400; i++) {
    const v = await read();
    if (ok(v)) return v;
    await new Promise((r) => setTimeout(r, 20));
  }
  throw new Error("state not reached");
};

test("a campaign: template saved, batch queued with the skipped count, paused, resumed, deleted with its companies", async () => {
  const camp = (await req("POST", "/growth/campaigns", { name: "Pune logistics" })).json;
  assert.equal(camp.status, "DRAFT");
  const companies = (await req("GET", "/growth/companies?pageSize=6&sort=icpScore")).json.items;
  for (const c of companies) await req("PATCH", `/growth/companies/${c.id}`, { campaignId: camp.id });
  const withMail = (await Promise.all(companies.map((c: { id: string }) => req("GET", `/growth/companies/${c.id}`)))).filter((r) =>
    r.json.contacts.some((k: { email: string | null }) => k.email),
  ).length;

  assert.equal((await req("POST", `/growth/campaigns/${camp.id}/send-template`)).status, 400);
  const saved = (
    await req("PATCH", `/growth/campaigns/${camp.id}`, { subjectTemplates: [" Hi {{Company}} ", ""], bodyTemplate: "Hello {{FirstName}} at {{Company}}" })
  ).json;
  assert.deepEqual([saved.subjectTemplates, saved.bodyTemplate], [["Hi {{Company}}"], "Hello {{FirstName}} at {{Company}}"]);
  const batch = (await req("POST", `/growth/campaigns/${camp.id}/send-template`)).json;
  assert.deepEqual(batch, { queued: withMail, skippedNoEmail: companies.length - withMail });
  const queued = (await req("GET", `/growth/outreach/messages?campaignId=${camp.id}&status=QUEUED`)).json.items;
  assert.equal(queued.length, withMail);
  for (const m of queued) {
    assert.match(m.subject, /^Hi \S/);
    assert.doesNotMatch(m.body, /\{\{/);
  }
  // The page's figures and the delete confirmation read the campaign's own counts.
  const contacts = (await Promise.all(companies.map((c: { id: string }) => req("GET", `/growth/companies/${c.id}`)))).reduce(
    (n, r) => n + r.json.contacts.length,
    0,
  );
  const ids = new Set(companies.map((c: { id: string }) => c.id));
  const held = (await req("GET", "/growth/outreach/messages?pageSize=200")).json.items.filter((m: { companyId: string }) => ids.has(m.companyId)).length;
  const read = (await req("GET", `/growth/campaigns/${camp.id}`)).json;
  assert.deepEqual([read.stats.companies, read.stats.contacts, read.stats.messages, read.stats.sent], [companies.length, contacts, held, 0]);
  assert.equal(
    Object.values(read.stageBreakdown as Record<string, number>).reduce((a, b) => a + b, 0),
    companies.length,
  );
  assert.ok(read.recentActivity.some((x: { type: string }) => x.type === "MESSAGE_GENERATED"));
  assert.deepEqual(read.discoveryRuns, []);

  const steps: Array<[string, number, string]> = [
    ["pause", 200, "PAUSED"],
    ["resume", 200, "ACTIVE"],
  ];
  for (const [verb, status, after] of steps) {
    const r = await req("POST", `/growth/campaigns/${camp.id}/${verb}`);
    assert.deepEqual([r.status, r.json.status], [status, after], verb);
  }
  assert.deepEqual((await req("DELETE", `/growth/campaigns/${camp.id}`)).json, { companiesDeleted: companies.length });
  assert.equal((await req("GET", `/growth/campaigns/${camp.id}`)).status, 404);
  assert.equal((await req("GET", `/growth/companies/${companies[0].id}`)).status, 404);
  assert.equal((await req("GET", `/growth/outreach/messages?campaignId=${camp.id}`)).json.total, 0);
});

test("outreach: drafted, approved, sent at the sender's pace, and an unsubscribe reply suppresses the address for good", async () => {
  await call("POST", "/__control/growth/sender", { body: { paceMs: 40 } });
  const all = (await req("GET", "/growth/companies?pageSize=50")).json.items;
  let target: { id: string; email: string } | undefined;
  for (const c of all) {
    const k = (await req("GET", `/growth/companies/${c.id}`)).json.contacts.find((x: { email: string | null }) => x.email);
    if (k) {
      target = { id: c.id, email: k.email };
      break;
    }
  }
  assert.ok(target);
  const draft = (await req("POST", "/growth/outreach/generate", { companyId: target.id })).json;
  assert.doesNotMatch(draft.subject + draft.body, /\{\{/);
  assert.equal((await req("POST", `/growth/outreach/messages/${draft.id}/send`)).status, 400, "unapproved mail is not sent");
  await req("PATCH", `/growth/outreach/messages/${draft.id}`, { subject: "Edited", body: "Edited body" });
  assert.equal((await req("POST", `/growth/outreach/messages/${draft.id}/approve`)).status, 200);
  assert.equal((await req("POST", `/growth/outreach/messages/${draft.id}/approve`)).status, 400, "approving twice fails");
  assert.equal((await req("POST", `/growth/outreach/messages/${draft.id}/send`)).json.status, "QUEUED");
  const seen = new Set<string>();
  const read = async () => (await req("GET", `/growth/outreach/messages?pageSize=200`)).json.items.find((m: { id: string }) => m.id === draft.id);
  const done = await waitFor(read, (m) => (seen.add(m.status), m.status === "DELIVERED"));
  assert.deepEqual(
    [...seen].filter((s) => s !== "QUEUED"),
    ["SENT", "DELIVERED"].filter((s) => seen.has(s)),
  );
  assert.equal(done.subject, "Edited");

  await req("POST", "/growth/outreach/simulate-reply", { messageId: draft.id, body: "Please remove me from your list." });
  const reply = await waitFor(
    async () => (await req("GET", "/growth/outreach/replies")).json.items[0],
    (r) => r?.intent != null,
  );
  assert.equal(reply.intent, "UNSUBSCRIBE");
  assert.ok((await req("GET", "/growth/outreach/suppression")).json.some((s: { email: string }) => s.email === target!.email.toLowerCase()));
  assert.equal((await req("GET", `/growth/companies/${target.id}`)).json.stage, "NOT_INTERESTED");

  const again = (await req("POST", "/growth/outreach/generate", { companyId: target.id })).json;
  await req("POST", `/growth/outreach/messages/${again.id}/approve`);
  assert.deepEqual(await req("POST", `/growth/outreach/messages/${again.id}/send`).then((r) => [r.status, r.json.message ?? r.json.error?.message]), [
    400,
    "The address is suppressed",
  ]);
  // Queued in bulk anyway, the sender refuses it at send time.
  assert.equal((await req("POST", "/growth/outreach/send-approved", {})).json.queued, 1);
  const refused = await waitFor(
    async () => (await req("GET", "/growth/outreach/messages?status=FAILED")).json.items,
    (xs) => xs.some((m: { id: string }) => m.id === again.id),
  );
  assert.equal(refused.find((m: { id: string }) => m.id === again.id).error, "Address is suppressed");

  assert.equal((await req("DELETE", `/growth/outreach/suppression/${encodeURIComponent(target.email)}`)).status, 200);
  assert.equal((await req("POST", "/growth/outreach/suppression", { email: "nobody" })).status, 400);
});

test("outreach leaves through the growth sender: the sink receives it; a refusal turns the message FAILED, and a suppressed address is never mailed", async () => {
  await call("POST", "/__control/growth/sender", { body: { paceMs: 40 } });
  const { port } = (await call("GET", "/__control/smtp-sink")).json;
  const put = await req("PUT", "/growth/integrations/email-provider", {
    host: "127.0.0.1",
    port,
    secure: false,
    user: "",
    from: "growth@vorlumex.test",
    enabled: true,
  });
  assert.equal(put.status, 200);
  const targets: Array<{ id: string; email: string }> = [];
  for (const c of (await req("GET", "/growth/companies?pageSize=50")).json.items) {
    const k = (await req("GET", `/growth/companies/${c.id}`)).json.contacts;
    const first = k.find((x: { isPrimary: boolean; email: string | null }) => x.isPrimary && x.email) ?? k.find((x: { email: string | null }) => x.email);
    if (first && !targets.some((t) => t.email === first.email)) targets.push({ id: c.id, email: first.email });
    if (targets.length === 3) break;
  }
  const sendTo = async (companyId: string) => {
    const m = (await req("POST", "/growth/outreach/generate", { companyId })).json;
    await req("POST", `/growth/outreach/messages/${m.id}/approve`);
    assert.equal((await req("POST", `/growth/outreach/messages/${m.id}/send`)).status, 200);
    return m as { id: string; subject: string };
  };
  const status = async (id: string) => (await req("GET", "/growth/outreach/messages?pageSize=200")).json.items.find((m: { id: string }) => m.id === id);
  const inbox = async (to: string) => (await call("GET", `/__control/smtp-sink?to=${encodeURIComponent(to)}`)).json.messages;

  const ok = await sendTo(targets[0]!.id);
  // Only the sink is read while waiting: the outbox moves without anyone reading growth.
  const got = await waitFor(
    () => inbox(targets[0]!.email),
    (xs) => xs.length === 1,
  );
  await waitFor(
    () => status(ok.id),
    (m) => m.status === "DELIVERED",
  );
  assert.deepEqual([got[0].subject, got[0].mailFrom], [ok.subject, "growth@vorlumex.test"]);

  await call("POST", "/__control/smtp-sink", { body: { refuse: "Mailbox unavailable" } });
  const refused = await sendTo(targets[1]!.id);
  const failed = await waitFor(
    () => status(refused.id),
    (m) => m.status === "FAILED",
  );
  assert.match(failed.error, /^Delivery failed: .*Mailbox unavailable/);
  await call("POST", "/__control/smtp-sink", { body: { refuse: null } });

  await req("POST", "/growth/outreach/suppression", { email: targets[2]!.email, reason: "manual" });
  const m = (await req("POST", "/growth/outreach/generate", { companyId: targets[2]!.id })).json;
  await req("POST", `/growth/outreach/messages/${m.id}/approve`);
  assert.equal((await req("POST", "/growth/outreach/send-approved", {})).json.queued, 1);
  await waitFor(
    () => status(m.id),
    (x) => x.status === "FAILED",
  );
  assert.equal((await inbox(targets[2]!.email)).length, 0);
});

test("product webhooks: only a good signature moves the prospect; the simulation takes the same path and is logged", async () => {
  await call("POST", "/__control/growth/webhook-secret", { body: { secret: "whsec-test" } });
  const [a, b] = (await req("GET", "/growth/companies?pageSize=2&stage=DISCOVERED")).json.items;
  const payload = { event: "TRIAL_STARTED", data: { companyId: a.id, workspaceId: "ws-1" } };
  const raw = JSON.stringify(payload);
  const cases: Array<[string, string | undefined, number]> = [
    ["no signature", undefined, 401],
    ["another secret", sign("whsec-other", raw), 401],
    ["a signature of another body", sign("whsec-test", raw + " "), 401],
  ];
  for (const [name, sig, status] of cases) {
    const r = await call("POST", "/api/webhooks/corvanta", { body: payload, headers: sig ? { "x-corvanta-signature": sig } : {} });
    assert.equal(r.status, status, name);
  }
  assert.equal((await req("GET", `/growth/companies/${a.id}`)).json.stage, "DISCOVERED");
  assert.equal((await req("GET", "/growth/webhooks")).json.length, 0);

  const good = await call("POST", "/api/webhooks/corvanta", { body: payload, headers: { "x-corvanta-signature": `sha256=${sign("whsec-test", raw)}` } });
  assert.deepEqual([good.status, good.json.stage], [200, "TRIAL"]);
  const sim = await req("POST", "/growth/webhooks/simulate", { event: "CUSTOMER_CREATED", data: { companyId: b.id, workspaceId: "ws-2" } });
  assert.deepEqual([sim.status, sim.json.stage], [200, "CUSTOMER"]);
  await req("POST", "/growth/webhooks/simulate", { event: "SOMETHING_ELSE", data: { companyId: b.id } });

  const log = (await req("GET", "/growth/webhooks")).json.map((w: { event: string; source: string; status: string }) => [w.event, w.source, w.status]);
  assert.deepEqual(log, [
    ["SOMETHING_ELSE", "simulate", "IGNORED"],
    ["CUSTOMER_CREATED", "simulate", "PROCESSED"],
    ["TRIAL_STARTED", "corvanta", "PROCESSED"],
  ]);
  const syncs = (await req("GET", "/growth/integrations/corvanta/sync")).json.map((x: { companyId: string; lastEvent: string; status: string }) => [
    x.companyId,
    x.lastEvent,
    x.status,
  ]);
  assert.deepEqual(
    syncs.sort(),
    [
      [a.id, "TRIAL_STARTED", "synced"],
      [b.id, "CUSTOMER_CREATED", "synced"],
    ].sort(),
  );
});

test("the AI key is kept but only its source and last four characters are ever answered", async () => {
  const key = "sk-" + "a".repeat(13) + "WXYZ";
  const cases: Array<[string, number]> = [
    ["  " + key.slice(1) + "  ", 400],
    [" " + key + " ", 200],
  ];
  for (const [apiKey, status] of cases) assert.equal((await req("PUT", "/growth/integrations/ai-settings", { apiKey })).status, status, apiKey);
  const reads = [await req("GET", "/growth/integrations/ai-settings"), await req("GET", "/growth/audit?pageSize=50")];
  assert.deepEqual([reads[0]!.json.keySource, reads[0]!.json.keyHint], ["organisation", "WXYZ"]);
  for (const r of reads) assert.ok(!JSON.stringify(r.json).includes(key.slice(0, 12)));
  assert.deepEqual((await req("DELETE", "/growth/integrations/ai-settings")).json.keyHint, null);
});

test("inbound mail events: shut without a secret, refused when stale or badly signed, a bounce suppresses and flags", async () => {
  const companies = (await req("GET", "/growth/companies?pageSize=50")).json.items;
  let email = "";
  for (const c of companies) {
    email = (await req("GET", `/growth/companies/${c.id}`)).json.contacts.find((k: { email: string | null }) => k.email)?.email ?? "";
    if (email) break;
  }
  const bounceItems = async () => JSON.stringify((await req("GET", "/growth/review?pageSize=200")).json).split('"EMAIL_BOUNCED"').length - 1;
  const bouncedBefore = await bounceItems();
  const body = { type: "bounce", email };
  const raw = JSON.stringify(body);
  const now = String(Math.floor(Date.now() / 1000));
  const old = String(Math.floor(Date.now() / 1000) - 3600);
  const post = (headers: Record<string, string>) => call("POST", "/growth/webhooks/email/inbound", { body, headers });
  assert.equal((await post({ "x-growth-timestamp": now, "x-growth-signature": sign("in-secret", `${now}.${raw}`) })).status, 503);
  await call("POST", "/__control/growth/inbound-secret", { body: { secret: "in-secret" } });
  const refused: Array<[string, Record<string, string>, string]> = [
    ["wrong secret", { "x-growth-timestamp": now, "x-growth-signature": sign("other", `${now}.${raw}`) }, "Invalid signature"],
    ["body only", { "x-growth-timestamp": now, "x-growth-signature": sign("in-secret", raw) }, "Invalid signature"],
    ["stale", { "x-growth-timestamp": old, "x-growth-signature": sign("in-secret", `${old}.${raw}`) }, "Stale timestamp"],
  ];
  for (const [name, headers, message] of refused) {
    const r = await post(headers);
    assert.deepEqual([r.status, r.json.message], [401, message], name);
  }
  assert.equal((await req("GET", "/growth/outreach/suppression")).json.length, 0);
  assert.equal((await post({ "x-growth-timestamp": now, "x-growth-signature": sign("in-secret", `${now}.${raw}`) })).status, 200);
  assert.deepEqual(
    (await req("GET", "/growth/outreach/suppression")).json.map((s: { email: string; reason: string }) => [s.email, s.reason]),
    [[email.toLowerCase(), "bounce"]],
  );
  assert.equal(await bounceItems(), bouncedBefore + 1);
});

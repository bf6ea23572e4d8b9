import { test } from "node:test";
import assert from "node:assert/strict";
import {
  classifyReply,
  fillTemplate,
  senderStep,
  sign,
  subjectFor,
  verifyInbound,
  verifyProductSignature,
  type SendableMessage,
} from "../src/growth/outreach.ts";

test("replies are classified by their strongest wish", () => {
  const cases: Array<[string, string, string | null, boolean]> = [
    ["I'd like to see a demo next week.", "BOOK_DEMO", "DEMO", false],
    ["Tell me more about pricing.", "INTERESTED", "INTERESTED", false],
    ["Please remove me from your list.", "UNSUBSCRIBE", "NOT_INTERESTED", true],
    ["Remove me — and no demo, thanks.", "UNSUBSCRIBE", "NOT_INTERESTED", true],
    ["Not right now — check back next quarter.", "NOT_NOW", "NOT_NOW", false],
    ["No thanks.", "NOT_INTERESTED", "NOT_INTERESTED", false],
    ["Who are you?", "QUESTION", "REPLIED", false],
    ["We recall nothing of this", "QUESTION", "REPLIED", false],
  ];
  for (const [body, intent, stage, suppress] of cases) {
    const c = classifyReply(body);
    assert.deepEqual([c.intent, c.stage, c.suppress], [intent, stage, suppress], body);
  }
});

test("templates fill from the company and contact, and a company keeps its subject", () => {
  const company = {
    id: "c-1",
    name: "Acme",
    industry: "Logistics",
    city: "Pune",
    country: "India",
    employeeCount: 120,
    domain: "acme.in",
    website: "https://acme.in",
  };
  const filled = fillTemplate("Hi {{firstName}} / {{FirstName}} at {{Company}} ({{companyName}}), {{city}} {{employeeCount}} {{unknown}}", {
    company,
    contact: { name: "Ravi Kumar", title: "CTO" },
  });
  assert.equal(filled, "Hi Ravi / Ravi at Acme (Acme), Pune 120 {{unknown}}");
  assert.equal(fillTemplate("Hi {{FirstName}},", { company, contact: null }), "Hi there,");
  assert.equal(fillTemplate("Hi {{FirstName}},", { company, contact: { name: "Info Desk", title: null, email: "Info@acme.in" } }), "Hi there,");
  assert.equal(fillTemplate("Hi {{FirstName}},", { company, contact: { name: "Infosys Raj", title: null, email: "infosys.raj@acme.in" } }), "Hi Infosys,");
  const subjects = ["a", "b", "c"];
  assert.equal(subjectFor(subjects, "c-1"), subjectFor(subjects, "c-1"));
  const spread = new Set(Array.from({ length: 30 }, (_, i) => subjectFor(subjects, `company-${i}`)));
  assert.equal(spread.size, 3);
  assert.equal(subjectFor([], "c-1"), null);
});

test("the sender moves one message a step, never to a suppressed address or one without e-mail", () => {
  const msg = (id: string, status: string, to: string | null, at: string): SendableMessage => ({ id, status, to, error: null, sentAt: null, createdAt: at });
  const box = [msg("m3", "QUEUED", "ok@acme.in", "2026-01-03"), msg("m1", "QUEUED", "Gone@Acme.in", "2026-01-01"), msg("m2", "QUEUED", null, "2026-01-02")];
  const suppressed = new Set(["gone@acme.in"]);
  const mailed: string[] = [];
  const step = () =>
    senderStep(
      box,
      (e) => suppressed.has(e),
      "2026-02-01T00:00:00Z",
      (m) => mailed.push(m.to!),
    )?.id ?? null;
  assert.deepEqual([step(), step(), step(), step(), step()], ["m1", "m2", "m3", "m3", null]);
  assert.deepEqual(
    box.map((m) => [m.id, m.status, m.error]),
    [
      ["m3", "DELIVERED", null],
      ["m1", "FAILED", "Address is suppressed"],
      ["m2", "FAILED", "No email address"],
    ],
  );
  assert.deepEqual(mailed, ["ok@acme.in"]);
});

test("signatures: product webhooks over the raw body, inbound mail over timestamp and body", () => {
  const body = '{"event":"TRIAL_STARTED"}';
  const good = sign("s3", body);
  const product: Array<[string | null, boolean]> = [
    [good, true],
    [`sha256=${good}`, true],
    [sign("other", body), false],
    [good.slice(0, 10), false],
    ["zz" + good.slice(2), false],
    [null, false],
  ];
  for (const [header, ok] of product) assert.equal(verifyProductSignature("s3", body, header), ok, String(header));

  const now = 1_800_000_000_000;
  const ts = String(now / 1000);
  const inbound: Array<[string | null, string, string, string]> = [
    ["in-secret", ts, sign("in-secret", `${ts}.${body}`), "ok"],
    ["in-secret", ts, sign("in-secret", body), "bad"],
    ["in-secret", String(now / 1000 - 600), sign("in-secret", `${now / 1000 - 600}.${body}`), "stale"],
    [null, ts, sign("in-secret", `${ts}.${body}`), "disabled"],
    ["", ts, "", "disabled"],
  ];
  for (const [secret, t, sig, want] of inbound) assert.equal(verifyInbound(secret, t, body, sig, now), want, `${secret} ${t}`);
});

import { after, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:net";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());
const org = IDS.orgMain;
const U = IDS.users;
const as = (userId: string) => d.ctx.auth.issue(userId).accessToken;
const api = (method: string, path: string, body?: unknown, user: string = U.admin) => call(method, path, { token: as(user), org, body });
const sink = async (to?: string) => (await call("GET", `/__control/smtp-sink${to ? `?to=${encodeURIComponent(to)}` : ""}`)).json;

const PASSWORD = "s3cret-Sink-Pass!";
const sender = (port: number, over: Record<string, unknown> = {}) => ({
  host: "127.0.0.1",
  port,
  secure: false,
  user: "growth-mailer",
  pass: PASSWORD,
  from: "growth@vorlumex.test",
  enabled: true,
  ...over,
});

test("a test mail reaches the sink through real SMTP, and the password is never answered", async () => {
  const { port } = await sink();
  const seen: string[] = [];
  const put = await api("PUT", "/growth/integrations/email-provider", sender(port));
  seen.push(put.text);
  assert.equal(put.status, 200, put.text);
  assert.deepEqual(
    [put.json.configured, put.json.host, put.json.port, put.json.user, put.json.passwordSet, "pass" in put.json],
    [true, "127.0.0.1", port, "growth-mailer", true, false],
  );

  const sent = await api("POST", "/growth/integrations/email-provider/test", { to: "Buyer@Acme.test" });
  seen.push(sent.text);
  assert.equal(sent.status, 200, sent.text);
  assert.match(sent.json.response, /^250 /);
  const box = await sink("buyer@acme.test");
  assert.equal(box.messages.length, 1);
  const m = box.messages[0];
  assert.deepEqual([m.mailFrom, m.user, m.subject], ["growth@vorlumex.test", "growth-mailer", "Growth Engine test email"]);
  assert.match(m.text, new RegExp(`127\\.0\\.0\\.1:${port}`));

  // Saved again without a password: the stored one still signs in.
  const again = await api("PUT", "/growth/integrations/email-provider", sender(port, { pass: undefined, from: "sales@vorlumex.test" }));
  seen.push(again.text);
  assert.equal(again.json.passwordSet, true);
  assert.equal((await api("POST", "/growth/integrations/email-provider/test", { to: "x@acme.test" })).status, 200);
  assert.equal((await sink("x@acme.test")).messages[0].user, "growth-mailer");

  for (const path of ["/growth/integrations/email-provider", "/growth/integrations/status", "/growth/audit?pageSize=200"])
    seen.push((await api("GET", path)).text);
  for (const text of seen) assert.ok(!text.includes(PASSWORD), text);
  // The audit filter finds every action containing the text; none of them carries the password.
  const audited = (await api("GET", "/growth/audit?action=EMAIL_PROVIDER")).json.items.map((x: { action: string }) => x.action);
  assert.deepEqual(audited, ["email_provider.test", "email_provider.update", "email_provider.test", "email_provider.update"]);
  const status = (await api("GET", "/growth/integrations/status")).json;
  assert.equal(status.email.effective, "growth-smtp");
  assert.equal(status.email.from, "sales@vorlumex.test");
  assert.deepEqual(status.email.inboundWebhook, { configured: false, path: "/growth/webhooks/email/inbound" });
});

test("a refusing server, a closed port and a missing sender answer their error", async () => {
  const { port } = await sink();
  assert.equal((await api("POST", "/growth/integrations/email-provider/test", { to: "a@b.test" })).status, 400);
  await api("PUT", "/growth/integrations/email-provider", sender(port));

  await call("POST", "/__control/smtp-sink", { body: { refuse: "Mailbox unavailable here" } });
  const refused = await api("POST", "/growth/integrations/email-provider/test", { to: "a@b.test" });
  assert.equal(refused.status, 502);
  assert.match(refused.json.message, /^SMTP test failed: .*Mailbox unavailable here/);
  assert.equal((await sink()).messages.length, 0);

  // A port nobody listens on.
  const free = await new Promise<number>((resolve) => {
    const s = createServer().listen(0, "127.0.0.1", () => {
      const p = (s.address() as { port: number }).port;
      s.close(() => resolve(p));
    });
  });
  await api("PUT", "/growth/integrations/email-provider", sender(free));
  const closed = await api("POST", "/growth/integrations/email-provider/test", { to: "a@b.test" });
  assert.equal(closed.status, 502);
  assert.match(closed.json.message, /ECONNREFUSED/);
  assert.equal((await api("POST", "/growth/integrations/email-provider/test", { to: "no-at-sign" })).status, 400);

  d.ctx.reset();
  const after = await sink();
  assert.deepEqual([after.refuse, after.messages.length], [null, 0]);
});

test("the sender form is checked, removed on delete and kept from members without the setting right", async () => {
  const cases: Array<[Record<string, unknown>, string]> = [
    [{ host: " " }, "host should not be empty"],
    [{ port: "587" }, "port must be a number from 1 to 65535"],
    [{ port: 70000 }, "port must be a number from 1 to 65535"],
    [{ from: "" }, "from should not be empty"],
  ];
  for (const [over, message] of cases) {
    const res = await api("PUT", "/growth/integrations/email-provider", sender(2525, over));
    assert.equal(res.status, 400, JSON.stringify(over));
    assert.deepEqual(res.json.message, [message]);
  }
  assert.equal((await api("PUT", "/growth/integrations/email-provider", sender(2525))).status, 200);
  assert.equal((await api("PUT", "/growth/integrations/email-provider", sender(2525), U.member)).status, 403);
  const gone = await api("DELETE", "/growth/integrations/email-provider");
  assert.deepEqual([gone.json.configured, gone.json.host], [false, null]);
  assert.equal((await api("GET", "/growth/integrations/status")).json.email.effective, "org-smtp");
});

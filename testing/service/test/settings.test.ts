import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { totp } from "../src/lib/totp.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const pw = () => d.seed.password;
const ADA = "ada@corvanta.test";

test("two-factor setup, enable, recovery codes and disable with real codes", async () => {
  const token = await accessToken(d, call, ADA);
  const status = async () => (await call("GET", "/auth/mfa", { token })).json;
  assert.deepEqual(await status(), { enabled: false, enabledAt: null, required: false, recoveryCodesRemaining: 0 });

  assert.equal((await call("POST", "/auth/mfa/setup", { token, body: { password: "wrong-password-1" } })).status, 400);
  const setup = (await call("POST", "/auth/mfa/setup", { token, body: { password: pw() } })).json;
  assert.match(setup.secret, /^[A-Z2-7]{32}$/);
  assert.ok(setup.otpauthUrl.startsWith("otpauth://totp/"));

  const wrong = await call("POST", "/auth/mfa/enable", { token, body: { password: pw(), code: "000000" } });
  assert.equal(wrong.json.code, "MFA_CODE_INVALID");
  const enabled = (await call("POST", "/auth/mfa/enable", { token, body: { password: pw(), code: totp(setup.secret) } })).json;
  assert.equal(enabled.recoveryCodes.length, 10);
  const s = await status();
  assert.equal(s.enabled, true);
  assert.ok(s.enabledAt);
  assert.equal(s.recoveryCodesRemaining, 10);

  // A recovery code works once, then regenerating replaces the whole set.
  const code = enabled.recoveryCodes[0];
  const regen = await call("POST", "/auth/mfa/recovery-codes", { token, body: { password: pw(), code } });
  assert.equal(regen.json.recoveryCodes.length, 10);
  assert.notDeepEqual(regen.json.recoveryCodes, enabled.recoveryCodes);
  assert.equal((await call("POST", "/auth/mfa/recovery-codes", { token, body: { password: pw(), code: regen.json.recoveryCodes[0] } })).status, 200);
  assert.equal((await call("POST", "/auth/mfa/disable", { token, body: { password: pw(), code } })).json.code, "MFA_CODE_INVALID");

  await call("POST", "/__control/mfa-required", { body: { email: ADA } });
  assert.equal((await status()).required, true);
  assert.equal((await call("POST", "/auth/mfa/disable", { token, body: { password: pw(), code: totp(setup.secret) } })).status, 403);
  await call("POST", "/__control/mfa-required", { body: { email: ADA, required: false } });
  assert.equal((await call("POST", "/auth/mfa/disable", { token, body: { password: pw(), code: totp(setup.secret) } })).status, 200);
  assert.equal((await status()).enabled, false);
});

test("sessions record their origin, can be revoked only by their owner, and a password change ends the others", async () => {
  const login = async (email: string, agent: string, password = pw()) =>
    (await call("POST", "/auth/login", { body: { email, password }, headers: { "user-agent": agent, "x-device-name": "" } })).json.tokens.accessToken as string;
  const first = await login(ADA, "corvanta/1.3.9");
  const second = await login(ADA, "Mozilla/5.0 (Windows NT 10.0) Chrome/120.0");
  const other = await login("milo@corvanta.test", "curl/8");

  const list = (await call("GET", "/auth/sessions", { token: first })).json;
  assert.equal(list.length, 2);
  assert.deepEqual(list.map((s: any) => s.userAgent).sort(), ["Mozilla/5.0 (Windows NT 10.0) Chrome/120.0", "corvanta/1.3.9"]);
  for (const s of list) {
    assert.ok(s.ipAddress && s.lastUsedAt);
    assert.ok(Date.parse(s.expiresAt) > Date.now() + 29 * 86_400_000);
  }
  const miloSession = (await call("GET", "/auth/sessions", { token: other })).json[0];
  assert.equal((await call("DELETE", `/auth/sessions/${miloSession.id}`, { token: first })).status, 404);
  assert.equal((await call("GET", "/auth/me", { token: other })).status, 200);

  const bad = await call("POST", "/auth/change-password", { token: first, body: { currentPassword: pw(), newPassword: "short" } });
  assert.equal(bad.status, 400);
  assert.equal((await call("GET", "/auth/me", { token: second })).status, 200, "a refused change revokes nothing");
  const ok = await call("POST", "/auth/change-password", { token: first, body: { currentPassword: pw(), newPassword: "A-new-password-2026" } });
  assert.equal(ok.status, 200);
  assert.equal((await call("GET", "/auth/me", { token: second })).status, 401);
  assert.equal((await call("GET", "/auth/me", { token: first })).status, 200);
  assert.equal((await call("GET", "/auth/me", { token: other })).status, 200);

  const third = await login(ADA, "x", "A-new-password-2026");
  const mine = (await call("GET", "/auth/sessions", { token: first })).json.find((s: any) => s.userAgent === "x");
  assert.equal((await call("DELETE", `/auth/sessions/${mine.id}`, { token: first })).status, 200);
  assert.equal((await call("GET", "/auth/me", { token: third })).status, 401);
});

test("a password change on a two-factor account needs a current or recovery code", async () => {
  const challenge = (await call("POST", "/auth/login", { body: { email: "mira@corvanta.test", password: pw() } })).json.mfaToken;
  const token = (await call("POST", "/auth/mfa/verify", { body: { mfaToken: challenge, code: totp(d.seed.mfaSecret) } })).json.tokens.accessToken;
  const change = (mfaCode: string) =>
    call("POST", "/auth/change-password", { token, body: { currentPassword: pw(), newPassword: "A-new-password-2026", mfaCode } });
  assert.equal((await change("")).json.code, "MFA_CODE_INVALID");
  assert.equal((await change(d.seed.recoveryCodes[1]!)).status, 200);
});

test("notification preferences change only the flags posted, per event type", async () => {
  const token = await accessToken(d, call, ADA);
  const org = d.seed.ids.orgMain;
  const path = "/notifications/preferences/corvanta.message.created";
  assert.deepEqual((await call("GET", path, { token, org })).json, { eventType: "corvanta.message.created" });
  await call("POST", path, { token, org, body: { email: true } });
  await call("POST", path, { token, org, body: { push: true } });
  await call("POST", path, { token, org, body: { email: false } });
  assert.deepEqual((await call("GET", path, { token, org })).json, { eventType: "corvanta.message.created", email: false, push: true });
  assert.deepEqual((await call("GET", "/notifications/preferences/other", { token, org })).json, { eventType: "other" });
  assert.equal((await call("POST", path, { token, org, body: { email: "yes" } })).status, 400);
});

import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { totp } from "../src/lib/totp.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const pw = () => d.seed.password;

test("login answers by account kind", async () => {
  const cases: Array<[string, string, (j: any) => boolean, number]> = [
    ["ada@corvanta.test", "Corvanta-Demo-2024", (j) => typeof j.tokens.accessToken === "string" && j.user.email === "ada@corvanta.test", 200],
    ["ADA@corvanta.test", "Corvanta-Demo-2024", (j) => !!j.tokens, 200],
    ["mira@corvanta.test", "Corvanta-Demo-2024", (j) => j.mfaRequired === true && typeof j.mfaToken === "string" && !j.tokens, 200],
    ["enzo@corvanta.test", "Corvanta-Demo-2024", (j) => j.mfaEnrollRequired === true && !j.tokens, 200],
    ["ada@corvanta.test", "wrong-password-123", (j) => j.message === "Invalid credentials" && j.code === "INVALID_CREDENTIALS", 401],
    ["nobody@corvanta.test", "Corvanta-Demo-2024", (j) => j.message === "Invalid credentials", 401],
  ];
  for (const [email, password, check, status] of cases) {
    const r = await call("POST", "/auth/login", { body: { email, password } });
    assert.equal(r.status, status, email);
    assert.ok(check(r.json), `${email}: ${r.text}`);
  }
});

test("the access token is a JWT whose exp follows expiresIn", async () => {
  const r = await call("POST", "/auth/login", { body: { email: "ada@corvanta.test", password: pw() } });
  const payload = JSON.parse(Buffer.from(r.json.tokens.accessToken.split(".")[1], "base64url").toString());
  assert.equal(r.json.tokens.expiresIn, 900);
  assert.ok(Math.abs(payload.exp - (Date.now() / 1000 + 900)) < 5);
});

test("MFA verification accepts a TOTP code or a recovery code once", async () => {
  const challenge = async () => (await call("POST", "/auth/login", { body: { email: "mira@corvanta.test", password: pw() } })).json.mfaToken;
  const wrong = await call("POST", "/auth/mfa/verify", { body: { mfaToken: await challenge(), code: "000000" } });
  assert.equal(wrong.status, 400);
  const byTotp = await call("POST", "/auth/mfa/verify", { body: { mfaToken: await challenge(), code: totp(d.seed.mfaSecret) } });
  assert.ok(byTotp.json.tokens, byTotp.text);
  const recovery = d.seed.recoveryCodes[0]!.toLowerCase();
  const byRecovery = await call("POST", "/auth/mfa/verify", { body: { mfaToken: await challenge(), code: recovery } });
  assert.ok(byRecovery.json.tokens, byRecovery.text);
  const again = await call("POST", "/auth/mfa/verify", { body: { mfaToken: await challenge(), code: recovery } });
  assert.equal(again.status, 400, "a recovery code is single use");
  const stale = await call("POST", "/auth/mfa/verify", { body: { mfaToken: "made-up", code: "123456" } });
  assert.equal(stale.status, 401);
  assert.match(stale.json.message, /authentication challenge/i);
});

test("enrolment: setup gives a key, verify with its code gives tokens and recovery codes", async () => {
  const login = await call("POST", "/auth/login", { body: { email: "enzo@corvanta.test", password: pw() } });
  const mfaToken = login.json.mfaToken;
  const badPw = await call("POST", "/auth/mfa/enroll/setup", { body: { mfaToken, password: "nope-nope-nope" } });
  assert.equal(badPw.status, 401);
  const setup = await call("POST", "/auth/mfa/enroll/setup", { body: { mfaToken, password: pw() } });
  assert.match(setup.json.otpauthUrl, /^otpauth:\/\/totp\/Corvanta%3Aenzo%40corvanta\.test\?secret=/);
  const done = await call("POST", "/auth/mfa/enroll/verify", { body: { mfaToken, password: pw(), code: totp(setup.json.manualSetupKey) } });
  assert.equal(done.status, 200, done.text);
  assert.equal(done.json.recoveryCodes.length, 10);
  assert.ok(done.json.recoveryCodes.every((c: string) => /^[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{4}$/.test(c)));
  const next = await call("POST", "/auth/login", { body: { email: "enzo@corvanta.test", password: pw() } });
  assert.equal(next.json.mfaRequired, true, "an enrolled user is challenged from now on");
});

test("refresh rotates: the old refresh token stops working, the new pair works", async () => {
  const login = await call("POST", "/auth/login", { body: { email: "ada@corvanta.test", password: pw() } });
  const first = login.json.tokens;
  const r1 = await call("POST", "/auth/refresh", { body: { refreshToken: first.refreshToken } });
  assert.equal(r1.status, 200);
  assert.notEqual(r1.json.refreshToken, first.refreshToken);
  assert.equal((await call("POST", "/auth/refresh", { body: { refreshToken: first.refreshToken } })).status, 401);
  assert.equal((await call("GET", "/auth/me", { token: r1.json.accessToken })).json.email, "ada@corvanta.test");
  await call("POST", "/auth/logout", { body: { refreshToken: r1.json.refreshToken } });
  assert.equal((await call("GET", "/auth/me", { token: r1.json.accessToken })).status, 401, "logout ends the session's access token too");
});

test("expiring access tokens through the control API keeps refresh tokens good", async () => {
  const { tokens } = (await call("POST", "/auth/login", { body: { email: "ada@corvanta.test", password: pw() } })).json;
  await call("POST", "/__control/sessions", { body: { expireAccessTokens: true } });
  assert.equal((await call("GET", "/auth/me", { token: tokens.accessToken })).status, 401);
  const r = await call("POST", "/auth/refresh", { body: { refreshToken: tokens.refreshToken } });
  assert.equal((await call("GET", "/auth/me", { token: r.json.accessToken })).status, 200);
});

test("registration validates and refuses a taken e-mail", async () => {
  const cases: Array<[object, number, unknown]> = [
    [{ email: "new@corvanta.test", password: "short", firstName: "N" }, 400, ["password must be longer than or equal to 12 characters"]],
    [{ email: "not-an-email", password: "long-enough-pw", firstName: "N" }, 400, ["email must be an email"]],
    [{ email: "ada@corvanta.test", password: "long-enough-pw", firstName: "N" }, 409, "Email already in use"],
  ];
  for (const [body, status, message] of cases) {
    const r = await call("POST", "/auth/register", { body });
    assert.equal(r.status, status);
    assert.deepEqual(r.json.message, message);
  }
  const ok = await call("POST", "/auth/register", { body: { email: "new@corvanta.test", password: "long-enough-pw", firstName: "Nia", lastName: "Vo" } });
  assert.equal(ok.status, 201);
  assert.ok(ok.json.tokens.accessToken);
});

test("password reset by code and the forced change clear mustChangePassword", async () => {
  await call("POST", "/auth/forgot-password", { body: { email: "milo@corvanta.test" } });
  const { code } = (await call("GET", "/__control/reset-code?email=milo@corvanta.test")).json;
  assert.match(code, /^\d{6}$/);
  const bad = await call("POST", "/auth/reset-password", {
    body: { email: "milo@corvanta.test", code: code === "000000" ? "111111" : "000000", newPassword: "another-password-1" },
  });
  assert.equal(bad.json.message, "Invalid or expired reset code");
  const good = await call("POST", "/auth/reset-password", { body: { email: "milo@corvanta.test", code, newPassword: "another-password-1" } });
  assert.equal(good.status, 200);
  assert.equal((await call("POST", "/auth/login", { body: { email: "milo@corvanta.test", password: "another-password-1" } })).status, 200);

  const tara = (await call("POST", "/auth/login", { body: { email: "tara@corvanta.test", password: pw() } })).json;
  assert.equal(tara.user.mustChangePassword, true);
  const token = tara.tokens.accessToken;
  const wrong = await call("POST", "/auth/change-password", { token, body: { currentPassword: "nope-nope-nope", newPassword: "brand-new-password" } });
  assert.equal(wrong.json.message, "Current password is incorrect");
  await call("POST", "/auth/change-password", { token, body: { currentPassword: pw(), newPassword: "brand-new-password" } });
  assert.equal((await call("GET", "/auth/me", { token })).json.mustChangePassword, false);
});

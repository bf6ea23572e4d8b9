// /auth/*: sign-in with optional TOTP, enrolment with recovery codes, rotation of refresh tokens,
// registration, password reset by e-mailed code (kept for the control API), forced change.
import { randomBytes, randomInt } from "node:crypto";
import type { Ctx, Reply, Request } from "../context.ts";
import { checkSecret, findUserByEmail, hashSecret, newId, now, publicUser, organisationsOf, type User } from "../store.ts";
import { newTotpSecret, otpauthUrl, verifyTotp } from "../lib/totp.ts";
import { bearer } from "../request-auth.ts";
import { tables as fileTables } from "./files.ts";
import { acceptAtSignIn } from "../invitations.ts";

const EMAIL_RE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const MIN_PASSWORD = 12;

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const { store, sessions } = ctx;
  const origin = (req: Request) => ({
    deviceName: String(req.headers["x-device-name"] ?? ""),
    userAgent: String(req.headers["user-agent"] ?? ""),
    ipAddress: req.node.socket.remoteAddress ?? null,
  });
  // A sign-in also accepts the invitations that made or named the account.
  const signedIn = (req: Request, u: User) => {
    acceptAtSignIn(ctx, u.id);
    return { tokens: sessions.issue(u.id, origin(req)), user: publicUser(u) };
  };
  const str = (v: unknown) => (typeof v === "string" ? v : "");

  r.post("/auth/login", (req, res) => {
    const email = str(req.body?.email);
    const password = str(req.body?.password);
    const u = findUserByEmail(store, email);
    if (!u || !checkSecret(password, u.passwordHash)) return res.error(401, "Invalid credentials", "INVALID_CREDENTIALS");
    if (!u.active) return res.error(403, "Your access has been revoked", "ACCESS_REVOKED");
    if (u.mfaEnabled) return res.json({ mfaRequired: true, mfaToken: sessions.challenge(u.id, "verify") });
    if (u.mfaEnrollRequired) return res.json({ mfaEnrollRequired: true, mfaToken: sessions.challenge(u.id, "enroll") });
    res.json(signedIn(req, u));
  });

  r.post("/auth/register", (req, res) => {
    const email = str(req.body?.email).trim();
    const password = str(req.body?.password);
    const problems: string[] = [];
    if (!email) problems.push("email should not be empty");
    else if (!EMAIL_RE.test(email)) problems.push("email must be an email");
    if (password.length < MIN_PASSWORD) problems.push(`password must be longer than or equal to ${MIN_PASSWORD} characters`);
    if (!str(req.body?.firstName).trim()) problems.push("firstName should not be empty");
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    if (findUserByEmail(store, email)) return res.error(409, "Email already in use", "EMAIL_IN_USE");
    const u: User = {
      id: newId(),
      email,
      passwordHash: hashSecret(password),
      firstName: str(req.body?.firstName).trim(),
      lastName: str(req.body?.lastName).trim(),
      avatarFileId: null,
      mustChangePassword: false,
      mfaEnabled: false,
      mfaSecret: null,
      pendingMfaSecret: null,
      mfaEnrollRequired: false,
      recoveryCodeHashes: [],
      active: true,
      isPlatformAdmin: false,
      preferences: {},
      createdAt: now(),
    };
    store.users.set(u.id, u);
    res.json(signedIn(req, u), 201);
  });

  const challengeGone = (res: Reply) => res.error(401, "Invalid or expired authentication challenge", "MFA_CHALLENGE_INVALID");

  r.post("/auth/mfa/verify", (req, res) => {
    const c = sessions.takeChallenge(req.body?.mfaToken, "verify", false);
    const u = c && store.users.get(c.userId);
    if (!c || !u || !u.mfaSecret) return challengeGone(res);
    const code = str(req.body?.code).trim();
    if (!checkMfaCode(u, code)) return res.error(400, "Invalid or expired code", "MFA_CODE_INVALID");
    sessions.takeChallenge(req.body?.mfaToken, "verify", true);
    res.json(signedIn(req, u));
  });

  r.post("/auth/mfa/enroll/setup", (req, res) => {
    const c = sessions.takeChallenge(req.body?.mfaToken, "enroll", false);
    const u = c && store.users.get(c.userId);
    if (!c || !u) return challengeGone(res);
    if (!checkSecret(str(req.body?.password), u.passwordHash)) return res.error(401, "Invalid credentials", "INVALID_CREDENTIALS");
    u.pendingMfaSecret = newTotpSecret();
    res.json({ manualSetupKey: u.pendingMfaSecret, otpauthUrl: otpauthUrl("Corvanta", u.email, u.pendingMfaSecret) });
  });

  r.post("/auth/mfa/enroll/verify", (req, res) => {
    const c = sessions.takeChallenge(req.body?.mfaToken, "enroll", false);
    const u = c && store.users.get(c.userId);
    if (!c || !u) return challengeGone(res);
    if (!checkSecret(str(req.body?.password), u.passwordHash)) return res.error(401, "Invalid credentials", "INVALID_CREDENTIALS");
    if (!u.pendingMfaSecret) return res.error(400, "Start the authenticator setup first", "MFA_NOT_STARTED");
    if (!verifyTotp(u.pendingMfaSecret, str(req.body?.code).trim())) return res.error(400, "Invalid or expired code", "MFA_CODE_INVALID");
    sessions.takeChallenge(req.body?.mfaToken, "enroll", true);
    u.mfaSecret = u.pendingMfaSecret;
    u.pendingMfaSecret = null;
    u.mfaEnabled = true;
    u.mfaEnrollRequired = false;
    const recoveryCodes = newRecoveryCodes();
    u.recoveryCodeHashes = recoveryCodes.map(hashSecret);
    res.json({ ...signedIn(req, u), recoveryCodes });
  });

  r.post("/auth/refresh", (req, res) => {
    const pair = sessions.refresh(str(req.body?.refreshToken));
    if (!pair) return res.error(401, "Invalid refresh token", "INVALID_REFRESH_TOKEN");
    res.json(pair);
  });

  r.post("/auth/logout", (req, res) => {
    sessions.revoke(str(req.body?.refreshToken));
    res.empty(204);
  });

  r.get("/auth/me", (req, res) => {
    const u = ctx.auth.require(req, res);
    if (u) res.json(publicUser(u));
  });

  // The caller's own names and photo. A photo must be a stored image the caller uploaded.
  r.patch("/auth/me", (req, res) => {
    const u = ctx.auth.require(req, res);
    if (!u) return;
    const b = (req.body ?? {}) as Record<string, unknown>;
    const next = { ...u };
    for (const k of ["firstName", "lastName"] as const) {
      if (!(k in b)) continue;
      if (typeof b[k] !== "string") return res.error(400, [`${k} must be a string`], "VALIDATION_FAILED");
      next[k] = (b[k] as string).trim();
    }
    if ("firstName" in b && !next.firstName) return res.error(400, ["firstName should not be empty"], "VALIDATION_FAILED");
    if ("avatarFileId" in b) {
      const id = b.avatarFileId;
      if (id === null) next.avatarFileId = null;
      else {
        const f = typeof id === "string" ? fileTables(ctx).files.get(id) : undefined;
        if (!f || f.uploadedBy !== u.id) return res.error(400, ["avatarFileId names no file of yours"], "VALIDATION_FAILED");
        if (!f.mimeType.startsWith("image/")) return res.error(400, ["The photo must be an image"], "VALIDATION_FAILED");
        next.avatarFileId = f.id;
      }
    }
    Object.assign(u, next);
    res.json(publicUser(u));
  });

  // Users who share an organisation with the caller; unknown or foreign ids are left out.
  r.get("/auth/users", (req, res) => {
    const u = ctx.auth.require(req, res);
    if (!u) return;
    const mine = new Set(organisationsOf(store, u.id).map((o) => o.id));
    const visible = (other: User) => other.id === u.id || organisationsOf(store, other.id).some((o) => mine.has(o.id));
    const ids = req.query.getAll("ids");
    const list = ids.length ? ids.map((id) => store.users.get(id)).filter((x): x is User => !!x) : [...store.users.values()];
    res.json(list.filter(visible).map(publicUser));
  });

  r.get("/auth/sessions", (req, res) => {
    const u = ctx.auth.require(req, res);
    if (!u) return;
    res.json(
      [...sessions.sessions.values()]
        .filter((s) => s.userId === u.id)
        .map((s) => ({
          id: s.id,
          deviceName: s.deviceName,
          userAgent: s.userAgent,
          ipAddress: s.ipAddress,
          createdAt: s.createdAt,
          lastUsedAt: s.lastUsedAt,
          expiresAt: s.expiresAt,
        })),
    );
  });

  // Only the caller's own sessions can be ended; another user's id reads as unknown.
  r.delete("/auth/sessions/:id", (req, res) => {
    const u = ctx.auth.require(req, res);
    if (!u) return;
    const s = sessions.sessions.get(req.params.id!);
    if (!s || s.userId !== u.id) return res.error(404, "Session not found", "NOT_FOUND");
    sessions.revokeSession(s.id);
    res.json({ ok: true });
  });

  r.get("/auth/preferences", (req, res) => {
    const u = ctx.auth.require(req, res);
    if (u) res.json(u.preferences);
  });
  const setPrefs = (req: Request, res: Reply) => {
    const u = ctx.auth.require(req, res);
    if (!u) return;
    if (!req.body || typeof req.body !== "object" || Array.isArray(req.body)) return res.error(400, "preferences must be an object", "VALIDATION_FAILED");
    u.preferences = { ...u.preferences, ...req.body };
    res.json(u.preferences);
  };
  r.patch("/auth/preferences", setPrefs);
  r.put("/auth/preferences", setPrefs);

  r.post("/auth/forgot-password", (req, res) => {
    const u = findUserByEmail(store, str(req.body?.email));
    if (u) store.resetCodes.set(u.email.toLowerCase(), randomInt(0, 1_000_000).toString().padStart(6, "0"));
    res.json({ ok: true });
  });

  r.post("/auth/reset-password", (req, res) => {
    const email = str(req.body?.email).toLowerCase().trim();
    const code = store.resetCodes.get(email);
    const u = findUserByEmail(store, email);
    if (!u || !code || code !== str(req.body?.code)) return res.error(400, "Invalid or expired reset code", "RESET_CODE_INVALID");
    const pw = str(req.body?.newPassword);
    if (pw.length < MIN_PASSWORD) return res.error(400, [`newPassword must be longer than or equal to ${MIN_PASSWORD} characters`], "VALIDATION_FAILED");
    store.resetCodes.delete(email);
    u.passwordHash = hashSecret(pw);
    u.mustChangePassword = false;
    res.json({ ok: true });
  });

  r.post("/auth/change-password", (req, res) => {
    const u = ctx.auth.require(req, res);
    if (!u) return;
    if (!checkSecret(str(req.body?.currentPassword), u.passwordHash)) return res.error(400, "Current password is incorrect", "WRONG_PASSWORD");
    const pw = str(req.body?.newPassword);
    if (pw.length < MIN_PASSWORD) return res.error(400, [`newPassword must be longer than or equal to ${MIN_PASSWORD} characters`], "VALIDATION_FAILED");
    if (u.mfaEnabled && !checkMfaCode(u, str(req.body?.mfaCode))) return res.error(400, "Invalid or expired code", "MFA_CODE_INVALID");
    u.passwordHash = hashSecret(pw);
    u.mustChangePassword = false;
    // A new password ends every other sign-in; the session that changed it stays.
    sessions.revokeOthers(u.id, sessions.verify(bearer(req))?.sessionId);
    res.json({ ok: true });
  });
}

function newRecoveryCode(): string {
  const alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  const bytes = randomBytes(12);
  const chars = [...bytes].map((b) => alphabet[b % alphabet.length]).join("");
  return `${chars.slice(0, 4)}-${chars.slice(4, 8)}-${chars.slice(8, 12)}`;
}

/** A current authenticator code, or an unused recovery code (which is then spent). */
export function checkMfaCode(u: User, code: string): boolean {
  const c = code.trim();
  return (!!u.mfaSecret && verifyTotp(u.mfaSecret, c)) || useRecoveryCode(u, c);
}

export function newRecoveryCodes(): string[] {
  return Array.from({ length: 10 }, newRecoveryCode);
}

/** Spends a matching unused recovery code (case-insensitive). */
function useRecoveryCode(u: User, code: string): boolean {
  const want = code.toUpperCase();
  if (!/^[A-Z0-9]{4}-?[A-Z0-9]{4}-?[A-Z0-9]{4}$/.test(want)) return false;
  const normal = want.includes("-") ? want : `${want.slice(0, 4)}-${want.slice(4, 8)}-${want.slice(8)}`;
  const i = u.recoveryCodeHashes.findIndex((h) => checkSecret(normal, h));
  if (i < 0) return false;
  u.recoveryCodeHashes.splice(i, 1);
  return true;
}

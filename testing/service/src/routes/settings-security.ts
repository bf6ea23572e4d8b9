// Two-factor management from the settings page: status, setup, enable, disable and new recovery
// codes, each checking the password (and a current or recovery code where the factor is on).
import type { Ctx, Reply, Request } from "../context.ts";
import { checkSecret, findUserByEmail, hashSecret, type User } from "../store.ts";
import { newTotpSecret, otpauthUrl, verifyTotp } from "../lib/totp.ts";
import { checkMfaCode, newRecoveryCodes } from "./auth.ts";

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const enabledAt = new Map<string, string>();
  const required = new Set<string>();
  ctx.onReset(() => {
    enabledAt.clear();
    required.clear();
  });
  const str = (v: unknown) => (typeof v === "string" ? v : "");

  /** The caller when the body's password is theirs; answers the failure itself. */
  const withPassword = (req: Request, res: Reply): User | undefined => {
    const u = ctx.auth.require(req, res);
    if (!u) return undefined;
    if (!checkSecret(str(req.body?.password), u.passwordHash)) {
      res.error(400, "Current password is incorrect", "WRONG_PASSWORD");
      return undefined;
    }
    return u;
  };
  const withCode = (req: Request, res: Reply): User | undefined => {
    const u = withPassword(req, res);
    if (!u) return undefined;
    if (!u.mfaEnabled) {
      res.error(400, "Two-factor authentication is not enabled", "MFA_NOT_ENABLED");
      return undefined;
    }
    if (!checkMfaCode(u, str(req.body?.code))) {
      res.error(400, "Invalid or expired code", "MFA_CODE_INVALID");
      return undefined;
    }
    return u;
  };

  r.get("/auth/mfa", (req, res) => {
    const u = ctx.auth.require(req, res);
    if (!u) return;
    res.json({
      enabled: u.mfaEnabled,
      enabledAt: u.mfaEnabled ? (enabledAt.get(u.id) ?? null) : null,
      required: required.has(u.id),
      recoveryCodesRemaining: u.mfaEnabled ? u.recoveryCodeHashes.length : 0,
    });
  });

  r.post("/auth/mfa/setup", (req, res) => {
    const u = withPassword(req, res);
    if (!u) return;
    if (u.mfaEnabled) return res.error(400, "Two-factor authentication is already enabled", "MFA_ALREADY_ENABLED");
    u.pendingMfaSecret = newTotpSecret();
    res.json({ secret: u.pendingMfaSecret, otpauthUrl: otpauthUrl("Corvanta", u.email, u.pendingMfaSecret) });
  });

  r.post("/auth/mfa/enable", (req, res) => {
    const u = withPassword(req, res);
    if (!u) return;
    if (!u.pendingMfaSecret) return res.error(400, "Start the authenticator setup first", "MFA_NOT_STARTED");
    if (!verifyTotp(u.pendingMfaSecret, str(req.body?.code).trim())) return res.error(400, "Invalid or expired code", "MFA_CODE_INVALID");
    u.mfaSecret = u.pendingMfaSecret;
    u.pendingMfaSecret = null;
    u.mfaEnabled = true;
    u.mfaEnrollRequired = false;
    enabledAt.set(u.id, new Date().toISOString());
    const recoveryCodes = newRecoveryCodes();
    u.recoveryCodeHashes = recoveryCodes.map(hashSecret);
    res.json({ recoveryCodes });
  });

  r.post("/auth/mfa/disable", (req, res) => {
    const u = withCode(req, res);
    if (!u) return;
    if (required.has(u.id)) return res.error(403, "Two-factor authentication is required for your account", "MFA_REQUIRED");
    u.mfaEnabled = false;
    u.mfaSecret = null;
    u.recoveryCodeHashes = [];
    enabledAt.delete(u.id);
    res.json({ ok: true });
  });

  r.post("/auth/mfa/recovery-codes", (req, res) => {
    const u = withCode(req, res);
    if (!u) return;
    const recoveryCodes = newRecoveryCodes();
    u.recoveryCodeHashes = recoveryCodes.map(hashSecret);
    res.json({ recoveryCodes });
  });

  // Test control: make two-factor authentication required (or not) for a user.
  r.post("/__control/mfa-required", (req, res) => {
    const u = findUserByEmail(ctx.store, str(req.body?.email));
    if (!u) return res.error(404, "No such user", "NOT_FOUND");
    if (req.body?.required === false) required.delete(u.id);
    else required.add(u.id);
    res.json({ ok: true });
  });
}

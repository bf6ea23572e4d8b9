// Sessions of the double: access tokens are short JWTs naming a session; refresh tokens are opaque,
// single use, and rotate on every refresh. MFA challenges are opaque tokens with a short life.
import { randomBytes } from "node:crypto";
import { signJwt, verifyJwt } from "./lib/jwt.ts";
import type { Store, User } from "./store.ts";

export interface Session {
  id: string;
  userId: string;
  refreshToken: string;
  deviceName: string;
  /** The agent and address of the request that signed in. */
  userAgent: string;
  ipAddress: string | null;
  createdAt: string;
  lastUsedAt: string;
  expiresAt: string;
}

/** How long a sign-in session lives without being used. */
export const SESSION_DAYS = 30;

export interface SessionOrigin {
  deviceName?: string;
  userAgent?: string;
  ipAddress?: string | null;
}

export interface Challenge {
  token: string;
  userId: string;
  kind: "verify" | "enroll";
  expiresAt: number;
}

export class Sessions {
  sessions = new Map<string, Session>();
  byRefresh = new Map<string, string>();
  challenges = new Map<string, Challenge>();
  /** Access-token life in seconds (the control API shortens it for tests). */
  accessTtl = 900;
  /** Tokens issued before this generation are refused (simulates a server-side expiry). */
  generation = 0;

  constructor(private store: Store) {}

  reset(): void {
    this.sessions.clear();
    this.byRefresh.clear();
    this.resetChallenges();
    this.generation = 0;
  }

  /** Everything but the sessions and the tokens they hold. */
  resetChallenges(): void {
    this.challenges.clear();
    this.accessTtl = 900;
  }

  issue(userId: string, origin: SessionOrigin = {}): { accessToken: string; refreshToken: string; expiresIn: number } {
    const id = randomBytes(12).toString("hex");
    const refreshToken = randomBytes(32).toString("base64url");
    const at = new Date().toISOString();
    this.sessions.set(id, {
      id,
      userId,
      refreshToken,
      deviceName: origin.deviceName ?? "",
      userAgent: origin.userAgent ?? "",
      ipAddress: origin.ipAddress ?? null,
      createdAt: at,
      lastUsedAt: at,
      expiresAt: new Date(Date.now() + SESSION_DAYS * 86_400_000).toISOString(),
    });
    this.byRefresh.set(refreshToken, id);
    return { accessToken: this.access(id, userId), refreshToken, expiresIn: this.accessTtl };
  }

  private access(sessionId: string, userId: string): string {
    const iat = Math.floor(Date.now() / 1000);
    return signJwt({ sub: userId, sid: sessionId, gen: this.generation, iat, exp: iat + this.accessTtl, jti: randomBytes(6).toString("hex") });
  }

  /** Rotates the refresh token; undefined when it is unknown (used, revoked or never issued). */
  refresh(refreshToken: string): { accessToken: string; refreshToken: string; expiresIn: number } | undefined {
    const sid = this.byRefresh.get(refreshToken);
    const s = sid ? this.sessions.get(sid) : undefined;
    if (!s) return undefined;
    const user = this.store.users.get(s.userId);
    if (!user || !user.active) return undefined;
    this.byRefresh.delete(refreshToken);
    s.refreshToken = randomBytes(32).toString("base64url");
    s.lastUsedAt = new Date().toISOString();
    s.expiresAt = new Date(Date.now() + SESSION_DAYS * 86_400_000).toISOString();
    this.byRefresh.set(s.refreshToken, s.id);
    return { accessToken: this.access(s.id, s.userId), refreshToken: s.refreshToken, expiresIn: this.accessTtl };
  }

  revoke(refreshToken: string): boolean {
    const sid = this.byRefresh.get(refreshToken);
    if (!sid) return false;
    this.byRefresh.delete(refreshToken);
    this.sessions.delete(sid);
    return true;
  }

  revokeSession(id: string): void {
    const s = this.sessions.get(id);
    if (!s) return;
    this.byRefresh.delete(s.refreshToken);
    this.sessions.delete(id);
  }

  /** Ends every session of a user but one (after a password change). */
  revokeOthers(userId: string, keep: string | undefined): void {
    for (const s of [...this.sessions.values()]) if (s.userId === userId && s.id !== keep) this.revokeSession(s.id);
  }

  verify(token: string | undefined): { user: User; sessionId: string } | undefined {
    if (!token) return undefined;
    const p = verifyJwt(token);
    if (!p || p.gen !== this.generation) return undefined;
    if (!this.sessions.has(p.sid)) return undefined;
    const user = this.store.users.get(p.sub);
    if (!user || !user.active) return undefined;
    return { user, sessionId: p.sid };
  }

  challenge(userId: string, kind: Challenge["kind"]): string {
    const token = randomBytes(24).toString("base64url");
    this.challenges.set(token, { token, userId, kind, expiresAt: Date.now() + 10 * 60_000 });
    return token;
  }

  takeChallenge(token: unknown, kind: Challenge["kind"], consume: boolean): Challenge | undefined {
    if (typeof token !== "string") return undefined;
    const c = this.challenges.get(token);
    if (!c || c.kind !== kind || c.expiresAt <= Date.now()) return undefined;
    if (consume) this.challenges.delete(token);
    return c;
  }
}

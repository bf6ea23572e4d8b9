// Media-server tokens: the room, the user and an expiry, signed with a secret made at start so a
// client can neither forge one nor change the identity inside it.
import { createHmac, randomBytes, timingSafeEqual } from "node:crypto";

export interface MediaToken {
  room: string;
  user: string;
  name: string;
  /** Milliseconds since the epoch: issued, expires. */
  iat: number;
  exp: number;
}

const secret = randomBytes(32);

const b64url = (b: Buffer) => b.toString("base64url");
const mac = (body: string) => createHmac("sha256", secret).update(body).digest();

export function signMediaToken(t: MediaToken): string {
  const body = b64url(Buffer.from(JSON.stringify(t)));
  return `${body}.${b64url(mac(body))}`;
}

export type TokenCheck = { ok: true; token: MediaToken } | { ok: false; reason: "invalid" | "expired" | "wrong-room" };

export function checkMediaToken(text: unknown, room: string, now = Date.now()): TokenCheck {
  if (typeof text !== "string") return { ok: false, reason: "invalid" };
  const [body, sig] = text.split(".");
  if (!body || !sig) return { ok: false, reason: "invalid" };
  const want = mac(body);
  const got = Buffer.from(sig, "base64url");
  if (got.length !== want.length || !timingSafeEqual(got, want)) return { ok: false, reason: "invalid" };
  let t: MediaToken;
  try {
    t = JSON.parse(Buffer.from(body, "base64url").toString("utf8"));
  } catch {
    return { ok: false, reason: "invalid" };
  }
  if (typeof t.exp !== "number" || t.exp <= now) return { ok: false, reason: "expired" };
  if (t.room !== room) return { ok: false, reason: "wrong-room" };
  return { ok: true, token: t };
}

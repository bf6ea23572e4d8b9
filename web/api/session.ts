// The signed-in session: access and refresh tokens, the refresh timer and the single running
// refresh that every caller shares.
import { ACCESS_KEY, REFRESH_KEY, deleteToken, readToken, writeToken } from "./token-storage";
import { apiBase, retryAfterMs, send, sleep } from "./transport";

export interface TokenPair {
  accessToken: string;
  refreshToken: string;
  expiresIn?: number;
}

export const REFRESH_LEAD_MS = 60_000;
export const MIN_REFRESH_DELAY_MS = 5_000;
export const EXPIRY_MARGIN_MS = 30_000;
export const RETRY_SCHEDULED_REFRESH_MS = 30_000;
const REFRESH_ATTEMPTS = 3;

let accessToken: string | null | undefined;
let refreshToken: string | null = null;
let running: Promise<string | null> | null = null;
let timer: ReturnType<typeof setTimeout> | null = null;
let onCleared: (() => void) | null = null;

export function setOnSessionCleared(cb: (() => void) | null): void {
  onCleared = cb;
}

export async function getAccessToken(): Promise<string | null> {
  if (accessToken === undefined) accessToken = await readToken(ACCESS_KEY);
  return accessToken;
}

async function currentRefreshToken(): Promise<string | null> {
  return (await readToken(REFRESH_KEY)) ?? refreshToken;
}

export async function hasStoredSession(): Promise<boolean> {
  return !!(await currentRefreshToken());
}

function decodeExp(token: string): number | null {
  try {
    const seg = token.split(".")[1];
    if (!seg) return null;
    const b64 = seg
      .replace(/-/g, "+")
      .replace(/_/g, "/")
      .padEnd(Math.ceil(seg.length / 4) * 4, "=");
    const payload = JSON.parse(atob(b64));
    return typeof payload?.exp === "number" ? payload.exp : null;
  } catch {
    return null;
  }
}

/** True when the token's exp is within the margin; undecodable tokens count as valid. */
export function isAboutToExpire(token: string, now = Date.now()): boolean {
  const exp = decodeExp(token);
  return exp !== null && exp * 1000 <= now + EXPIRY_MARGIN_MS;
}

/** The token in memory while it is good, at once; null when it must be read or refreshed first. */
export function validAccessTokenNow(): string | null {
  return accessToken && !isAboutToExpire(accessToken) ? accessToken : null;
}

export async function getValidAccessToken(): Promise<string | null> {
  const t = await getAccessToken();
  if (t && !isAboutToExpire(t)) return t;
  return refreshAccessToken();
}

export function refreshDelayMs(expiresIn: number | undefined): number {
  const secs = expiresIn && expiresIn > 0 ? expiresIn : 900;
  return Math.max(MIN_REFRESH_DELAY_MS, secs * 1000 - REFRESH_LEAD_MS);
}

function schedule(delay: number): void {
  if (timer) clearTimeout(timer);
  timer = setTimeout(async () => {
    timer = null;
    const t = await refreshAccessToken();
    if (!t && (await hasStoredSession())) schedule(RETRY_SCHEDULED_REFRESH_MS);
  }, delay);
}

export async function storeTokens(pair: TokenPair): Promise<void> {
  accessToken = pair.accessToken;
  refreshToken = pair.refreshToken;
  await writeToken(ACCESS_KEY, pair.accessToken);
  await writeToken(REFRESH_KEY, pair.refreshToken);
  schedule(refreshDelayMs(pair.expiresIn));
}

function readPair(json: unknown): TokenPair | null {
  const src = (json && typeof json === "object" && "tokens" in json ? (json as { tokens: unknown }).tokens : json) as Partial<TokenPair> | null;
  if (!src || typeof src.accessToken !== "string" || typeof src.refreshToken !== "string") return null;
  return { accessToken: src.accessToken, refreshToken: src.refreshToken, expiresIn: typeof src.expiresIn === "number" ? src.expiresIn : undefined };
}

async function runRefresh(): Promise<string | null> {
  const rt = await currentRefreshToken();
  if (!rt) return null;
  for (let attempt = 1; attempt <= REFRESH_ATTEMPTS; attempt++) {
    let res: Response;
    try {
      res = await send(apiBase() + "/auth/refresh", {
        method: "POST",
        headers: { Accept: "application/json", "Content-Type": "application/json" },
        body: JSON.stringify({ refreshToken: rt }),
      });
    } catch {
      if (attempt < REFRESH_ATTEMPTS) {
        await sleep(500 * attempt);
        continue;
      }
      return null;
    }
    if (res.status >= 200 && res.status < 300) {
      try {
        const pair = readPair(JSON.parse(await res.text()));
        if (!pair) return null;
        await storeTokens(pair);
        return pair.accessToken;
      } catch {
        return null;
      }
    }
    if (res.status === 401 || res.status === 403) {
      await clearAccessToken();
      return null;
    }
    if ((res.status === 429 || res.status >= 500) && attempt < REFRESH_ATTEMPTS) {
      await sleep(retryAfterMs(res.headers.get("retry-after")) ?? 500 * attempt);
      continue;
    }
    return null;
  }
  return null;
}

export function refreshAccessToken(): Promise<string | null> {
  if (!running) {
    running = runRefresh().finally(() => {
      running = null;
    });
  }
  return running;
}

export async function clearAccessToken(): Promise<void> {
  if (timer) clearTimeout(timer);
  timer = null;
  accessToken = null;
  refreshToken = null;
  await deleteToken(ACCESS_KEY);
  await deleteToken(REFRESH_KEY);
  onCleared?.();
}

/** Tests: forget everything held in memory without touching storage. */
export function resetSessionMemory(): void {
  if (timer) clearTimeout(timer);
  timer = null;
  accessToken = undefined;
  refreshToken = null;
  running = null;
  onCleared = null;
}

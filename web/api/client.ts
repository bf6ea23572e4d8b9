// apiRequest: every REST call of the interface. Adds the bearer token, the organisation and device
// headers, refreshes an expired session once, backs off on 429, and turns failures into ApiError.
import { ApiError, NO_NETWORK } from "./errors";
import { getActiveOrganisation } from "./active-org";
import { clearAccessToken, getValidAccessToken, hasStoredSession, refreshAccessToken, validAccessTokenNow } from "./session";
import { apiBase, retryAfterMs, send, sleep } from "./transport";
import { clientDeviceLabel } from "./device-label";

export { ApiError } from "./errors";

export interface RequestOptions {
  method?: string;
  headers?: Record<string, string>;
  body?: unknown;
  /** Absent: derive the organisation; null: send none; an id: send that id. */
  org?: string | null;
  signal?: AbortSignal;
}

export const CANT_REFRESH = "Can't refresh your session right now — check your connection and try again.";
const ORG_PATH = /^\/organisations\/([a-z0-9-]{20,})(?:\/|$)/;
const NO_REFRESH_PATHS = new Set([
  "/auth/login",
  "/auth/register",
  "/auth/refresh",
  "/auth/forgot-password",
  "/auth/reset-password",
  "/auth/change-password",
  "/auth/logout",
]);

export function organisationFor(path: string, options: RequestOptions): string | null {
  if ("org" in options && options.org !== undefined) return options.org;
  return ORG_PATH.exec(path)?.[1] ?? getActiveOrganisation();
}

function encodeBody(body: unknown, headers: Record<string, string>): BodyInit | undefined {
  if (body === undefined) return undefined;
  if (typeof FormData !== "undefined" && body instanceof FormData) {
    for (const k of Object.keys(headers)) if (k.toLowerCase() === "content-type") delete headers[k];
    return body;
  }
  headers["Content-Type"] = "application/json";
  return JSON.stringify(body);
}

/** The text and code of a failed answer's body. */
export function failureText(status: number, body: string): { text: string; code?: string } {
  let text = "Request failed with status " + status;
  let code: string | undefined;
  try {
    const parsed = JSON.parse(body);
    if (typeof parsed?.message === "string") text = parsed.message;
    else if (Array.isArray(parsed?.message)) text = parsed.message.join(", ");
    if (typeof parsed?.code === "string") code = parsed.code;
  } catch {
    if (body) text = body;
  }
  return { text, code };
}

async function decode<T>(res: Response): Promise<T> {
  if (res.status === 204) return undefined as T;
  const text = await res.text();
  if (!text) return undefined as T;
  try {
    return JSON.parse(text) as T;
  } catch {
    throw new ApiError(res.status, "The server returned an unreadable response");
  }
}

export async function apiRequest<T = unknown>(path: string, options: RequestOptions = {}, allowRefresh = true, retriesLeft = 2): Promise<T> {
  // Without a wait when the token is at hand: a request started before a render leaves before it.
  const token = validAccessTokenNow() ?? (await getValidAccessToken());
  if (!token && (await hasStoredSession())) throw new ApiError(0, CANT_REFRESH);

  const org = organisationFor(path, options);
  const headers: Record<string, string> = { Accept: "application/json", ...(options.headers ?? {}) };
  if (token) headers.Authorization = "Bearer " + token;
  if (org) headers["x-organisation-id"] = org;
  if (path.startsWith("/auth/")) headers["x-device-name"] = clientDeviceLabel();
  const body = encodeBody(options.body, headers);

  let res: Response;
  try {
    res = await send(apiBase() + path, { method: options.method ?? "GET", headers, body, signal: options.signal });
  } catch {
    throw new ApiError(0, NO_NETWORK);
  }

  const bare = path.split("?")[0]!;
  if (res.status === 401 && token && !path.includes("/public/") && !NO_REFRESH_PATHS.has(bare)) {
    if (allowRefresh) {
      const fresh = await refreshAccessToken();
      if (fresh) return apiRequest<T>(path, options, false, 2);
      if (await hasStoredSession()) throw new ApiError(0, CANT_REFRESH);
    }
    await clearAccessToken();
    throw new ApiError(401, "Unauthorized");
  }

  if (res.status === 429) {
    if (retriesLeft > 0) {
      await sleep(retryAfterMs(res.headers.get("retry-after")) ?? 1000 * (3 - retriesLeft));
      return apiRequest<T>(path, options, allowRefresh, retriesLeft - 1);
    }
    throw new ApiError(429, "Too many requests — please try again in a moment.");
  }

  if (res.status < 200 || res.status > 299) {
    const { text, code } = failureText(res.status, await res.text().catch(() => ""));
    throw new ApiError(res.status, text, code);
  }
  return decode<T>(res);
}

/** Headers for uploads and downloads made outside apiRequest. */
export async function authHeaders(): Promise<Record<string, string>> {
  const out: Record<string, string> = {};
  const token = await getValidAccessToken();
  if (token) out.Authorization = "Bearer " + token;
  const org = getActiveOrganisation();
  if (org) out["x-organisation-id"] = org;
  return out;
}

/** A file's bytes; no refresh, no retry. */
export async function downloadBinary(path: string, label: string, extraHeaders: Record<string, string> = {}): Promise<Blob> {
  let res: Response;
  try {
    res = await send(apiBase() + path, { method: "GET", headers: { ...(await authHeaders()), ...extraHeaders } });
  } catch {
    throw new ApiError(0, NO_NETWORK);
  }
  if (res.status < 200 || res.status > 299) {
    const body = await res.text().catch(() => "");
    throw new ApiError(res.status, body.slice(0, 500), undefined, label + " failed");
  }
  return res.blob();
}

/** The unauthenticated guest-meeting calls: no session, no organisation, no retry. */
export async function publicRequest<T = unknown>(path: string, options: RequestOptions = {}): Promise<T> {
  const headers: Record<string, string> = { Accept: "application/json", ...(options.headers ?? {}) };
  const body = encodeBody(options.body, headers);
  let res: Response;
  try {
    res = await send(apiBase() + path, { method: options.method ?? "GET", headers, body, signal: options.signal });
  } catch {
    throw new ApiError(0, NO_NETWORK);
  }
  const text = await res.text().catch(() => "");
  if (res.status < 200 || res.status > 299) throw new ApiError(res.status, failureText(res.status, text).text);
  // An empty success (e.g. 204) is a success with no value rather than an unreadable answer.
  if (!text) return undefined as T;
  try {
    return JSON.parse(text) as T;
  } catch {
    throw new ApiError(res.status, "The server returned an unreadable response");
  }
}

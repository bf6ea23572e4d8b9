// Where the session's tokens live. Inside the host: the host's token store only. A copy that an
// older version kept in the local database's `cache` table (organisation "__auth__") is read once,
// moved into the token store and deleted; a value an older version kept in local storage is moved
// the same way. Outside the host: local storage. A store that fails is skipped; the caller keeps
// the value in memory, so the session then lasts for this run.
import { isNativeHost } from "@/native/ipc";
import { deleteSecureToken, getSecureToken, storeSecureToken } from "@/native/tokens";

export const ACCESS_KEY = "corvanta:accessToken";
export const REFRESH_KEY = "corvanta:refreshToken";
const LEGACY_ORG = "__auth__";
const LEGACY_TIMEOUT_MS = 3000;

const legacyChecked = new Set<string>();

function ls(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

function withTimeout<T>(p: Promise<T>, ms: number): Promise<T> {
  return new Promise((resolve, reject) => {
    const t = setTimeout(() => reject(new Error("Local session storage timed out")), ms);
    p.then(
      (v) => {
        clearTimeout(t);
        resolve(v);
      },
      (e) => {
        clearTimeout(t);
        reject(e);
      },
    );
  });
}

async function tryStore(key: string, value: string): Promise<boolean> {
  try {
    await storeSecureToken(key, value);
    return true;
  } catch {
    return false;
  }
}

async function takeLegacyRow(key: string): Promise<string | null> {
  if (legacyChecked.has(key)) return null;
  legacyChecked.add(key);
  try {
    const cache = await import("@/native/db/cache");
    const v = await withTimeout(cache.cacheGet(key, LEGACY_ORG), LEGACY_TIMEOUT_MS);
    if (typeof v !== "string" || !v) return null;
    // The row goes only once the token store holds the value, so nothing is lost.
    if (await tryStore(key, v)) await cache.cacheDelete(key, LEGACY_ORG).catch(() => {});
    return v;
  } catch {
    return null;
  }
}

export async function readToken(key: string): Promise<string | null> {
  const storage = ls();
  if (!isNativeHost()) return storage?.getItem(key) || null;
  try {
    const v = await getSecureToken(key);
    if (v) return v;
  } catch {
    // fall through to the older places
  }
  const legacy = await takeLegacyRow(key);
  if (legacy) return legacy;
  const old = storage?.getItem(key);
  if (old) {
    if (await tryStore(key, old)) storage?.removeItem(key);
    return old;
  }
  return null;
}

export async function writeToken(key: string, value: string): Promise<void> {
  const storage = ls();
  if (!isNativeHost()) {
    storage?.setItem(key, value);
    return;
  }
  await tryStore(key, value);
  storage?.removeItem(key);
}

export async function deleteToken(key: string): Promise<void> {
  ls()?.removeItem(key);
  if (!isNativeHost()) return;
  await deleteSecureToken(key).catch(() => {});
  try {
    const cache = await import("@/native/db/cache");
    await withTimeout(cache.cacheDelete(key, LEGACY_ORG), LEGACY_TIMEOUT_MS);
  } catch {
    // no local database: nothing to delete there
  }
}

/** Tests: forget which legacy rows were already looked at. */
export function resetTokenStorageForTests(): void {
  legacyChecked.clear();
}

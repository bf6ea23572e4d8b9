import { beforeEach, describe, expect, it, vi } from "vitest";

// A stand-in for the SQL service that behaves like the `cache` table (key is the primary key).
const db = vi.hoisted(() => {
  const PUT =
    "INSERT INTO cache (key, organisation_id, value, cached_at) VALUES (?, ?, ?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value, cached_at = excluded.cached_at";
  const GET = "SELECT value FROM cache WHERE key = ? AND organisation_id = ?";
  const DEL = "DELETE FROM cache WHERE key = ? AND organisation_id = ?";
  const state = { rows: new Map<string, { organisation_id: string; value: string; cached_at: string }>(), loadFailures: 0, loads: 0 };
  async function invoke(cmd: string, args: any) {
    if (cmd === "plugin:sql|load") {
      state.loads++;
      if (state.loadFailures > 0) {
        state.loadFailures--;
        throw "unable to open database file";
      }
      return args.db;
    }
    const { query, values } = args;
    if (query === PUT) {
      const [key, org, value, at] = values;
      const old = state.rows.get(key);
      state.rows.set(key, old ? { ...old, value, cached_at: at } : { organisation_id: org, value, cached_at: at });
      return [1, 0];
    }
    if (query === GET) {
      const r = state.rows.get(values[0]);
      return r && r.organisation_id === values[1] ? [{ value: r.value }] : [];
    }
    if (query === DEL) {
      const r = state.rows.get(values[0]);
      if (r && r.organisation_id === values[1]) state.rows.delete(values[0]);
      return [r ? 1 : 0, 0];
    }
    throw `unexpected statement ${query}`;
  }
  return { state, invoke };
});
vi.mock("../ipc", () => ({ invoke: db.invoke, isNativeHost: () => true }));

import { cacheDelete, cacheGet, cachePut, resetCacheHandle } from "./cache";

beforeEach(() => {
  resetCacheHandle();
  Object.assign(db.state, { rows: new Map(), loadFailures: 0, loads: 0 });
});

describe("cache table", () => {
  it("keeps one row per key with the second write's value and time", async () => {
    await cachePut("corvanta:accessToken", "__auth__", "first");
    const firstAt = db.state.rows.get("corvanta:accessToken")!.cached_at;
    await new Promise((r) => setTimeout(r, 3));
    await cachePut("corvanta:accessToken", "__auth__", "second");
    expect(db.state.rows.size).toBe(1);
    const row = db.state.rows.get("corvanta:accessToken")!;
    expect(row.value).toBe('"second"');
    expect(row.cached_at > firstAt).toBe(true);
  });

  it.each([
    { stored: "eyJhbGciOi.token", read: "eyJhbGciOi.token" },
    { stored: { a: 1 }, read: { a: 1 } },
  ])("reads back what was written ($stored)", async ({ stored, read }) => {
    await cachePut("k", "__auth__", stored);
    expect(await cacheGet("k", "__auth__")).toEqual(read);
  });

  it("gives a raw text that is not JSON as stored, and null for no row or another organisation", async () => {
    db.state.rows.set("raw", { organisation_id: "__auth__", value: "plain text", cached_at: "" });
    expect(await cacheGet("raw", "__auth__")).toBe("plain text");
    expect(await cacheGet("raw", "org-1")).toBeNull();
    expect(await cacheGet("missing", "__auth__")).toBeNull();
    await cacheDelete("raw", "__auth__");
    expect(await cacheGet("raw", "__auth__")).toBeNull();
  });

  it("passes a failed load to the caller and tries the load again next time", async () => {
    db.state.loadFailures = 1;
    await expect(cacheGet("k", "__auth__")).rejects.toBe("unable to open database file");
    await cachePut("k", "__auth__", "v");
    expect(await cacheGet("k", "__auth__")).toBe("v");
    expect(db.state.loads).toBe(2);
  });
});

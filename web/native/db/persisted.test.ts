// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, createElement } from "react";
import { createRoot, type Root } from "react-dom/client";

// A stand-in for the host: the SQL service over an in-memory `cache` table (key is the primary
// key), with switches for a missing host, a failing load and a slow answer.
const host = vi.hoisted(() => {
  const state = {
    present: true,
    failLoad: false,
    stall: false,
    gate: null as Promise<void> | null,
    rows: new Map<string, { organisation_id: string; value: string }>(),
    writes: [] as Array<{ key: string; org: string; value: string | null }>,
  };
  async function invoke(cmd: string, args: any) {
    if (state.stall) return new Promise(() => {});
    if (state.gate) await state.gate;
    if (cmd === "plugin:sql|load") {
      if (state.failLoad) throw "unable to open database file";
      return args.db;
    }
    const { query, values } = args;
    if (query.startsWith("INSERT INTO cache")) {
      const [key, org, value] = values;
      const old = state.rows.get(key);
      state.rows.set(key, { organisation_id: old?.organisation_id ?? org, value });
      state.writes.push({ key, org, value });
      return [1, 0];
    }
    if (query.startsWith("SELECT value FROM cache")) {
      const r = state.rows.get(values[0]);
      return r && r.organisation_id === values[1] ? [{ value: r.value }] : [];
    }
    if (query.startsWith("DELETE FROM cache")) {
      state.rows.delete(values[0]);
      state.writes.push({ key: values[0], org: values[1], value: null });
      return [1, 0];
    }
    throw `unexpected statement ${query}`;
  }
  return { state, invoke };
});
vi.mock("../ipc", () => ({ invoke: host.invoke, isNativeHost: () => host.state.present }));

import { resetCacheHandle } from "./cache";
import {
  FLUSH_DELAY_MS,
  READ_TIMEOUT_MS,
  flushPersisted,
  persistedDelete,
  persistedGet,
  persistedSet,
  resetPersistedForTests,
  usePersistedValue,
} from "./persisted";

beforeEach(() => {
  resetPersistedForTests();
  resetCacheHandle();
  Object.assign(host.state, { present: true, failLoad: false, stall: false, gate: null, rows: new Map(), writes: [] });
  localStorage.clear();
});
afterEach(() => vi.useRealTimers());

describe("writes", () => {
  it("writes a change after a quiet spell at once, and coalesces the burst that follows into one write after the delay", async () => {
    vi.useFakeTimers();
    // The changes of one turn go out together, at once: a quit right after them keeps them.
    for (const t of ["a", "ab"]) persistedSet("corvanta:draft", t);
    await vi.advanceTimersByTimeAsync(0);
    await flushPersisted();
    expect(host.state.writes.map((w) => w.value)).toEqual(['"ab"']);
    // What follows within the delay waits for it, and only the newest value is written.
    for (const t of ["abc", "abcd"]) {
      await vi.advanceTimersByTimeAsync(10);
      persistedSet("corvanta:draft", t);
    }
    expect(await persistedGet("corvanta:draft")).toBe("abcd");
    // The first of them came 10 ms after the write: it waits the whole delay from its own change.
    await vi.advanceTimersByTimeAsync(FLUSH_DELAY_MS - 11);
    expect(host.state.writes).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await flushPersisted();
    expect(host.state.writes.map((w) => w.value)).toEqual(['"ab"', '"abcd"']);
    // After a quiet spell the next change is written at once again.
    await vi.advanceTimersByTimeAsync(FLUSH_DELAY_MS);
    persistedSet("corvanta:draft", "x");
    await vi.advanceTimersByTimeAsync(0);
    await flushPersisted();
    expect(host.state.writes.map((w) => w.value)).toEqual(['"ab"', '"abcd"', '"x"']);
  });

  it("a delete after a set writes only the delete", async () => {
    host.state.rows.set("k", { organisation_id: "none", value: "1" });
    persistedSet("k", 2);
    persistedDelete("k");
    expect(await persistedGet("k")).toBeUndefined();
    await flushPersisted();
    expect(host.state.writes).toEqual([{ key: "k", org: "none", value: null }]);
    expect(host.state.rows.has("k")).toBe(false);
  });

  it.each(["pagehide", "beforeunload"])("leaving the page (%s) writes at once", async (event) => {
    vi.useFakeTimers();
    persistedSet("corvanta:organisationId", "org-2");
    window.dispatchEvent(new Event(event));
    await vi.advanceTimersByTimeAsync(0);
    expect(host.state.rows.get("corvanta:organisationId")?.value).toBe('"org-2"');
  });

  it("a write made while another flush runs is kept for the next one", async () => {
    persistedSet("k", 1);
    const first = flushPersisted();
    persistedSet("k", 2);
    await first;
    await flushPersisted();
    expect(host.state.writes.map((w) => w.value)).toEqual(["1", "2"]);
  });
});

describe("keys and scopes", () => {
  it.each([
    { scope: undefined, row: "corvanta:x", org: "none" },
    { scope: { organisationId: "o1" }, row: "corvanta:x|org:o1", org: "o1" },
    { scope: { userId: "u1" }, row: "corvanta:x|user:u1", org: "none" },
    { scope: { userId: "u1", organisationId: "o1" }, row: "corvanta:x|user:u1|org:o1", org: "o1" },
  ])("scope $scope → row $row", async ({ scope, row, org }) => {
    persistedSet("corvanta:x", ["t"], scope);
    await flushPersisted();
    expect(host.state.rows.get(row)).toEqual({ organisation_id: org, value: '["t"]' });
  });

  it("keeps one value per user and organisation", async () => {
    persistedSet("corvanta:o1:recentSearches", ["ada"], { userId: "ada", organisationId: "o1" });
    persistedSet("corvanta:o1:recentSearches", ["bo"], { userId: "bo", organisationId: "o1" });
    await flushPersisted();
    resetPersistedForTests();
    expect(await persistedGet("corvanta:o1:recentSearches", { userId: "ada", organisationId: "o1" })).toEqual(["ada"]);
    expect(await persistedGet("corvanta:o1:recentSearches", { userId: "bo", organisationId: "o1" })).toEqual(["bo"]);
    expect(await persistedGet("corvanta:o1:recentSearches", { userId: "cy", organisationId: "o1" })).toBeUndefined();
  });

  it("reads a value written in an earlier run from the database, texts and objects alike", async () => {
    host.state.rows.set("a", { organisation_id: "none", value: '"12"' });
    host.state.rows.set("b", { organisation_id: "none", value: '{"n":1}' });
    expect(await persistedGet("a")).toBe("12");
    expect(await persistedGet("b")).toEqual({ n: 1 });
  });
});

describe("local storage as the fallback", () => {
  it("without a host every value lives in local storage under its row key", async () => {
    host.state.present = false;
    persistedSet("corvanta:x", { a: 1 }, { userId: "u1" });
    await flushPersisted();
    expect(localStorage.getItem("corvanta:x|user:u1")).toBe('{"a":1}');
    resetPersistedForTests();
    expect(await persistedGet("corvanta:x", { userId: "u1" })).toEqual({ a: 1 });
    persistedDelete("corvanta:x", { userId: "u1" });
    await flushPersisted();
    expect(localStorage.getItem("corvanta:x|user:u1")).toBeNull();
    expect(host.state.writes).toEqual([]);
  });

  it("a database that cannot be loaded sends reads and writes to local storage", async () => {
    host.state.failLoad = true;
    persistedSet("k", "v");
    await flushPersisted();
    expect(localStorage.getItem("k")).toBe('"v"');
    resetPersistedForTests();
    expect(await persistedGet("k")).toBe("v");
  });

  it("a database that does not answer gives way to local storage after the time-out", async () => {
    vi.useFakeTimers();
    localStorage.setItem("corvanta:organisationId", '"o1"');
    host.state.stall = true;
    const read = persistedGet<string>("corvanta:organisationId");
    await vi.advanceTimersByTimeAsync(READ_TIMEOUT_MS);
    expect(await read).toBe("o1");
  });

  it("a value only local storage holds moves into the database", async () => {
    localStorage.setItem("corvanta:organisationId", "plain-id");
    expect(await persistedGet("corvanta:organisationId")).toBe("plain-id");
    await flushPersisted();
    expect(host.state.rows.get("corvanta:organisationId")?.value).toBe('"plain-id"');
    expect(localStorage.getItem("corvanta:organisationId")).toBeNull();
  });
});

describe("usePersistedValue", () => {
  let root: Root;
  let container: HTMLElement;
  let seen: Array<[unknown, boolean]>;
  let setter: (v: string) => void;
  function Probe({ k, scope }: { k: string; scope?: { userId?: string } }) {
    const [v, set, loaded] = usePersistedValue<string>(k, "initial", scope);
    seen.push([v, loaded]);
    setter = set;
    return null;
  }
  beforeEach(() => {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
    seen = [];
    container = document.createElement("div");
    root = createRoot(container);
  });
  afterEach(() => act(() => root.unmount()));

  it("starts from the initial value, then shows the stored one as loaded", async () => {
    host.state.rows.set("k|user:u1", { organisation_id: "none", value: '"stored"' });
    await act(async () => root.render(createElement(Probe, { k: "k", scope: { userId: "u1" } })));
    expect(seen[0]).toEqual(["initial", false]);
    expect(seen.at(-1)).toEqual(["stored", true]);
  });

  it("a value set before the stored one arrives wins, and every user of the key sees it", async () => {
    host.state.rows.set("k", { organisation_id: "none", value: '"stored"' });
    const other: unknown[] = [];
    function Other() {
      other.push(usePersistedValue<string>("k", "initial")[0]);
      return null;
    }
    let open!: () => void;
    host.state.gate = new Promise((r) => (open = r));
    await act(async () => root.render(createElement("div", null, createElement(Probe, { k: "k" }), createElement(Other))));
    expect(seen.at(-1)).toEqual(["initial", false]);
    await act(async () => setter("typed"));
    await act(async () => open());
    expect(seen.at(-1)).toEqual(["typed", true]);
    expect(other.at(-1)).toBe("typed");
    await act(() => flushPersisted());
    expect(host.state.rows.get("k")?.value).toBe('"typed"');
  });

  it("another key starts over from the initial value", async () => {
    host.state.rows.set("a", { organisation_id: "none", value: '"A"' });
    await act(async () => root.render(createElement(Probe, { k: "a" })));
    expect(seen.at(-1)).toEqual(["A", true]);
    await act(async () => root.render(createElement(Probe, { k: "b" })));
    expect(seen.at(-1)).toEqual(["initial", true]);
    expect(seen).toContainEqual(["initial", false]);
  });
});

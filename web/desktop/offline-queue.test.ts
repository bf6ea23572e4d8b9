// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";

// A strict in-memory stand-in for the host's SQL service: it knows only the statements the
// interface is meant to run, word for word, and can be told to fail.
const sql = vi.hoisted(() => {
  const S = {
    enqueue: "INSERT INTO offline_queue (id, type, payload, organisation_id, retry_count, created_at) VALUES (?, ?, ?, ?, 0, ?)",
    list: "SELECT id, type, payload, organisation_id, created_at FROM offline_queue WHERE organisation_id = ? ORDER BY created_at",
    remove: "DELETE FROM offline_queue WHERE id = ?",
  };
  const state = {
    rows: [] as Array<{ id: string; type: string; payload: string; organisation_id: string; retry_count: number; created_at: string }>,
    native: true,
    failLoad: false,
    failInsert: false,
    loads: 0,
    org: "org-a" as string | null,
  };
  async function invoke(cmd: string, args: any) {
    if (cmd === "plugin:sql|load") {
      state.loads++;
      if (state.failLoad) throw "unable to open database file";
      return args.db;
    }
    if (args?.db !== "sqlite:corvanta.db") throw "unknown db";
    const { query, values } = args;
    if (cmd === "plugin:sql|execute" && query === S.enqueue) {
      if (state.failInsert) throw "database is locked";
      const [id, type, payload, organisation_id, created_at] = values;
      state.rows.push({ id, type, payload, organisation_id, retry_count: 0, created_at });
      return [1, state.rows.length];
    }
    if (cmd === "plugin:sql|execute" && query === S.remove) {
      const before = state.rows.length;
      state.rows = state.rows.filter((r) => r.id !== values[0]);
      return [before - state.rows.length, 0];
    }
    if (cmd === "plugin:sql|select" && query === S.list) {
      return state.rows
        .filter((r) => r.organisation_id === values[0])
        .sort((a, b) => a.created_at.localeCompare(b.created_at))
        .map(({ id, type, payload, organisation_id, created_at }) => ({ id, type, payload, organisation_id, created_at }));
    }
    throw `unexpected statement: ${cmd} ${query}`;
  }
  return { state, invoke };
});

vi.mock("@/native/ipc", () => ({ invoke: sql.invoke, isNativeHost: () => sql.state.native }));
vi.mock("./app-core", () => ({ selectedOrganisation: () => sql.state.org }));

import * as q from "./offline-queue";

const payload = (content: string) => ({ channelId: "c1", content, attachmentIds: [], parentMessageId: null, replyToMessageId: null });
const apiError = (status: number) => Object.assign(new Error("refused " + status), { status });

beforeEach(() => {
  localStorage.clear();
  q.resetQueueForTests();
  Object.assign(sql.state, { rows: [], native: true, failLoad: false, failInsert: false, loads: 0, org: "org-a" });
  vi.useRealTimers();
});

async function enqueueSpaced(...contents: string[]) {
  const out = [];
  for (const c of contents) {
    out.push(await q.enqueue(payload(c)));
    await new Promise((r) => setTimeout(r, 2)); // distinct created_at for ordering
  }
  return out;
}

describe("offline queue in the database", () => {
  it("stores a row with the record's fields and lists it back", async () => {
    const r = await q.enqueue(payload("hello"));
    expect(sql.state.rows).toEqual([
      { id: r.id, type: "message", payload: JSON.stringify(payload("hello")), organisation_id: "org-a", retry_count: 0, created_at: r.createdAt },
    ]);
    expect(r.createdAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(await q.list()).toEqual([r]);
    expect(localStorage.getItem(q.FALLBACK_KEY)).toBeNull();
  });

  it("keeps records of another organisation out of list, count and replay", async () => {
    await enqueueSpaced("a1", "a2", "a3");
    sql.state.org = "org-b";
    const send = vi.fn(async () => ({}));
    expect(await q.count()).toBe(0);
    expect(await q.replay(send)).toBe(0);
    expect(send).not.toHaveBeenCalled();
    sql.state.org = null;
    await q.enqueue(payload("none"));
    expect(sql.state.rows.at(-1)!.organisation_id).toBe("none");
  });

  it("loads the database once per page, even when the load fails", async () => {
    sql.state.failLoad = true;
    await q.enqueue(payload("x"));
    sql.state.failLoad = false;
    await q.enqueue(payload("y"));
    await q.list();
    expect(sql.state.loads).toBe(1);
    expect(q.readFallback().map((r) => r.payload.content)).toEqual(["x", "y"]);
  });

  it("falls back to local storage when a row's payload is not JSON", async () => {
    await q.enqueue(payload("good"));
    sql.state.rows[0].payload = "{not json";
    localStorage.setItem(q.FALLBACK_KEY, "[]");
    expect(await q.list()).toEqual([]);
  });

  it("moves records that fell back to local storage into the database once it works", async () => {
    sql.state.failInsert = true;
    const r = await q.enqueue(payload("stranded"));
    expect(q.readFallback()).toHaveLength(1);
    sql.state.failInsert = false;
    expect(await q.list()).toEqual([r]);
    expect(sql.state.rows.map((x) => x.id)).toEqual([r.id]);
    expect(localStorage.getItem(q.FALLBACK_KEY)).toBeNull();
  });
});

describe("offline queue outside the host", () => {
  it("uses the local-storage array and never touches the database", async () => {
    sql.state.native = false;
    localStorage.setItem(q.FALLBACK_KEY, "garbage");
    const a = await q.enqueue(payload("a"));
    sql.state.org = "org-b";
    const b = await q.enqueue(payload("b"));
    expect(await q.list()).toEqual([b]);
    sql.state.org = "org-a";
    expect(await q.list()).toEqual([a]);
    await q.remove(a.id);
    expect(q.readFallback()).toEqual([b]);
    expect(sql.state.loads).toBe(0);
  });
});

describe("replay", () => {
  it.each([
    { name: "network failure", fail: apiError(0), sent: 1, left: ["m2", "m3"], refused: [] },
    { name: "server error", fail: apiError(503), sent: 1, left: ["m2", "m3"], refused: [] },
    { name: "rate limit", fail: apiError(429), sent: 1, left: ["m2", "m3"], refused: [] },
    { name: "time-out", fail: apiError(408), sent: 1, left: ["m2", "m3"], refused: [] },
    { name: "permanent refusal", fail: apiError(403), sent: 2, left: ["m2"], refused: ["m2"] },
    { name: "deleted channel", fail: apiError(404), sent: 2, left: ["m2"], refused: ["m2"] },
  ])("second send fails with $name", async ({ fail, sent, left, refused }) => {
    const recs = await enqueueSpaced("m1", "m2", "m3");
    const send = vi.fn(async (p: { content: string }) => {
      if (p.content === "m2") throw fail;
    });
    expect(await q.replay(send)).toBe(sent);
    expect((await q.list()).map((r) => r.payload.content)).toEqual(left);
    expect([...q.refusedRecords().keys()]).toEqual(recs.filter((r) => refused.includes(r.payload.content)).map((r) => r.id));
    expect(send.mock.calls[0][0]).toEqual(payload("m1"));
  });

  it("skips a refused record on later replays but keeps it until discarded", async () => {
    const [bad] = await enqueueSpaced("bad", "ok");
    const send = vi.fn(async (p: { content: string }) => {
      if (p.content === "bad") throw apiError(422);
    });
    await q.replay(send);
    await q.enqueue(payload("later"));
    await q.replay(send);
    expect(send.mock.calls.map((c) => c[0].content)).toEqual(["bad", "ok", "later"]);
    expect(await q.count()).toBe(1);
    await q.discard(bad.id);
    expect(await q.count()).toBe(0);
    expect(q.refusedRecords().size).toBe(0);
  });

  it("never sends a record twice when connects overlap", async () => {
    await enqueueSpaced("one", "two");
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const sent: string[] = [];
    const send = async (p: { content: string }) => {
      sent.push(p.content);
      await gate;
    };
    const first = q.replay(send);
    const second = q.replay(send);
    release();
    expect(await first).toBe(2);
    expect(await second).toBe(0);
    expect(sent).toEqual(["one", "two"]);
  });
});

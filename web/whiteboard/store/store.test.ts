import { describe, expect, it, vi } from "vitest";
import type { BoardObject } from "../geometry/types";
import { createBoardStore, UNDO_LIMIT } from "./board-store";
import { BoardSync, backoffMs, sendUntilLanded, type ChangedEvent } from "./sync";

const shape = (id: string, x = 0, y = 0, extra: Partial<BoardObject> = {}): BoardObject => ({
  id,
  type: "SHAPE",
  x,
  y,
  width: 100,
  height: 60,
  rotation: 0,
  zIndex: 1,
  parentId: null,
  style: {},
  metadata: {},
  locked: false,
  hidden: false,
  ...extra,
});
const link = (id: string, from: string, to: string): BoardObject =>
  shape(id, 0, 0, { type: "CONNECTOR", style: { routing: "elbow" }, metadata: { startObjectId: from, endObjectId: to } });

function boardWith(...objs: BoardObject[]) {
  const s = createBoardStore();
  s.getState().reset("b1");
  s.getState().hydrate({ objects: objs, role: "editor", seq: 1 });
  return s;
}
const ids = (s: ReturnType<typeof boardWith>) => [...s.getState().objects.keys()].sort();

describe("applyBatch", () => {
  it("deleting a shape deletes connectors attached to it, also through other deleted connectors; undo brings all back", () => {
    // L2 is attached to the line L1 (attached to A): both go.
    const s = boardWith(shape("A"), shape("B"), link("L1", "A", "B"), link("L2", "L1", "B"), link("L3", "B", "B"));
    s.getState().applyBatch({ delete: ["A"] });
    expect(ids(s)).toEqual(["B", "L3"]);
    s.getState().undo();
    expect(ids(s)).toEqual(["A", "B", "L1", "L2", "L3"]);
  });

  it("creating and deleting between two ticks sends nothing; an update of an unsent object goes into its create", () => {
    const s = boardWith();
    s.getState().applyBatch({ create: [shape("N")] });
    s.getState().applyBatch({ update: [{ id: "N", x: 40 }] });
    expect(s.getState().pending.create.get("N")!.x).toBe(40);
    s.getState().applyBatch({ delete: ["N"] });
    expect(s.getState().flushPending()).toBeNull();
  });

  it("style and metadata are replaced whole; unchanged objects keep their identity", () => {
    const s = boardWith(shape("A", 0, 0, { style: { fill: "#fff", stroke: "#000" } }), shape("B"));
    const b = s.getState().objects.get("B");
    s.getState().applyBatch({ update: [{ id: "A", style: { fill: "#eee" } }] });
    expect(s.getState().objects.get("A")!.style).toEqual({ fill: "#eee" });
    expect(s.getState().objects.get("B")).toBe(b);
  });

  it("the 101st undoable change drops the oldest undo entry", () => {
    const s = boardWith(shape("A"));
    for (let i = 1; i <= UNDO_LIMIT + 1; i++) s.getState().applyBatch({ update: [{ id: "A", x: i }] }, "step " + i);
    expect(s.getState().undoStack[0]!.label).toBe("step 2");
    expect(s.getState().undoStack).toHaveLength(UNDO_LIMIT);
  });

  it("updates of unknown ids are dropped, locally and remotely", () => {
    const s = boardWith(shape("A"));
    s.getState().applyBatch({ update: [{ id: "gone", x: 1 }] });
    s.getState().applyRemote({ updated: [{ id: "gone2", x: 1 }] });
    expect(ids(s)).toEqual(["A"]);
    expect(s.getState().undoStack).toHaveLength(0);
  });

  it("a drag is one undo entry and re-boxes the attached lines", () => {
    const s = boardWith(shape("A"), shape("B", 300, 0), {
      ...link("L", "A", "B"),
      metadata: { startObjectId: "A", endObjectId: "B", startAnchor: "e", endAnchor: "w" },
    });
    s.getState().beginDrag(["B"]);
    s.getState().dragTo([{ id: "B", x: 310, y: 100 }]);
    s.getState().dragTo([{ id: "B", x: 320, y: 200 }]);
    s.getState().commitDrag("move");
    const st = s.getState();
    expect(st.undoStack.map((e) => e.label)).toEqual(["move"]);
    expect(st.objects.get("L")!.height).toBeGreaterThan(150);
    expect(st.pending.update.get("L")).toBeDefined();
    st.undo();
    expect(s.getState().objects.get("B")!.y).toBe(0);
  });
});

describe("clipboard", () => {
  it("paste gives new ids, re-points lines inside the set, stacks on top and joins the frame at its centre", () => {
    const frame = shape("F", 1000, 1000, { type: "FRAME", width: 500, height: 500, zIndex: -1 });
    const s = boardWith(shape("A", 0, 0, { zIndex: 5 }), shape("B", 200, 0), link("L", "A", "B"), frame);
    s.getState().setSelection(["A", "B", "L"]);
    s.getState().copySelection();
    s.getState().pasteClipboard({ x: 1100, y: 1100 });
    const made = s.getState().selection.map((id) => s.getState().objects.get(id)!);
    const [a, b, l] = made;
    expect([a!.x, a!.y, a!.parentId, a!.zIndex]).toEqual([1100, 1100, "F", 6]);
    expect(l!.metadata).toMatchObject({ startObjectId: a!.id, endObjectId: b!.id });
    expect(made.every((o) => !["A", "B", "L"].includes(o.id))).toBe(true);
  });

  it("duplicate offsets by 16 and detaches line ends", () => {
    const s = boardWith(shape("A"), shape("B", 200, 0), link("L", "A", "B"));
    s.getState().setSelection(["L"]);
    s.getState().duplicateSelection();
    const copy = s.getState().objects.get(s.getState().selection[0]!)!;
    expect(copy.metadata.startObjectId).toBeUndefined();
    expect(copy.x).toBe(16);
  });
});

describe("autosave and events", () => {
  const me = "u-me";
  const setup = (send: (b: unknown) => Promise<{ seq?: number } | undefined>) => {
    const store = boardWith(shape("A"));
    let t = 0;
    const sync = new BoardSync({ store, send: send as never, me, now: () => t });
    return { store, sync, advance: (ms: number) => (t += ms) };
  };
  const ev = (e: Partial<ChangedEvent>): ChangedEvent => ({ canvasId: "b1", actorId: me, ...e });

  it("after a failed autosave and a newer edit of the same field, the newer value is sent; failures back off", async () => {
    const send = vi.fn().mockRejectedValueOnce(new Error("down")).mockResolvedValue({ seq: 5 });
    const { store, sync, advance } = setup(send);
    vi.spyOn(console, "error").mockImplementation(() => {});
    store.getState().applyBatch({ update: [{ id: "A", x: 10 }] });
    await sync.tick();
    expect(sync.status.kind).toBe("retrying");
    store.getState().applyBatch({ update: [{ id: "A", x: 20 }] });
    await sync.tick(); // within the back-off: nothing goes out
    expect(send).toHaveBeenCalledTimes(1);
    advance(800);
    await sync.tick();
    expect(send.mock.calls[1]![0].update).toEqual([{ id: "A", x: 20 }]);
    expect(sync.status.kind).toBe("saved");
    expect([1, 2, 3, 6, 7, 9].map(backoffMs)).toEqual([800, 1600, 3200, 25600, 30000, 30000]);
  });

  it("a refusal stops sending, turns the board read-only and keeps the changes", async () => {
    const { store, sync } = setup(() => Promise.reject({ status: 403, message: "No access" }));
    vi.spyOn(console, "error").mockImplementation(() => {});
    store.getState().applyBatch({ update: [{ id: "A", x: 10 }] });
    await sync.tick();
    expect([sync.status, store.getState().role]).toEqual([{ kind: "refused", message: "No access" }, "viewer"]);
    expect(store.getState().pending.update.get("A")).toEqual({ id: "A", x: 10 });
  });

  it("own events are dropped only when their seq answered one of this window's batches; events during a batch wait for its answer", async () => {
    let answer!: (v: { seq: number }) => void;
    const { store, sync } = setup(() => new Promise((r) => (answer = r)));
    store.getState().applyBatch({ update: [{ id: "A", x: 10 }] });
    const sending = sync.tick();
    sync.changed(ev({ seq: 7, updated: [{ id: "A", x: 10 }] })); // the echo, before the answer
    sync.changed(ev({ seq: 8, updated: [{ id: "A", y: 99 }] })); // this user in another window
    expect(store.getState().objects.get("A")!.y).toBe(0);
    answer({ seq: 7 });
    await sending;
    expect(store.getState().objects.get("A")!.y).toBe(99);
    sync.changed(ev({ actorId: "other", updated: [{ id: "A", width: 5 }] }));
    expect(store.getState().objects.get("A")!.width).toBe(5);
  });

  it("a viewer sends nothing", async () => {
    const send = vi.fn();
    const { store, sync } = setup(send);
    store.getState().applyBatch({ update: [{ id: "A", x: 10 }] });
    store.getState().set({ role: "viewer" });
    await sync.tick();
    expect(send).not.toHaveBeenCalled();
  });

  it("the last batch of a board left keeps going until it lands or is refused", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const send = vi.fn().mockRejectedValueOnce(new Error("down")).mockRejectedValueOnce(new Error("down")).mockResolvedValue({});
    const waits: number[] = [];
    await sendUntilLanded(
      { create: [], update: [], delete: ["x"] },
      send,
      () => {},
      async (ms) => void waits.push(ms),
    );
    expect([send.mock.calls.length, waits]).toEqual([3, [800, 1600]]);
    const onRefused = vi.fn();
    await sendUntilLanded(
      { create: [], update: [], delete: ["x"] },
      () => Promise.reject({ status: 404 }),
      onRefused,
      async () => {},
    );
    expect(onRefused).toHaveBeenCalledOnce();
  });
});

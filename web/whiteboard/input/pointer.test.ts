import { describe, expect, it } from "vitest";
import type { BoardObject, Point } from "../geometry/types";
import { idle, move, press, release, siblingBeside, type Command, type Scene } from "./pointer";
import { keyAction } from "./keys";

const obj = (id: string, x: number, y: number, w = 100, h = 60, extra: Partial<BoardObject> = {}): BoardObject => ({
  id,
  type: "SHAPE",
  x,
  y,
  width: w,
  height: h,
  rotation: 0,
  zIndex: 1,
  parentId: null,
  style: {},
  metadata: {},
  locked: false,
  hidden: false,
  ...extra,
});
let n = 0;
const scene = (objs: BoardObject[], extra: Partial<Scene> = {}): Scene => ({
  objects: new Map(objs.map((o) => [o.id, o])),
  selection: [],
  tool: "select",
  toolOptions: { stickyColor: "yellow", stickyType: "IDEA", shape: "rounded", connectorRouting: "elbow", fill: "#eef4ff", stroke: "#1769e8" },
  zoom: 1,
  readOnly: false,
  spaceHeld: false,
  newId: () => "new" + ++n,
  ...extra,
});
const at = (x: number, y: number, extra: { button?: number; shift?: boolean } = {}) => ({
  world: { x, y },
  screen: { x, y },
  button: 0,
  shift: false,
  ...extra,
});

/** Runs press, moves through the points, release at the last; returns every command. */
function gesture(s: Scene, points: Point[], extra: { button?: number; shift?: boolean } = {}): Command[] {
  const [first, ...rest] = points;
  let step = press(idle(), s, at(first!.x, first!.y, extra));
  const out = [...step.commands];
  for (const p of rest) {
    step = move(step.state, s, at(p.x, p.y, extra));
    out.push(...step.commands);
  }
  const last = points[points.length - 1]!;
  out.push(...release(step.state, s, at(last.x, last.y, extra)).commands);
  return out;
}
const kinds = (cs: Command[]) => cs.map((c) => c.kind);
const batchOf = (cs: Command[]) => cs.find((c): c is Extract<Command, { kind: "batch" }> => c.kind === "batch");

describe("pointer", () => {
  it("a press inside a frame below its title band starts a marquee that selects what it touches", () => {
    const frame = obj("F", 0, 0, 600, 400, { type: "FRAME", zIndex: -1 });
    const inside = obj("A", 300, 200, 50, 50);
    expect(
      gesture(scene([frame, inside]), [
        { x: 100, y: 100 },
        { x: 320, y: 220 },
      ]),
    ).toEqual([
      { kind: "select", ids: [] },
      { kind: "select", ids: ["F", "A"] },
    ]);
  });

  it("a locked object is only selected, never moved", () => {
    expect(
      gesture(scene([obj("A", 0, 0, 100, 60, { locked: true })]), [
        { x: 10, y: 10 },
        { x: 200, y: 200 },
      ]),
    ).toEqual([{ kind: "select", ids: ["A"] }]);
  });

  it("movement starts after 3 screen px", () => {
    const s = scene([obj("A", 0, 0)], { selection: ["A"] });
    expect(
      kinds(
        gesture(s, [
          { x: 10, y: 10 },
          { x: 12, y: 11 },
        ]),
      ),
    ).toEqual([]);
    expect(
      kinds(
        gesture(s, [
          { x: 10, y: 10 },
          { x: 13, y: 10 },
        ]),
      ),
    ).toEqual(["beginDrag", "dragTo", "commitDrag"]);
  });

  it("releasing a connection dot on the source makes a connected sibling on that side", () => {
    const src = obj("A", 0, 0, 100, 60, { type: "STICKY", metadata: { text: "hi", stickyType: "RISK" } });
    // The e dot lies 44 px right of the east midpoint (100, 30).
    const cs = gesture(scene([src], { selection: ["A"] }), [
      { x: 144, y: 30 },
      { x: 50, y: 30 },
    ]);
    const b = batchOf(cs)!;
    expect(b.label).toBe("connect new object");
    const [sib, line] = b.batch.create!;
    expect([sib!.type, sib!.x, sib!.y, sib!.metadata]).toEqual(["STICKY", 180, 0, { stickyType: "RISK", text: "" }]);
    expect(line!.metadata).toMatchObject({ startObjectId: "A", startAnchor: "e", endObjectId: sib!.id });
  });

  it("the connector tool joins two shapes with the end anchor on the nearest side", () => {
    const cs = gesture(scene([obj("A", 0, 0), obj("B", 300, 0)], { tool: "connector" }), [
      { x: 50, y: 30 },
      { x: 340, y: 30 },
    ]);
    const line = batchOf(cs)!.batch.create![0]!;
    expect(line.metadata).toMatchObject({ startObjectId: "A", endObjectId: "B", startAnchor: "e", endAnchor: "w" });
    expect(line.style).toEqual({ routing: "elbow", endArrow: true, stroke: "#68758a" });
  });

  it.each([
    ["a click places the default size centred on the point", [{ x: 500, y: 500 }], [400, 400, 200, 200]],
    [
      "a drag larger than 12 on both axes uses the dragged box (at least the least size)",
      [
        { x: 500, y: 500 },
        { x: 520, y: 700 },
      ],
      [500, 500, 140, 200],
    ],
  ] as const)("sticky tool: %s", (_n, pts, box) => {
    const cs = gesture(scene([], { tool: "sticky" }), [...pts]);
    const o = batchOf(cs)!.batch.create![0]!;
    expect([o.x, o.y, o.width, o.height]).toEqual(box);
    expect(cs).toContainEqual({ kind: "setTool", tool: "select" });
    // A new sticky takes typing at once.
    expect(cs.at(-1)).toEqual({ kind: "edit", id: o.id });
  });

  it.each([
    ["text", true],
    ["shape", false],
    ["frame", false],
  ])("placing with the %s tool opens it for typing: %s", (tool, typed) => {
    const cs = gesture(scene([], { tool }), [{ x: 500, y: 500 }]);
    const o = batchOf(cs)!.batch.create!.at(-1)!;
    expect(cs.some((c) => c.kind === "edit" && c.id === o.id)).toBe(typed);
  });

  it("a pen stroke with more than one point becomes a PEN object; a read-only board only pans", () => {
    const pen = batchOf(
      gesture(scene([], { tool: "pen" }), [
        { x: 0, y: 0 },
        { x: 10, y: 5 },
        { x: 20, y: 0 },
      ]),
    )!;
    expect([pen.label, pen.batch.create![0]!.metadata.points!.length]).toEqual(["pen stroke", 3]);
    expect(
      kinds(
        gesture(scene([obj("A", 0, 0)], { readOnly: true }), [
          { x: 10, y: 10 },
          { x: 40, y: 40 },
        ]),
      ),
    ).toEqual(["pan"]);
  });

  it("moving a box into a frame puts it in front of the frame", () => {
    const frame = obj("F", 500, 0, 400, 400, { type: "FRAME", zIndex: 5 });
    const cs = gesture(scene([frame, obj("A", 0, 0, 100, 60, { zIndex: 2 })]), [
      { x: 10, y: 10 },
      { x: 610, y: 110 },
    ]);
    expect(cs).toContainEqual({ kind: "dragTo", changes: [{ id: "A", parentId: "F", zIndex: 6 }] });
  });
});

describe("keys", () => {
  it.each([
    [{ key: "z", ctrl: true, shift: false }, { kind: "undo" }],
    [{ key: "Z", ctrl: true, shift: true }, { kind: "redo" }],
    [{ key: "y", ctrl: true, shift: false }, { kind: "redo" }],
    [
      { key: "ArrowLeft", ctrl: false, shift: true },
      { kind: "nudge", dx: -24, dy: 0 },
    ],
    [
      { key: "ArrowDown", ctrl: false, shift: false },
      { kind: "nudge", dx: 0, dy: 4 },
    ],
    [{ key: "=", ctrl: false, shift: false }, { kind: "zoomIn" }],
    [{ key: "1", ctrl: false, shift: false }, { kind: "fit" }],
    [{ key: "q", ctrl: false, shift: false }, null],
  ])("%o", (k, action) => expect(keyAction(k)).toEqual(action));

  it("the hovered dot's preview stands where a release on that dot puts the sibling", () => {
    const src = obj("S", 0, 0, 100, 60, { type: "STICKY" });
    const blocker = obj("B", 180, 0, 100, 60);
    const sc = scene([src, blocker], { selection: ["S"] });
    const preview = siblingBeside(sc.objects, src, "e", sc.toolOptions);
    const made = batchOf(
      gesture(sc, [
        { x: 144, y: 30 },
        { x: 145, y: 30 },
      ]),
    )!.batch.create![0]!;
    expect(preview.place).toEqual({ x: made.x, y: made.y, width: 100, height: 60 });
    expect([preview.kind.type, preview.place.y]).toEqual(["STICKY", 140]);
  });
});

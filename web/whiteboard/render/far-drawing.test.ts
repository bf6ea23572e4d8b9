import { beforeAll, describe, expect, it } from "vitest";
import type { BoardObject } from "../geometry/types";
import { drawFar, farArea, type FarContext } from "./far-drawing";

const size = { width: 1000, height: 600 };

describe("farArea", () => {
  const a = farArea(null, { x: 0, y: 0, zoom: 0.2 }, size);
  it("covers the view and a quarter of it on every side, in whole pixels", () => {
    // The view is 5000 × 3000 world units; a quarter of its longer side is 1250.
    expect(a.area.x).toBeCloseTo(-1250);
    expect(a.area.y).toBeCloseTo(-1250);
    expect(a.area.width * 0.2).toBeCloseTo(Math.round(a.area.width * 0.2));
    expect(a.area.x + a.area.width).toBeGreaterThanOrEqual(5000 + 1250 - 1e-6);
  });
  it.each([
    ["a pan inside the margin keeps it", { x: -200, y: 100, zoom: 0.2 }, true],
    ["a pan to the margin's edge keeps it", { x: -250, y: -250, zoom: 0.2 }, true],
    ["a pan past the margin draws again", { x: -260, y: 0, zoom: 0.2 }, false],
    ["a zoom draws again", { x: 0, y: 0, zoom: 0.21 }, false],
  ])("%s", (_, v, same) => {
    expect(farArea(a, v, size) === a).toBe(same);
  });
  it("a new area holds the new view", () => {
    const b = farArea(a, { x: -3000, y: 0, zoom: 0.2 }, size);
    expect(b.area.x).toBeLessThanOrEqual(15000);
    expect(b.area.x + b.area.width).toBeGreaterThanOrEqual(20000);
  });
});

/** A 2D context that records what is drawn, with the colours in use at each fill and stroke. */
function recorder() {
  const ops: string[] = [];
  const g = {
    fillStyle: "",
    strokeStyle: "",
    lineWidth: 1,
    globalAlpha: 1,
    save: () => ops.push("save"),
    restore: () => ops.push("restore"),
    translate: () => ops.push("translate"),
    rotate: (r: number) => ops.push(`rotate ${Math.round((r * 180) / Math.PI)}`),
    beginPath: () => {},
    rect: (x: number, y: number, w: number, h: number) => ops.push(`rect ${x} ${y} ${w} ${h}`),
    roundRect: (x: number, y: number, w: number, h: number, r: number) => ops.push(`roundRect ${x} ${y} ${w} ${h} r${r}`),
    ellipse: (cx: number, cy: number) => ops.push(`ellipse ${cx} ${cy}`),
    fill: (p?: unknown) => ops.push(`fill ${g.fillStyle}${p ? " path" : ""}`),
    stroke: (p?: unknown) => ops.push(`stroke ${g.strokeStyle} ${g.lineWidth}${p ? " path" : ""}`),
    fillRect: (_x: number, _y: number, w: number, h: number) =>
      ops.push(`fillRect ${g.fillStyle} ${Math.round(w)}x${Math.round(h)} a${g.globalAlpha.toFixed(2)}`),
    setLineDash: (d: number[]) => d.length && ops.push(`dash ${d.join(" ")}`),
  };
  return { g: g as unknown as FarContext, ops };
}

const obj = (o: Partial<BoardObject> & Pick<BoardObject, "id" | "type">): BoardObject => ({
  x: 0,
  y: 0,
  width: 100,
  height: 80,
  rotation: 0,
  zIndex: 0,
  parentId: null,
  style: {},
  metadata: {},
  locked: false,
  hidden: false,
  ...o,
});

describe("drawFar", () => {
  beforeAll(() => {
    // Plain Node has no Path2D: a stand-in that is enough to be filled and stroked.
    (globalThis as { Path2D?: unknown }).Path2D ??= class {
      addPath() {}
    };
  });
  const theme = { text: "#111111", border: "#222222" };
  const area = { x: -100, y: -100, width: 2000, height: 2000 };
  const draw = (boxes: BoardObject[], skip: string | null = null, zoom = 0.25) => {
    const { g, ops } = recorder();
    drawFar(g, boxes, area, zoom, theme, skip);
    return ops;
  };

  it("leaves out hidden boxes, the edited one, images and boxes outside the area", () => {
    const ops = draw(
      [
        obj({ id: "h", type: "STICKY", hidden: true }),
        obj({ id: "e", type: "STICKY" }),
        obj({ id: "i", type: "IMAGE" }),
        obj({ id: "far", type: "STICKY", x: 5000 }),
        obj({ id: "k", type: "STICKY", x: 10 }),
      ],
      "e",
    );
    expect(ops.filter((o) => o.startsWith("roundRect"))).toEqual(["roundRect 10 0 100 80 r2"]);
  });

  it.each<[string, BoardObject, string[]]>([
    [
      "a sticky in its colour, its text as a bar in the text colour",
      obj({ id: "s", type: "STICKY", style: { stickyColor: "pink" }, metadata: { text: "Hi" } }),
      ["fill #ffc5e4", "fillRect #3d2440 13x8 a0.45"],
    ],
    ["a default shape as a box with its fill and border", obj({ id: "r", type: "SHAPE" }), ["roundRect 0 0 100 80 r2", "fill #eef4ff", "stroke #1769e8 1.5"]],
    ["an ellipse as an ellipse", obj({ id: "c", type: "SHAPE", style: { shape: "ellipse", fill: "#fee2e2" } }), ["ellipse 50 40", "fill #fee2e2"]],
    // An outline's stroke stays its width on screen: 1.5 px is 6 world units at zoom 0.25.
    [
      "an outline kind as its path with a stroke that does not scale",
      obj({ id: "d", type: "SHAPE", style: { shape: "diamond", dashed: true } }),
      ["dash 6 4", "fill #eef4ff path", "stroke #1769e8 6 path"],
    ],
    ["text in the theme's colour", obj({ id: "t", type: "TEXT", metadata: { text: "Plan" } }), ["fillRect #111111 35x11 a0.45"]],
    ["a card in the theme's border", obj({ id: "k", type: "TASK", metadata: { title: "Ship" } }), ["fill #ffffff", "stroke #222222 1"]],
    ["a frame's title bar and border", obj({ id: "f", type: "FRAME", width: 400, height: 300 }), ["fillRect #f4f8ff 400x34 a1.00", "stroke #d9e2ee 1.5"]],
  ])("%s", (_, o, want) => {
    const ops = draw([o]);
    for (const w of want) expect(ops).toContain(w);
  });

  it("turns a rotated box about its centre and keeps the drawing order", () => {
    const ops = draw([obj({ id: "a", type: "SHAPE", rotation: 30 }), obj({ id: "b", type: "SHAPE", x: 200 })]);
    expect(ops).toContain("rotate 30");
    expect(ops.filter((o) => o.startsWith("roundRect"))).toEqual(["roundRect 0 0 100 80 r2", "roundRect 200 0 100 80 r2"]);
  });
});

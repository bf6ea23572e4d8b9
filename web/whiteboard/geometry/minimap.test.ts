import { describe, expect, it } from "vitest";
import { centredOn, drawMiniMap, fromMap, miniMapScale, showsMiniMap, toMapBox } from "./minimap";
import { toWorld } from "./viewport";

describe("mini map", () => {
  it("fits content and the visible area inside 158 × 80, centred, and maps a press back to the world", () => {
    const m = miniMapScale([{ x: 0, y: 0, width: 400, height: 100 }], { x: 200, y: 0, width: 400, height: 400 })!;
    // the union is 600 × 400: the height limits (80 / 400)
    expect(m.scale).toBeCloseTo(0.2);
    const all = toMapBox(m, { x: 0, y: 0, width: 600, height: 400 });
    expect(all.y).toBeCloseTo(0);
    expect(all.x + all.width / 2).toBeCloseTo(79);
    expect(fromMap(m, { x: all.x + all.width, y: all.y + all.height })).toEqual({ x: expect.closeTo(600), y: expect.closeTo(400) });
  });

  it("draws tiny boxes at least 2 px and has nothing for an empty board", () => {
    const m = miniMapScale(
      [
        { x: 0, y: 0, width: 10_000, height: 10_000 },
        { x: 5, y: 5, width: 1, height: 1 },
      ],
      { x: 0, y: 0, width: 100, height: 100 },
    )!;
    expect(toMapBox(m, { x: 5, y: 5, width: 1, height: 1 })).toMatchObject({ width: 2, height: 2 });
    expect(miniMapScale([], { x: 0, y: 0, width: 100, height: 100 })).toBeNull();
  });

  it("draws each box's mark in its colour, in order, at least 2 px, at the device's pixel ratio, and skips what falls outside", () => {
    const ops: string[] = [];
    const g = {
      fillStyle: "" as string,
      setTransform: (a: number, _b: number, _c: number, d: number) => ops.push(`ratio ${a} ${d}`),
      clearRect: (_x: number, _y: number, w: number, h: number) => ops.push(`clear ${w}x${h}`),
      fillRect: (x: number, y: number, w: number, h: number) => ops.push(`${g.fillStyle} ${x} ${y} ${w}x${h}`),
    };
    const m = { scale: 0.1, ox: 10, oy: 0 };
    drawMiniMap(
      g,
      [
        { type: "STICKY", x: 0, y: 0, width: 200, height: 200 },
        { type: "SHAPE", x: 500, y: 100, width: 1, height: 1 },
        { type: "FRAME", x: 100, y: 500, width: 300, height: 100 },
        { type: "SHAPE", x: 5000, y: 0, width: 100, height: 100 },
        { type: "STICKY", x: 1000, y: 0, width: 100, height: 100 },
      ],
      m,
      2,
    );
    expect(ops).toEqual(["ratio 2 2", "clear 158x80", "#f5d76e 10 0 20x20", "#a8b8d0 60 10 2x2", "#c8d9f6 20 50 30x10", "#f5d76e 110 0 10x10"]);
  });

  it("centring keeps the zoom and puts the point in the middle of the area", () => {
    const v = centredOn({ x: 3, y: 4, zoom: 0.5 }, { x: 1000, y: -200 }, { width: 1000, height: 600 });
    expect(v.zoom).toBe(0.5);
    expect(toWorld(v, { x: 500, y: 300 })).toEqual({ x: 1000, y: -200 });
  });

  it.each([
    [901, true, false, true],
    [900, true, false, false],
    [1200, false, false, false],
    [1200, true, true, false],
  ])("area %i wide, content %s, presenting %s → shown %s", (w, content, presenting, shown) => {
    expect(showsMiniMap(w, content, presenting)).toBe(shown);
  });
});

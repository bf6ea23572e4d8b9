import { describe, expect, it } from "vitest";
import { centredOn, fromMap, markScale, miniMapScale, showsMiniMap, toMapBox, worldMark } from "./minimap";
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

  it.each([0.0001, 0.0123, 0.05, 0.125, 0.2, 0.5, 1, 1.9, 3])("marks sized for the mark scale of %f stay 2 to 2.4 px at that scale", (scale) => {
    const q = markScale(scale);
    expect(q).toBeLessThanOrEqual(scale);
    const tiny = worldMark({ x: 7, y: -3, width: 0.0001, height: 0 }, q);
    expect(tiny.width * scale).toBeGreaterThanOrEqual(2 - 1e-9);
    expect(tiny.height * scale).toBeLessThanOrEqual(2 * Math.pow(2, 0.25) + 1e-9);
    expect(tiny).toMatchObject({ x: 7, y: -3 });
    // A box larger than a mark keeps its own size.
    expect(worldMark({ x: 0, y: 0, width: 100 / scale, height: 50 / scale }, q)).toMatchObject({ width: 100 / scale, height: 50 / scale });
  });

  it("keeps one mark scale while the map's scale moves within a step", () => {
    expect(markScale(0.18)).toBe(markScale(0.2));
    expect(markScale(0.2)).not.toBe(markScale(0.22));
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

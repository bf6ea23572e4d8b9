import { describe, expect, it } from "vitest";
import { chooseSide, elbowPath, labelPosition, nearestSide, rawEnds, routeLine, CURVE_SAMPLES } from "./connector";
import { hitTest } from "./hit";
import { lineJumps } from "./jumps";
import { diagramSize, freeSpot, rescale, siblingPlace } from "./placement";
import { intersects } from "./types";
import { snapBox } from "./snap";
import { fitView, gridOffset, toWorld, zoomAbout } from "./viewport";
import type { BoardObject, Point } from "./types";

const obj = (id: string, x: number, y: number, width = 100, height = 60, extra: Partial<BoardObject> = {}): BoardObject => ({
  id,
  type: "SHAPE",
  x,
  y,
  width,
  height,
  rotation: 0,
  zIndex: 0,
  parentId: null,
  style: {},
  metadata: {},
  locked: false,
  hidden: false,
  ...extra,
});
const line = (meta: Record<string, unknown>, style: Record<string, unknown> = { routing: "elbow" }, box = { x: 0, y: 0, w: 0, h: 0 }) =>
  obj("L", box.x, box.y, box.w, box.h, { type: "CONNECTOR", style, metadata: meta });
const lookupOf =
  (...os: BoardObject[]) =>
  (id: unknown) =>
    os.find((o) => o.id === id);
const P = (x: number, y: number): Point => ({ x, y });

describe("elbow routing", () => {
  // Start box A at (0,0,100,60): side e outward point (120, 30).
  const A = obj("A", 0, 0);
  const cases: Array<[string, BoardObject, string, string, Point[]]> = [
    ["level boxes side by side, e → w: one straight run", obj("B", 300, 0), "e", "w", [P(120, 30), P(280, 30)]],
    ["end lower, e → w: three segments through the middle x", obj("B", 300, 200), "e", "w", [P(120, 30), P(200, 30), P(200, 230), P(280, 230)]],
    ["e → n with the end ahead and below: one bend", obj("B", 300, 200), "e", "n", [P(120, 30), P(350, 30), P(350, 180)]],
    ["s → n stacked: vertical through the middle y", obj("B", 0, 300), "s", "n", [P(50, 80), P(50, 280)]],
  ];
  it.each(cases)("%s", (_name, B, sa, ea, expected) => {
    const r = routeLine(line({ startObjectId: "A", endObjectId: "B", startAnchor: sa, endAnchor: ea }), lookupOf(A, B));
    expect(r.points).toEqual(expected);
  });

  it("an end behind the start side gets stubs of 32 and four corners", () => {
    expect(elbowPath({ start: P(0, 0), end: P(-100, 100), startSide: "e", endSide: "e" })).toEqual([
      P(0, 0),
      P(32, 0),
      P(32, 50),
      P(-68, 50),
      P(-68, 100),
      P(-100, 100),
    ]);
  });

  it("free ends go horizontal first when wider than tall, else vertical first", () => {
    expect(elbowPath({ start: P(0, 0), end: P(100, 40), startSide: null, endSide: null })).toEqual([P(0, 0), P(50, 0), P(50, 40), P(100, 40)]);
    expect(elbowPath({ start: P(0, 0), end: P(40, 100), startSide: null, endSide: null })).toEqual([P(0, 0), P(0, 50), P(40, 50), P(40, 100)]);
  });

  it("only the start attached: one bend when the end lies outward, else a stub and two bends", () => {
    expect(elbowPath({ start: P(0, 0), end: P(100, 50), startSide: "e", endSide: null })).toEqual([P(0, 0), P(100, 0), P(100, 50)]);
    expect(elbowPath({ start: P(0, 0), end: P(-100, 50), startSide: "e", endSide: null })).toEqual([P(0, 0), P(32, 0), P(32, 50), P(-100, 50)]);
  });
});

describe("side choice", () => {
  const B = obj("B", 0, 0, 100, 100);
  it.each([
    ["nearest side, n first on a tie", P(50, 50), undefined, "n"],
    ["stored anchor kept when the point lies ahead of it", P(200, -50), "e", "e"],
    ["stored anchor behind the point falls back to the nearest", P(-200, 50), "e", "w"],
  ] as const)("%s", (_n, p, anchor, side) => expect(chooseSide(B, p, anchor)).toBe(side));
  it("a hidden end object counts as absent", () => {
    const e = rawEnds(line({ endObjectId: "B" }, {}, { x: 5, y: 6, w: 10, h: 10 }), lookupOf({ ...B, hidden: true }));
    expect([e.end, e.endObj]).toEqual([P(15, 16), null]);
  });
  it("nearestSide takes the smallest squared distance", () => expect(nearestSide(B, P(99, 60))).toBe("e"));
});

describe("curves and labels", () => {
  it.each([
    ["short line clamps k to 40", 50, 40],
    ["long line clamps k to 360", 2000, 360],
    ["in between k is half the distance", 400, 200],
  ])("%s", (_n, len, k) => {
    const r = routeLine(line({ startPoint: P(0, 0), endPoint: P(len, 0) }, { routing: "curved" }), lookupOf());
    expect(r.points).toHaveLength(CURVE_SAMPLES);
    expect(r.controls![0]).toEqual(P(k, 0));
    expect(r.controls![1]).toEqual(P(len - k, 0));
  });
  it("label sits at half the path's length", () => {
    expect(labelPosition([P(0, 0), P(100, 0), P(100, 100)])).toEqual(P(100, 0));
    expect(labelPosition([P(0, 0), P(10, 0), P(10, 30)])).toEqual(P(10, 10));
  });
});

describe("line jumps", () => {
  const path = [P(0, 0), P(200, 0)];
  const vertical = (x: number) => [P(x, -50), P(x, 50)];
  it("two crossings 10 units apart get one hop", () => expect(lineJumps(path, [vertical(100), vertical(110)]).map((h) => h.at.x)).toEqual([100]));
  it("crossings 15 or more apart get a hop each", () => expect(lineJumps(path, [vertical(100), vertical(115)])).toHaveLength(2));
  it("segments shorter than 15 units get none", () => expect(lineJumps([P(0, 0), P(14, 0)], [vertical(7)])).toEqual([]));
  it("the radius shrinks near the segment's ends", () => {
    expect(lineJumps(path, [vertical(100)])[0]!.radius).toBe(6);
    expect(lineJumps([P(0, 0), P(100, 0)], [vertical(4)])[0]!.radius).toBe(3);
  });
  it("crossings at the very ends do not count", () => expect(lineJumps(path, [vertical(2)])).toEqual([]));
});

describe("snapping", () => {
  it("the nearest distance within 6/zoom wins; a tie goes to the last found", () => {
    const s = snapBox(
      { x: 3, y: 500, width: 100, height: 10 },
      [
        { x: 0, y: 0, width: 200, height: 50 },
        { x: 6, y: 100, width: 200, height: 50 },
      ],
      1,
    );
    expect(s.dx).toBe(3);
    expect(s.dy).toBe(0);
  });
  it("out of reach at a lower zoom", () => {
    expect(snapBox({ x: 4, y: 0, width: 10, height: 10 }, [{ x: 0, y: 300, width: 50, height: 50 }], 1).dx).toBe(-4);
    expect(snapBox({ x: 4, y: 0, width: 10, height: 10 }, [{ x: 0, y: 300, width: 50, height: 50 }], 2).dx).toBe(0);
  });
  it("a guide spans both boxes and 8 units beyond", () => {
    const s = snapBox({ x: 2, y: 100, width: 10, height: 10 }, [{ x: 0, y: 0, width: 50, height: 50 }], 1);
    expect(s.guides).toContainEqual({ axis: "x", at: 0, from: -8, to: 118 });
  });
});

describe("hit testing", () => {
  const frame = obj("F", 0, 0, 400, 300, { type: "FRAME", zIndex: -1 });
  const shape = obj("S", 500, 0, 100, 100, { zIndex: 1 });
  const conn = line({ startPoint: P(0, 400), endPoint: P(400, 400) }, { routing: "straight" });
  const all = [frame, shape, conn];
  it.each([
    ["frame title band", P(200, 20), "F"],
    ["frame interior is not hit", P(200, 150), null],
    ["frame left edge", P(5, 150), "F"],
    ["box", P(550, 50), "S"],
    ["line within 6 units", P(200, 405), "L"],
    ["line beyond 6 units", P(200, 407), null],
  ] as const)("%s", (_n, p, id) => expect(hitTest(all, p)?.id ?? null).toBe(id));
  it("front objects win and hidden ones are skipped", () => {
    const back = obj("back", 0, 0, 100, 100, { zIndex: 1 });
    const front = obj("front", 0, 0, 100, 100, { zIndex: 2 });
    expect(hitTest([back, front], P(50, 50))?.id).toBe("front");
    expect(hitTest([back, { ...front, hidden: true }], P(50, 50))?.id).toBe("back");
  });
});

describe("view", () => {
  it("zoom about the pointer keeps the world point under it", () => {
    const v = { x: 30, y: -20, zoom: 0.8 };
    const s = P(400, 300);
    const before = toWorld(v, s);
    const after = toWorld(zoomAbout(v, s, 1.7), s);
    expect(after.x).toBeCloseTo(before.x);
    expect(after.y).toBeCloseTo(before.y);
  });
  it("zoom stays within 0.1 and 4", () => {
    expect(zoomAbout({ x: 0, y: 0, zoom: 3 }, P(0, 0), 10).zoom).toBe(4);
    expect(zoomAbout({ x: 0, y: 0, zoom: 0.2 }, P(0, 0), 0.1).zoom).toBe(0.1);
  });
  it("fit frames the boxes with a margin of 160; an empty board goes home", () => {
    expect(fitView([{ x: 0, y: 0, width: 840, height: 140 }], { width: 1000, height: 600 })).toEqual({ x: 80, y: 230, zoom: 1 });
    expect(fitView([], { width: 1000, height: 600 })).toEqual({ x: 80, y: 60, zoom: 1 });
  });
  // The grid's layer starts one cell before the area and moves by the offset: its dots must fall
  // where a background shifted by the whole pan puts them, on both sides of the origin.
  it.each([
    [0, 24],
    [10, 24],
    [-10, 24],
    [-48, 24],
    [1000.5, 24],
    [-1000.5, 2.4],
  ])("the grid's offset for a pan of %f with cells of %f", (pan, cell) => {
    const off = gridOffset(pan, cell);
    expect(off).toBeGreaterThanOrEqual(0);
    expect(off).toBeLessThan(cell);
    const steps = (-cell + off - pan) / cell;
    expect(steps).toBeCloseTo(Math.round(steps));
  });
});

describe("placement", () => {
  it("scaling a sticky from S to L multiplies size and font by 1.5 / 0.7", () => {
    const s = obj("s", 0, 0, 140, 140, { type: "STICKY", style: { scale: "s", fontSize: 14 } });
    const r = rescale(s, "l");
    expect([r.width, r.height, r.fontSize]).toEqual([300, 300, 30]);
    expect([r.x + r.width / 2, r.y + r.height / 2]).toEqual([70, 70]);
  });
  it("a sibling goes beside the source, stepping around obstacles", () => {
    const src = { x: 0, y: 0, width: 100, height: 100 };
    const size = { width: 100, height: 100 };
    expect(siblingPlace(src, "e", size, [])).toEqual({ x: 180, y: 0, width: 100, height: 100 });
    // The first place is taken: +s (s = 100 + 80) comes next; with that taken too, −s.
    expect(siblingPlace(src, "e", size, [{ x: 200, y: 10, width: 10, height: 10 }]).y).toBe(180);
    expect(
      siblingPlace(src, "e", size, [
        { x: 200, y: 10, width: 10, height: 10 },
        { x: 200, y: 200, width: 10, height: 10 },
      ]).y,
    ).toBe(-180);
  });
  describe("a generated diagram's place", () => {
    const view = { x: 0, y: 0, width: 1200, height: 800 };
    const size = diagramSize("authentication flow: client, gateway, auth service, database");
    it("is sized for one shape per named part", () => {
      expect(size).toEqual({ width: 880, height: 80 });
      expect(diagramSize("one thing")).toEqual({ width: 160, height: 80 });
    });
    it.each([
      ["an empty board: the view's centre", []],
      // The seeded case: a sticky at the top edge of the view, where the diagram used to land.
      ["a sticky at the top edge", [obj("s", 0, 0, 200, 200, { type: "STICKY" })]],
      ["a sticky in the middle", [obj("s", 500, 300, 200, 200, { type: "STICKY" })]],
      ["a frame across the middle", [obj("f", 0, 250, 1200, 300, { type: "FRAME" })]],
    ])("%s: in view, clear of every object", (_n, objects) => {
      const b = freeSpot(objects, view, size);
      expect(b.inView).toBe(true);
      expect(b.x >= view.x && b.y >= view.y && b.x + b.width <= view.width && b.y + b.height <= view.height).toBe(true);
      for (const o of objects) expect(intersects(b, o)).toBe(false);
    });
    it("an empty view centres it", () => {
      const b = freeSpot([], view, size);
      expect(Math.abs(b.x + b.width / 2 - 600)).toBeLessThanOrEqual(60);
      expect(Math.abs(b.y + b.height / 2 - 400)).toBeLessThanOrEqual(60);
    });
    it("a full view puts it below everything; hidden objects take no room", () => {
      const wall = obj("w", -100, -100, 1400, 1000);
      expect(freeSpot([wall], view, size)).toEqual({ x: 40, y: 940, ...size, inView: false });
      expect(freeSpot([{ ...wall, hidden: true }], view, size).inView).toBe(true);
    });
  });
});

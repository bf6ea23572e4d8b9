import { describe, expect, it } from "vitest";
import type { BoardObject } from "../geometry/types";
import { insertOnLine } from "./insert-on-line";

const box = (id: string, x: number, extra: Partial<BoardObject> = {}): BoardObject => ({
  id,
  type: "SHAPE",
  x,
  y: 0,
  width: 100,
  height: 100,
  rotation: 0,
  zIndex: 1,
  parentId: null,
  style: {},
  metadata: {},
  locked: false,
  hidden: false,
  ...extra,
});
const line = (metadata: Record<string, unknown>): BoardObject =>
  box("L", 100, {
    type: "CONNECTOR",
    width: 300,
    height: 1,
    zIndex: 2,
    style: { routing: "straight", label: "yes", startCap: "circle", endArrow: true, stroke: "#dc2626" },
    metadata,
  });

describe("insert on line", () => {
  const ids = () => {
    let n = 0;
    return () => `n${++n}`;
  };

  it("puts the object on the label point, shortens the line and continues to the old end object", () => {
    const objs = new Map([
      ["A", box("A", 0)],
      ["B", box("B", 500)],
    ]);
    const l = line({ startObjectId: "A", startAnchor: "e", endObjectId: "B", endAnchor: "w" });
    objs.set("L", l);
    const { batch, selectId } = insertOnLine(l, "diamond", objs, ids());
    const [obj, rest] = batch.create!;
    // A's east point moved out 20 is (120, 50); B's west 20 out is (480, 50): the middle is (300, 50).
    expect(obj).toMatchObject({
      id: "n1",
      type: "SHAPE",
      x: 252,
      y: 10,
      width: 96,
      height: 80,
      zIndex: 3,
      style: { shape: "diamond", fill: "#ffffff", stroke: "#465168" },
    });
    expect(selectId).toBe("n1");
    expect(batch.update![0]!.metadata).toEqual({ startObjectId: "A", startAnchor: "e", endObjectId: "n1" });
    expect(rest).toMatchObject({ id: "n2", type: "CONNECTOR", zIndex: 4, metadata: { startObjectId: "n1", endObjectId: "B", endAnchor: "w" } });
    expect(rest!.style).toEqual({ routing: "straight", endArrow: true, stroke: "#dc2626", startArrow: false });
  });

  it.each([
    ["text", { type: "TEXT", width: 140, height: 32 }],
    ["sticky", { type: "STICKY", width: 150, height: 120 }],
  ])("%s has its own size; a free end stays a point", (kind, want) => {
    const l = line({ startPoint: { x: 0, y: 0 }, endPoint: { x: 400, y: 0 } });
    const { batch } = insertOnLine(l, kind, new Map([["L", l]]), ids());
    expect(batch.create![0]).toMatchObject({ ...want, x: 200 - want.width / 2, y: -want.height / 2 });
    expect(batch.create![1]!.metadata).toEqual({ startObjectId: "n1", endPoint: { x: 400, y: 0 } });
  });
});

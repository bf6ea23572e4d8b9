import { describe, expect, it } from "vitest";
import { renderToStaticMarkup } from "react-dom/server";
import type { BoardObject } from "../geometry/types";
import { LinesLayer, lineReach, routesOf } from "./LinesLayer";

const obj = (o: Partial<BoardObject> & Pick<BoardObject, "id" | "type">): BoardObject =>
  ({ x: 0, y: 0, width: 1, height: 1, zIndex: 0, style: {}, metadata: {}, ...o }) as BoardObject;
// Straight lines between free points, a pen stroke, and a connector between two boxes.
const free = (id: string, x1: number, y1: number, x2: number, y2: number, style = {}) =>
  obj({ id, type: "CONNECTOR", style, metadata: { startPoint: { x: x1, y: y1 }, endPoint: { x: x2, y: y2 } } });
const a = obj({ id: "a", type: "SHAPE", x: 0, y: 0, width: 100, height: 100 });
const b = obj({ id: "b", type: "SHAPE", x: 300, y: 0, width: 100, height: 100 });
const lines = [
  free("near", 0, 0, 200, 0),
  free("far", 5000, 5000, 5200, 5000),
  free("caption", 1000, 0, 1100, 0, { label: "a caption forty characters long, or so.." }),
  obj({
    id: "pen",
    type: "PEN",
    metadata: {
      points: [
        { x: 600, y: 600 },
        { x: 640, y: 650 },
      ],
    },
  }),
  obj({ id: "ab", type: "CONNECTOR", metadata: { startObjectId: "a", endObjectId: "b" } }),
  obj({ id: "gone", type: "CONNECTOR", metadata: { startObjectId: "a", endObjectId: "missing" } }),
];
const objects = new Map([a, b, ...lines].map((o) => [o.id, o]));
const drawn = (area?: { x: number; y: number; width: number; height: number }) =>
  [...renderToStaticMarkup(<LinesLayer lines={lines} objects={objects} selection={new Set()} area={area} />).matchAll(/data-line-id="([^"]+)"/g)].map(
    (m) => m[1],
  );

describe("lines in view", () => {
  it("reach past their path by their caps and width, and by a caption's half width", () => {
    const routes = routesOf(lines, objects);
    const reach = (id: string) =>
      lineReach(
        lines.find((l) => l.id === id)!,
        routes.get(id),
      );
    // 12 for a cap, the default width 1.8 and the halo's 6.
    expect(reach("near")).toEqual({ x: -19.8, y: -19.8, width: 239.6, height: 39.6 });
    // 40 characters at 14 px: 0.6 × 14 × 40 / 2 + 14 = 182.
    expect(reach("caption")!.x).toBeCloseTo(1000 - 182);
    expect(reach("pen")).toEqual({ x: 595.5, y: 595.5, width: 49, height: 59 });
    expect(reach("gone")).toBeNull();
  });

  it.each<[string, { x: number; y: number; width: number; height: number } | undefined, string[]]>([
    ["without an area every line that can be drawn is", undefined, ["near", "far", "caption", "pen", "ab"]],
    ["an area draws only the lines reaching into it", { x: -100, y: -100, width: 500, height: 300 }, ["near", "ab"]],
    ["a caption reaching in is drawn with its line", { x: 850, y: -10, width: 20, height: 20 }, ["caption"]],
    ["a pen stroke is drawn by its points", { x: 630, y: 640, width: 5, height: 5 }, ["pen"]],
    ["an empty part of the board draws none", { x: 2000, y: 2000, width: 500, height: 500 }, []],
  ])("%s", (_, area, ids) => {
    expect(drawn(area)).toEqual(ids);
  });
});

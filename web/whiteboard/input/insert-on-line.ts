// Inserting an object on a connector: the object sits on the line's label position, the line now
// ends at it, and a copy of the line (no caption, no start cap) runs on to the old end.
import { labelPosition, lineBox, routeLine } from "../geometry/connector";
import { frameOf } from "../geometry/placement";
import type { BoardObject } from "../geometry/types";
import type { Batch } from "../store/batch";

export const QUICK_INSERT = [
  "rectangle",
  "text",
  "sticky",
  "rounded",
  "ellipse",
  "diamond",
  "triangle",
  "callout",
  "parallelogram",
  "star",
  "arrow-right",
  "cylinder",
];

function made(kind: string): Pick<BoardObject, "type" | "width" | "height" | "style" | "metadata"> {
  if (kind === "text") return { type: "TEXT", width: 140, height: 32, style: { fontSize: 16, color: "#273248", text: "" }, metadata: { text: "" } };
  if (kind === "sticky")
    return { type: "STICKY", width: 150, height: 120, style: { stickyColor: "yellow", fontSize: 12 }, metadata: { text: "", stickyType: "IDEA" } };
  return { type: "SHAPE", width: 96, height: 80, style: { shape: kind, fill: "#ffffff", stroke: "#465168", fontSize: 13, text: "" }, metadata: { text: "" } };
}

export function insertOnLine(
  line: BoardObject,
  kind: string,
  objects: ReadonlyMap<string, BoardObject>,
  newId: () => string,
): { batch: Partial<Batch>; selectId: string } {
  const lookup = (id: unknown) => (typeof id === "string" ? objects.get(id) : undefined);
  const at = labelPosition(routeLine(line, lookup).points);
  const top = Math.max(0, ...[...objects.values()].map((o) => o.zIndex));
  const k = made(kind);
  const obj: BoardObject = {
    id: newId(),
    ...k,
    x: at.x - k.width / 2,
    y: at.y - k.height / 2,
    rotation: 0,
    zIndex: top + 1,
    parentId: null,
    locked: false,
    hidden: false,
    version: 1,
  };
  obj.parentId = frameOf(objects.values(), obj)?.id ?? null;
  const withObj = (id: unknown) => (id === obj.id ? obj : lookup(id));

  const { endPoint: _p, endAnchor: _a, ...keep } = line.metadata ?? {};
  const shortened: BoardObject = { ...line, metadata: { ...keep, endObjectId: obj.id } };
  const m = line.metadata ?? {};
  const { label: _l, startCap: _c, ...style } = line.style ?? {};
  const rest: BoardObject = {
    ...line,
    id: newId(),
    zIndex: top + 2,
    version: 1,
    locked: false,
    style: { ...style, startArrow: false },
    metadata: {
      startObjectId: obj.id,
      ...(m.endObjectId ? { endObjectId: m.endObjectId } : { endPoint: m.endPoint ?? { x: line.x + line.width, y: line.y + line.height } }),
      ...(m.endObjectId && m.endAnchor ? { endAnchor: m.endAnchor } : {}),
    },
  };
  Object.assign(rest, lineBox(rest, withObj));
  return {
    batch: { create: [obj, rest], update: [{ id: line.id, metadata: shortened.metadata, ...lineBox(shortened, withObj) }] },
    selectId: obj.id,
  };
}

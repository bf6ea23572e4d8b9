// What an edit in the Properties panel changes on one object: numbers are checked and kept in
// their ranges; style keys go out with the whole style.
import type { BoardObject } from "./geometry/types";
import type { Partial1 } from "./store/batch";

export type NumberKey = "x" | "y" | "width" | "height" | "zIndex" | "rotation" | "fontSize" | "opacity";

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** The shown value of a number field. */
export function propertyValue(o: BoardObject, k: NumberKey): number {
  if (k === "fontSize") return typeof o.style?.fontSize === "number" ? o.style.fontSize : o.type === "STICKY" ? 12 : o.type === "TEXT" ? 16 : 13;
  if (k === "opacity") return Math.round((typeof o.style?.opacity === "number" ? o.style.opacity : 1) * 100);
  return Math.round(o[k]);
}

/** The update for a typed value, or null when it is not a number or changes nothing. */
export function propertyPatch(o: BoardObject, k: NumberKey, raw: string): Partial1 | null {
  const v = Number(raw);
  if (raw.trim() === "" || !Number.isFinite(v)) return null;
  let patch: Partial1;
  switch (k) {
    case "fontSize":
      patch = { id: o.id, style: { ...o.style, fontSize: Math.round(clamp(v, 8, 96)) } };
      break;
    case "opacity":
      patch = { id: o.id, style: { ...o.style, opacity: Math.round(clamp(v, 10, 100)) / 100 } };
      break;
    case "width":
    case "height":
      patch = { id: o.id, [k]: Math.max(8, v) };
      break;
    case "zIndex":
      patch = { id: o.id, zIndex: Math.round(v) };
      break;
    case "rotation":
      patch = { id: o.id, rotation: ((Math.round(v) % 360) + 360) % 360 };
      break;
    default:
      patch = { id: o.id, [k]: v };
  }
  const same = k === "fontSize" || k === "opacity" ? JSON.stringify(patch.style) === JSON.stringify(o.style) : (patch as Record<string, unknown>)[k] === o[k];
  return same ? null : patch;
}

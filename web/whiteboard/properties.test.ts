import { describe, expect, it } from "vitest";
import type { BoardObject } from "./geometry/types";
import { propertyPatch, propertyValue, type NumberKey } from "./properties";

const o = {
  id: "a",
  type: "SHAPE",
  x: 10,
  y: 20,
  width: 100,
  height: 80,
  rotation: 0,
  zIndex: 3,
  style: { fill: "#fff" },
  metadata: {},
} as unknown as BoardObject;

describe("Properties panel edits", () => {
  it.each<[NumberKey, string, unknown]>([
    ["x", "42.5", { id: "a", x: 42.5 }],
    ["width", "3", { id: "a", width: 8 }],
    ["rotation", "-90", { id: "a", rotation: 270 }],
    ["rotation", "725", { id: "a", rotation: 5 }],
    ["zIndex", "7.6", { id: "a", zIndex: 8 }],
    ["fontSize", "200", { id: "a", style: { fill: "#fff", fontSize: 96 } }],
    ["fontSize", "2", { id: "a", style: { fill: "#fff", fontSize: 8 } }],
    ["opacity", "5", { id: "a", style: { fill: "#fff", opacity: 0.1 } }],
    ["opacity", "55", { id: "a", style: { fill: "#fff", opacity: 0.55 } }],
    ["x", "", null],
    ["y", "abc", null],
    ["y", "20", null],
    ["opacity", "100", { id: "a", style: { fill: "#fff", opacity: 1 } }],
  ])("%s ← %j", (k, raw, want) => {
    expect(propertyPatch(o, k, raw)).toEqual(want);
  });

  it.each<[NumberKey, Partial<BoardObject>, number]>([
    ["fontSize", { type: "STICKY" }, 12],
    ["fontSize", { style: { fontSize: 20 } }, 20],
    ["opacity", {}, 100],
    ["opacity", { style: { opacity: 0.4 } }, 40],
  ])("shows %s of %j as %d", (k, over, want) => {
    expect(propertyValue({ ...o, ...over } as BoardObject, k)).toBe(want);
  });
});

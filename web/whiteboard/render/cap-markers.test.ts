import { describe, expect, it } from "vitest";
import type { BoardObject } from "../geometry/types";
import { capMarkerId, capMarkers } from "./LinesLayer";

const line = (id: string, style: Record<string, unknown>, type = "CONNECTOR"): BoardObject =>
  ({ id, type, x: 0, y: 0, width: 1, height: 1, zIndex: 0, style, metadata: {} }) as unknown as BoardObject;

describe("shared cap markers", () => {
  it.each<[string, BoardObject[], string[]]>([
    ["a default arrow: a filled end in the theme's colour", [line("a", {})], ["end filled var(--wb-line, #68758a)"]],
    ["two lines alike share one marker", [line("a", {}), line("b", {})], ["end filled var(--wb-line, #68758a)"]],
    [
      "caps at both ends and another colour",
      [line("a", { startCap: "diamond", endCap: "arrow", stroke: "#FF0000" })],
      ["start diamond #ff0000", "end arrow #ff0000"],
    ],
    ["no caps, no markers", [line("a", { endArrow: false })], []],
    ["pen strokes have none", [line("p", {}, "PEN")], []],
  ])("%s", (_, lines, wanted) => {
    const got = capMarkers(lines);
    expect(got.map((m) => `${m.end} ${m.cap} ${m.color}`)).toEqual(wanted);
    for (const m of got) expect(capMarkerId(m.cap, m.end, m.color)).toMatch(/^[A-Za-z0-9_-]+$/);
  });

  it("gives other colours other markers", () => {
    expect(capMarkerId("filled", "end", "#ff0000")).not.toBe(capMarkerId("filled", "end", "#ff0001"));
  });
});

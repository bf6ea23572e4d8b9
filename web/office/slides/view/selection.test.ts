import { describe, expect, it } from "vitest";
import * as Y from "yjs";
import { readDeck, readElementFields, type ElementFields } from "../deck/model";
import { deleteElements, replaceAll } from "../deck/ops";
import { marqueeRect, marqueeSelect, marqueeStarts, pressSelect } from "./selection";

const el = (id: string, x: number, y: number, w: number, h: number, more: ElementFields = {}) => readElementFields({ type: "rect", x, y, w, h, ...more }, id);
const els = [
  el("a", 0, 0, 50, 50, { groupId: "g" }),
  el("b", 100, 0, 50, 50, { groupId: "g" }),
  el("c", 300, 300, 50, 50),
  el("line", 600, 100, -100, 100, { type: "line" }),
];

describe("selection", () => {
  it.each([
    ["a press takes the whole group", [], "a", false, ["a", "b"]],
    ["a press on a single element replaces", ["a", "b"], "c", false, ["c"]],
    ["a toggle adds a group", ["c"], "b", true, ["a", "b", "c"]],
    ["a toggle removes a group", ["a", "b", "c"], "a", true, ["c"]],
  ])("%s", (_, selected, id, toggle, want) => {
    expect(pressSelect(els, selected, id, toggle)).toEqual(want);
  });

  it.each([
    ["touching one group member takes the group", [40, 40, 60, 60], false, [], ["a", "b"]],
    ["a line by the box of its ends", [520, 150, 530, 160], false, [], ["line"]],
    ["shift adds", [290, 290, 310, 310], true, ["line"], ["c", "line"]],
    ["nothing hit clears", [800, 400, 900, 500], false, ["c"], []],
  ])("marquee: %s", (_, [x0, y0, x1, y1], add, selected, want) => {
    expect(marqueeSelect(els, selected as string[], marqueeRect(x0!, y0!, x1!, y1!), add as boolean)).toEqual(want);
  });

  it("clamps the marquee to the slide and starts only near it", () => {
    expect(marqueeRect(-30, 600, 1000, -10)).toEqual({ l: 0, t: 0, r: 960, b: 540 });
    expect([marqueeStarts(-40, 580), marqueeStarts(-41, 0), marqueeStarts(0, 581)]).toEqual([true, false, false]);
  });

  it("Delete on one member of a group removes the whole group", () => {
    const doc = new Y.Doc();
    replaceAll(doc, [{ elements: [{ id: "a", groupId: "g" }, { id: "b", groupId: "g" }, { id: "c" }] }]);
    const current = readDeck(doc)[0]!.elements;
    deleteElements(doc, 0, pressSelect(current, [], "b", false));
    expect(readDeck(doc)[0]!.elements.map((e) => e.id)).toEqual(["c"]);
  });
});

import { describe, expect, it } from "vitest";
import * as Y from "yjs";
import { alignBoxes, distributeBoxes, drawnScale, presentStep, stepZoom, type AlignKind, type Box } from "./geometry";
import { DeckReader, readDeck, slideList, type ElementFields } from "./model";
import * as ops from "./ops";

/** A deck with the given slides, each a list of elements. */
function deck(slides: ElementFields[][], doc = new Y.Doc()) {
  ops.replaceAll(
    doc,
    slides.map((elements) => ({ elements })),
  );
  return doc;
}
const els = (doc: Y.Doc, i = 0) => readDeck(doc)[i]!.elements;
const box = (id: string, x: number, y: number, w: number, h: number, more: ElementFields = {}): ElementFields => ({ id, type: "rect", x, y, w, h, ...more });

/** Two documents exchanging every update, or holding them back while `apart` is set. */
function peers() {
  const a = new Y.Doc(),
    b = new Y.Doc();
  let apart = false;
  const held: [Y.Doc, Uint8Array][] = [];
  const wire = (from: Y.Doc, to: Y.Doc) =>
    from.on("update", (u: Uint8Array, origin: unknown) => {
      if (origin === "remote") return;
      if (apart) held.push([to, u]);
      else Y.applyUpdate(to, u, "remote");
    });
  wire(a, b);
  wire(b, a);
  return {
    a,
    b,
    split: () => void (apart = true),
    join: () => {
      apart = false;
      for (const [to, u] of held.splice(0)) Y.applyUpdate(to, u, "remote");
    },
  };
}

describe("slides", () => {
  it("deletes a slide only when others remain, and clamps the index", () => {
    const one = deck([[]]);
    expect(ops.deleteSlide(one, 0)).toBe(0);
    expect(readDeck(one)).toHaveLength(1);
    const three = deck([[box("a", 0, 0, 1, 1)], [box("b", 0, 0, 1, 1)], [box("c", 0, 0, 1, 1)]]);
    expect(ops.deleteSlide(three, 2)).toBe(1);
    expect(readDeck(three).map((s) => s.elements[0]!.id)).toEqual(["a", "b"]);
    expect(ops.deleteSlide(three, 7)).toBe(1);
    expect(readDeck(three)).toHaveLength(2);
  });

  it("replace all gives new slide ids and keeps element ids", () => {
    const doc = deck([[box("a", 0, 0, 1, 1)]]);
    const before = readDeck(doc)[0]!.id;
    ops.replaceAll(doc, [{ id: before, elements: [box("a", 0, 0, 1, 1)] }]);
    expect(readDeck(doc)[0]!.id).not.toBe(before);
    expect(els(doc)[0]!.id).toBe("a");
  });

  it("duplicates and pastes a slide with new slide, element and group ids after the source", () => {
    const doc = deck([[box("a", 0, 0, 1, 1, { groupId: "g" }), box("b", 5, 0, 1, 1, { groupId: "g" })], []]);
    expect(ops.duplicateSlide(doc, 0)).toBe(1);
    const [src, copy] = readDeck(doc);
    expect(copy!.id).not.toBe(src!.id);
    expect(copy!.elements.map((e) => e.id)).not.toContain("a");
    expect(new Set(copy!.elements.map((e) => e.groupId)).size).toBe(1);
    expect(copy!.elements[0]!.groupId).not.toBe("g");
    expect(ops.pasteSlide(doc, 2, ops.slideData(slideList(doc).get(0)))).toBe(3);
    expect(readDeck(doc)[3]!.elements[0]!.id).not.toBe("a");
  });

  it("keeps slide flags by their rules", () => {
    const doc = deck([[]]);
    ops.setTransition(doc, 0, "fade");
    ops.toggleHidden(doc, 0);
    ops.setMaster(doc, 0, "title");
    expect(readDeck(doc)[0]).toMatchObject({ transition: "fade", hidden: true, master: "title" });
    ops.setTransition(doc, 0, "none");
    ops.toggleHidden(doc, 0);
    ops.setMaster(doc, 0, "other");
    const m = slideList(doc).get(0);
    expect([m.has("transition"), m.has("hidden")]).toEqual([false, false]);
    expect(readDeck(doc)[0]!.master).toBe("blank");
  });

  it("applies a theme to every slide: backgrounds, text colours, rectangle fills only", () => {
    const doc = deck([[{ id: "t", type: "text" }, box("r", 0, 0, 1, 1)], [{ id: "l", type: "line", color: "#000000" }]]);
    ops.applyTheme(doc, "midnight");
    const [s1, s2] = readDeck(doc);
    expect([s1!.bg, s2!.bg]).toEqual(["#111827", "#111827"]);
    expect(s1!.elements.map((e) => [e.color, e.fill])).toEqual([
      ["#f9fafb", "#e5e7eb"],
      ["#111827", "#374151"],
    ]);
    expect(s2!.elements[0]!.color).toBe("#000000");
  });

  it("seeds an empty deck only after the first sync, and never over the room's slides", async () => {
    const room = deck([[box("a", 0, 0, 1, 1)], []]);
    const doc = new Y.Doc();
    let synced!: () => void;
    const seeding = ops.seedWhenSynced(doc, new Promise<void>((r) => (synced = r)), () => true);
    await Promise.resolve();
    expect(readDeck(doc)).toHaveLength(0);
    Y.applyUpdate(doc, Y.encodeStateAsUpdate(room));
    synced();
    expect(await seeding).toBe(false);
    expect(readDeck(doc)).toHaveLength(2);

    const fresh = new Y.Doc();
    expect(await ops.seedWhenSynced(fresh, Promise.resolve(), () => false)).toBe(false);
    expect(await ops.seedWhenSynced(fresh, Promise.resolve(), () => true)).toBe(true);
    expect(els(fresh).map((e) => e.text)).toEqual(["Click to add a title", "Click to add a subtitle"]);
  });
});

describe("reading after changes", () => {
  it("re-reads the touched slides, from a peer too, and keeps the others as they were", () => {
    const { a, b } = peers();
    deck([[box("a", 0, 0, 1, 1)], [box("b", 0, 0, 1, 1)], [box("c", 0, 0, 1, 1)]], a);
    const reader = new DeckReader(b);
    slideList(b).observeDeep((events) => reader.touched(events));
    const before = reader.read();
    ops.patchElement(a, 1, "b", { x: 7 });
    ops.setNotes(a, 2, "n");
    const after = reader.read();
    expect(after[0]).toBe(before[0]);
    expect([after[1]!.elements[0]!.x, after[2]!.notes]).toEqual([7, "n"]);
    ops.moveSlide(a, 0, 2);
    ops.addSlide(b, 0);
    expect(reader.read()).toEqual(readDeck(b));
  });
});

describe("moving a slide", () => {
  it("keeps its ids and leaves a peer's concurrent edit of another slide in place", () => {
    const { a, b, split, join } = peers();
    deck([[box("a1", 0, 0, 1, 1)], [box("b1", 0, 0, 1, 1)], [box("c1", 0, 0, 1, 1)]], a);
    const ids = readDeck(a).map((s) => s.id);
    split();
    expect(ops.moveSlide(a, 0, 2)).toBe(2);
    ops.patchElement(b, 1, "b1", { text: "peer" });
    ops.setNotes(b, 2, "peer notes");
    join();
    for (const doc of [a, b]) {
      const d = readDeck(doc);
      expect(d.map((s) => s.id)).toEqual([ids[1], ids[2], ids[0]]);
      expect(d.map((s) => s.elements[0]!.id)).toEqual(["b1", "c1", "a1"]);
      expect(d[0]!.elements[0]!.text).toBe("peer");
      expect(d[1]!.notes).toBe("peer notes");
    }
  });

  it("converges on one copy when two peers move the same slide at once", () => {
    const { a, b, split, join } = peers();
    deck([[box("a1", 0, 0, 1, 1)], [], [], []], a);
    const stopA = ops.watchDuplicates(a);
    const stopB = ops.watchDuplicates(b);
    split();
    ops.moveSlide(a, 0, 3);
    ops.moveSlide(b, 0, 1);
    join();
    const [da, db] = [readDeck(a), readDeck(b)];
    expect(da).toHaveLength(4);
    expect(da.map((s) => s.id)).toEqual(db.map((s) => s.id));
    expect(da.filter((s) => s.elements[0]?.id === "a1")).toHaveLength(1);
    stopA();
    stopB();
  });

  it("ignores stale or equal indexes", () => {
    const doc = deck([[], []]);
    const ids = readDeck(doc).map((s) => s.id);
    for (const [from, to] of [
      [0, 0],
      [0, 5],
      [-1, 0],
    ])
      expect(ops.moveSlide(doc, from!, to!)).toBe(from);
    expect(readDeck(doc).map((s) => s.id)).toEqual(ids);
  });
});

describe("elements", () => {
  it("patches keys and deletes those given as no value; stale ids and indexes do nothing", () => {
    const doc = deck([[{ id: "t", type: "text", bold: true, text: "x" }]]);
    ops.patchElement(doc, 0, "t", { bold: undefined, text: "y", italic: true });
    ops.patchElement(doc, 0, "gone", { text: "z" });
    ops.patchElement(doc, 4, "t", { text: "z" });
    expect(els(doc)[0]).toMatchObject({ bold: false, italic: true, text: "y" });
    expect(slideList(doc).get(0).get("elements")).toBeInstanceOf(Y.Array);
  });

  it("reads defaults and drops values outside their choices", () => {
    const doc = deck([[{ type: "odd", fontFamily: "Comic Sans", align: "justify" }, { type: "table" }, { type: "line", color: "#123456" }]]);
    const [t, tab, line] = els(doc);
    expect(t).toMatchObject({ type: "text", x: 0, y: 0, w: 100, h: 40, fontSize: 24, fontFamily: "Arial", align: "left", opacity: 1 });
    expect(t!.id).toMatch(/\w/);
    expect([tab!.fontSize, tab!.stroke]).toEqual([16, "#d1d5db"]);
    expect(line!.stroke).toBe("#123456");
  });

  it.each([
    [370, 10],
    [-90, 270],
    [360, undefined],
    [0, undefined],
  ])("stores rotation %s as %s", (deg, stored) => {
    const doc = deck([[box("r", 0, 0, 1, 1, { rot: 45 })]]);
    ops.setRotation(doc, 0, "r", deg);
    expect(slideList(doc).get(0).toJSON().elements[0].rot).toBe(stored);
  });

  it.each([
    ["front", ["b", "c", "a"]],
    ["back", ["a", "b", "c"]],
    ["forward", ["b", "a", "c"]],
    ["backward", ["a", "b", "c"]],
  ] as const)("orders an element %s keeping its id", (kind, order) => {
    const doc = deck([[box("a", 0, 0, 1, 1), box("b", 0, 0, 1, 1), box("c", 0, 0, 1, 1)]]);
    ops.orderElement(doc, 0, "a", kind);
    expect(els(doc).map((e) => e.id)).toEqual(order);
  });

  it("groups: an existing group stays, two groups merge into a new one, ungroup clears every touched group", () => {
    const doc = deck([
      [box("a", 0, 0, 1, 1, { groupId: "g1" }), box("b", 0, 0, 1, 1, { groupId: "g1" }), box("c", 0, 0, 1, 1, { groupId: "g2" }), box("d", 0, 0, 1, 1)],
    ]);
    expect(ops.group(doc, 0, ["a", "b"])).toBeNull();
    expect(ops.group(doc, 0, ["a"])).toBeNull();
    const merged = ops.group(doc, 0, ["a", "b", "c"])!;
    expect(els(doc).map((e) => e.groupId)).toEqual([merged, merged, merged, undefined]);
    expect(merged).not.toMatch(/^g\d$/);
    ops.ungroup(doc, 0, ["a"]);
    expect(els(doc).every((e) => !e.groupId)).toBe(true);
  });

  it("pastes a group as a new group of its own, offset, with new ids", () => {
    const doc = deck([[box("a", 10, 10, 5, 5, { groupId: "g" }), box("b", 20, 20, 5, 5, { groupId: "g" }), box("c", 0, 0, 5, 5, { groupId: "h" })]]);
    const copied = slideList(doc).get(0).toJSON().elements as ElementFields[];
    const ids = ops.pasteElements(doc, 0, copied, 20);
    const pasted = els(doc).filter((e) => ids.includes(e.id));
    expect(pasted.map((e) => [e.x, e.y])).toEqual([
      [30, 30],
      [40, 40],
      [20, 20],
    ]);
    expect(pasted[0]!.groupId).toBe(pasted[1]!.groupId);
    expect(pasted[0]!.groupId).not.toBe("g");
    expect(pasted[2]!.groupId).not.toBe(pasted[0]!.groupId);
    const dup = ops.duplicateElement(doc, 0, "a")!;
    expect(els(doc).find((e) => e.id === dup)).toMatchObject({ x: 26, y: 26, groupId: "g" });
  });

  it.each([
    ["3 × 3 to 2 × 4 keeps the overlap", 2, 4, 2, 4, ["1", "2", "3", "", "4", "5", "6", ""]],
    ["0 rows gives 1", 0, 3, 1, 3, ["1", "2", "3"]],
    ["20 columns gives 8", 1, 20, 1, 8, ["1", "2", "3", "", "", "", "", ""]],
  ])("table size: %s", (_, rows, cols, r, c, cells) => {
    const doc = deck([[{ id: "t", type: "table", rows: 3, cols: 3, cells: ["1", "2", "3", "4", "5", "6", "7", "8", "9"] }]]);
    ops.setTableSize(doc, 0, "t", rows, cols);
    expect(els(doc)[0]).toMatchObject({ rows: r, cols: c, cells });
  });

  it("sets a table cell in range after padding the cell list", () => {
    const doc = deck([[{ id: "t", type: "table", rows: 2, cols: 2, cells: ["a"] }]]);
    ops.setTableCell(doc, 0, "t", 1, 1, "d");
    ops.setTableCell(doc, 0, "t", 2, 0, "out");
    expect(els(doc)[0]!.cells).toEqual(["a", "", "", "d"]);
  });
});

describe("geometry", () => {
  const b = (id: string, x: number, y: number, w: number, h: number): Box => ({ id, x, y, w, h });
  it.each<[AlignKind, Box[], Record<string, { x?: number; y?: number }>]>([
    ["left", [b("a", 50, 50, 100, 40)], { a: { x: 0 } }],
    ["centerX", [b("a", 50, 50, 101, 40)], { a: { x: 430 } }],
    ["right", [b("a", 50, 50, 100, 40)], { a: { x: 860 } }],
    ["top", [b("a", 50, 50, 100, 40)], { a: { y: 0 } }],
    ["middleY", [b("a", 50, 50, 100, 41)], { a: { y: 250 } }],
    ["bottom", [b("a", 50, 50, 100, 40)], { a: { y: 500 } }],
    ["left", [b("a", 50, 0, 10, 10), b("b", 100, 0, 30, 10)], { a: { x: 50 }, b: { x: 50 } }],
    ["centerX", [b("a", 50, 0, 10, 10), b("b", 100, 0, 30, 10)], { a: { x: 85 }, b: { x: 75 } }],
    ["right", [b("a", 50, 0, 10, 10), b("b", 100, 0, 30, 10)], { a: { x: 120 }, b: { x: 100 } }],
    ["bottom", [b("a", 0, 10, 10, 10), b("b", 0, 50, 10, 30)], { a: { y: 70 }, b: { y: 50 } }],
    ["middleY", [b("a", 0, 10, 10, 10), b("b", 0, 50, 10, 31)], { a: { y: 41 }, b: { y: 30 } }],
  ])("aligns %s", (kind, boxes, want) => {
    expect(Object.fromEntries(alignBoxes(boxes, kind))).toEqual(want);
  });

  it.each<[string, Box[], "horizontal" | "vertical", Record<string, { x?: number; y?: number }>]>([
    ["two elements do nothing", [b("a", 0, 0, 10, 10), b("b", 100, 0, 10, 10)], "horizontal", {}],
    ["even gaps, sorted by position", [b("c", 200, 0, 10, 10), b("a", 0, 0, 10, 10), b("b", 30, 0, 20, 10)], "horizontal", { b: { x: 95 } }],
    [
      "overlap gives gap 0",
      [b("a", 0, 0, 50, 10), b("b", 10, 0, 40, 10), b("c", 20, 0, 40, 10), b("d", 60, 0, 10, 10)],
      "horizontal",
      { b: { x: 50 }, c: { x: 90 } },
    ],
    ["vertical", [b("a", 0, 0, 10, 10), b("b", 0, 5, 10, 20), b("c", 0, 100, 10, 10)], "vertical", { b: { y: 45 } }],
  ])("distributes: %s", (_, boxes, dir, want) => {
    expect(Object.fromEntries(distributeBoxes(boxes, dir))).toEqual(want);
  });

  it.each([
    [960, 540, 100, 1],
    [1920, 1080, 100, 1.5],
    [480, 540, 100, 0.5],
    [1920, 1080, 400, 4],
    [960, 1080, 150, 1.5],
  ])("drawn scale of a %s × %s area at %s %%", (w, h, zoom, want) => {
    expect(drawnScale(w, h, zoom)).toBeCloseTo(want);
  });

  it("steps zoom by 25 within 25–400", () => {
    expect([stepZoom(25, -1), stepZoom(100, 1), stepZoom(400, 1)]).toEqual([25, 125, 400]);
  });

  it.each([
    ["next skips a hidden slide", [false, true, false], 0, 1, 2],
    ["next on the last visible stays", [false, true, false, true], 2, 1, 2],
    ["previous skips back", [false, true, false], 2, -1, 0],
    ["previous on the first stays", [true, false, false], 1, -1, 1],
    ["from a hidden slide, steps from the first visible", [false, false, true, false], 2, 1, 1],
  ] as const)("presentation: %s", (_, hidden, from, dir, want) => {
    expect(presentStep([...hidden], from, dir)).toBe(want);
  });
});

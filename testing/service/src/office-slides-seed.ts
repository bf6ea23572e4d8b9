// The seeded deck ("All-hands deck"): a title slide, a slide with a group and a table, a hidden
// slide, and a slide with an image whose file is in the double's storage. Keys and values are
// exactly what a slides room holds.
import * as Y from "yjs";
import { pid } from "./projects-seed.ts";

export const DECK_IMAGE_ID = pid(0x0f5, 1);
/** An 8 × 6 blue picture. */
export const DECK_IMAGE_PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAgAAAAGCAIAAABxZ0isAAAAEUlEQVR4nGNQTX6NFTEMpAQAPdJFkRBSh5UAAAAASUVORK5CYII=", "base64");

type Fields = Record<string, unknown>;
const text = (id: string, t: string, x: number, y: number, w: number, h: number, more: Fields = {}): Fields => ({
  id,
  type: "text",
  text: t,
  x,
  y,
  w,
  h,
  fontSize: 28,
  fontFamily: "Arial",
  color: "#111827",
  ...more,
});

export const SAMPLE_DECK: Array<Fields & { elements: Fields[] }> = [
  {
    id: "deck-s1",
    bg: "#ffffff",
    master: "title",
    elements: [
      text("deck-e1", "All-hands", 120, 200, 720, 90, { fontSize: 54, bold: true, align: "center" }),
      text("deck-e2", "Where we are and where we go", 160, 310, 640, 48, { fontSize: 26, color: "#6b7280", align: "center" }),
    ],
  },
  {
    id: "deck-s2",
    bg: "#ffffff",
    notes: "Walk through the numbers.",
    transition: "fade",
    elements: [
      text("deck-e3", "Highlights", 80, 40, 800, 70, { fontSize: 40, bold: true }),
      { id: "deck-e4", type: "rect", x: 80, y: 140, w: 200, h: 120, fill: "#e5e7eb", stroke: "#9ca3af", radius: 8, groupId: "deck-g1" },
      text("deck-e5", "Grouped label", 90, 270, 180, 40, { fontSize: 18, groupId: "deck-g1" }),
      {
        id: "deck-e6",
        type: "table",
        x: 400,
        y: 140,
        w: 420,
        h: 180,
        rows: 3,
        cols: 3,
        fontSize: 16,
        fontFamily: "Arial",
        color: "#111827",
        stroke: "#d1d5db",
        cells: ["Region", "Units", "Revenue", "North", "120", "1,200", "South", "80", "800"],
      },
      { id: "deck-e7", type: "line", x: 80, y: 400, w: 300, h: 0, stroke: "#374151", arrow: "end" },
    ],
  },
  { id: "deck-s3", bg: "#e0f2fe", hidden: true, elements: [text("deck-e8", "Backup slide", 80, 200, 800, 80, { fontSize: 40 })] },
  {
    id: "deck-s4",
    bg: "#ffffff",
    elements: [
      text("deck-e9", "Our team", 80, 40, 800, 70, { fontSize: 40, bold: true }),
      { id: "deck-e10", type: "image", x: 330, y: 170, w: 300, h: 200, fileId: DECK_IMAGE_ID },
    ],
  },
];

/** Replaces the room's slide list with the sample deck, in one transaction. */
export function writeDeck(doc: Y.Doc): void {
  const list = doc.getArray<Y.Map<unknown>>("slides.list");
  doc.transact(() => {
    list.delete(0, list.length);
    list.push(
      SAMPLE_DECK.map(({ elements, ...slide }) => {
        const m = new Y.Map<unknown>();
        for (const [k, v] of Object.entries(slide)) m.set(k, v);
        const els = new Y.Array<Y.Map<unknown>>();
        els.push(
          elements.map((e) => {
            const em = new Y.Map<unknown>();
            for (const [k, v] of Object.entries(e)) em.set(k, v);
            return em;
          }),
        );
        m.set("elements", els);
        return m;
      }),
    );
  });
}

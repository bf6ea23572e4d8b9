// Fixed contents: the seed slide, the four layouts, the toolbar's new elements and the themes.
import type { ElementFields } from "./model";

const text = (t: string, x: number, y: number, w: number, h: number, fontSize: number, color: string, more: ElementFields = {}): ElementFields => ({
  type: "text",
  text: t,
  x,
  y,
  w,
  h,
  fontSize,
  color,
  fontFamily: "Arial",
  ...more,
});

export const SEED: ElementFields[] = [
  text("Click to add a title", 120, 200, 720, 90, 54, "#111827", { bold: true, align: "center" }),
  text("Click to add a subtitle", 160, 310, 640, 48, 26, "#6b7280", { align: "center" }),
];

export type LayoutKey = "title" | "title-content" | "two-column" | "quote";
export const LAYOUTS: { key: LayoutKey; label: string; elements: ElementFields[] }[] = [
  {
    key: "title",
    label: "Title slide",
    elements: [
      text("Presentation title", 120, 170, 720, 90, 54, "#111827", { bold: true, align: "center" }),
      text("Add a subtitle", 160, 275, 640, 54, 26, "#6b7280", { align: "center" }),
    ],
  },
  {
    key: "title-content",
    label: "Title and content",
    elements: [text("Slide title", 80, 55, 800, 72, 42, "#111827", { bold: true }), text("Add your key points here", 90, 160, 780, 300, 26, "#374151")],
  },
  {
    key: "two-column",
    label: "Two columns",
    elements: [
      text("Compare two ideas", 80, 50, 800, 70, 40, "#111827", { bold: true }),
      text("Left column", 80, 155, 350, 280, 25, "#374151"),
      { type: "rect", x: 475, y: 155, w: 2, h: 280, fill: "#d1d5db" },
      text("Right column", 530, 155, 350, 280, 25, "#374151"),
    ],
  },
  {
    key: "quote",
    label: "Quote",
    elements: [
      text('"Add a memorable quote"', 130, 115, 700, 245, 42, "#1f2937", { italic: true, fontFamily: "Georgia", align: "center" }),
      text("Attribution", 180, 380, 600, 55, 22, "#6b7280", { align: "center" }),
    ],
  },
];

export const NEW_ELEMENT = {
  text: text("Text", 280, 240, 400, 60, 28, "#111827"),
  rect: { type: "rect", x: 380, y: 210, w: 200, h: 120, fill: "#e5e7eb", stroke: "#9ca3af", radius: 8 },
  line: { type: "line", x: 360, y: 270, w: 240, h: 0, stroke: "#374151", arrow: "end" },
  table: {
    type: "table",
    x: 270,
    y: 180,
    w: 420,
    h: 180,
    rows: 3,
    cols: 3,
    cells: Array(9).fill(""),
    fontSize: 16,
    fontFamily: "Arial",
    color: "#111827",
    stroke: "#d1d5db",
  },
  image: (fileId: string) => ({ type: "image", x: 330, y: 170, w: 300, h: 200, fileId }),
} satisfies Record<string, ElementFields | ((id: string) => ElementFields)>;

export type ThemeKey = "light" | "midnight" | "ocean";
export const THEMES: { key: ThemeKey; label: string; bg: string; text: string; shape: string }[] = [
  { key: "light", label: "Light theme", bg: "#ffffff", text: "#111827", shape: "#e5e7eb" },
  { key: "midnight", label: "Midnight theme", bg: "#111827", text: "#f9fafb", shape: "#374151" },
  { key: "ocean", label: "Ocean theme", bg: "#e0f2fe", text: "#0c4a6e", shape: "#7dd3fc" },
];

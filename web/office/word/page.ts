// Page settings with their fallbacks, the page's size in millimetres, margins and the zoom steps.

export type PageSize = "A4" | "A3" | "A5" | "Letter" | "Legal" | "Custom";
export interface PageSettings {
  size: PageSize;
  orientation: "portrait" | "landscape";
  margin: "narrow" | "normal" | "wide";
  header?: string;
  footer?: string;
  customWidthMm: number;
  customHeightMm: number;
  gutterMm: number;
  backgroundColor: string;
  borderColor: string;
}

export const PAGE_SIZES: PageSize[] = ["A4", "A3", "A5", "Letter", "Legal", "Custom"];
const IN = 25.4;
const SIZE_MM: Record<Exclude<PageSize, "Custom">, [number, number]> = {
  A3: [297, 420],
  A4: [210, 297],
  A5: [148, 210],
  Letter: [8.5 * IN, 11 * IN],
  Legal: [8.5 * IN, 14 * IN],
};
export const MARGIN_MM = { narrow: 19, normal: 25.4, wide: 50.8 } as const;
export const ZOOMS = [50, 67, 75, 90, 100, 110, 125, 150, 175, 200, 300, 400];

const num = (v: unknown, min: number, max: number, dflt: number) => (typeof v === "number" && Number.isFinite(v) && v >= min && v <= max ? v : dflt);
const colour = (v: unknown, dflt: string) => (typeof v === "string" && /^#[0-9a-f]{3}([0-9a-f]{3})?$/i.test(v) ? v : dflt);
const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.slice(0, 200) : undefined);

/** Reads a stored `page` entry: any value out of range falls back to its default. */
export function pageSettings(raw: unknown): PageSettings {
  const p = (raw && typeof raw === "object" ? raw : {}) as Record<string, unknown>;
  const s: PageSettings = {
    size: PAGE_SIZES.includes(p.size as PageSize) ? (p.size as PageSize) : "A4",
    orientation: p.orientation === "landscape" ? "landscape" : "portrait",
    margin: p.margin === "narrow" || p.margin === "wide" ? p.margin : "normal",
    customWidthMm: num(p.customWidthMm, 50, 1000, 210),
    customHeightMm: num(p.customHeightMm, 50, 1500, 297),
    gutterMm: num(p.gutterMm, 0, 50, 0),
    backgroundColor: colour(p.backgroundColor, "#ffffff"),
    borderColor: colour(p.borderColor, "#d1d5db"),
  };
  const header = text(p.header);
  const footer = text(p.footer);
  if (header) s.header = header;
  if (footer) s.footer = footer;
  return s;
}

/** Width and height in millimetres after orientation; the margin with the gutter. */
export function pageGeometry(s: PageSettings): { widthMm: number; heightMm: number; marginMm: number } {
  const [w, h] = s.size === "Custom" ? [s.customWidthMm, s.customHeightMm] : SIZE_MM[s.size];
  const [widthMm, heightMm] = s.orientation === "landscape" ? [h, w] : [w, h];
  return { widthMm, heightMm, marginMm: MARGIN_MM[s.margin] + s.gutterMm };
}

export const zoomOf = (v: unknown) => (ZOOMS.includes(v as number) ? (v as number) : 100);

/** The print rule for the page. */
export function pageRule(s: PageSettings): string {
  const { widthMm, heightMm, marginMm } = pageGeometry(s);
  return `@page { size: ${+widthMm.toFixed(2)}mm ${+heightMm.toFixed(2)}mm; margin: ${+marginMm.toFixed(2)}mm; }`;
}

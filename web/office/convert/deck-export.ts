// Writing the deck as a presentation package. Slide pixels become inches on a 10 × 5.625 in page;
// colours are written as six upper-case hex digits.
import { cellsOf, readElementFields, SLIDE_H, SLIDE_W, type SlideElement } from "../slides/deck/model";
import type { SlideData } from "../slides/deck/ops";
import { loadPptx } from "@/files/format-libs";

export const PPTX_MIME = "application/vnd.openxmlformats-officedocument.presentationml.presentation";
const PAGE_W = 10;
const PAGE_H = 5.625;
const inX = (px: number) => (px * PAGE_W) / SLIDE_W;
const inY = (px: number) => (px * PAGE_H) / SLIDE_H;

/** "#a1b2c3" or "#abc" as "A1B2C3"; anything else as the fallback. */
export function hexColour(c: unknown, fallback: string): string {
  const m = typeof c === "string" ? /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(c.trim()) : null;
  if (!m) return fallback;
  const d = m[1]!.length === 3 ? m[1]!.replace(/./g, (ch) => ch + ch) : m[1]!;
  return d.toUpperCase();
}

const points = (px: number) => Math.round(px * 0.75);

/** A line's box from its two ends, flipped when the end lies left of or above the start. */
export function lineBox(el: Pick<SlideElement, "x" | "y" | "w" | "h">) {
  return { x: Math.min(el.x, el.x + el.w), y: Math.min(el.y, el.y + el.h), w: Math.abs(el.w), h: Math.abs(el.h), flipH: el.w < 0, flipV: el.h < 0 };
}

/** Data addresses of the deck's pictures, each file fetched once; a failed one is left out. */
export async function pictureData(slides: SlideData[], fetchBlob: (id: string) => Promise<Blob>): Promise<Map<string, string>> {
  const ids = new Set<string>();
  for (const s of slides) for (const e of s.elements ?? []) if (e.type === "image" && typeof e.fileId === "string") ids.add(e.fileId);
  const out = new Map<string, string>();
  await Promise.all(
    [...ids].map(async (id) => {
      try {
        const blob = await fetchBlob(id);
        const bytes = new Uint8Array(await blob.arrayBuffer());
        let bin = "";
        for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        out.set(id, `data:${blob.type || "application/octet-stream"};base64,${btoa(bin)}`);
      } catch {
        // A picture that cannot be read is left out.
      }
    }),
  );
  return out;
}

export async function writePresentation(slides: SlideData[], pictures: Map<string, string>): Promise<Blob> {
  const Pptx = await loadPptx();
  const pptx = new Pptx();
  pptx.defineLayout({ name: "W16x9", width: PAGE_W, height: PAGE_H });
  pptx.layout = "W16x9";
  for (const s of slides) {
    const slide = pptx.addSlide();
    slide.background = { color: hexColour(s.bg, "FFFFFF") };
    for (const raw of s.elements ?? []) {
      const el = readElementFields(raw as Record<string, unknown>, "");
      const at = { x: inX(el.x), y: inY(el.y), w: inX(el.w), h: inY(el.h) };
      if (el.type === "rect") {
        slide.addShape(el.radius ? pptx.ShapeType.roundRect : pptx.ShapeType.rect, {
          ...at,
          fill: { color: hexColour(raw.fill, "E5E7EB") },
          line: el.stroke ? { color: hexColour(el.stroke, "000000"), width: 1 } : { type: "none" },
          ...(el.radius ? { rectRadius: inX(el.radius) } : {}),
        });
      } else if (el.type === "line") {
        const b = lineBox(el);
        const colour = hexColour(raw.stroke, hexColour(raw.color, "374151"));
        slide.addShape(pptx.ShapeType.line, {
          x: inX(b.x),
          y: inY(b.y),
          w: inX(b.w),
          h: inY(b.h),
          flipH: b.flipH,
          flipV: b.flipV,
          line: {
            color: colour,
            width: 2,
            ...(el.arrow === "start" || el.arrow === "both" ? { beginArrowType: "triangle" as const } : {}),
            ...(el.arrow === "end" || el.arrow === "both" ? { endArrowType: "triangle" as const } : {}),
          },
        });
      } else if (el.type === "image") {
        const data = el.fileId ? pictures.get(el.fileId) : undefined;
        if (data) slide.addImage({ data, ...at });
      } else if (el.type === "table") {
        if (el.rows < 1 || el.cols < 1) continue;
        const cells = cellsOf(el);
        const rows = Array.from({ length: el.rows }, (_, r) => cells.slice(r * el.cols, (r + 1) * el.cols).map((text) => ({ text })));
        slide.addTable(rows, {
          ...at,
          bold: el.bold,
          fontSize: points(el.fontSize),
          fontFace: el.fontFamily,
          color: hexColour(el.color, "111827"),
          valign: "top",
          border: { type: "solid", pt: 1, color: "D1D5DB" },
        });
      } else {
        slide.addText(el.text, {
          ...at,
          fontSize: points(el.fontSize),
          fontFace: el.fontFamily,
          bold: el.bold,
          italic: el.italic,
          color: hexColour(el.color, "111827"),
          align: el.align,
          valign: "middle",
          wrap: true,
        });
      }
    }
  }
  const out = await pptx.write({ outputType: "blob" });
  return new Blob([out as Blob], { type: PPTX_MIME });
}

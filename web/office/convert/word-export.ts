// Exports of the document's clean copy: a complete HTML page, plain text, and a Word package
// written block by block.
import type { JSONContent } from "@tiptap/core";
import { DOMSerializer, Node as PMNode, type Schema } from "@tiptap/pm/model";
import type * as Docx from "docx";
import { loadDocx } from "@/files/format-libs";

const escapeHtml = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

/** A page with the UTF-8 character set; the title is escaped, so it cannot carry markup. */
export function toHtml(schema: Schema, clean: JSONContent, title: string): string {
  const doc = PMNode.fromJSON(schema, clean);
  // Serialised in an inert document: nothing is loaded or run.
  const inert = document.implementation.createHTMLDocument("");
  const body = inert.createElement("div");
  body.append(DOMSerializer.fromSchema(schema).serializeFragment(doc.content, { document: inert }));
  return `<!DOCTYPE html>\n<html>\n<head>\n<meta charset="utf-8">\n<title>${escapeHtml(title)}</title>\n</head>\n<body>\n${body.innerHTML}\n</body>\n</html>\n`;
}

const textOf = (n: JSONContent): string => (n.type === "text" ? (n.text ?? "") : n.type === "hardBreak" ? "\n" : (n.content ?? []).map(textOf).join(""));

/** The text of every block, blocks separated by an empty line. */
export function toText(clean: JSONContent): string {
  const blocks: string[] = [];
  const walk = (n: JSONContent) => {
    if (n.type === "paragraph" || n.type === "heading" || n.type === "codeBlock") blocks.push(textOf(n));
    else (n.content ?? []).forEach(walk);
  };
  walk(clean);
  return blocks.join("\n\n");
}

// ---- Word package ----

export interface Picture {
  data: Uint8Array;
  type: "png" | "jpg" | "gif" | "bmp";
  width: number;
  height: number;
}
/** Fetches the picture of an image key (file id or address); null drops it. */
export type PictureSource = (key: string) => Promise<Picture | null>;

/** The key an image is fetched by: its stored file id, else its address. */
export const imageKey = (attrs: Record<string, unknown> | undefined): string | null =>
  (typeof attrs?.fileId === "string" && attrs.fileId) || (typeof attrs?.src === "string" && attrs.src) || null;

/** Pixel size in the package: at most 500 px wide keeping the ratio; unknown is 500 × 300. */
export function pictureSize(width: number, height: number): { width: number; height: number } {
  if (!(width > 0) || !(height > 0)) return { width: 500, height: 300 };
  if (width <= 500) return { width, height };
  return { width: 500, height: Math.round((height * 500) / width) };
}

interface ListContext {
  kind: "bullet" | "ordered";
  level: number;
  index: number;
}

/** The Word package of the clean copy; every distinct picture is fetched once, all in parallel. */
export async function toDocx(clean: JSONContent, pictures: PictureSource): Promise<Uint8Array<ArrayBuffer>> {
  const D = await loadDocx();
  const keys = new Set<string>();
  const collect = (n: JSONContent) => {
    if (n.type === "image") {
      const k = imageKey(n.attrs);
      if (k) keys.add(k);
    }
    (n.content ?? []).forEach(collect);
  };
  collect(clean);
  const fetched = new Map<string, Picture | null>();
  await Promise.all([...keys].map(async (k) => fetched.set(k, await pictures(k).catch(() => null))));

  const headings: { level: number; text: string }[] = [];
  const gather = (n: JSONContent) => {
    if (n.type === "heading") headings.push({ level: Number(n.attrs?.level) || 1, text: textOf(n) });
    else if (n.type !== "tableOfContents") (n.content ?? []).forEach(gather);
  };
  gather(clean);

  const runs = (n: JSONContent): Docx.ParagraphChild[] =>
    (n.content ?? []).flatMap((c): Docx.ParagraphChild[] => {
      if (c.type === "hardBreak") return [new D.TextRun({ text: "", break: 1 })];
      if (c.type !== "text") return [];
      const marks = new Set((c.marks ?? []).map((m) => m.type));
      return [
        new D.TextRun({
          text: c.text ?? "",
          bold: marks.has("bold") || undefined,
          italics: marks.has("italic") || undefined,
          strike: marks.has("strike") || undefined,
          font: marks.has("code") ? "Courier New" : undefined,
        }),
      ];
    });

  const paragraph = (children: Docx.ParagraphChild[], list: ListContext | null, extra: Partial<Docx.IParagraphOptions> = {}) => {
    if (list?.kind === "ordered") return new D.Paragraph({ ...extra, children: [new D.TextRun({ text: `${list.index}. `, bold: true }), ...children] });
    if (list?.kind === "bullet") return new D.Paragraph({ ...extra, children, bullet: { level: list.level } });
    return new D.Paragraph({ ...extra, children });
  };

  const border = { style: D.BorderStyle.SINGLE, size: 4, color: "auto" };
  const HEADING = [D.HeadingLevel.HEADING_1, D.HeadingLevel.HEADING_2, D.HeadingLevel.HEADING_3];

  const blocks = (n: JSONContent, list: ListContext | null, depth: number): (Docx.Paragraph | Docx.Table)[] => {
    switch (n.type) {
      case "paragraph":
        return [paragraph(runs(n), list)];
      case "heading":
        return [paragraph(runs(n), list, { heading: HEADING[Math.min(3, Math.max(1, Number(n.attrs?.level) || 1)) - 1] })];
      case "bulletList":
      case "orderedList": {
        const kind = n.type === "bulletList" ? "bullet" : "ordered";
        const level = list ? depth + 1 : 0;
        return (n.content ?? []).flatMap((item, i) => (item.content ?? []).flatMap((b) => blocks(b, { kind, level, index: i + 1 }, level)));
      }
      case "table":
        return [
          new D.Table({
            width: { size: 100, type: D.WidthType.PERCENTAGE },
            borders: { top: border, bottom: border, left: border, right: border, insideHorizontal: border, insideVertical: border },
            rows: (n.content ?? []).map(
              (row) =>
                new D.TableRow({
                  children: (row.content ?? []).map((cell) => {
                    const inner = (cell.content ?? []).flatMap((b) => blocks(b, null, 0));
                    return new D.TableCell({ width: { size: 100, type: D.WidthType.PERCENTAGE }, children: inner.length ? inner : [new D.Paragraph({})] });
                  }),
                }),
            ),
          }),
        ];
      case "image": {
        const k = imageKey(n.attrs);
        const pic = k ? fetched.get(k) : null;
        if (!pic) return [];
        const size = pictureSize(pic.width, pic.height);
        return [paragraph([new D.ImageRun({ type: pic.type, data: pic.data, transformation: size })], list)];
      }
      case "codeBlock": {
        const lines = textOf(n).split("\n");
        return [
          paragraph(
            lines.map((text, i) => new D.TextRun({ text, font: "Courier New", size: 20, break: i ? 1 : undefined })),
            list,
          ),
        ];
      }
      case "horizontalRule":
        return [new D.Paragraph({ thematicBreak: true, children: [] })];
      case "pageBreak":
        return [new D.Paragraph({ pageBreakBefore: true, children: [] })];
      case "tableOfContents":
        return headings.map(
          (h) =>
            new D.Paragraph({ children: [new D.TextRun({ text: "    ".repeat(Math.max(0, Math.min(6, h.level) - 1)) + (h.text.trim() || "(untitled)") })] }),
        );
      default:
        return (n.content ?? []).flatMap((b) => blocks(b, list, depth));
    }
  };

  const children = (clean.content ?? []).flatMap((b) => blocks(b, null, 0));
  const doc = new D.Document({ sections: [{ children: children.length ? children : [new D.Paragraph({})] }] });
  return new Uint8Array(await D.Packer.toArrayBuffer(doc));
}

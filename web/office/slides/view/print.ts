// "Export deck as PDF": one landscape page per slide (hidden ones too) in a print layer of the app's
// own document, then the browser's print preview. No new window is opened.
import { SLIDE_H, SLIDE_W, cellsOf, type Slide, type SlideElement } from "../deck/model";

const LAYER = "slides-print-layer";
let sheet: CSSStyleSheet | null = null;

const pct = (v: number, of: number) => `${(v / of) * 100}%`;
const HEX6 = /^#[0-9a-f]{6}$/i;

function place(node: HTMLElement, e: SlideElement) {
  Object.assign(node.style, {
    position: "absolute",
    left: pct(e.x, SLIDE_W),
    top: pct(e.y, SLIDE_H),
    width: pct(e.w, SLIDE_W),
    height: pct(e.h, SLIDE_H),
    overflow: "hidden",
    boxSizing: "border-box",
  });
}
function font(node: HTMLElement, e: SlideElement) {
  // Sizes in slide pixels as a share of the page width, so they scale with the page.
  Object.assign(node.style, {
    fontFamily: e.fontFamily,
    fontSize: `${(e.fontSize / SLIDE_W) * 100}vw`,
    fontWeight: e.bold ? "700" : "400",
    fontStyle: e.italic ? "italic" : "normal",
    color: e.color,
  });
}

function pageOf(slide: Slide, images: Map<string, string>): HTMLElement {
  const page = document.createElement("section");
  page.className = "slides-print-page";
  page.style.background = HEX6.test(slide.bg) ? slide.bg : "#ffffff";
  for (const e of slide.elements) {
    if (e.type === "line") continue;
    const node = document.createElement("div");
    place(node, e);
    if (e.type === "text") {
      font(node, e);
      Object.assign(node.style, {
        whiteSpace: "pre-wrap",
        lineHeight: "1.25",
        textAlign: e.align,
        display: "flex",
        flexDirection: "column",
        justifyContent: "center",
      });
      // Text nodes only: slide texts are never read as markup.
      node.append(Object.assign(document.createElement("div"), { textContent: e.text }));
    } else if (e.type === "rect") {
      Object.assign(node.style, { background: e.fill, borderRadius: `${e.radius}px`, border: e.stroke ? `1px solid ${e.stroke}` : "none" });
    } else if (e.type === "table") {
      const table = document.createElement("table");
      Object.assign(table.style, { width: "100%", height: "100%", borderCollapse: "collapse", tableLayout: "fixed" });
      font(table, e);
      const cells = cellsOf(e);
      for (let r = 0; r < e.rows; r++) {
        const tr = table.insertRow();
        for (let c = 0; c < e.cols; c++) {
          const td = tr.insertCell();
          Object.assign(td.style, { border: `1px solid ${e.stroke}`, padding: "0.3vw", verticalAlign: "top" });
          td.textContent = cells[r * e.cols + c]!;
        }
      }
      node.append(table);
    } else if (e.type === "image") {
      const src = e.fileId ? images.get(e.fileId) : undefined;
      if (src) {
        const img = document.createElement("img");
        img.src = src;
        Object.assign(img.style, { width: "100%", height: "100%", objectFit: "contain" });
        node.append(img);
      }
    }
    page.append(node);
  }
  return page;
}

/** Builds the pages once every picture is fetched (a failure leaves that picture out) and prints. */
export async function printDeck(slides: Slide[], title: string, image: (fileId: string) => Promise<string>): Promise<void> {
  const ids = [...new Set(slides.flatMap((s) => s.elements.filter((e) => e.type === "image" && e.fileId).map((e) => e.fileId!)))];
  const images = new Map<string, string>();
  await Promise.all(
    ids.map((id) =>
      image(id).then(
        (u) => void images.set(id, u),
        () => {},
      ),
    ),
  );
  document.getElementById(LAYER)?.remove();
  const layer = document.createElement("div");
  layer.id = LAYER;
  layer.className = "slides-print-layer";
  layer.setAttribute("aria-hidden", "true");
  layer.append(...slides.map((s) => pageOf(s, images)));
  document.body.append(layer);
  sheet ??= new CSSStyleSheet();
  sheet.replaceSync("@page { size: landscape; margin: 0; }");
  if (!document.adoptedStyleSheets.includes(sheet)) document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
  const before = document.title;
  document.title = title;
  document.body.classList.add("slides-printing");
  const done = () => {
    document.body.classList.remove("slides-printing");
    document.title = before;
    layer.remove();
    window.removeEventListener("afterprint", done);
  };
  window.addEventListener("afterprint", done);
  window.print();
}

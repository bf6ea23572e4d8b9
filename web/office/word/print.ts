// Print ("PDF"): the clean copy in a print layer of the app's own document, the page rule in a
// constructed style sheet, then the browser's print preview. No new window.
import { DOMSerializer, Node as PMNode, type Schema } from "@tiptap/pm/model";
import type { JSONContent } from "@tiptap/core";
import { cleanCopy } from "./tracking";
import { pageRule, type PageSettings } from "./page";

const LAYER = "office-print-layer";
let sheet: CSSStyleSheet | null = null;

export function printDocument(schema: Schema, json: JSONContent, page: PageSettings, imageSrc: (img: HTMLImageElement) => string | null): void {
  const doc = PMNode.fromJSON(schema, cleanCopy(json));
  // Built in an inert document, so stored image addresses are never requested.
  const inert = document.implementation.createHTMLDocument("");
  const content = DOMSerializer.fromSchema(schema).serializeFragment(doc.content, { document: inert });
  // Stored image addresses are not loadable here: show the fetched copies, or nothing.
  for (const img of Array.from(content.querySelectorAll("img"))) {
    const src = imageSrc(img);
    if (src) img.src = src;
    else img.remove();
  }
  document.getElementById(LAYER)?.remove();
  const layer = document.createElement("div");
  layer.id = LAYER;
  layer.className = "office-print-layer ProseMirror";
  if (page.header) layer.append(Object.assign(document.createElement("header"), { textContent: page.header }));
  layer.append(document.adoptNode(content));
  if (page.footer) layer.append(Object.assign(document.createElement("footer"), { textContent: page.footer }));
  document.body.append(layer);
  sheet ??= new CSSStyleSheet();
  sheet.replaceSync(pageRule(page));
  if (!document.adoptedStyleSheets.includes(sheet)) document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
  document.body.classList.add("office-printing");
  const done = () => {
    document.body.classList.remove("office-printing");
    layer.remove();
    window.removeEventListener("afterprint", done);
  };
  window.addEventListener("afterprint", done);
  window.print();
}

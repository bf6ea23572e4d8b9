// The PDF renderer, loaded only when a PDF is shown. Its worker is the package's own worker file
// emitted as an asset (the policy refuses blob workers); eval and WebAssembly are off because the
// policy allows neither, so it decodes images with its JavaScript decoders. Fonts and character
// maps come from the interface's own files, and the document always arrives as bytes.
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";
import type { PDFDocumentProxy, PDFPageProxy } from "pdfjs-dist";

export type { PDFDocumentProxy, PDFPageProxy };

export async function openPdf(bytes: Uint8Array): Promise<PDFDocumentProxy> {
  const pdfjs = await import("pdfjs-dist");
  pdfjs.GlobalWorkerOptions.workerSrc = workerUrl;
  return pdfjs.getDocument({
    data: bytes,
    isEvalSupported: false,
    useWasm: false,
    useSystemFonts: false,
    standardFontDataUrl: "/pdfjs/standard_fonts/",
    cMapUrl: "/pdfjs/cmaps/",
    cMapPacked: true,
  }).promise;
}

/** Draws a page into the canvas on a white background; `scale` in CSS pixels per PDF unit, `rotation` in whole turns of 90°. */
export async function drawPage(page: PDFPageProxy, canvas: HTMLCanvasElement, scale: number, pixelRatio: number, rotation?: number): Promise<void> {
  const viewport = page.getViewport(rotation === undefined ? { scale } : { scale, rotation });
  const ratio = Math.min(2, Math.max(1, pixelRatio));
  canvas.width = Math.floor(viewport.width * ratio);
  canvas.height = Math.floor(viewport.height * ratio);
  canvas.style.width = `${Math.floor(viewport.width)}px`;
  canvas.style.height = `${Math.floor(viewport.height)}px`;
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("no 2d context");
  ctx.fillStyle = "#ffffff";
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  await page.render({ canvas, canvasContext: ctx, viewport, transform: ratio === 1 ? undefined : [ratio, 0, 0, ratio, 0, 0], background: "#ffffff" }).promise;
}

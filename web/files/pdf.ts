// The PDF renderer, loaded only when a PDF is shown. Its worker is the package's own worker file
// emitted as an asset (the policy refuses blob workers); eval and WebAssembly are off because the
// policy allows neither, so it decodes images with its JavaScript decoders. Fonts and character
// maps come from the interface's own files, and the document always arrives as bytes.
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";
import type { PDFDocumentProxy, PDFPageProxy } from "pdfjs-dist";

export type { PDFDocumentProxy, PDFPageProxy };

type PdfJs = typeof import("pdfjs-dist");
let library: Promise<PdfJs> | null = null;
let worker: InstanceType<PdfJs["PDFWorker"]> | null = null;

// The library and one worker, started once and kept for the session: loading and starting them takes
// as long as reading a large file, so a preview starts them while its bytes are still on the way, and
// every later document skips both. A worker that died is replaced at the next open.
async function pdfRenderer() {
  library ??= import("pdfjs-dist").then(
    (pdfjs) => {
      pdfjs.GlobalWorkerOptions.workerSrc = workerUrl;
      return pdfjs;
    },
    (e: unknown) => {
      // A failed load may be passing (a dropped connection): the next open tries again.
      library = null;
      throw e;
    },
  );
  const pdfjs = await library;
  if (!worker || worker.destroyed) worker = new pdfjs.PDFWorker();
  return { pdfjs, worker };
}

/** Starts loading the renderer and its worker ahead of the document. */
export function warmPdfRenderer(): void {
  pdfRenderer().catch(() => {});
}

/** Opens a document; the library takes the bytes over (the array is emptied). */
export async function openPdf(bytes: Uint8Array): Promise<PDFDocumentProxy> {
  const { pdfjs, worker } = await pdfRenderer();
  return pdfjs.getDocument({
    data: bytes,
    worker,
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

// PDF previews drawn with the PDF renderer into canvases: the details panel shows the first page,
// the preview dialog every page, each drawn when it scrolls into view.
import { useEffect, useRef, useState } from "react";
import { Spinner } from "@/ui/misc";
import { fetchFileBytes, type StoredFile } from "./api";
import type { PDFDocumentProxy } from "./pdf";

export const PDF_FAILED = "Couldn't render this PDF — download it to view.";

function usePdf(fileId: string): { doc: PDFDocumentProxy | null; failed: boolean } {
  const [state, setState] = useState<{ doc: PDFDocumentProxy | null; failed: boolean }>({ doc: null, failed: false });
  useEffect(() => {
    const abort = new AbortController();
    let doc: PDFDocumentProxy | null = null;
    setState({ doc: null, failed: false });
    (async () => {
      // The renderer and its worker start while the bytes are on the way.
      const renderer = import("./pdf").then((m) => (m.warmPdfRenderer(), m));
      const [{ openPdf }, bytes] = await Promise.all([renderer, fetchFileBytes(fileId, abort.signal)]);
      if (abort.signal.aborted) return;
      doc = await openPdf(bytes);
      if (abort.signal.aborted) void doc.destroy();
      else setState({ doc, failed: false });
    })().catch(() => {
      if (!abort.signal.aborted) setState({ doc: null, failed: true });
    });
    return () => {
      abort.abort();
      void doc?.destroy();
    };
  }, [fileId]);
  return state;
}

const ratio = () => Math.min(2, window.devicePixelRatio || 1);

/** The first page at scale min(2, 520 / page width), with the page count note. */
export function PdfFirstPage({ file }: { file: Pick<StoredFile, "id"> }) {
  const { doc, failed } = usePdf(file.id);
  const canvas = useRef<HTMLCanvasElement>(null);
  const [drawn, setDrawn] = useState<"no" | "yes" | "failed">("no");
  useEffect(() => {
    if (!doc || !canvas.current) return;
    let live = true;
    (async () => {
      const { drawPage } = await import("./pdf");
      const page = await doc.getPage(1);
      const width = page.getViewport({ scale: 1 }).width;
      await drawPage(page, canvas.current!, Math.min(2, 520 / width), ratio());
      if (live) setDrawn("yes");
    })().catch(() => live && setDrawn("failed"));
    return () => {
      live = false;
    };
  }, [doc]);
  if (failed || drawn === "failed") return <p className="text-sm text-text-muted">{PDF_FAILED}</p>;
  return (
    <div data-testid="pdf-first-page" className="flex flex-col items-start gap-2">
      {!doc || drawn === "no" ? <Spinner label="Loading PDF" /> : null}
      <canvas ref={canvas} aria-label="PDF page 1" className="max-w-full rounded border border-border bg-white" />
      {doc && drawn === "yes" && doc.numPages > 1 ? (
        <p className="text-xs text-text-muted">{`Page 1 of ${doc.numPages} — download for the full document.`}</p>
      ) : null}
    </div>
  );
}

function PdfPage({ doc, n, width }: { doc: PDFDocumentProxy; n: number; width: number }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const [state, setState] = useState<"waiting" | "drawn" | "failed">("waiting");
  useEffect(() => {
    const el = box.current;
    if (!el) return;
    let started = false;
    let live = true;
    const draw = async () => {
      const { drawPage } = await import("./pdf");
      const page = await doc.getPage(n);
      const w = page.getViewport({ scale: 1 }).width;
      await drawPage(page, canvas.current!, Math.min(2, width / w), ratio());
      if (live) setState("drawn");
    };
    const io = new IntersectionObserver(
      (entries) => {
        if (started || !entries.some((e) => e.isIntersecting)) return;
        started = true;
        io.disconnect();
        draw().catch(() => live && setState("failed"));
      },
      { rootMargin: "200px" },
    );
    io.observe(el);
    return () => {
      live = false;
      io.disconnect();
    };
  }, [doc, n, width]);
  return (
    <div ref={box} data-testid="pdf-page" data-page={n} data-state={state} className="flex min-h-40 justify-center">
      {state === "failed" ? <p className="text-sm text-text-muted">{PDF_FAILED}</p> : null}
      <canvas ref={canvas} aria-label={`PDF page ${n}`} className="max-w-full bg-white shadow" />
    </div>
  );
}

/** Every page, drawn as it scrolls into view. */
export function PdfPages({ file, width = 760 }: { file: Pick<StoredFile, "id">; width?: number }) {
  const { doc, failed } = usePdf(file.id);
  if (failed) return <p className="p-4 text-sm text-text-muted">{PDF_FAILED}</p>;
  if (!doc) return <Spinner label="Loading PDF" />;
  return (
    <div data-testid="pdf-pages" aria-label="PDF preview" className="flex flex-col gap-4">
      {Array.from({ length: doc.numPages }, (_, i) => (
        <PdfPage key={i} doc={doc} n={i + 1} width={width} />
      ))}
    </div>
  );
}

// The policy PDF viewer: every page drawn on its own canvas at the width of the viewer, its text in a
// hidden labelled block for assistive technology, a toolbar for pages, zoom and rotation. The document
// counts as ready once every page was drawn.
import { useCallback, useEffect, useRef, useState } from "react";
import { ChevronDown, ChevronUp, RotateCw, ZoomIn, ZoomOut } from "lucide-react";
import { drawPage, openPdf, type PDFDocumentProxy } from "@/files/pdf";
import { Button } from "@/ui/button";
import { currentPage, pageRotation, pageScale, rotate, zoomIn, zoomOut } from "./viewer-math";

export const CANNOT_RENDER = "This browser cannot render the policy document. Please download the PDF instead.";

const canRender = () => typeof document !== "undefined" && !!document.createElement("canvas").getContext;

export function PdfViewer({ bytes, title, onReady, tall }: { bytes: Uint8Array; title: string; onReady?(ready: boolean): void; tall?: boolean }) {
  const [doc, setDoc] = useState<PDFDocumentProxy | null>(null);
  const [error, setError] = useState("");
  const [attempt, setAttempt] = useState(0);
  const [zoom, setZoom] = useState(1);
  const [turn, setTurn] = useState(0);
  const [page, setPage] = useState(1);
  const [texts, setTexts] = useState<string[]>([]);
  const [width, setWidth] = useState(0);
  const [drawn, setDrawn] = useState(false);
  const scroller = useRef<HTMLDivElement>(null);
  const canvases = useRef<Array<HTMLCanvasElement | null>>([]);
  const pass = useRef<Promise<void>>(Promise.resolve());
  const readyRef = useRef(onReady);
  readyRef.current = onReady;

  useEffect(() => {
    if (!canRender()) return setError(CANNOT_RENDER);
    let gone = false;
    let opened: PDFDocumentProxy | null = null;
    setDoc(null);
    setError("");
    readyRef.current?.(false);
    // The library takes the bytes over; it gets its own copy so a retry can open them again.
    openPdf(bytes.slice())
      .then((d) => {
        opened = d;
        if (gone) return void d.destroy();
        setTexts([]);
        setDoc(d);
      })
      .catch((e: unknown) => !gone && setError(e instanceof Error && e.message ? e.message : "Couldn't open the policy document."));
    return () => {
      gone = true;
      void opened?.destroy();
    };
  }, [bytes, attempt]);

  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const ro = new ResizeObserver(() => setWidth(el.clientWidth));
    ro.observe(el);
    setWidth(el.clientWidth);
    return () => ro.disconnect();
  }, []);

  useEffect(() => {
    if (!doc || !width) return;
    let gone = false;
    setDrawn(false);
    // A canvas takes one drawing at a time: a new pass (a resize, zoom or turn) waits for the one before.
    const previous = pass.current;
    pass.current = (async () => {
      await previous;
      try {
        for (let i = 1; i <= doc.numPages; i++) {
          if (gone) return;
          const p = await doc.getPage(i);
          const own = p.getViewport({ scale: 1 });
          const { scale, ratio } = pageScale(width, own.width, own.height, zoom, window.devicePixelRatio);
          const canvas = canvases.current[i - 1];
          if (gone || !canvas) return;
          await drawPage(p, canvas, scale, ratio, pageRotation(p.rotate, turn));
        }
        if (!gone) {
          setDrawn(true);
          readyRef.current?.(true);
        }
      } catch (e) {
        if (!gone) setError(e instanceof Error && e.message ? e.message : "Couldn't draw the policy document.");
      }
    })();
    return () => {
      gone = true;
    };
  }, [doc, width, zoom, turn]);

  // The pages' text is read once they are drawn: read alongside, it holds up the drawing in the worker.
  useEffect(() => {
    if (!doc || !drawn || texts.length) return;
    let gone = false;
    void (async () => {
      const all: string[] = [];
      for (let i = 1; i <= doc.numPages; i++) {
        const content = await (await doc.getPage(i)).getTextContent();
        all.push(content.items.map((it) => ("str" in it ? it.str : "")).join(" "));
      }
      if (!gone) setTexts(all);
    })().catch(() => undefined);
    return () => {
      gone = true;
    };
  }, [doc, drawn, texts.length]);

  const onScroll = useCallback(() => {
    const el = scroller.current;
    if (!el) return;
    const tops = canvases.current.map((c) => (c ? c.offsetTop - el.offsetTop : 0));
    setPage(currentPage(tops, el.scrollTop));
  }, []);
  const goTo = (n: number) => {
    const el = scroller.current;
    const c = canvases.current[n - 1];
    if (el && c) el.scrollTop = c.offsetTop - el.offsetTop;
    setPage(n);
  };
  const pages = doc?.numPages ?? 0;

  return (
    <div className="flex min-h-0 flex-col overflow-hidden rounded-lg border border-border bg-surface-muted" data-testid="policy-pdf" data-ready={drawn}>
      <div role="toolbar" aria-label="Policy PDF controls" className="flex flex-wrap items-center gap-1 border-b border-border bg-surface p-1 text-sm">
        <Button size="icon" variant="ghost" aria-label="Previous page" disabled={!doc || page <= 1} onClick={() => goTo(page - 1)}>
          <ChevronUp size={16} />
        </Button>
        <Button size="icon" variant="ghost" aria-label="Next page" disabled={!doc || page >= pages} onClick={() => goTo(page + 1)}>
          <ChevronDown size={16} />
        </Button>
        <span data-testid="pdf-page" className="tabular-nums">
          {doc ? `${page} / ${pages}` : "— / —"}
        </span>
        <span className="flex-1 truncate px-2 font-medium">{title}</span>
        <Button size="icon" variant="ghost" aria-label="Zoom out" disabled={zoom <= 0.5} onClick={() => setZoom(zoomOut)}>
          <ZoomOut size={16} />
        </Button>
        <Button size="sm" variant="ghost" aria-label="Fit to width" title="Fit to width" onClick={() => setZoom(1)} data-testid="pdf-zoom">
          {Math.round(zoom * 100)}%
        </Button>
        <Button size="icon" variant="ghost" aria-label="Zoom in" disabled={zoom >= 2.5} onClick={() => setZoom(zoomIn)}>
          <ZoomIn size={16} />
        </Button>
        <Button size="icon" variant="ghost" aria-label="Rotate pages" onClick={() => setTurn(rotate)} data-rotation={turn} data-testid="pdf-rotate">
          <RotateCw size={16} />
        </Button>
      </div>
      {error ? (
        <div role="alert" className="space-y-2 p-6 text-center text-sm">
          <p className="text-error-text">{error}</p>
          {error !== CANNOT_RENDER && (
            <Button size="sm" variant="secondary" onClick={() => setAttempt((n) => n + 1)}>
              Retry PDF preview
            </Button>
          )}
        </div>
      ) : (
        // The scroll bar's place is kept: its appearing would narrow the pages and draw them all again.
        <div ref={scroller} onScroll={onScroll} className={`relative min-h-0 flex-1 overflow-auto p-6 [scrollbar-gutter:stable] ${tall ? "" : "max-h-[70vh]"}`}>
          {!doc && <p className="text-center text-sm text-text-secondary">Rendering policy document…</p>}
          {Array.from({ length: pages }, (_, i) => (
            <div key={i} className="mb-4 flex flex-col items-center">
              <canvas ref={(c) => void (canvases.current[i] = c)} data-testid="pdf-canvas" className="bg-white shadow" />
              <div className="sr-only" role="region" aria-label={`Page ${i + 1} text`}>
                {texts[i] ?? ""}
              </div>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

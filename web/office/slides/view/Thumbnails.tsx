// The slide column: every slide small, its number, a dot for the first peer on it; a press and a
// release on another thumbnail moves the slide there.
import { useRef } from "react";
import type { Slide } from "../deck/model";
import type { ImageCache } from "./images";
import { StaticSlide } from "./SlideView";
import { peersOn, type Peer } from "./useDeck";

export function Thumbnails({ slides, current, peers, canWrite, images, onPick, onMove, onAdd }: {
  slides: Slide[]; current: number; peers: Peer[]; canWrite: boolean; images: ImageCache;
  onPick(i: number): void; onMove(from: number, to: number): void; onAdd(): void;
}) {
  const from = useRef<number | null>(null);
  const release = (e: PointerEvent) => {
    window.removeEventListener("pointerup", release);
    const start = from.current;
    from.current = null;
    const over = (document.elementFromPoint(e.clientX, e.clientY) as HTMLElement | null)?.closest<HTMLElement>("[data-thumb]");
    const to = over ? Number(over.dataset.thumb) : NaN;
    if (start === null || !Number.isInteger(to)) return;
    if (to === start) onPick(start);
    else if (canWrite) onMove(start, to);
  };
  return (
    <nav aria-label="Slides" className="flex w-44 shrink-0 flex-col gap-2 overflow-y-auto border-r border-border p-2">
      {slides.map((s, i) => {
        const dot = peersOn(peers, s, i)[0];
        return (
          <button key={s.id} type="button" data-thumb={i} aria-label={`Slide ${i + 1}`} aria-current={i === current}
            onPointerDown={(e) => {
              if (e.button !== 0) return;
              from.current = i;
              window.addEventListener("pointerup", release);
            }}
            onKeyDown={(e) => (e.key === "Enter" || e.key === " ") && onPick(i)}
            className={`relative flex items-start gap-1 rounded-md p-1 text-left ${i === current ? "ring-2 ring-primary" : "hover:bg-surface-elevated"} ${s.hidden ? "opacity-50" : ""}`}>
            <span className="w-4 text-xs text-text-muted">{i + 1}</span>
            <span className="pointer-events-none rounded-sm border border-border"><StaticSlide slide={s} scale={128 / 960} images={images} /></span>
            {dot && <span data-testid="peer-dot" title={dot.name} className="absolute right-1 top-1 h-2.5 w-2.5 rounded-full" style={{ background: dot.color }} />}
          </button>
        );
      })}
      {canWrite && (
        <button type="button" onClick={onAdd} className="flex items-center justify-center gap-1 rounded-md border border-dashed border-border p-2 text-xs hover:bg-surface-elevated">
          + Add slide
        </button>
      )}
    </nav>
  );
}

// The slide column: every slide small, its number, a dot for the first peer on it; a press and a
// release on another thumbnail moves the slide there. A thumbnail is redrawn only when its slide,
// its place or its dot changes.
import { memo, useRef } from "react";
import type { Slide } from "../deck/model";
import type { ImageCache } from "./images";
import { StaticSlide } from "./SlideView";
import { peersOn, type Peer } from "./useDeck";

const Thumb = memo(function Thumb({
  slide,
  index,
  current,
  dot,
  images,
  onPress,
  onKey,
}: {
  slide: Slide;
  index: number;
  current: boolean;
  dot?: { name: string; color: string };
  images: ImageCache;
  onPress(i: number): void;
  onKey(i: number): void;
}) {
  return (
    <button
      type="button"
      data-thumb={index}
      aria-label={`Slide ${index + 1}`}
      aria-current={current}
      onPointerDown={(e) => e.button === 0 && onPress(index)}
      onKeyDown={(e) => (e.key === "Enter" || e.key === " ") && onKey(index)}
      className={`relative flex items-start gap-1 rounded-md p-1 text-left ${current ? "ring-2 ring-primary" : "hover:bg-surface-elevated"} ${slide.hidden ? "opacity-50" : ""}`}
    >
      <span className="w-4 text-xs text-text-muted">{index + 1}</span>
      <span className="pointer-events-none rounded-sm border border-border">
        <StaticSlide slide={slide} scale={128 / 960} images={images} />
      </span>
      {dot && <span data-testid="peer-dot" title={dot.name} className="absolute right-1 top-1 h-2.5 w-2.5 rounded-full" style={{ background: dot.color }} />}
    </button>
  );
});

export function Thumbnails({
  slides,
  current,
  peers,
  canWrite,
  images,
  onPick,
  onMove,
  onAdd,
}: {
  slides: Slide[];
  current: number;
  peers: Peer[];
  canWrite: boolean;
  images: ImageCache;
  onPick(i: number): void;
  onMove(from: number, to: number): void;
  onAdd(): void;
}) {
  const latest = useRef({ onPick, onMove, canWrite });
  latest.current = { onPick, onMove, canWrite };
  // Stable handlers, so unchanged thumbnails are not redrawn.
  const handlers = useRef<{ press(i: number): void; key(i: number): void } | null>(null);
  handlers.current ??= {
    key: (i) => latest.current.onPick(i),
    press: (start) => {
      const release = (e: PointerEvent) => {
        window.removeEventListener("pointerup", release);
        const over = (document.elementFromPoint(e.clientX, e.clientY) as HTMLElement | null)?.closest<HTMLElement>("[data-thumb]");
        const to = over ? Number(over.dataset.thumb) : NaN;
        if (!Number.isInteger(to)) return;
        if (to === start) latest.current.onPick(start);
        else if (latest.current.canWrite) latest.current.onMove(start, to);
      };
      window.addEventListener("pointerup", release);
    },
  };
  const h = handlers.current;
  return (
    // As wide as a thumbnail plus a gutter kept for the scroll bar, whether one shows or not, so a long
    // deck never pushes the thumbnails under the bar and the column never scrolls sideways.
    <nav
      aria-label="Slides"
      className="flex w-max shrink-0 flex-col gap-2 overflow-y-auto overflow-x-hidden border-r border-border p-2 [scrollbar-gutter:stable]"
    >
      {slides.map((s, i) => {
        const dot = peersOn(peers, s, i)[0];
        return (
          <Thumb
            key={s.id}
            slide={s}
            index={i}
            current={i === current}
            dot={dot && { name: dot.name, color: dot.color }}
            images={images}
            onPress={h.press}
            onKey={h.key}
          />
        );
      })}
      {canWrite && (
        <button
          type="button"
          onClick={onAdd}
          className="flex items-center justify-center gap-1 rounded-md border border-dashed border-border p-2 text-xs hover:bg-surface-elevated"
        >
          + Add slide
        </button>
      )}
    </nav>
  );
}

// Presenting: the whole window on a dark ground with the window's own full screen; each change of
// slide replays its transition and its elements' entrances.
import { useEffect, useRef, useState } from "react";
import { toggleFullscreen } from "@/native/fullscreen";
import { presentStep } from "../deck/geometry";
import { SLIDE_H, SLIDE_W, type Slide } from "../deck/model";
import type { ImageCache } from "./images";
import { StaticSlide } from "./SlideView";

export function Presentation({
  slides,
  index,
  go,
  onExit,
  images,
}: {
  slides: Slide[];
  index: number;
  go(i: number): void;
  onExit(): void;
  images: ImageCache;
}) {
  const [size, setSize] = useState({ w: window.innerWidth, h: window.innerHeight });
  const exit = useRef(onExit);
  exit.current = onExit;
  useEffect(() => {
    void toggleFullscreen();
    const resize = () => setSize({ w: window.innerWidth, h: window.innerHeight });
    window.addEventListener("resize", resize);
    return () => {
      window.removeEventListener("resize", resize);
      void toggleFullscreen();
    };
  }, []);
  useEffect(() => {
    const hidden = slides.map((s) => s.hidden);
    const key = (e: KeyboardEvent) => {
      const next = ["ArrowRight", "PageDown", " "].includes(e.key);
      const prev = ["ArrowLeft", "PageUp"].includes(e.key);
      if (e.key === "Escape") exit.current();
      else if (next || prev) go(presentStep(hidden, index, next ? 1 : -1));
      else if (e.key !== "F5") return;
      e.preventDefault();
      e.stopPropagation();
    };
    window.addEventListener("keydown", key, true);
    return () => window.removeEventListener("keydown", key, true);
  }, [slides, index, go]);
  const slide = slides[index];
  const scale = Math.min(size.w / SLIDE_W, size.h / SLIDE_H);
  return (
    <div
      role="dialog"
      aria-label="Presentation"
      data-testid="presentation"
      className="fixed inset-0 z-[100] flex items-center justify-center"
      style={{ background: "#0b0f19" }}
    >
      <button
        type="button"
        onClick={onExit}
        className="absolute right-3 top-3 z-10 rounded-md px-2 py-1 text-xs text-white opacity-30 hover:opacity-100 focus:opacity-100"
        style={{ background: "rgba(255,255,255,0.12)" }}
      >
        Exit presentation
      </button>
      {slide && (
        <div key={`${index}:${slide.id}`} className={slide.transition ? `slides-tr-${slide.transition}` : undefined} data-slide-index={index}>
          <StaticSlide slide={slide} scale={scale} images={images} animate />
        </div>
      )}
    </div>
  );
}

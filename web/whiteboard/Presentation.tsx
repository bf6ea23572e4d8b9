// Presenting the board's visible frames one at a time, scaled to the window.
import { useEffect, useState } from "react";
import { contains, isLine, type BoardObject } from "./geometry/types";
import { LinesLayer } from "./render/LinesLayer";
import { ObjectBox } from "./render/ObjectBox";
import { boardStore, useBoard } from "./store/instance";

export const presentedFrames = (objects: ReadonlyMap<string, BoardObject>) =>
  [...objects.values()].filter((o) => o.type === "FRAME" && !o.hidden).sort((a, b) => a.zIndex - b.zIndex);

/** Scale of a frame in a window: leaves room for the title and controls, at most 2. */
export const presentScale = (f: { width: number; height: number }, w: number, h: number) => Math.min((w - 120) / f.width, (h - 140) / f.height, 2);

const inside = (f: BoardObject, o: BoardObject) => o.x >= f.x && o.y >= f.y && o.x + o.width <= f.x + f.width && o.y + o.height <= f.y + f.height;

export function Presentation() {
  const presenting = useBoard((s) => s.presenting);
  const objects = useBoard((s) => s.objects);
  const [win, setWin] = useState({ w: window.innerWidth, h: window.innerHeight });
  useEffect(() => {
    const on = () => setWin({ w: window.innerWidth, h: window.innerHeight });
    window.addEventListener("resize", on);
    return () => window.removeEventListener("resize", on);
  }, []);
  if (!presenting) return null;
  const frames = presentedFrames(objects);
  const i = Math.min(presenting.frameIndex, frames.length - 1);
  const f = frames[i];
  const go = (n: number) => boardStore.getState().set({ presenting: n < 0 || n >= frames.length ? presenting : { frameIndex: n } });
  const exit = () => boardStore.getState().set({ presenting: null });
  if (!f) return null;
  const s = presentScale(f, win.w, win.h);
  const shown = [...objects.values()]
    .filter(
      (o) => o.id !== f.id && !o.hidden && (isLine(o) ? contains(f, { x: o.x, y: o.y }) && contains(f, { x: o.x + o.width, y: o.y + o.height }) : inside(f, o)),
    )
    .sort((a, b) => a.zIndex - b.zIndex);
  return (
    <div role="dialog" aria-label="Presentation" className="fixed inset-0 z-50 flex flex-col items-center bg-[#0f172a] text-white">
      <div className="flex w-full items-center gap-2 p-3 text-sm">
        <span className="font-medium">{`${f.metadata?.name || "Frame"} — ${i + 1} / ${frames.length}`}</span>
        <div className="ml-auto flex gap-2">
          <button onClick={() => go(i - 1)} disabled={i === 0}>
            ← Previous
          </button>
          <button onClick={() => go(0)}>Overview</button>
          <button onClick={() => go(i + 1)} disabled={i === frames.length - 1}>
            Next →
          </button>
          <button onClick={exit}>Exit (Esc)</button>
        </div>
      </div>
      <div className="relative overflow-hidden rounded-md bg-white" style={{ width: f.width * s, height: f.height * s }}>
        <div className="absolute left-0 top-0 origin-top-left" style={{ transform: `scale(${s}) translate(${-f.x}px, ${-f.y}px)` }}>
          <LinesLayer lines={shown.filter(isLine)} objects={objects} selection={new Set()} />
          {shown
            .filter((o) => !isLine(o))
            .map((o) => (
              <ObjectBox key={o.id} o={o} editing={false} />
            ))}
        </div>
      </div>
    </div>
  );
}

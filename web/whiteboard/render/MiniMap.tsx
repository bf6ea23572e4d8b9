// A small overview of the board: every visible box and the area in view; a press centres the view there.
import { useEffect, useMemo, useRef, useState } from "react";
import { centredOn, drawMiniMap, fromMap, MINIMAP, miniMapScale, showsMiniMap, toMapBox } from "../geometry/minimap";
import { isLine } from "../geometry/types";
import { visibleArea } from "../geometry/viewport";
import { boardStore, useBoard } from "../store/instance";

/** `area` is the element the board is drawn in; its size decides whether the map shows. */
export function MiniMap({ area }: { area: React.RefObject<HTMLElement | null> }) {
  const objects = useBoard((s) => s.objects);
  const viewport = useBoard((s) => s.viewport);
  const presenting = useBoard((s) => s.presenting !== null);
  const [size, setSize] = useState({ width: 0, height: 0 });
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const el = area.current;
    if (!el) return;
    const measure = () => setSize({ width: el.clientWidth, height: el.clientHeight });
    measure();
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    return () => ro.disconnect();
  }, [area]);
  const boxes = useMemo(() => [...objects.values()].filter((o) => !o.hidden && !isLine(o)), [objects]);
  const visible = visibleArea(viewport, size);
  const m = miniMapScale(boxes, visible);
  const shown = !!m && showsMiniMap(size.width, boxes.length > 0, presenting);
  const ratio = Math.min(2, Math.max(1, window.devicePixelRatio || 1));
  // The marks are drawn again only when the boxes or the map's scale change: within the content a
  // pan moves only the view's frame.
  const scale = m?.scale,
    ox = m?.ox,
    oy = m?.oy;
  useEffect(() => {
    const g = canvas.current?.getContext("2d");
    if (g && scale !== undefined) drawMiniMap(g, boxes, { scale, ox: ox!, oy: oy! }, ratio);
  }, [shown, boxes, scale, ox, oy, ratio]);
  if (!m || !shown) return null;
  const view = toMapBox(m, visible);
  const press = (e: React.PointerEvent<HTMLElement>) => {
    e.stopPropagation();
    const r = e.currentTarget.getBoundingClientRect();
    const w = fromMap(m, { x: e.clientX - r.left, y: e.clientY - r.top });
    const st = boardStore.getState();
    st.setViewport(centredOn(st.viewport, w, size));
  };
  return (
    // The border sits on the wrapper so the drawing's own box starts where the press is measured from.
    <div data-no-board className="absolute bottom-14 right-3 overflow-hidden rounded border border-border bg-surface/90 shadow">
      <div
        role="img"
        aria-label="Mini map"
        onPointerDown={press}
        className="relative block cursor-pointer"
        style={{ width: MINIMAP.width, height: MINIMAP.height }}
      >
        <canvas
          ref={canvas}
          data-testid="mini-map-marks"
          width={MINIMAP.width * ratio}
          height={MINIMAP.height * ratio}
          className="absolute left-0 top-0"
          style={{ width: MINIMAP.width, height: MINIMAP.height }}
        />
        <svg width={MINIMAP.width} height={MINIMAP.height} className="pointer-events-none absolute left-0 top-0">
          <rect data-testid="mini-map-view" x={view.x} y={view.y} width={view.width} height={view.height} fill="none" stroke="#1769e8" strokeWidth={1.5} />
        </svg>
      </div>
    </div>
  );
}

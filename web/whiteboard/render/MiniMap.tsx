// A small overview of the board: every visible box and the area in view; a press centres the view there.
import { memo, useEffect, useMemo, useRef, useState } from "react";
import { centredOn, fromMap, MINIMAP, markScale, miniMapColor, miniMapScale, showsMiniMap, toMapBox, worldMark } from "../geometry/minimap";
import { isLine, type BoardObject } from "../geometry/types";
import { visibleArea } from "../geometry/viewport";
import { boardStore, useBoard } from "../store/instance";

/** `area` is the element the board is drawn in; its size decides whether the map shows. */
export function MiniMap({ area }: { area: React.RefObject<HTMLElement | null> }) {
  const objects = useBoard((s) => s.objects);
  const viewport = useBoard((s) => s.viewport);
  const presenting = useBoard((s) => s.presenting !== null);
  const [size, setSize] = useState({ width: 0, height: 0 });
  const svg = useRef<SVGSVGElement>(null);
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
  if (!m || !showsMiniMap(size.width, boxes.length > 0, presenting)) return null;
  const view = toMapBox(m, visible);
  const press = (e: React.PointerEvent<SVGSVGElement>) => {
    e.stopPropagation();
    const r = svg.current!.getBoundingClientRect();
    const w = fromMap(m, { x: e.clientX - r.left, y: e.clientY - r.top });
    const st = boardStore.getState();
    st.setViewport(centredOn(st.viewport, w, size));
  };
  return (
    // The border sits on the wrapper so the drawing's own box starts where the press is measured from.
    <div data-no-board className="absolute bottom-14 right-3 overflow-hidden rounded border border-border bg-surface/90 shadow">
      <svg ref={svg} role="img" aria-label="Mini map" width={MINIMAP.width} height={MINIMAP.height} onPointerDown={press} className="block cursor-pointer">
        <g transform={`matrix(${m.scale} 0 0 ${m.scale} ${m.ox} ${m.oy})`}>
          <Marks boxes={boxes} scale={markScale(m.scale)} />
        </g>
        <rect data-testid="mini-map-view" x={view.x} y={view.y} width={view.width} height={view.height} fill="none" stroke="#1769e8" strokeWidth={1.5} />
      </svg>
    </div>
  );
}

/** The boxes' marks in world units: the same boxes at the same mark scale are not drawn again. */
const Marks = memo(function Marks({ boxes, scale }: { boxes: BoardObject[]; scale: number }) {
  return (
    <>
      {boxes.map((o) => {
        const b = worldMark(o, scale);
        return <rect key={o.id} x={b.x} y={b.y} width={b.width} height={b.height} fill={miniMapColor(o.type)} />;
      })}
    </>
  );
});

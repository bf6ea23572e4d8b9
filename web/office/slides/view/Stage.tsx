// The current slide, drawn and scaled, with selection, moving, resizing, the marquee and editing in
// place. Positions are written on every pointer move, in whole slide pixels.
import { useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type * as Y from "yjs";
import type { Slide, SlideElement } from "../deck/model";
import { patchElement, patchElements, setTableCell } from "../deck/ops";
import type { ImageCache } from "./images";
import { groupOf, marqueeRect, marqueeSelect, marqueeStarts, pressSelect, type Rect } from "./selection";
import { boxStyle, ElementBody, fontStyle, SlideFrame, TableBody } from "./SlideView";

export interface Editing {
  id: string;
  text: string;
}

interface Props {
  doc: Y.Doc;
  slide: Slide;
  index: number;
  scale: number;
  canWrite: boolean;
  images: ImageCache;
  selected: string[];
  setSelected(ids: string[]): void;
  editing: Editing | null;
  setEditing(e: Editing | null): void;
  cellEditing: string | null;
  setCellEditing(id: string | null): void;
}

/** Follows the pointer until release; `move` gets the distance in screen pixels. */
function drag(start: ReactPointerEvent, move: (dx: number, dy: number, ev: PointerEvent) => void, end?: (ev: PointerEvent) => void) {
  const sx = start.clientX,
    sy = start.clientY;
  const onMove = (ev: PointerEvent) => move(ev.clientX - sx, ev.clientY - sy, ev);
  const onUp = (ev: PointerEvent) => {
    window.removeEventListener("pointermove", onMove);
    window.removeEventListener("pointerup", onUp);
    end?.(ev);
  };
  window.addEventListener("pointermove", onMove);
  window.addEventListener("pointerup", onUp);
}

export function Stage(p: Props) {
  const frame = useRef<HTMLDivElement>(null);
  const [marquee, setMarquee] = useState<Rect | null>(null);
  const els = p.slide.elements;
  const busy = p.editing !== null || p.cellEditing !== null;

  const toSlide = (clientX: number, clientY: number) => {
    const r = frame.current!.getBoundingClientRect();
    return { x: (clientX - r.left) / p.scale, y: (clientY - r.top) / p.scale };
  };

  const pressElement = (ev: ReactPointerEvent, e: SlideElement) => {
    if (!p.canWrite || busy || ev.button !== 0) return;
    ev.stopPropagation();
    const sel = pressSelect(els, p.selected, e.id, ev.shiftKey || ev.ctrlKey || ev.metaKey);
    p.setSelected(sel);
    const starts = els.filter((x) => sel.includes(x.id)).map((x) => ({ id: x.id, x: x.x, y: x.y }));
    let last = "";
    drag(ev, (dx, dy) => {
      const mx = Math.round(dx / p.scale),
        my = Math.round(dy / p.scale);
      if (`${mx},${my}` === last) return;
      last = `${mx},${my}`;
      patchElements(p.doc, p.index, new Map(starts.map((s) => [s.id, { x: s.x + mx, y: s.y + my }])));
    });
  };

  const pressHandle = (ev: ReactPointerEvent, e: SlideElement) => {
    ev.stopPropagation();
    ev.preventDefault();
    drag(ev, (dx, dy) =>
      patchElement(p.doc, p.index, e.id, { w: Math.max(40, Math.round(e.w + dx / p.scale)), h: Math.max(24, Math.round(e.h + dy / p.scale)) }),
    );
  };

  const pressArea = (ev: ReactPointerEvent) => {
    if (ev.button !== 0 || !frame.current || busy) return;
    const { x, y } = toSlide(ev.clientX, ev.clientY);
    if (!p.canWrite || !marqueeStarts(x, y)) return p.setSelected([]);
    const add = ev.shiftKey;
    const before = p.selected;
    setMarquee(marqueeRect(x, y, x, y));
    let rect = marqueeRect(x, y, x, y);
    drag(
      ev,
      (_dx, _dy, m) => {
        const to = toSlide(m.clientX, m.clientY);
        rect = marqueeRect(x, y, to.x, to.y);
        setMarquee(rect);
      },
      () => {
        setMarquee(null);
        p.setSelected(marqueeSelect(els, before, rect, add));
      },
    );
  };

  const doubleClick = (e: SlideElement) => {
    if (!p.canWrite) return;
    p.setSelected(groupOf(els, e.id));
    if (e.type === "table") p.setCellEditing(e.id);
    else if (e.type === "text") p.setEditing({ id: e.id, text: e.text });
  };

  const one = p.selected.length === 1 ? els.find((e) => e.id === p.selected[0]) : undefined;
  return (
    <div data-testid="slide-area" className="flex min-h-0 flex-1 overflow-auto p-4" onPointerDown={pressArea}>
      <SlideFrame slide={p.slide} scale={p.scale} frameRef={frame} data-testid="slide-canvas" className="m-auto shadow-lg">
        {els.map((e) => {
          const sel = p.selected.includes(e.id);
          if (p.editing?.id === e.id)
            return <TextField key={e.id} e={e} scale={p.scale} editing={p.editing} setEditing={p.setEditing} doc={p.doc} index={p.index} />;
          if (p.cellEditing === e.id && e.type === "table") {
            return (
              <div
                key={e.id}
                style={boxStyle(e, true, p.scale)}
                data-element-id={e.id}
                onBlur={(ev) => !ev.currentTarget.contains(ev.relatedTarget as Node | null) && p.setCellEditing(null)}
              >
                <TableBody
                  e={e}
                  scale={p.scale}
                  cell={(r, c, text) => (
                    <textarea
                      aria-label={`Cell ${r + 1}, ${c + 1}`}
                      value={text}
                      autoFocus={r === 0 && c === 0}
                      onChange={(ev) => setTableCell(p.doc, p.index, e.id, r, c, ev.target.value)}
                      onKeyDown={(ev) => ev.key === "Escape" && (ev.currentTarget as HTMLTextAreaElement).blur()}
                      style={{
                        ...fontStyle(e),
                        width: "100%",
                        height: "100%",
                        resize: "none",
                        border: 0,
                        background: "transparent",
                        outline: "none",
                        padding: 0,
                      }}
                    />
                  )}
                />
              </div>
            );
          }
          return (
            <div
              key={e.id}
              data-element-id={e.id}
              data-element-type={e.type}
              aria-selected={sel}
              style={{ ...boxStyle(e, sel, p.scale), cursor: p.canWrite ? "move" : undefined }}
              className={e.animation ? `slides-anim-${e.animation}` : undefined}
              onPointerDown={(ev) => pressElement(ev, e)}
              onDoubleClick={() => doubleClick(e)}
            >
              <ElementBody e={e} scale={p.scale} images={p.images} />
            </div>
          );
        })}
        {one && p.canWrite && !busy && (
          <div
            role="button"
            aria-label="Drag to resize"
            title="Drag to resize"
            onPointerDown={(ev) => pressHandle(ev, one)}
            style={{
              position: "absolute",
              left: one.x + one.w - 6 / p.scale,
              top: one.y + one.h - 6 / p.scale,
              width: 12 / p.scale,
              height: 12 / p.scale,
              background: "#3b82f6",
              border: `${1 / p.scale}px solid #fff`,
              cursor: "nwse-resize",
            }}
          />
        )}
        {marquee && (
          <div
            data-testid="marquee"
            style={{
              position: "absolute",
              left: marquee.l,
              top: marquee.t,
              width: marquee.r - marquee.l,
              height: marquee.b - marquee.t,
              border: `${1 / p.scale}px dashed #3b82f6`,
              background: "rgba(59,130,246,0.08)",
              pointerEvents: "none",
            }}
          />
        )}
      </SlideFrame>
    </div>
  );
}

function TextField({
  e,
  scale,
  editing,
  setEditing,
  doc,
  index,
}: {
  e: SlideElement;
  scale: number;
  editing: Editing;
  setEditing(e: Editing | null): void;
  doc: Y.Doc;
  index: number;
}) {
  const cancelled = useRef(false);
  return (
    <textarea
      aria-label="Edit text"
      autoFocus
      value={editing.text}
      onChange={(ev) => setEditing({ id: e.id, text: ev.target.value })}
      onKeyDown={(ev) => {
        if (ev.key !== "Escape") return;
        cancelled.current = true;
        setEditing(null);
      }}
      onBlur={() => {
        if (!cancelled.current) patchElement(doc, index, e.id, { text: editing.text });
        setEditing(null);
      }}
      style={{
        ...boxStyle(e, false, scale),
        ...fontStyle(e),
        textAlign: e.align,
        background: "transparent",
        border: `${2 / scale}px solid #3b82f6`,
        resize: "none",
        outline: "none",
        padding: 0,
        overflow: "hidden",
        zIndex: 1,
      }}
    />
  );
}

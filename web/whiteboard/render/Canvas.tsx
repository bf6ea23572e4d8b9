// The drawing surface: a world layer (lines in an SVG layer under the boxes), an overlay for
// selection, handles, dots, guides, drafts and remote cursors, and the dot grid scaled and shifted
// with the view. Panning moves two composited layers (the world's translation and the grid's
// offset within one cell) without repainting them; only a zoom repaints. Pointer and keys go
// through the pure reducers.
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type PointerEvent as RPointerEvent } from "react";
import { chooseSide, outwardPoint, rawEnds, sidePoint } from "../geometry/connector";
import { penPath } from "../geometry/pen";
import { cullRuns, GridIndex } from "../geometry/spatial-index";
import { snapBox } from "../geometry/snap";
import { boundsOf, contains, grow, isLine, type BoardObject, type Box, type Point, type Side } from "../geometry/types";
import { fitView, gridOffset, toWorld, visibleArea, wheelZoomFactor, zoomAbout } from "../geometry/viewport";
import { keyAction } from "../input/keys";
import {
  connectionDots,
  dotAt,
  idle,
  move,
  press,
  rectOf,
  release,
  selectionFrame,
  siblingBeside,
  type Command,
  type PointerState,
  type Scene,
} from "../input/pointer";
import { canEdit, newObjectId } from "../store/board-store";
import { boardStore, useBoard } from "../store/instance";
import { LinesLayer } from "./LinesLayer";
import { ObjectBox } from "./ObjectBox";
import { ReactionChips } from "./ReactionChips";
import { LinkButton, linkOf } from "./LinkButton";
import { ContextMenu, type MenuState } from "./ContextMenu";
import { InlineEditor } from "./InlineEditor";
import { BOARD_THEME_VARS, DEFAULT_PEN, drawnColour } from "./palettes";
import { CommentPins } from "./CommentPins";
import { Toolbar } from "./Toolbar";
import { drawFar, FAR_ZOOM, farArea, keepsElement } from "./far-drawing";

export interface CanvasProps {
  onComment(at: Point, objectId: string | null): void;
  onUpload(id: string, tool: string): void;
  onCursor(p: Point): void;
  onOpenCard(o: BoardObject): void;
  onConvert(ids: string[]): void;
}

const CULL_MARGIN = 200;
const TEXT_KINDS = new Set(["TEXT", "STICKY", "SHAPE", "FRAME", "MINDMAP", "COMMENT", "DIAGRAM"]);

const typing = (t: EventTarget | null) => {
  const el = t as HTMLElement | null;
  return !!el && (el.tagName === "INPUT" || el.tagName === "TEXTAREA" || el.tagName === "SELECT" || el.isContentEditable);
};

/** Carries out the reducer's commands on the board store. */
export function runCommands(cs: Command[], extra: { onComment: CanvasProps["onComment"]; onUpload: CanvasProps["onUpload"]; openMenu(m: MenuState): void }) {
  const st = boardStore.getState();
  for (const c of cs) {
    switch (c.kind) {
      case "select":
        st.setSelection(c.ids);
        break;
      case "toggle":
        st.toggleSelect(c.id);
        break;
      case "beginDrag":
        st.beginDrag(c.ids);
        break;
      case "dragTo":
        boardStore.getState().dragTo(c.changes);
        break;
      case "commitDrag":
        boardStore.getState().commitDrag(c.label);
        break;
      case "batch":
        boardStore.getState().applyBatch(c.batch, c.label);
        break;
      case "pan": {
        const v = boardStore.getState().viewport;
        st.setViewport({ ...v, x: v.x + c.dx, y: v.y + c.dy });
        break;
      }
      case "setTool":
        st.setTool(c.tool);
        break;
      case "contextMenu":
        extra.openMenu({ screen: c.screen, world: c.at, targetId: c.targetId });
        break;
      case "newComment":
        extra.onComment(c.at, c.objectId);
        break;
      case "upload":
        extra.onUpload(c.id, c.tool);
        break;
      case "edit":
        st.setEditing(c.id);
        break;
    }
  }
}

export function useBoardSize(ref: React.RefObject<HTMLElement | null>) {
  const [size, setSize] = useState({ width: 800, height: 600 });
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const ro = new ResizeObserver(() => setSize({ width: el.clientWidth, height: el.clientHeight }));
    ro.observe(el);
    setSize({ width: el.clientWidth, height: el.clientHeight });
    return () => ro.disconnect();
  }, [ref]);
  return size;
}

export function Canvas(props: CanvasProps) {
  const objects = useBoard((s) => s.objects);
  const selection = useBoard((s) => s.selection);
  const viewport = useBoard((s) => s.viewport);
  const role = useBoard((s) => s.role);
  const tool = useBoard((s) => s.tool);
  const cursors = useBoard((s) => s.cursors);
  const editingId = useBoard((s) => s.editingId);
  const meId = useBoard((s) => s.meId);
  const readOnly = !canEdit(role);
  const ref = useRef<HTMLDivElement>(null);
  const size = useBoardSize(ref);
  const [ptr, setPtr] = useState<PointerState>(idle);
  const ptrRef = useRef(ptr);
  const [hover, setHover] = useState<string | null>(null);
  const [hoverDot, setHoverDot] = useState<Side | null>(null);
  const [menu, setMenu] = useState<MenuState | null>(null);
  const space = useRef(false);
  const lastCursor = useRef(0);

  const scene = useCallback((): Scene => {
    const s = boardStore.getState();
    return {
      objects: s.objects,
      selection: s.selection,
      tool: s.tool,
      toolOptions: s.toolOptions,
      zoom: s.viewport.zoom,
      readOnly: !canEdit(s.role),
      spaceHeld: space.current,
      newId: newObjectId,
    };
  }, []);
  const screenOf = (e: { clientX: number; clientY: number }): Point => {
    const r = ref.current!.getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  };
  const eventOf = (e: RPointerEvent) => {
    const screen = screenOf(e);
    return { screen, world: toWorld(boardStore.getState().viewport, screen), button: e.button, shift: e.shiftKey };
  };
  const set = (p: PointerState) => {
    ptrRef.current = p;
    setPtr(p);
  };
  const extra = { onComment: props.onComment, onUpload: props.onUpload, openMenu: setMenu };

  const onPointerDown = (e: RPointerEvent) => {
    if (menu) setMenu(null);
    setHoverDot(null);
    if (e.target instanceof HTMLElement && e.target.closest("[data-no-board]")) return;
    const ev = eventOf(e);
    const s = scene();
    const one = s.selection.length === 1 ? s.objects.get(s.selection[0]!) : undefined;
    const lineEnds = one && isLine(one) && one.type !== "PEN" ? rawEnds(one, (id) => (typeof id === "string" ? s.objects.get(id) : undefined)) : undefined;
    const step = press(ptrRef.current, s, { ...ev, lineEnds });
    if (step.state.mode.kind !== "idle") ref.current?.setPointerCapture(e.pointerId);
    set(step.state);
    runCommands(step.commands, extra);
  };
  const onPointerMove = (e: RPointerEvent) => {
    const ev = eventOf(e);
    const now = performance.now();
    if (now - lastCursor.current >= 50) {
      lastCursor.current = now;
      props.onCursor(ev.world);
    }
    if (ptrRef.current.mode.kind === "idle") {
      const s = scene();
      // Dots show for the object near the pointer (they stand 44 px outside it): the front-most
      // one, looked up in the drawn boxes' index while it holds the store's objects.
      const tol = 60 / s.zoom;
      const near =
        indexed.current.objects === s.objects
          ? indexed.current.index.search({ x: ev.world.x - tol, y: ev.world.y - tol, width: 2 * tol, height: 2 * tol })
          : [...s.objects.values()].filter((o) => !o.hidden && !isLine(o));
      let hit: BoardObject | undefined;
      for (const o of near) if (o.type !== "FRAME" && contains(o, ev.world, tol) && (!hit || o.zIndex > hit.zIndex)) hit = o;
      setHover(hit?.id ?? null);
      // A dot under the pointer previews the sibling it would make.
      const one = s.selection.length === 1 ? s.objects.get(s.selection[0]!) : undefined;
      const dotted = one && !isLine(one) && !one.locked ? one : hit;
      setHoverDot(dotted && !s.readOnly && s.tool === "select" ? dotAt(dotted, ev.world, s.zoom) : null);
      return;
    }
    const step = move(ptrRef.current, scene(), ev);
    set(step.state);
    runCommands(step.commands, extra);
  };
  const onPointerUp = (e: RPointerEvent) => {
    if (ptrRef.current.mode.kind === "idle") return;
    const step = release(ptrRef.current, scene(), eventOf(e));
    set(step.state);
    runCommands(step.commands, extra);
  };
  const onDoubleClick = (e: React.MouseEvent) => {
    const s = boardStore.getState();
    const w = toWorld(s.viewport, screenOf(e));
    const hit = [...s.objects.values()]
      .filter((o) => !o.hidden && !isLine(o) && w.x >= o.x && w.x <= o.x + o.width && w.y >= o.y && w.y <= o.y + o.height)
      .sort((a, b) => b.zIndex - a.zIndex)[0];
    if (!hit) return;
    if (TEXT_KINDS.has(hit.type)) {
      if (canEdit(s.role) && !hit.locked) s.setEditing(hit.id);
    } else props.onOpenCard(hit);
  };

  // The wheel zooms with Ctrl/Cmd about the pointer, else pans; it must not scroll the page.
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const onWheel = (e: WheelEvent) => {
      // Cards and menus on the board scroll themselves.
      if (e.target instanceof Element && e.target.closest("[data-no-board]")) return;
      e.preventDefault();
      const st = boardStore.getState();
      const r = el.getBoundingClientRect();
      if (e.ctrlKey || e.metaKey) st.setViewport(zoomAbout(st.viewport, { x: e.clientX - r.left, y: e.clientY - r.top }, wheelZoomFactor(e.deltaY)));
      else st.setViewport({ ...st.viewport, x: st.viewport.x - e.deltaX, y: st.viewport.y - e.deltaY });
    };
    el.addEventListener("wheel", onWheel, { passive: false });
    return () => el.removeEventListener("wheel", onWheel);
  }, []);

  useEffect(() => {
    const down = (e: KeyboardEvent) => {
      if (typing(e.target)) return;
      if (e.key === " ") {
        space.current = true;
        return;
      }
      const a = keyAction({ key: e.key, ctrl: e.ctrlKey || e.metaKey, shift: e.shiftKey });
      if (!a) return;
      const st = boardStore.getState();
      const edit = canEdit(st.role);
      const centre = { x: size.width / 2, y: size.height / 2 };
      e.preventDefault();
      switch (a.kind) {
        case "undo":
          if (edit) st.undo();
          break;
        case "redo":
          if (edit) st.redo();
          break;
        case "copy":
          st.copySelection();
          break;
        case "paste":
          if (edit) st.pasteClipboard();
          break;
        case "duplicate":
          if (edit) st.duplicateSelection();
          break;
        case "selectAll":
          st.setSelection([...st.objects.values()].filter((o) => !o.hidden).map((o) => o.id));
          break;
        case "delete":
          if (edit) st.deleteSelection();
          break;
        case "escape":
          st.set({ selection: [], editingId: null, presenting: null });
          setMenu(null);
          set(idle());
          break;
        case "nudge": {
          if (!edit) break;
          const ids = st.selection.filter((id) => !st.objects.get(id)?.locked && !isLine(st.objects.get(id)!));
          if (!ids.length) break;
          st.beginDrag(ids);
          st.dragTo(ids.map((id) => ({ id, x: st.objects.get(id)!.x + a.dx, y: st.objects.get(id)!.y + a.dy })));
          boardStore.getState().commitDrag("nudge");
          break;
        }
        case "zoomIn":
          st.setViewport(zoomAbout(st.viewport, centre, 1.2));
          break;
        case "zoomOut":
          st.setViewport(zoomAbout(st.viewport, centre, 1 / 1.2));
          break;
        case "zoomReset":
          st.setViewport({ ...st.viewport, zoom: 1 });
          break;
        case "fit":
          st.setViewport(
            fitView(
              [...st.objects.values()].filter((o) => !o.hidden && !isLine(o)),
              size,
            ),
          );
          break;
      }
    };
    const up = (e: KeyboardEvent) => {
      if (e.key === " ") space.current = false;
    };
    window.addEventListener("keydown", down);
    window.addEventListener("keyup", up);
    return () => {
      window.removeEventListener("keydown", down);
      window.removeEventListener("keyup", up);
    };
  }, [size]);

  const selSet = useMemo(() => new Set(selection), [selection]);
  // Lines (and their routes) change only with the objects, not with the view.
  const sorted = useMemo(() => [...objects.values()].filter((o) => !o.hidden).sort((a, b) => a.zIndex - b.zIndex), [objects]);
  const lines = useMemo(() => sorted.filter(isLine), [sorted]);
  // Boxes are indexed once per change of the objects; each view then asks only for its area.
  const allBoxes = useMemo(() => sorted.filter((o) => !isLine(o)), [sorted]);
  const boxIndex = useMemo(() => new GridIndex(allBoxes), [allBoxes]);
  const indexed = useRef({ objects, index: boxIndex });
  indexed.current = { objects, index: boxIndex };
  const z = viewport.zoom;
  // Far away the boxes are one canvas over the view and a margin: a pan within the margin keeps
  // its area, so nothing below is worked out again.
  const lastFar = useRef<{ zoom: number; area: Box } | null>(null);
  const far = z < FAR_ZOOM ? (lastFar.current = farArea(lastFar.current, viewport, size)) : null;
  const near = far ? null : viewport;
  const cullArea = useMemo(() => far?.area ?? grow(visibleArea(near!, size), CULL_MARGIN), [far, near, size]);
  // A board opens with only the lines reaching into the view; the rest are drawn once the browser is
  // idle after that, so a later zoom out or long pan finds them drawn.
  const [allLines, setAllLines] = useState(false);
  const hasLines = lines.length > 0;
  useEffect(() => {
    if (allLines || !hasLines) return;
    const id = requestIdleCallback(() => setAllLines(true), { timeout: 2000 });
    return () => cancelIdleCallback(id);
  }, [allLines, hasLines]);
  // The culled boxes in runs of the drawing order: a pan re-renders only the runs whose boxes
  // entered or left the area.
  const lastRuns = useRef<(readonly BoardObject[])[]>([]);
  const runs = useMemo(() => (lastRuns.current = cullRuns(allBoxes, boxIndex.searchIndices(cullArea), lastRuns.current)), [allBoxes, boxIndex, cullArea]);
  const farBoxes = useMemo(() => (far ? runs.flat() : null), [far, runs]);

  // The pan layer is composited so a pan moves it without repainting; the browser keeps such a
  // layer at the scale it was first drawn at, so after a zoom it is drawn without it for two frames
  // and composited again, drawn sharp at the new scale.
  const [rasterZoom, setRasterZoom] = useState(z);
  useEffect(() => {
    if (rasterZoom === z) return;
    let second = 0;
    const first = requestAnimationFrame(() => (second = requestAnimationFrame(() => setRasterZoom(z))));
    return () => {
      cancelAnimationFrame(first);
      cancelAnimationFrame(second);
    };
  }, [z, rasterZoom]);
  const single = selection.length === 1 ? objects.get(selection[0]!) : undefined;
  const selBoxes = selection.map((id) => objects.get(id)).filter((o): o is BoardObject => !!o && !isLine(o));
  const selBounds = boundsOf(selBoxes);
  const dotsFor = !readOnly && tool === "select" ? (single && !isLine(single) && !single.locked ? single : hover ? objects.get(hover) : undefined) : undefined;
  const m = ptr.mode;
  const preview = useMemo(() => {
    if (!dotsFor || !hoverDot || m.kind !== "idle") return null;
    const { kind, place } = siblingBeside(objects, dotsFor, hoverDot, boardStore.getState().toolOptions);
    const o: BoardObject = { ...kind, id: "sibling-preview", ...place, zIndex: 0 };
    return { o, from: outwardPoint(dotsFor, hoverDot), to: outwardPoint(o, chooseSide(o, sidePoint(dotsFor, hoverDot))) };
  }, [dotsFor, hoverDot, m.kind, objects]);
  const grid = 24 * z;
  const cursorClass = tool === "hand" ? "cursor-grab" : tool === "select" ? "cursor-default" : "cursor-crosshair";

  return (
    <div
      ref={ref}
      data-testid="board-canvas"
      role="application"
      aria-label="Whiteboard canvas"
      tabIndex={0}
      className={`relative h-full w-full overflow-hidden bg-background outline-none ${BOARD_THEME_VARS} ${cursorClass}`}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onDoubleClick={onDoubleClick}
      onContextMenu={(e) => e.preventDefault()}
    >
      <DotGrid grid={grid} x={viewport.x} y={viewport.y} size={size} />
      {far && farBoxes && <FarCanvas boxes={farBoxes} area={far.area} zoom={z} pan={viewport} skip={editingId} />}
      <div
        data-testid="world-pan"
        className={`absolute left-0 top-0 ${rasterZoom === z ? "will-change-transform" : ""}`}
        style={{ transform: `translate(${viewport.x}px, ${viewport.y}px)` }}
      >
        <div data-testid="world" className="absolute left-0 top-0 origin-top-left" style={{ transform: `scale(${z})` }}>
          <LinesLayer lines={lines} objects={objects} selection={selSet} area={allLines ? undefined : cullArea} />
          {(["box", "chips", "link"] as const).map((part) =>
            runs.map((r, k) => <BoxRun key={part + k} part={part} boxes={r} editingId={editingId} selection={selSet} readOnly={readOnly} z={z} far={!!far} />),
          )}
          {preview && (
            <div data-testid="sibling-preview" className="pointer-events-none absolute left-0 top-0" style={{ opacity: 0.45 }}>
              <ObjectBox o={preview.o} editing={false} />
            </div>
          )}
          <svg className="pointer-events-none absolute left-0 top-0 overflow-visible" width={1} height={1} aria-hidden>
            {selBounds &&
              (() => {
                const f = selectionFrame(selBounds, z);
                const h = 14 / z;
                const showHandles = single && !isLine(single) && !single.locked && !readOnly;
                return (
                  <g data-testid="selection">
                    <rect
                      x={f.x}
                      y={f.y}
                      width={f.width}
                      height={f.height}
                      fill="none"
                      stroke="#1769e8"
                      strokeWidth={1.5 / z}
                      strokeDasharray={single?.locked ? `${4 / z} ${3 / z}` : undefined}
                    />
                    {showHandles &&
                      [
                        [f.x, f.y],
                        [f.x + f.width, f.y],
                        [f.x + f.width, f.y + f.height],
                        [f.x, f.y + f.height],
                      ].map(([x, y], i) => (
                        <rect key={i} x={x! - h / 2} y={y! - h / 2} width={h} height={h} fill="#fff" stroke="#1769e8" strokeWidth={1.5 / z} />
                      ))}
                    {showHandles && <circle cx={f.x + f.width / 2} cy={f.y - 30 / z} r={h / 2} fill="#fff" stroke="#1769e8" strokeWidth={1.5 / z} />}
                  </g>
                );
              })()}
            {single &&
              isLine(single) &&
              single.type !== "PEN" &&
              (() => {
                const e = rawEnds(single, (id) => (typeof id === "string" ? objects.get(id) : undefined));
                return [e.start, e.end].map((p, i) => (
                  <circle key={i} data-testid={i ? "line-end" : "line-start"} cx={p.x} cy={p.y} r={6 / z} fill="#fff" stroke="#1769e8" strokeWidth={1.5 / z} />
                ));
              })()}
            {dotsFor &&
              connectionDots(dotsFor, z).map((d) => (
                <circle
                  key={d.side}
                  data-testid={`dot-${d.side}`}
                  cx={d.at.x}
                  cy={d.at.y}
                  r={(hoverDot === d.side ? 8 : 6) / z}
                  fill="#1769e8"
                  fillOpacity={0.85}
                />
              ))}
            {preview && (
              <line
                data-testid="sibling-preview-line"
                x1={preview.from.x}
                y1={preview.from.y}
                x2={preview.to.x}
                y2={preview.to.y}
                stroke="#1769e8"
                strokeDasharray="5 4"
                strokeWidth={1.5 / z}
              />
            )}
            {ptr.guides.map((g, i) =>
              g.axis === "x" ? (
                <line key={i} data-testid="guide" x1={g.at} x2={g.at} y1={g.from} y2={g.to} stroke="#ff2d78" strokeWidth={1 / z} />
              ) : (
                <line key={i} data-testid="guide" y1={g.at} y2={g.at} x1={g.from} x2={g.to} stroke="#ff2d78" strokeWidth={1 / z} />
              ),
            )}
            {m.kind === "marquee" &&
              (() => {
                const r = rectOf(m.start, m.current);
                return (
                  <rect
                    data-testid="marquee"
                    x={r.x}
                    y={r.y}
                    width={r.width}
                    height={r.height}
                    fill="#1769e8"
                    fillOpacity={0.08}
                    stroke="#1769e8"
                    strokeWidth={1 / z}
                  />
                );
              })()}
            {m.kind === "place" &&
              (() => {
                const r = rectOf(m.start, m.current);
                const sn = snapBox(r, [], z);
                return (
                  <rect
                    x={r.x + sn.dx}
                    y={r.y + sn.dy}
                    width={r.width}
                    height={r.height}
                    fill="none"
                    stroke="#1769e8"
                    strokeDasharray={`${5 / z} ${4 / z}`}
                    strokeWidth={1 / z}
                  />
                );
              })()}
            {m.kind === "pen" && (
              <path
                d={penPath(m.points)}
                fill="none"
                style={{ stroke: drawnColour(undefined, DEFAULT_PEN) }}
                strokeWidth={2.5}
                strokeLinecap="round"
                strokeLinejoin="round"
              />
            )}
            {(m.kind === "connect" || m.kind === "dot") &&
              (() => {
                const from = m.kind === "connect" ? m.from : m.start;
                const to = m.kind === "connect" ? m.to : m.current;
                return <line x1={from.x} y1={from.y} x2={to.x} y2={to.y} stroke="#1769e8" strokeDasharray="5 4" strokeWidth={1.5 / z} />;
              })()}
          </svg>
          {Object.values(cursors).map((c) => (
            <div
              key={c.userId}
              data-testid="remote-cursor"
              className="pointer-events-none absolute left-0 top-0"
              style={{ transform: `translate(${c.x}px, ${c.y}px) scale(${1 / z})`, transformOrigin: "0 0" }}
            >
              <svg width={16} height={18} aria-hidden>
                <path d="M0 0L0 14L4 10L7 17L9 16L6 9L12 9Z" fill={c.color} />
              </svg>
              <span className="ml-3 whitespace-nowrap rounded px-1 text-xs text-white" style={{ background: c.color }}>
                {c.name || c.userId.slice(0, 6)}
              </span>
            </div>
          ))}
          <CommentPins z={z} />
          {editingId && objects.get(editingId) && <InlineEditor o={objects.get(editingId)!} />}
        </div>
      </div>
      {single && !readOnly && m.kind === "idle" && !editingId && single.type !== "PEN" && !(isLine(single) && single.locked) && (
        <Toolbar key={single.id} o={single} viewport={viewport} me={meId ?? ""} onComment={props.onComment} />
      )}
      {menu && <ContextMenu menu={menu} onClose={() => setMenu(null)} size={size} actions={{ onComment: props.onComment, onConvert: props.onConvert }} />}
    </div>
  );
}

/**
 * One run of the culled boxes: the boxes themselves, their reaction chips or their link buttons
 * (all boxes come first, then all chips, then all links, as each drawn above the last). A pan that
 * keeps the run's boxes skips it.
 */
const BoxRun = memo(function BoxRun({
  part,
  boxes,
  editingId,
  selection,
  readOnly,
  z,
  far,
}: {
  part: "box" | "chips" | "link";
  boxes: readonly BoardObject[];
  editingId: string | null;
  selection: ReadonlySet<string>;
  readOnly: boolean;
  z: number;
  far: boolean;
}) {
  if (part === "box") return (far ? boxes.filter(keepsElement) : boxes).map((o) => <ObjectBox key={o.id} o={o} editing={editingId === o.id} />);
  if (part === "chips")
    return boxes
      .filter((o) => selection.has(o.id) || o.metadata?.reactions || o.metadata?.emoji)
      .map((o) => <ReactionChips key={"r" + o.id} o={o} editable={!readOnly} selected={selection.has(o.id)} />);
  return boxes.map((o) => {
    const url = linkOf(o);
    return url ? <LinkButton key={"l" + o.id} o={o} url={url} z={z} /> : null;
  });
});

/**
 * The boxes drawn far away: one canvas over `area`, its bitmap at the screen's pixels, moved with
 * the pan on a layer of its own. It sits on the board beside the world's layer, not in it: inside
 * the scaled world every frame cost the browser seconds. It is drawn again only when its boxes,
 * area, zoom or edited box change.
 */
const FarCanvas = memo(function FarCanvas({
  boxes,
  area,
  zoom,
  pan,
  skip,
}: {
  boxes: readonly BoardObject[];
  area: Box;
  zoom: number;
  pan: Point;
  skip: string | null;
}) {
  const ref = useRef<HTMLCanvasElement>(null);
  useLayoutEffect(() => {
    const c = ref.current;
    const g = c?.getContext("2d");
    if (!c || !g) return;
    const k = zoom * (window.devicePixelRatio || 1);
    const w = Math.max(1, Math.round(area.width * k)),
      h = Math.max(1, Math.round(area.height * k));
    if (c.width !== w || c.height !== h) {
      c.width = w;
      c.height = h;
    } else {
      g.setTransform(1, 0, 0, 1, 0, 0);
      g.clearRect(0, 0, w, h);
    }
    g.setTransform(k, 0, 0, k, -area.x * k, -area.y * k);
    const cs = getComputedStyle(c);
    const theme = { text: cs.getPropertyValue("--text").trim() || "#273248", border: cs.getPropertyValue("--border").trim() || "#d9e2ee" };
    drawFar(g, boxes, area, zoom, theme, skip);
  }, [boxes, area, zoom, skip]);
  return (
    <canvas
      ref={ref}
      data-testid="board-far"
      aria-hidden
      className="pointer-events-none absolute left-0 top-0 will-change-transform"
      style={{
        width: area.width * zoom,
        height: area.height * zoom,
        transform: `translate(${pan.x + area.x * zoom}px, ${pan.y + area.y * zoom}px)`,
      }}
    />
  );
});

/**
 * The dot grid on a layer one cell larger than the area on every side, moved by its offset within
 * a cell: the dots land where a background shifted by the whole pan would put them, and a pan only
 * moves the layer.
 */
function DotGrid({ grid, x, y, size }: { grid: number; x: number; y: number; size: { width: number; height: number } }) {
  return (
    <div
      aria-hidden
      data-testid="board-grid"
      className="pointer-events-none absolute will-change-transform"
      style={{
        left: -grid,
        top: -grid,
        width: size.width + 2 * grid,
        height: size.height + 2 * grid,
        backgroundImage: "radial-gradient(circle, #c8d0dc 1px, transparent 1.2px)",
        backgroundSize: `${grid}px ${grid}px`,
        transform: `translate(${gridOffset(x, grid)}px, ${gridOffset(y, grid)}px)`,
      }}
    />
  );
}

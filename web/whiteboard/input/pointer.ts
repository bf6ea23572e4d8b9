// The pointer state machine of the board as a pure reducer: press, move and release (with button,
// modifiers and the world point) become store commands and transient state (marquee, drafts,
// guides, hovered dot). The caller supplies the scene; nothing here touches the DOM.
import { chooseSide, nearestSide, outwardPoint, sidePoint, SIDES } from "../geometry/connector";
import { hitTest, TARGET_REACH } from "../geometry/hit";
import { frameMembers, frameOf, siblingPlace } from "../geometry/placement";
import { snapBox, type Guide } from "../geometry/snap";
import { boundsOf, boxOfPoints, center, contains, grow, intersects, isLine, type BoardObject, type Box, type Point, type Side } from "../geometry/types";
import type { Batch, Partial1 } from "../store/batch";
import type { ToolOptions } from "../store/board-store";
import { objectFor } from "./tools";

export interface Scene {
  objects: ReadonlyMap<string, BoardObject>;
  selection: readonly string[];
  tool: string;
  toolOptions: ToolOptions;
  zoom: number;
  readOnly: boolean;
  spaceHeld: boolean;
  newId(): string;
}

export interface PointerEvent1 {
  world: Point;
  screen: Point;
  button: number;
  shift: boolean;
}

export type Command =
  | { kind: "select"; ids: string[] }
  | { kind: "toggle"; id: string }
  | { kind: "beginDrag"; ids: string[] }
  | { kind: "dragTo"; changes: Partial1[] }
  | { kind: "commitDrag"; label: string }
  | { kind: "batch"; batch: Partial<Batch>; label: string }
  | { kind: "pan"; dx: number; dy: number }
  | { kind: "setTool"; tool: string }
  | { kind: "contextMenu"; at: Point; screen: Point; targetId: string | null }
  | { kind: "newComment"; at: Point; objectId: string | null }
  | { kind: "upload"; id: string; tool: string }
  | { kind: "edit"; id: string };

/** Placed objects that are made to be written on: they open for typing at once. */
const TYPED_ON_PLACING = new Set(["STICKY", "TEXT"]);

export type Mode =
  | { kind: "idle" }
  | { kind: "pan"; last: Point }
  | { kind: "pen"; points: Point[] }
  | { kind: "connect"; from: Point; sourceId: string | null; to: Point; targetId: string | null }
  | { kind: "place"; start: Point; current: Point }
  | { kind: "move"; start: Point; startScreen: Point; ids: string[]; origin: Map<string, Box>; moving: boolean; delta: Point }
  | { kind: "resize"; id: string; handle: Corner; startBox: Box }
  | { kind: "rotate"; id: string }
  | { kind: "lineEnd"; id: string; end: "start" | "end"; startScreen: Point; moved: boolean }
  | { kind: "dot"; sourceId: string; side: Side; start: Point; current: Point }
  | { kind: "marquee"; start: Point; current: Point; additive: boolean };

export type Corner = "nw" | "ne" | "se" | "sw";
export interface PointerState {
  mode: Mode;
  guides: Guide[];
}
export const idle = (): PointerState => ({ mode: { kind: "idle" }, guides: [] });
export interface Step {
  state: PointerState;
  commands: Command[];
}

export const MOVE_THRESHOLD_PX = 3;
export const PLACE_MIN = 12;
export const DOT_OFFSET_PX = 44;
export const DOT_RADIUS_PX = 12;

const PLACING = new Set(["sticky", "text", "shape", "frame", "table", "mindmap", "task", "project", "meeting", "person", "file", "image", "comment"]);

const visibleBoxes = (s: Scene, except: Set<string> = new Set()) => [...s.objects.values()].filter((o) => !o.hidden && !isLine(o) && !except.has(o.id));
const topZ = (s: Scene) => Math.max(0, ...[...s.objects.values()].map((o) => o.zIndex));

/** The one selected, unlocked object, when there is exactly one. */
function single(s: Scene): BoardObject | null {
  if (s.selection.length !== 1) return null;
  const o = s.objects.get(s.selection[0]!);
  return o && !o.locked ? o : null;
}

/** The selection's frame: its bounding box padded by 20 / zoom. */
export function selectionFrame(o: Box, zoom: number): Box {
  return grow(o, 20 / zoom);
}

export function handleAt(o: Box, p: Point, zoom: number): Corner | "rotate" | null {
  const f = selectionFrame(o, zoom);
  const r = 14 / zoom / 2 + 2 / zoom;
  const corners: Array<[Corner, Point]> = [
    ["nw", { x: f.x, y: f.y }],
    ["ne", { x: f.x + f.width, y: f.y }],
    ["se", { x: f.x + f.width, y: f.y + f.height }],
    ["sw", { x: f.x, y: f.y + f.height }],
  ];
  for (const [c, q] of corners) if (Math.abs(p.x - q.x) <= r && Math.abs(p.y - q.y) <= r) return c;
  const rot = { x: f.x + f.width / 2, y: f.y - 30 / zoom };
  if (Math.hypot(p.x - rot.x, p.y - rot.y) <= r + 2 / zoom) return "rotate";
  return null;
}

/** The four connection dots, 44 screen px outside the side midpoints. */
export function connectionDots(o: Box, zoom: number): Array<{ side: Side; at: Point }> {
  const off = DOT_OFFSET_PX / zoom;
  const dir: Record<Side, Point> = { n: { x: 0, y: -1 }, e: { x: 1, y: 0 }, s: { x: 0, y: 1 }, w: { x: -1, y: 0 } };
  return SIDES.map((side) => {
    const p = sidePoint(o, side);
    return { side, at: { x: p.x + dir[side].x * off, y: p.y + dir[side].y * off } };
  });
}

export function dotAt(o: Box, p: Point, zoom: number): Side | null {
  for (const d of connectionDots(o, zoom)) if (Math.hypot(p.x - d.at.x, p.y - d.at.y) <= (DOT_RADIUS_PX + 4) / zoom) return d.side;
  return null;
}

function lineEndAt(ends: { start: Point; end: Point }, p: Point, zoom: number): "start" | "end" | null {
  const r = 10 / zoom;
  if (Math.hypot(p.x - ends.start.x, p.y - ends.start.y) <= r) return "start";
  if (Math.hypot(p.x - ends.end.x, p.y - ends.end.y) <= r) return "end";
  return null;
}

/** The move set: selected boxes plus members of selected frames. */
function moveSet(s: Scene, ids: readonly string[]): string[] {
  const out = new Set<string>();
  for (const id of ids) {
    const o = s.objects.get(id);
    if (!o || o.locked) continue;
    out.add(id);
    if (o.type === "FRAME") for (const m of frameMembers(s.objects.values(), o)) out.add(m.id);
  }
  return [...out];
}

export interface Press extends PointerEvent1 {
  /** The end points of the selected line (for its end handles), when one line is selected. */
  lineEnds?: { start: Point; end: Point };
}

export function press(st: PointerState, s: Scene, e: Press): Step {
  const hit = hitTest([...s.objects.values()], e.world, { tolerance: 4 / s.zoom });
  if (e.button === 2) {
    const cmds: Command[] = [];
    if (hit && !s.selection.includes(hit.id)) cmds.push({ kind: "select", ids: [hit.id] });
    cmds.push({ kind: "contextMenu", at: e.world, screen: e.screen, targetId: hit?.id ?? null });
    return { state: st, commands: cmds };
  }
  if (e.button === 1 || s.tool === "hand" || s.spaceHeld || s.readOnly) return { state: { mode: { kind: "pan", last: e.screen }, guides: [] }, commands: [] };
  if (s.tool === "pen") return { state: { mode: { kind: "pen", points: [e.world] }, guides: [] }, commands: [] };
  if (s.tool === "connector") {
    const src = hitTest([...s.objects.values()], e.world, { tolerance: TARGET_REACH / s.zoom, ignoreLines: true });
    return { state: { mode: { kind: "connect", from: e.world, sourceId: src?.id ?? null, to: e.world, targetId: null }, guides: [] }, commands: [] };
  }
  if (PLACING.has(s.tool)) return { state: { mode: { kind: "place", start: e.world, current: e.world }, guides: [] }, commands: [] };

  // Select tool: handles of the one selected object first.
  const one = single(s);
  if (one && !isLine(one)) {
    const h = handleAt(one, e.world, s.zoom);
    if (h === "rotate") return { state: { mode: { kind: "rotate", id: one.id }, guides: [] }, commands: [{ kind: "beginDrag", ids: [one.id] }] };
    if (h)
      return {
        state: { mode: { kind: "resize", id: one.id, handle: h, startBox: { x: one.x, y: one.y, width: one.width, height: one.height } }, guides: [] },
        commands: [{ kind: "beginDrag", ids: [one.id] }],
      };
  }
  if (one && isLine(one) && one.type !== "PEN" && e.lineEnds) {
    const end = lineEndAt(e.lineEnds, e.world, s.zoom);
    if (end)
      return {
        state: { mode: { kind: "lineEnd", id: one.id, end, startScreen: e.screen, moved: false }, guides: [] },
        commands: [{ kind: "beginDrag", ids: [one.id] }],
      };
  }
  if (one && !isLine(one)) {
    const side = dotAt(one, e.world, s.zoom);
    if (side) return { state: { mode: { kind: "dot", sourceId: one.id, side, start: e.world, current: e.world }, guides: [] }, commands: [] };
  }
  if (hit) {
    if (hit.locked) return { state: idle(), commands: [{ kind: "select", ids: [hit.id] }] };
    const cmds: Command[] = [];
    let sel = [...s.selection];
    if (e.shift) {
      cmds.push({ kind: "toggle", id: hit.id });
      sel = sel.includes(hit.id) ? sel.filter((x) => x !== hit.id) : [...sel, hit.id];
    } else if (!sel.includes(hit.id)) {
      cmds.push({ kind: "select", ids: [hit.id] });
      sel = [hit.id];
    }
    const ids = moveSet(s, sel).filter((id) => !isLine(s.objects.get(id)!));
    const origin = new Map(
      ids.map((id) => {
        const o = s.objects.get(id)!;
        return [id, { x: o.x, y: o.y, width: o.width, height: o.height }];
      }),
    );
    return {
      state: { mode: { kind: "move", start: e.world, startScreen: e.screen, ids, origin, moving: false, delta: { x: 0, y: 0 } }, guides: [] },
      commands: cmds,
    };
  }
  return {
    state: { mode: { kind: "marquee", start: e.world, current: e.world, additive: e.shift }, guides: [] },
    commands: e.shift ? [] : [{ kind: "select", ids: [] }],
  };
}

export function move(st: PointerState, s: Scene, e: PointerEvent1): Step {
  const m = st.mode;
  switch (m.kind) {
    case "pan":
      return { state: { mode: { ...m, last: e.screen }, guides: [] }, commands: [{ kind: "pan", dx: e.screen.x - m.last.x, dy: e.screen.y - m.last.y }] };
    case "pen":
      return { state: { mode: { ...m, points: [...m.points, e.world] }, guides: [] }, commands: [] };
    case "connect": {
      const t = hitTest([...s.objects.values()], e.world, { tolerance: TARGET_REACH / s.zoom, ignoreLines: true, exclude: (o) => o.id === m.sourceId });
      return { state: { mode: { ...m, to: e.world, targetId: t?.id ?? null }, guides: [] }, commands: [] };
    }
    case "place": {
      const raw = rectOf(m.start, e.world);
      const sn = snapBox(raw, visibleBoxes(s), s.zoom);
      return { state: { mode: { ...m, current: e.world }, guides: sn.guides }, commands: [] };
    }
    case "marquee":
    case "dot":
      return { state: { mode: { ...m, current: e.world }, guides: [] }, commands: [] };
    case "move": {
      const moving = m.moving || Math.hypot(e.screen.x - m.startScreen.x, e.screen.y - m.startScreen.y) >= MOVE_THRESHOLD_PX;
      if (!moving) return { state: st, commands: [] };
      const cmds: Command[] = m.moving ? [] : [{ kind: "beginDrag", ids: m.ids }];
      const dx0 = e.world.x - m.start.x;
      const dy0 = e.world.y - m.start.y;
      const bounds = boundsOf([...m.origin.values()])!;
      const sn = snapBox({ ...bounds, x: bounds.x + dx0, y: bounds.y + dy0 }, visibleBoxes(s, new Set(m.ids)), s.zoom);
      const changes = [...m.origin].map(([id, b]) => ({ id, x: b.x + dx0 + sn.dx, y: b.y + dy0 + sn.dy }));
      cmds.push({ kind: "dragTo", changes });
      return { state: { mode: { ...m, moving: true, delta: { x: dx0 + sn.dx, y: dy0 + sn.dy } }, guides: sn.guides }, commands: cmds };
    }
    case "resize": {
      const b = resized(m.startBox, m.handle, e.world, e.shift);
      const edges = {
        x: m.handle === "nw" || m.handle === "sw" ? [0 as const] : [2 as const],
        y: m.handle === "nw" || m.handle === "ne" ? [0 as const] : [2 as const],
      };
      const sn = e.shift ? { dx: 0, dy: 0, guides: [] } : snapBox(b, visibleBoxes(s, new Set([m.id])), s.zoom, edges);
      const fixed = applyEdgeSnap(b, m.handle, sn.dx, sn.dy);
      return { state: { mode: m, guides: sn.guides }, commands: [{ kind: "dragTo", changes: [{ id: m.id, ...fixed }] }] };
    }
    case "rotate": {
      const o = s.objects.get(m.id);
      if (!o) return { state: st, commands: [] };
      const c = center(o);
      const deg = ((Math.round((Math.atan2(e.world.y - c.y, e.world.x - c.x) * 180) / Math.PI + 90) % 360) + 360) % 360;
      return { state: st, commands: [{ kind: "dragTo", changes: [{ id: m.id, rotation: deg }] }] };
    }
    case "lineEnd": {
      const moved = m.moved || Math.hypot(e.screen.x - m.startScreen.x, e.screen.y - m.startScreen.y) >= MOVE_THRESHOLD_PX;
      if (!moved) return { state: st, commands: [] };
      const line = s.objects.get(m.id)!;
      const key = m.end === "start" ? "startPoint" : "endPoint";
      const objKey = m.end === "start" ? "startObjectId" : "endObjectId";
      const metadata = { ...line.metadata, [key]: e.world };
      delete metadata[objKey];
      return { state: { mode: { ...m, moved: true }, guides: [] }, commands: [{ kind: "dragTo", changes: [{ id: m.id, metadata }] }] };
    }
    default:
      return { state: st, commands: [] };
  }
}

export function release(st: PointerState, s: Scene, e: PointerEvent1): Step {
  const m = st.mode;
  const done = (commands: Command[]): Step => ({ state: idle(), commands });
  switch (m.kind) {
    case "pen": {
      const points = [...m.points, e.world];
      if (m.points.length < 2 && points.length < 2) return done([]);
      const uniq = points.filter((p, i) => i === 0 || p.x !== points[i - 1]!.x || p.y !== points[i - 1]!.y);
      if (uniq.length < 2) return done([]);
      const b = boxOfPoints(uniq);
      const pen: BoardObject = {
        id: s.newId(),
        type: "PEN",
        ...b,
        rotation: 0,
        zIndex: topZ(s) + 1,
        parentId: null,
        style: { stroke: "#465168", strokeWidth: 2.5 },
        metadata: { points: uniq },
        locked: false,
        hidden: false,
        version: 1,
      };
      return done([{ kind: "batch", batch: { create: [pen] }, label: "pen stroke" }]);
    }
    case "connect": {
      const target = m.targetId ? s.objects.get(m.targetId) : null;
      if (!m.sourceId && !target && Math.hypot(e.world.x - m.from.x, e.world.y - m.from.y) < 4) return done([]);
      const src = m.sourceId ? s.objects.get(m.sourceId) : null;
      const metadata: Record<string, unknown> = {};
      if (src) {
        metadata.startObjectId = src.id;
        metadata.startAnchor = nearestSide(src, target ? center(target) : e.world);
      } else metadata.startPoint = m.from;
      if (target) {
        metadata.endObjectId = target.id;
        metadata.endAnchor = nearestSide(target, src ? center(src) : m.from);
      } else metadata.endPoint = e.world;
      const line = newLine(s, metadata, rectOf(m.from, e.world));
      return done([
        { kind: "batch", batch: { create: [line] }, label: "connect" },
        { kind: "select", ids: [line.id] },
      ]);
    }
    case "place": {
      const r = rectOf(m.start, e.world);
      const dragged = r.width > PLACE_MIN && r.height > PLACE_MIN;
      if (s.tool === "comment")
        return done([
          { kind: "newComment", at: m.start, objectId: hitTest([...s.objects.values()], m.start, { ignoreLines: true })?.id ?? null },
          { kind: "setTool", tool: "select" },
        ]);
      const sn = dragged ? snapBox(r, visibleBoxes(s), s.zoom) : { dx: 0, dy: 0 };
      const at = dragged ? { ...r, x: r.x + sn.dx, y: r.y + sn.dy } : { x: m.start.x, y: m.start.y, width: 0, height: 0 };
      const o = placed(s, s.tool, at, dragged);
      if (!o) return done([]);
      const cmds: Command[] = [
        { kind: "batch", batch: o, label: "add " + s.tool },
        { kind: "setTool", tool: "select" },
        { kind: "select", ids: [o.create![0]!.id] },
      ];
      if (s.tool === "file" || s.tool === "image") cmds.push({ kind: "upload", id: o.create![0]!.id, tool: s.tool });
      if (TYPED_ON_PLACING.has(o.create![0]!.type)) cmds.push({ kind: "edit", id: o.create![0]!.id });
      return done(cmds);
    }
    case "move": {
      if (!m.moving) return done([]);
      // Moved boxes join the topmost frame under their centre, and stay in front of it.
      const changes: Partial1[] = [];
      const moved = (o: BoardObject): BoardObject => {
        const b = m.origin.get(o.id);
        return b ? { ...o, x: b.x + m.delta.x, y: b.y + m.delta.y } : o;
      };
      const now = [...s.objects.values()].map(moved);
      for (const id of m.ids) {
        const o = now.find((x) => x.id === id);
        if (!o || o.type === "FRAME" || isLine(o)) continue;
        const f = frameOf(now, o);
        const parentId = f?.id ?? null;
        if (parentId !== o.parentId) changes.push({ id, parentId, ...(f && o.zIndex <= f.zIndex ? { zIndex: f.zIndex + 1 } : {}) });
      }
      return done([...(changes.length ? [{ kind: "dragTo", changes } as Command] : []), { kind: "commitDrag", label: "move" }]);
    }
    case "resize":
      return done([{ kind: "commitDrag", label: "resize" }]);
    case "rotate":
      return done([{ kind: "commitDrag", label: "rotate" }]);
    case "lineEnd": {
      if (!m.moved) return done([{ kind: "commitDrag", label: "move connector end" }]);
      const line = s.objects.get(m.id)!;
      const other = m.end === "start" ? line.metadata.endObjectId : line.metadata.startObjectId;
      const t = hitTest([...s.objects.values()], e.world, { tolerance: TARGET_REACH / s.zoom, ignoreLines: true, exclude: (o) => o.id === other });
      const metadata = { ...line.metadata };
      const [pk, ok, ak] = m.end === "start" ? ["startPoint", "startObjectId", "startAnchor"] : ["endPoint", "endObjectId", "endAnchor"];
      if (t) {
        delete metadata[pk];
        metadata[ok] = t.id;
        metadata[ak] = nearestSide(t, e.world);
      } else {
        metadata[pk] = e.world;
        delete metadata[ok];
        delete metadata[ak];
      }
      return done([
        { kind: "dragTo", changes: [{ id: m.id, metadata }] },
        { kind: "commitDrag", label: "move connector end" },
      ]);
    }
    case "dot":
      return done(dotRelease(s, m, e.world));
    case "marquee": {
      const r = rectOf(m.start, e.world);
      if (r.width <= 4 && r.height <= 4) return done([]);
      const inside = visibleBoxes(s)
        .filter((o) => intersects(o, r))
        .map((o) => o.id);
      return done([{ kind: "select", ids: m.additive ? [...new Set([...s.selection, ...inside])] : inside }]);
    }
    default:
      return done([]);
  }
}

export const rectOf = (a: Point, b: Point): Box => ({ x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), width: Math.abs(a.x - b.x), height: Math.abs(a.y - b.y) });

function newLine(s: Scene, metadata: Record<string, unknown>, box: Box): BoardObject {
  return {
    id: s.newId(),
    type: "CONNECTOR",
    ...box,
    rotation: 0,
    zIndex: topZ(s) + 1,
    parentId: null,
    style: { routing: s.toolOptions.connectorRouting, endArrow: true, stroke: "#68758a" },
    metadata,
    locked: false,
    hidden: false,
    version: 1,
  };
}

/** A placed object: frames go behind everything and adopt what lies inside; others join their frame. */
function placed(s: Scene, tool: string, at: Box, dragged: boolean): Partial<Batch> | null {
  const all = [...s.objects.values()];
  if (tool === "frame") {
    const z = Math.min(-1, Math.min(0, ...all.map((o) => o.zIndex)) - 1);
    const o = objectFor(tool, s.newId(), at, dragged, s.toolOptions, z);
    if (!o) return null;
    const adopt = all.filter((x) => !isLine(x) && x.type !== "FRAME" && contains(o, center(x))).map((x) => ({ id: x.id, parentId: o.id }));
    return { create: [o], update: adopt };
  }
  const o = objectFor(tool, s.newId(), at, dragged, s.toolOptions, topZ(s) + 1);
  if (!o) return null;
  return { create: [{ ...o, parentId: frameOf(all, o)?.id ?? null }] };
}

function resized(b: Box, h: Corner, p: Point, keepRatio: boolean): Box {
  // The opposite corner stays.
  const ax = h === "nw" || h === "sw" ? b.x + b.width : b.x;
  const ay = h === "nw" || h === "ne" ? b.y + b.height : b.y;
  let w = Math.max(8, Math.abs(p.x - ax));
  let hgt = Math.max(8, Math.abs(p.y - ay));
  if (keepRatio && b.width > 0 && b.height > 0) {
    const rx = w / b.width,
      ry = hgt / b.height;
    const r = Math.abs(rx - 1) >= Math.abs(ry - 1) ? rx : ry;
    w = Math.max(8, b.width * r);
    hgt = Math.max(8, b.height * r);
  }
  return { x: h === "nw" || h === "sw" ? ax - w : ax, y: h === "nw" || h === "ne" ? ay - hgt : ay, width: w, height: hgt };
}

function applyEdgeSnap(b: Box, h: Corner, dx: number, dy: number): Box {
  const out = { ...b };
  if (h === "nw" || h === "sw") {
    out.x += dx;
    out.width -= dx;
  } else out.width += dx;
  if (h === "nw" || h === "ne") {
    out.y += dy;
    out.height -= dy;
  } else out.height += dy;
  out.width = Math.max(8, out.width);
  out.height = Math.max(8, out.height);
  return out;
}

const DROP_SIBLING_KEYS = [
  "text",
  "title",
  "name",
  "votes",
  "startObjectId",
  "endObjectId",
  "startAnchor",
  "endAnchor",
  "startPoint",
  "endPoint",
  "taskId",
  "projectId",
  "meetingId",
  "fileId",
  "userId",
  "linkUrl",
  "points",
  "rows",
  "src",
];

/** The sibling a connection dot makes: same kind for stickies, text, shapes and mind-map nodes. */
export function siblingOf(src: BoardObject, o: ToolOptions): Omit<BoardObject, "id" | "x" | "y" | "zIndex"> {
  const metadata = Object.fromEntries(Object.entries(src.metadata ?? {}).filter(([k]) => !DROP_SIBLING_KEYS.includes(k)));
  const base = { width: src.width, height: src.height, rotation: 0, parentId: null, locked: false, hidden: false, version: 1 };
  switch (src.type) {
    case "STICKY":
      return { ...base, type: "STICKY", style: { ...src.style }, metadata: { ...metadata, text: "" } };
    case "TEXT":
      return { ...base, type: "TEXT", style: { ...src.style, text: "" }, metadata: { ...metadata, text: "" } };
    case "SHAPE":
    case "DIAGRAM":
      return { ...base, type: "SHAPE", style: { ...src.style, text: "" }, metadata: { ...metadata, text: "" } };
    case "MINDMAP":
      return { ...base, type: "MINDMAP", style: { ...src.style }, metadata: { ...metadata, text: "", role: "child" } };
    default:
      return { ...base, type: "SHAPE", style: { shape: "rounded", fill: o.fill, stroke: o.stroke, fontSize: 13, text: "" }, metadata: { text: "" } };
  }
}

/** The sibling a connection dot makes when released on it: its kind and its free place on that side. */
export function siblingBeside(objects: ReadonlyMap<string, BoardObject>, src: BoardObject, side: Side, o: ToolOptions) {
  const kind = siblingOf(src, o);
  const obstacles = [...objects.values()].filter((x) => !x.hidden && !isLine(x) && x.type !== "FRAME");
  return { kind, place: siblingPlace(src, side, { width: kind.width, height: kind.height }, obstacles) };
}

function dotRelease(s: Scene, m: Extract<Mode, { kind: "dot" }>, at: Point): Command[] {
  const src = s.objects.get(m.sourceId);
  if (!src) return [];
  const far = Math.hypot(at.x - m.start.x, at.y - m.start.y) >= 6;
  const target = far ? hitTest([...s.objects.values()], at, { ignoreLines: true, exclude: (o) => o.id === src.id || o.type === "FRAME" }) : null;
  if (target) {
    const line = newLine(
      s,
      { startObjectId: src.id, startAnchor: m.side, endObjectId: target.id, endAnchor: nearestSide(target, outwardPoint(src, m.side)) },
      rectOf(center(src), center(target)),
    );
    return [
      { kind: "batch", batch: { create: [line] }, label: "connect" },
      { kind: "select", ids: [line.id] },
    ];
  }
  const beside = siblingBeside(s.objects, src, m.side, s.toolOptions);
  const kind = beside.kind;
  const size = { width: kind.width, height: kind.height };
  const place: Box = far && !contains(grow(src, 24), at) ? { x: at.x - size.width / 2, y: at.y - size.height / 2, ...size } : beside.place;
  const z = topZ(s);
  const sib: BoardObject = { ...kind, id: s.newId(), ...place, zIndex: z + 1 };
  sib.parentId = frameOf(s.objects.values(), sib)?.id ?? null;
  const endAnchor = chooseSide(sib, sidePoint(src, m.side));
  const line: BoardObject = {
    ...newLine(s, { startObjectId: src.id, startAnchor: m.side, endObjectId: sib.id, endAnchor }, rectOf(center(src), center(sib))),
    zIndex: z + 2,
  };
  return [
    { kind: "batch", batch: { create: [sib, line] }, label: "connect new object" },
    { kind: "select", ids: [sib.id] },
  ];
}

// The board seen from far away: below FAR_ZOOM every box is drawn to one canvas instead of one
// element each. Text at that scale is a few pixels high, so it is drawn as a bar where it would
// stand; shapes keep their outline, fill and border. The canvas covers the view and a margin around
// it, so a pan within the margin only moves it; it is drawn again when the view leaves it, on a
// zoom, or when the objects change.
import { grow, intersects, type BoardObject, type Box } from "../geometry/types";
import { visibleArea, type Viewport } from "../geometry/viewport";
import { BOX_SHAPES, SHAPE_PATHS } from "../geometry/shapes";
import { STICKY_COLORS } from "./ObjectBox";

/** Below this zoom the boxes are drawn to the canvas (board text is then under 6 px high). */
export const FAR_ZOOM = 0.4;

/** Boxes that keep their own element at every zoom: images load as files of their own. */
export const keepsElement = (o: BoardObject) => o.type === "IMAGE";

/**
 * The world area the canvas covers: `prev` while it still holds the visible area at the same zoom,
 * else the visible area with a quarter of the view added on every side.
 */
export function farArea(prev: { zoom: number; area: Box } | null, v: Viewport, size: { width: number; height: number }): { zoom: number; area: Box } {
  const vis = visibleArea(v, size);
  if (
    prev &&
    prev.zoom === v.zoom &&
    vis.x >= prev.area.x &&
    vis.y >= prev.area.y &&
    vis.x + vis.width <= prev.area.x + prev.area.width &&
    vis.y + vis.height <= prev.area.y + prev.area.height
  )
    return prev;
  const m = Math.max(vis.width, vis.height) / 4;
  // Whole pixels at this zoom, so the canvas's bitmap meets the screen's pixels.
  const px = (n: number) => Math.floor(n * v.zoom) / v.zoom;
  const a = grow(vis, m);
  const x = px(a.x),
    y = px(a.y);
  return { zoom: v.zoom, area: { x, y, width: Math.ceil((a.x + a.width - x) * v.zoom) / v.zoom, height: Math.ceil((a.y + a.height - y) * v.zoom) / v.zoom } };
}

/** Colours of the theme the canvas is drawn in (CSS variables resolved on the board). */
export interface FarTheme {
  text: string;
  border: string;
}

/** What the drawing uses of a 2D context (a recording one stands in for it in tests). */
export type FarContext = Pick<
  CanvasRenderingContext2D,
  | "save"
  | "restore"
  | "translate"
  | "rotate"
  | "beginPath"
  | "rect"
  | "roundRect"
  | "ellipse"
  | "fill"
  | "stroke"
  | "fillRect"
  | "setLineDash"
  | "fillStyle"
  | "strokeStyle"
  | "lineWidth"
  | "globalAlpha"
>;

type Outline = (g: FarContext, o: BoardObject) => void;

const outlines = new Map<string, Path2D>();
/** A shape kind's outline stretched to the object, as a path in world units. */
function outlinePath(kind: string, o: BoardObject): Path2D {
  let unit = outlines.get(kind);
  if (!unit) outlines.set(kind, (unit = new Path2D(SHAPE_PATHS[kind] ?? SHAPE_PATHS.rectangle)));
  const p = new Path2D();
  p.addPath(unit, { a: o.width / 100, b: 0, c: 0, d: o.height / 100, e: o.x, f: o.y });
  return p;
}

const box =
  (radius: number): Outline =>
  (g, o) => {
    g.beginPath();
    if (radius > 0) g.roundRect(o.x, o.y, o.width, o.height, Math.min(radius, o.width / 2, o.height / 2));
    else g.rect(o.x, o.y, o.width, o.height);
  };

/** Text as a bar where its first line stands: as wide as the text would run, at most the box. */
function textBar(g: FarContext, o: BoardObject, text: string, size: number, color: string, centred: boolean) {
  if (!text.trim()) return;
  const fs = o.style?.fontSize ?? size;
  const w = Math.min(o.width - 16, text.length * fs * 0.55);
  if (w <= 0) return;
  const h = fs * 0.7;
  const x = centred ? o.x + (o.width - w) / 2 : o.x + 8;
  const y = centred ? o.y + (o.height - h) / 2 : o.y + 8 + fs * 0.3;
  g.globalAlpha *= 0.45;
  g.fillStyle = o.style?.color ?? color;
  g.fillRect(x, y, w, h);
  g.globalAlpha /= 0.45;
}

function paint(g: FarContext, outline: Outline, o: BoardObject, fill: string | null, stroke: string | null, width: number) {
  outline(g, o);
  if (fill) {
    g.fillStyle = fill;
    g.fill();
  }
  if (stroke && width > 0) {
    g.strokeStyle = stroke;
    g.lineWidth = width;
    g.stroke();
  }
}

function drawOne(g: FarContext, o: BoardObject, theme: FarTheme, zoom: number) {
  const st = o.style ?? {};
  const m = o.metadata ?? {};
  switch (o.type) {
    case "STICKY": {
      const [bg, , fg] = STICKY_COLORS[st.stickyColor as string] ?? (st.fill ? [st.fill, st.fill, "#273248"] : STICKY_COLORS.yellow!);
      paint(g, box(2), o, bg, null, 0);
      textBar(g, o, m.text ?? "", 12, fg, false);
      return;
    }
    case "TEXT":
      textBar(g, o, m.text ?? st.text ?? "", 16, theme.text, false);
      return;
    case "SHAPE":
    case "DIAGRAM":
    case "ARROW": {
      const kind = st.shape ?? "rectangle";
      const fill = st.fill ?? "#eef4ff";
      const stroke = st.stroke ?? "#1769e8";
      const sw = st.strokeWidth ?? 1.5;
      g.setLineDash(st.dashed ? [6, 4] : []);
      if (BOX_SHAPES.has(kind)) {
        const outline: Outline =
          kind === "ellipse"
            ? (c, b) => {
                c.beginPath();
                c.ellipse(b.x + b.width / 2, b.y + b.height / 2, b.width / 2, b.height / 2, 0, 0, 2 * Math.PI);
              }
            : box(st.cornerRadius ?? (kind === "rounded" ? 12 : 2));
        paint(g, outline, o, fill, stroke, sw);
      } else {
        // The outline's stroke does not scale with the zoom: it stays `sw` screen pixels.
        const p = outlinePath(kind, o);
        g.fillStyle = fill;
        g.fill(p);
        g.strokeStyle = stroke;
        g.lineWidth = sw / zoom;
        g.stroke(p);
      }
      g.setLineDash([]);
      textBar(g, o, m.text ?? st.text ?? "", 13, "#273248", true);
      return;
    }
    case "FRAME":
      g.fillStyle = st.fill ?? "#f4f8ff";
      g.fillRect(o.x, o.y, o.width, Math.min(34, o.height));
      paint(g, box(6), o, null, st.stroke ?? "#d9e2ee", 1.5);
      textBar(g, { ...o, height: 34 }, m.name ?? "", 14, "#273248", false);
      return;
    case "MINDMAP": {
      const root = m.role !== "child";
      paint(g, box(12), o, root ? "#1769e8" : "#eef4ff", root ? "#1769e8" : "#c8d9f6", 1.5);
      textBar(g, o, m.text ?? "", root ? 15 : 12, root ? "#ffffff" : "#273248", true);
      return;
    }
    case "TABLE":
      paint(g, box(0), o, "#ffffff", "#d9e2ee", 1);
      g.fillStyle = "#eef4ff";
      g.fillRect(o.x, o.y, o.width, Math.min(24, o.height));
      return;
    default:
      // Cards, charts and other kinds: their white card with its border and title.
      paint(g, box(8), o, "#ffffff", theme.border, 1);
      textBar(g, o, String(m.title ?? m.name ?? m.fileName ?? m.text ?? o.type), 14, "#273248", false);
  }
}

/**
 * Draws the boxes (in drawing order) that meet `area`, in world units: the caller's transform maps
 * world to canvas pixels. `skip` is the box being edited (its editor stands in its place).
 */
export function drawFar(g: FarContext, boxes: readonly BoardObject[], area: Box, zoom: number, theme: FarTheme, skip: string | null) {
  for (const o of boxes) {
    if (o.hidden || o.id === skip || keepsElement(o) || !intersects(o, area)) continue;
    g.save();
    g.globalAlpha = o.style?.opacity ?? 1;
    if (o.rotation) {
      g.translate(o.x + o.width / 2, o.y + o.height / 2);
      g.rotate((o.rotation * Math.PI) / 180);
      g.translate(-(o.x + o.width / 2), -(o.y + o.height / 2));
    }
    drawOne(g, o, theme, zoom);
    g.restore();
  }
}

// Every line of the board in one SVG layer under the boxes: connectors with their routing, caps,
// dash patterns, hops and captions, and pen strokes.
import { memo, useMemo } from "react";
import { labelPosition, routeLine, type Route } from "../geometry/connector";
import { lineDrawable } from "../geometry/hit";
import { lineJumps, type Hop } from "../geometry/jumps";
import { penPath } from "../geometry/pen";
import { boxOfPoints, grow, intersects, type BoardObject, type Box, type ObjectStyle, type Point } from "../geometry/types";
import { DEFAULT_LINE, DEFAULT_PEN, drawnColour } from "./palettes";

export type Cap = "none" | "arrow" | "filled" | "stealth" | "diamond" | "circle" | "square";
const CAPS = new Set<Cap>(["none", "arrow", "filled", "stealth", "diamond", "circle", "square"]);
const TIP: Record<Cap, number> = { none: 0, arrow: 9, filled: 9.5, stealth: 9.5, diamond: 9.5, circle: 8, square: 8 };

const isCap = (v: unknown): v is Cap => CAPS.has(v as Cap);

/** The caps of a line: explicit caps, else the arrow flags. */
export function capsOf(style: ObjectStyle): { start: Cap; end: Cap } {
  const end: Cap = isCap(style.endCap) ? style.endCap : style.endArrow === false ? "none" : "filled";
  const start: Cap = isCap(style.startCap) ? style.startCap : style.startArrow === true ? "filled" : "none";
  return { start, end };
}

function CapShape({ cap, color }: { cap: Cap; color: string }) {
  switch (cap) {
    case "arrow":
      return <path d="M1 1L9 4L1 7" fill="none" style={{ stroke: color }} strokeWidth={1.2} />;
    case "filled":
      return <path d="M0 0L10 4L0 8Z" style={{ fill: color }} />;
    case "stealth":
      return <path d="M0 0L10 4L0 8L3 4Z" style={{ fill: color }} />;
    case "diamond":
      return <path d="M0 4L5 0L10 4L5 8Z" style={{ fill: color }} />;
    case "circle":
      return <circle cx={5} cy={4} r={3} fill="none" style={{ stroke: color }} strokeWidth={1.2} />;
    case "square":
      return <rect x={2} y={1} width={6} height={6} fill="none" style={{ stroke: color }} strokeWidth={1.2} />;
    default:
      return null;
  }
}

function pathOf(r: Route, hops: Hop[]): string {
  const f = (n: number) => Math.round(n * 100) / 100;
  const pts = r.points;
  if (r.routing === "curved" && r.controls) {
    const [a, b] = r.controls;
    return `M${f(r.ends.start.x)} ${f(r.ends.start.y)}C${f(a.x)} ${f(a.y)} ${f(b.x)} ${f(b.y)} ${f(r.ends.end.x)} ${f(r.ends.end.y)}`;
  }
  let d = `M${f(pts[0]!.x)} ${f(pts[0]!.y)}`;
  for (let i = 1; i < pts.length; i++) {
    const a = pts[i - 1]!,
      b = pts[i]!;
    const len = Math.hypot(b.x - a.x, b.y - a.y) || 1;
    const ux = (b.x - a.x) / len,
      uy = (b.y - a.y) / len;
    for (const h of hops.filter((x) => x.segment === i - 1)) {
      const p1 = { x: h.at.x - ux * h.radius, y: h.at.y - uy * h.radius };
      const p2 = { x: h.at.x + ux * h.radius, y: h.at.y + uy * h.radius };
      d += `L${f(p1.x)} ${f(p1.y)}A${f(h.radius)} ${f(h.radius)} 0 0 1 ${f(p2.x)} ${f(p2.y)}`;
    }
    d += `L${f(b.x)} ${f(b.y)}`;
  }
  return d;
}

type End = "start" | "end";
/** A cap's marker: one per kind of cap, end and colour, shared by every line drawn with it. */
export const capMarkerId = (cap: Cap, end: End, color: string) =>
  `wb-cap-${end}-${cap}-${color.replace(/[^a-zA-Z0-9]/g, (c) => "_" + c.charCodeAt(0).toString(16))}`;

function CapMarker({ cap, end, color }: { cap: Cap; end: End; color: string }) {
  return (
    <marker
      id={capMarkerId(cap, end, color)}
      viewBox="0 0 10 8"
      markerWidth={10}
      markerHeight={8}
      refX={TIP[cap]}
      refY={4}
      orient={end === "start" ? "auto-start-reverse" : "auto"}
      markerUnits="userSpaceOnUse"
    >
      <CapShape cap={cap} color={color} />
    </marker>
  );
}

/** The markers the lines use, each once. */
export function capMarkers(lines: readonly BoardObject[]): Array<{ cap: Cap; end: End; color: string }> {
  const out = new Map<string, { cap: Cap; end: End; color: string }>();
  for (const l of lines) {
    if (l.type === "PEN") continue;
    const st = l.style ?? {};
    const color = drawnColour(st.stroke, DEFAULT_LINE);
    const caps = capsOf(st);
    for (const end of ["start", "end"] as const) if (caps[end] !== "none") out.set(capMarkerId(caps[end], end, color), { cap: caps[end], end, color });
  }
  return [...out.values()];
}

const LineShape = memo(function LineShape({ line, route, hops, selected }: { line: BoardObject; route: Route; hops: Hop[]; selected: boolean }) {
  const st = line.style ?? {};
  const color = drawnColour(st.stroke, DEFAULT_LINE);
  const width = st.strokeWidth ?? 1.8;
  const dash = st.dash ?? (st.dashed ? "dashed" : "solid");
  const caps = capsOf(st);
  const label: Point | null = st.label ? labelPosition(route.points) : null;
  const size = st.fontSize ?? 14;
  return (
    <g data-line-id={line.id} opacity={st.opacity ?? 1}>
      {selected && <path d={pathOf(route, hops)} fill="none" stroke="#1769e8" strokeOpacity={0.25} strokeWidth={width + 6} />}
      <path
        d={pathOf(route, hops)}
        fill="none"
        style={{ stroke: color }}
        strokeWidth={width}
        strokeDasharray={dash === "dashed" ? "6 4" : dash === "dotted" ? `0.01 ${Math.max(4.5, 3 * width)}` : undefined}
        strokeLinecap={dash === "dotted" ? "round" : undefined}
        markerStart={caps.start !== "none" ? `url(#${capMarkerId(caps.start, "start", color)})` : undefined}
        markerEnd={caps.end !== "none" ? `url(#${capMarkerId(caps.end, "end", color)})` : undefined}
      />
      {label && (
        <text
          x={label.x}
          y={label.y}
          fontSize={size}
          style={{ fill: st.color ?? color }}
          textAnchor="middle"
          dominantBaseline="middle"
          stroke="var(--background)"
          strokeWidth={Math.max(5, 0.32 * size)}
          paintOrder="stroke"
          strokeLinejoin="round"
        >
          {String(st.label)}
        </text>
      )}
    </g>
  );
});

const PenShape = memo(function PenShape({ o, selected }: { o: BoardObject; selected: boolean }) {
  const pts: Point[] = Array.isArray(o.metadata?.points) ? o.metadata.points : [];
  return (
    <path
      data-line-id={o.id}
      d={penPath(pts)}
      fill="none"
      style={{ stroke: selected ? "#1769e8" : drawnColour(o.style?.stroke, DEFAULT_PEN) }}
      strokeWidth={o.style?.strokeWidth ?? 2.5}
      strokeLinecap="round"
      strokeLinejoin="round"
      opacity={o.style?.opacity ?? 1}
    />
  );
});

export interface LinesLayerProps {
  lines: BoardObject[];
  objects: ReadonlyMap<string, BoardObject>;
  selection: ReadonlySet<string>;
  /** Only lines that can paint inside this world box are drawn; every line without it. */
  area?: Box;
}

export function routesOf(lines: BoardObject[], objects: ReadonlyMap<string, BoardObject>): Map<string, Route> {
  const lookup = (id: unknown) => (typeof id === "string" ? objects.get(id) : undefined);
  const out = new Map<string, Route>();
  for (const l of lines) if (l.type !== "PEN" && lineDrawable(l, lookup)) out.set(l.id, routeLine(l, lookup));
  return out;
}

/**
 * Where a line can paint: its path grown by its caps, its width and the selection's halo, and by
 * room for its caption (about 0.6 of the font size a character, centred on the path); null when it
 * has nothing to draw.
 */
export function lineReach(line: BoardObject, route: Route | undefined): Box | null {
  const st = line.style ?? {};
  if (line.type === "PEN") {
    const pts: Point[] = Array.isArray(line.metadata?.points) ? line.metadata.points : [];
    return pts.length ? grow(boxOfPoints(pts), (st.strokeWidth ?? 2.5) + 2) : null;
  }
  if (!route) return null;
  const path = boxOfPoints(route.controls ? [...route.points, ...route.controls] : route.points);
  const size = st.fontSize ?? 14;
  const caption = st.label ? (String(st.label).length * size * 0.6) / 2 + size : 0;
  return grow(path, Math.max(caption, 12 + (st.strokeWidth ?? 1.8) + 6));
}

export const LinesLayer = memo(function LinesLayer({ lines, objects, selection, area }: LinesLayerProps) {
  // Routes, hops and reaches change with the lines and objects only: a pan that moves the area
  // just picks again which lines to draw.
  const drawing = useMemo(() => {
    const routes = routesOf(lines, objects);
    const hopsOf = new Map<string, Hop[]>();
    for (const l of lines) {
      if (!l.style?.lineJumps || !routes.has(l.id)) continue;
      const others = [...routes].filter(([id]) => id !== l.id).map(([, r]) => r.points);
      hopsOf.set(l.id, lineJumps(routes.get(l.id)!.points, others));
    }
    const reach = new Map(lines.map((l) => [l.id, lineReach(l, routes.get(l.id))]));
    return { routes, hopsOf, reach, markers: capMarkers(lines) };
  }, [lines, objects]);
  const { routes, hopsOf, reach, markers } = drawing;
  return (
    <svg className="pointer-events-none absolute left-0 top-0 overflow-visible" width={1} height={1} aria-hidden>
      <defs>
        {markers.map((m) => (
          <CapMarker key={capMarkerId(m.cap, m.end, m.color)} {...m} />
        ))}
      </defs>
      {lines.map((l) => {
        const r = reach.get(l.id);
        if (!r || (area && !intersects(r, area))) return null;
        if (l.type === "PEN") return <PenShape key={l.id} o={l} selected={selection.has(l.id)} />;
        return <LineShape key={l.id} line={l} route={routes.get(l.id)!} hops={hopsOf.get(l.id) ?? NO_HOPS} selected={selection.has(l.id)} />;
      })}
    </svg>
  );
});
const NO_HOPS: Hop[] = [];

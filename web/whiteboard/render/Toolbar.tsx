// The floating toolbars: one for a single selected box (above it, or below when it is near the
// top of the view) and one for a single selected line. Every change is one undoable batch named
// after the action.
import { useState, type ReactNode } from "react";
import { rescale, type Scale } from "../geometry/placement";
import { SHAPE_KINDS, SHAPE_LABELS } from "../geometry/shapes";
import { isLine, type BoardObject } from "../geometry/types";
import type { Viewport } from "../geometry/viewport";
import { boardStore } from "../store/instance";
import { STICKY_COLORS } from "./ObjectBox";
import { capsOf, type Cap } from "./LinesLayer";
import { FILLS, LINE_COLORS, TEXT_COLORS } from "./palettes";
import { REACTIONS, removeMyReactions, toggleReaction } from "./reactions";

const SIZES = [10, 12, 14, 16, 20, 24, 32, 48];
const CAP_CHOICES: Cap[] = ["none", "arrow", "filled", "stealth", "diamond", "circle", "square"];
const TEXTUAL = new Set(["TEXT", "STICKY", "SHAPE", "DIAGRAM", "MINDMAP"]);
const SCALABLE = new Set(["STICKY", "SHAPE", "DIAGRAM", "MINDMAP"]);

const update = (o: BoardObject, patch: Partial<BoardObject>, label: string) => boardStore.getState().applyBatch({ update: [{ id: o.id, ...patch }] }, label);
const style = (o: BoardObject, s: Record<string, unknown>, label: string) => update(o, { style: { ...o.style, ...s } }, label);
const meta = (o: BoardObject, m: Record<string, unknown>, label: string) => update(o, { metadata: { ...o.metadata, ...m } }, label);

function Pop({ label, children }: { label: string; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  return (
    <div className="relative">
      <button aria-label={label} aria-expanded={open} onClick={() => setOpen(!open)} className="rounded px-1.5 py-1 hover:bg-surface-elevated">{label}</button>
      {open && (
        <div role="group" aria-label={label} className="absolute left-0 top-full z-30 mt-1 flex max-h-72 w-56 flex-wrap gap-1 overflow-y-auto rounded-lg border border-border bg-surface p-2 shadow-lg"
          onClick={(e) => { if ((e.target as HTMLElement).closest("[data-closes]")) setOpen(false); }}>
          {children}
        </div>
      )}
    </div>
  );
}
const Swatch = ({ c, label, on }: { c: string; label: string; on(): void }) => (
  <button data-closes aria-label={`${label} ${c}`} onClick={on} className="h-5 w-5 rounded border border-border" style={{ background: c }} />
);
const Chip = ({ children, on, label }: { children: ReactNode; on(): void; label?: string }) => (
  <button data-closes aria-label={label} onClick={on} className="rounded bg-surface-elevated px-1.5 py-0.5">{children}</button>
);

function BoxTools({ o, me }: { o: BoardObject; me: string }) {
  if (o.locked) return <button onClick={() => update(o, { locked: false }, "lock")}>Unlock</button>;
  const st = o.style ?? {};
  const m = o.metadata ?? {};
  const votes = Object.values((m.votes ?? {}) as Record<string, number>).reduce((a, b) => a + b, 0);
  const bold = ["bold", "600", "700", 600, 700].includes(st.fontWeight);
  return (
    <>
      {o.type === "STICKY" && (
        <Pop label="Sticky options">
          <Chip on={() => {}}>Sticky note</Chip>
          <Chip on={() => {
            const [bg, border, fg] = STICKY_COLORS[st.stickyColor] ?? STICKY_COLORS.yellow!;
            update(o, { type: "SHAPE", style: { shape: "rounded", fill: bg, stroke: border, color: fg, text: m.text ?? "", fontSize: st.fontSize ?? 12 } }, "change type");
          }}>Shape</Chip>
        </Pop>
      )}
      {(o.type === "SHAPE" || o.type === "DIAGRAM") && (
        <Pop label="Shape">
          {SHAPE_KINDS.map((k) => <Chip key={k} on={() => style(o, { shape: k }, "shape")}>{SHAPE_LABELS[k]}</Chip>)}
          <Chip on={() => update(o, { type: "STICKY", style: { stickyColor: STICKY_COLORS[st.stickyColor] ? st.stickyColor : "yellow", fontSize: st.fontSize ?? 12 } }, "change type")}>Sticky note</Chip>
        </Pop>
      )}
      {TEXTUAL.has(o.type) && (
        <>
          <Pop label="Font">{["Sans", "Serif", "Mono"].map((f) => <Chip key={f} on={() => style(o, { fontFamily: f }, "font")}>{f}</Chip>)}</Pop>
          <Pop label="Text size">
            <Chip on={() => { const { fontSize: _f, ...rest } = st; update(o, { style: rest }, "text size"); }}>Auto</Chip>
            {SIZES.map((n) => <Chip key={n} on={() => style(o, { fontSize: n }, "text size")}>{n}</Chip>)}
          </Pop>
          <button aria-label="Bold" aria-pressed={bold} onClick={() => style(o, { fontWeight: bold ? "normal" : "bold" }, "bold")} className="px-1 font-bold">B</button>
          <Pop label="Text align">
            {(["left", "center", "right"] as const).map((a) => <Chip key={a} on={() => style(o, { textAlign: a }, "align")}>{a}</Chip>)}
            {(["top", "middle", "bottom"] as const).map((a) => <Chip key={a} on={() => style(o, { textVAlign: a }, "align")}>{a}</Chip>)}
          </Pop>
        </>
      )}
      {SCALABLE.has(o.type) && (
        <Pop label="Scale">
          {(["s", "m", "l"] as Scale[]).map((k) => (
            <Chip key={k} label={`Scale ${k.toUpperCase()}`} on={() => {
              const r = rescale(o, k);
              update(o, { x: r.x, y: r.y, width: r.width, height: r.height, style: { ...st, fontSize: r.fontSize, scale: k } }, "scale");
            }}>{k.toUpperCase()}</Chip>
          ))}
        </Pop>
      )}
      <Pop label="Color">
        {o.type === "STICKY" ? Object.entries(STICKY_COLORS).map(([k, [bg]]) => <Swatch key={k} c={bg} label="Sticky" on={() => style(o, { stickyColor: k }, "fill")} />)
          : o.type === "TEXT" ? TEXT_COLORS.map((c) => <Swatch key={c} c={c} label="Text" on={() => style(o, { color: c }, "color")} />)
            : (
              <>
                <span className="w-full text-xs">Fill</span>{FILLS.map((c) => <Swatch key={c} c={c} label="Fill" on={() => style(o, { fill: c }, "fill")} />)}
                <span className="w-full text-xs">Border</span>{FILLS.map((c) => <Swatch key={"b" + c} c={c} label="Border" on={() => style(o, { stroke: c }, "border")} />)}
              </>
            )}
      </Pop>
      <button onClick={() => meta(o, { votes: { ...(m.votes ?? {}), [me]: ((m.votes ?? {})[me] ?? 0) + 1 } }, "vote")}>Vote{votes ? ` ${votes}` : ""}</button>
      <Pop label="Reaction">
        {REACTIONS.map((e) => (
          <Chip key={e} label={`React ${e}`} on={() => update(o, { metadata: toggleReaction(m, e, me) }, "reaction")}>{e}</Chip>
        ))}
        <Chip on={() => update(o, { metadata: removeMyReactions(m, me) }, "reaction")}>Remove my reactions</Chip>
      </Pop>
      <button onClick={() => update(o, { locked: true }, "lock")}>Lock</button>
      <Pop label="More">
        <Chip on={() => boardStore.getState().duplicateSelection()}>Duplicate</Chip>
        <Chip on={() => boardStore.getState().copySelection()}>Copy</Chip>
        <Chip on={() => update(o, { zIndex: Math.max(1, Math.max(...[...boardStore.getState().objects.values()].map((x) => x.zIndex)) + 1) }, "bring to front")}>Bring to front</Chip>
        <Chip on={() => update(o, { zIndex: Math.min(-1, Math.min(...[...boardStore.getState().objects.values()].map((x) => x.zIndex)) - 1) }, "send to back")}>Send to back</Chip>
        <Chip on={() => update(o, { hidden: !o.hidden }, "hide")}>{o.hidden ? "Show" : "Hide"}</Chip>
        <Chip on={() => boardStore.getState().deleteSelection()}>Delete</Chip>
      </Pop>
    </>
  );
}

function LineTools({ o }: { o: BoardObject }) {
  const st = o.style ?? {};
  const m = o.metadata ?? {};
  const caps = capsOf(st);
  const [caption, setCaption] = useState<string>(st.label ?? "");
  return (
    <>
      {(["start", "end"] as const).map((end) => (
        <Pop key={end} label={end === "start" ? "Line start" : "Line end"}>
          {CAP_CHOICES.map((c) => (
            <Chip key={c} label={`${end} ${c}`} on={() => style(o, end === "start" ? { startCap: c, startArrow: c !== "none" } : { endCap: c, endArrow: c !== "none" }, "line end")}>{c}</Chip>
          ))}
        </Pop>
      ))}
      <button onClick={() => {
        const swapped: Record<string, unknown> = {
          ...m, startObjectId: m.endObjectId, endObjectId: m.startObjectId, startAnchor: m.endAnchor, endAnchor: m.startAnchor,
          startPoint: m.endPoint, endPoint: m.startPoint,
        };
        for (const k of Object.keys(swapped)) if (swapped[k] === undefined) delete swapped[k];
        update(o, { metadata: swapped, style: { ...st, startArrow: st.endArrow ?? true, endArrow: st.startArrow ?? false, startCap: caps.end, endCap: caps.start } }, "swap ends");
      }}>Swap direction</button>
      <Pop label="Connector type">
        {[1, 1.5, 2, 3, 4, 6, 8].map((w) => <Chip key={w} label={`Weight ${w}`} on={() => style(o, { strokeWidth: w }, "weight")}>{w}</Chip>)}
        {([["straight", "Straight"], ["elbow", "Elbowed"], ["curved", "Curved"]] as const).map(([r, l]) => <Chip key={r} on={() => style(o, { routing: r }, "routing")}>{l}</Chip>)}
        {([["solid", "Solid"], ["dashed", "Dashed"], ["dotted", "Dotted"]] as const).map(([d, l]) => <Chip key={d} on={() => style(o, { dash: d, dashed: d !== "solid" }, "dash")}>{l}</Chip>)}
        <Chip on={() => style(o, { lineJumps: !st.lineJumps }, "line jumps")}>Line jumps</Chip>
      </Pop>
      <Pop label="Line style">{LINE_COLORS.map((c) => <Swatch key={c} c={c} label="Line" on={() => style(o, { stroke: c }, "line color")} />)}</Pop>
      <input aria-label="Text…" placeholder="Text…" value={caption} onChange={(e) => setCaption(e.target.value)} className="w-24 rounded border border-border px-1"
        onKeyDown={(e) => e.key === "Enter" && (e.target as HTMLInputElement).blur()}
        onBlur={() => caption !== (st.label ?? "") && style(o, { label: caption || undefined }, "caption")} />
      <button onClick={() => update(o, { locked: !o.locked }, "lock")}>{o.locked ? "Unlock" : "Lock"}</button>
    </>
  );
}

export function Toolbar({ o, viewport, me }: { o: BoardObject; viewport: Viewport; me: string }) {
  const top = o.y * viewport.zoom + viewport.y;
  const below = top < 104;
  const left = Math.max(8, o.x * viewport.zoom + viewport.x);
  // Below a box it also clears the row of reaction chips (about 30 world units high).
  const y = below ? (o.y + o.height + (isLine(o) ? 0 : 30)) * viewport.zoom + viewport.y + 28 : top - 52;
  return (
    <div role="toolbar" aria-label={isLine(o) ? "Connector toolbar" : "Object toolbar"} data-no-board
      className="absolute z-10 flex items-center gap-1 rounded-lg border border-border bg-surface px-1 py-0.5 text-xs text-text shadow-lg"
      style={{ left, top: Math.max(4, y) }} onPointerDown={(e) => e.stopPropagation()}>
      {isLine(o) ? <LineTools key={o.id} o={o} /> : <BoxTools o={o} me={me} />}
    </div>
  );
}

// The floating toolbars: one for a single selected box (above it, or below when it is near the
// top of the view) and one for a single selected line. Every change is one undoable batch named
// after the action.
import { createContext, useContext, useState, type ReactNode } from "react";
import { QUICK_INSERT, insertOnLine } from "../input/insert-on-line";
import { newObjectId } from "../store/board-store";
import type { Point } from "../geometry/types";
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

// One toolbar menu is open at a time: opening another closes it.
const OpenPop = createContext<[string | null, (label: string | null) => void]>([null, () => {}]);

function Pop({ label, children }: { label: string; children: ReactNode }) {
  const [current, setCurrent] = useContext(OpenPop);
  const open = current === label;
  const setOpen = (on: boolean) => setCurrent(on ? label : null);
  return (
    <div className="relative">
      <button aria-label={label} aria-expanded={open} onClick={() => setOpen(!open)} className="rounded px-1.5 py-1 hover:bg-surface-elevated">
        {label}
      </button>
      {open && (
        <div
          role="group"
          aria-label={label}
          className="absolute left-0 top-full z-30 mt-1 flex max-h-72 w-56 flex-wrap gap-1 overflow-y-auto rounded-lg border border-border bg-surface p-2 shadow-lg"
          onClick={(e) => {
            if ((e.target as HTMLElement).closest("[data-closes]")) setOpen(false);
          }}
        >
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
  <button data-closes aria-label={label} onClick={on} className="rounded bg-surface-elevated px-1.5 py-0.5">
    {children}
  </button>
);

const Toggle = ({ label, on, set }: { label: string; on: boolean; set(): void }) => (
  <button aria-label={label} aria-pressed={on} onClick={set} className={`rounded px-1.5 py-0.5 ${on ? "bg-primary-subtle" : "bg-surface-elevated"}`}>
    {label}
  </button>
);

type CommentAt = (at: Point, objectId: string | null) => void;

/** The object's address: Enter or leaving the field keeps it trimmed, or removes it when empty. */
function LinkField({ o }: { o: BoardObject }) {
  const had = typeof o.metadata?.linkUrl === "string" ? o.metadata.linkUrl : "";
  const [v, setV] = useState(had);
  const save = () => {
    const url = v.trim();
    if (url === had) return;
    const { linkUrl: _old, ...rest } = o.metadata ?? {};
    update(o, { metadata: url ? { ...rest, linkUrl: url } : rest }, "link");
  };
  return (
    <input
      autoFocus
      aria-label="Link address"
      placeholder="https://…"
      value={v}
      onChange={(e) => setV(e.target.value)}
      onBlur={save}
      onKeyDown={(e) => e.key === "Enter" && (e.target as HTMLInputElement).blur()}
      className="w-full rounded border border-border px-1 py-0.5"
    />
  );
}

export const TAG_COLORS = ["#f7b4c0", "#ffd9ad", "#fff4a6", "#c5f1bd", "#bce4f7", "#ddc4fa"];

/** A sticky note's tag: a new one with a colour, one already used on the board, or none. */
function TagChooser({ o }: { o: BoardObject }) {
  const m = o.metadata ?? {};
  const [text, setText] = useState("");
  const [color, setColor] = useState<string>(m.tagColor ?? TAG_COLORS[0]!);
  const used = new Map<string, string>();
  for (const x of boardStore.getState().objects.values()) {
    if (typeof x.metadata?.tag === "string" && x.metadata.tag) used.set(x.metadata.tag, x.metadata.tagColor ?? TAG_COLORS[0]!);
  }
  const setTag = (tag: string, tagColor: string) => meta(o, { tag, tagColor }, "tag");
  return (
    <div className="flex w-full flex-col gap-1">
      <input
        aria-label="Tag name"
        placeholder="Enter tag…"
        value={text}
        onChange={(e) => setText(e.target.value)}
        className="rounded border border-border px-1 py-0.5"
        onKeyDown={(e) => {
          if (e.key === "Enter" && text.trim()) setTag(text.trim(), color);
        }}
      />
      <div className="flex gap-1">
        {TAG_COLORS.map((c) => (
          <button
            key={c}
            aria-label={`Tag colour ${c}`}
            aria-pressed={color === c}
            onClick={() => setColor(c)}
            className={`h-4 w-4 rounded-full border ${color === c ? "border-primary" : "border-border"}`}
            style={{ background: c }}
          />
        ))}
      </div>
      <div className="flex flex-wrap gap-1">
        {[...used].map(([t, c]) => (
          <button key={t} data-closes onClick={() => setTag(t, c)} className="rounded px-1 text-[#4a2430]" style={{ background: c }}>
            {t}
          </button>
        ))}
      </div>
      {m.tag && (
        <Chip
          on={() => {
            const { tag: _t, tagColor: _c, ...rest } = m;
            update(o, { metadata: rest }, "tag");
          }}
        >
          Remove tag
        </Chip>
      )}
    </div>
  );
}

function BoxTools({ o, me, onComment }: { o: BoardObject; me: string; onComment: CommentAt }) {
  if (o.locked) return <button onClick={() => update(o, { locked: false }, "lock")}>Unlock</button>;
  const st = o.style ?? {};
  const m = o.metadata ?? {};
  const votes = Object.values((m.votes ?? {}) as Record<string, number>).reduce((a, b) => a + b, 0);
  const bold = ["bold", "600", "700", 600, 700].includes(st.fontWeight as string | number);
  return (
    <>
      {o.type === "STICKY" && (
        <Pop label="Sticky options">
          <Chip on={() => {}}>Sticky note</Chip>
          <Chip
            on={() => {
              const [bg, border, fg] = STICKY_COLORS[st.stickyColor as string] ?? STICKY_COLORS.yellow!;
              update(
                o,
                { type: "SHAPE", style: { shape: "rounded", fill: bg, stroke: border, color: fg, text: m.text ?? "", fontSize: st.fontSize ?? 12 } },
                "change type",
              );
            }}
          >
            Shape
          </Chip>
        </Pop>
      )}
      {(o.type === "SHAPE" || o.type === "DIAGRAM") && (
        <Pop label="Shape">
          {SHAPE_KINDS.map((k) => (
            <Chip key={k} on={() => style(o, { shape: k }, "shape")}>
              {SHAPE_LABELS[k]}
            </Chip>
          ))}
          <Chip
            on={() =>
              update(
                o,
                { type: "STICKY", style: { stickyColor: STICKY_COLORS[st.stickyColor as string] ? st.stickyColor : "yellow", fontSize: st.fontSize ?? 12 } },
                "change type",
              )
            }
          >
            Sticky note
          </Chip>
        </Pop>
      )}
      {TEXTUAL.has(o.type) && (
        <>
          <Pop label="Font">
            {["Sans", "Serif", "Mono"].map((f) => (
              <Chip key={f} on={() => style(o, { fontFamily: f }, "font")}>
                {f}
              </Chip>
            ))}
          </Pop>
          <Pop label="Text size">
            <Chip
              on={() => {
                const { fontSize: _f, ...rest } = st;
                update(o, { style: rest }, "text size");
              }}
            >
              Auto
            </Chip>
            {SIZES.map((n) => (
              <Chip key={n} on={() => style(o, { fontSize: n }, "text size")}>
                {n}
              </Chip>
            ))}
          </Pop>
          <Pop label="Text style">
            <Toggle label="Bold" on={bold} set={() => style(o, { fontWeight: bold ? "normal" : "bold" }, "bold")} />
            <Toggle
              label="Italic"
              on={st.fontStyle === "italic"}
              set={() => style(o, { fontStyle: st.fontStyle === "italic" ? "normal" : "italic" }, "italic")}
            />
            <Toggle label="Underline" on={!!st.underline} set={() => style(o, { underline: !st.underline }, "underline")} />
            <Toggle label="Strikethrough" on={!!st.strikethrough} set={() => style(o, { strikethrough: !st.strikethrough }, "strikethrough")} />
          </Pop>
          <Pop label="Text align">
            {(["left", "center", "right"] as const).map((a) => (
              <Chip key={a} on={() => style(o, { textAlign: a }, "align")}>
                {a}
              </Chip>
            ))}
            {(["top", "middle", "bottom"] as const).map((a) => (
              <Chip key={a} on={() => style(o, { textVAlign: a }, "align")}>
                {a}
              </Chip>
            ))}
          </Pop>
        </>
      )}
      {SCALABLE.has(o.type) && (
        <Pop label="Scale">
          {(["s", "m", "l"] as Scale[]).map((k) => (
            <Chip
              key={k}
              label={`Scale ${k.toUpperCase()}`}
              on={() => {
                const r = rescale(o, k);
                update(o, { x: r.x, y: r.y, width: r.width, height: r.height, style: { ...st, fontSize: r.fontSize, scale: k } }, "scale");
              }}
            >
              {k.toUpperCase()}
            </Chip>
          ))}
        </Pop>
      )}
      <Pop label="Color">
        {o.type === "STICKY" ? (
          Object.entries(STICKY_COLORS).map(([k, [bg]]) => <Swatch key={k} c={bg} label="Sticky" on={() => style(o, { stickyColor: k }, "fill")} />)
        ) : o.type === "TEXT" ? (
          TEXT_COLORS.map((c) => <Swatch key={c} c={c} label="Text" on={() => style(o, { color: c }, "color")} />)
        ) : (
          <>
            <span className="w-full text-xs">Fill</span>
            {FILLS.map((c) => (
              <Swatch key={c} c={c} label="Fill" on={() => style(o, { fill: c }, "fill")} />
            ))}
            <span className="w-full text-xs">Border</span>
            {FILLS.map((c) => (
              <Swatch key={"b" + c} c={c} label="Border" on={() => style(o, { stroke: c }, "border")} />
            ))}
          </>
        )}
      </Pop>
      <Pop label="Link">
        <LinkField o={o} />
      </Pop>
      {o.type === "STICKY" && (
        <Pop label="Tag">
          <TagChooser o={o} />
        </Pop>
      )}
      <button onClick={() => meta(o, { votes: { ...(m.votes ?? {}), [me]: ((m.votes ?? {})[me] ?? 0) + 1 } }, "vote")}>Vote{votes ? ` ${votes}` : ""}</button>
      <Pop label="Reaction">
        {REACTIONS.map((e) => (
          <Chip key={e} label={`React ${e}`} on={() => update(o, { metadata: toggleReaction(m, e, me) }, "reaction")}>
            {e}
          </Chip>
        ))}
        <Chip on={() => update(o, { metadata: removeMyReactions(m, me) }, "reaction")}>Remove my reactions</Chip>
      </Pop>
      <button onClick={() => onComment({ x: o.x + o.width / 2, y: o.y - 60 }, o.id)}>Comment</button>
      <button onClick={() => update(o, { locked: true }, "lock")}>Lock</button>
      <button onClick={() => boardStore.getState().set({ rightPanelOpen: true, rightPanelTab: "ai" })}>Ask AI</button>
      <Pop label="More">
        <Chip on={() => boardStore.getState().duplicateSelection()}>Duplicate</Chip>
        <Chip on={() => boardStore.getState().copySelection()}>Copy</Chip>
        <Chip
          on={() => update(o, { zIndex: Math.max(1, Math.max(...[...boardStore.getState().objects.values()].map((x) => x.zIndex)) + 1) }, "bring to front")}
        >
          Bring to front
        </Chip>
        <Chip on={() => update(o, { zIndex: Math.min(-1, Math.min(...[...boardStore.getState().objects.values()].map((x) => x.zIndex)) - 1) }, "send to back")}>
          Send to back
        </Chip>
        <Chip on={() => update(o, { hidden: !o.hidden }, "hide")}>{o.hidden ? "Show" : "Hide"}</Chip>
        <Chip on={() => boardStore.getState().deleteSelection()}>Delete</Chip>
      </Pop>
    </>
  );
}

const WEIGHTS = Array.from({ length: 15 }, (_, i) => 1 + i / 2);
const CAPTION_SIZES = [12, 14, 16, 20, 24, 32, 48, 64];

function InsertShape({ o }: { o: BoardObject }) {
  const [all, setAll] = useState(false);
  const insert = (kind: string) => {
    const st = boardStore.getState();
    const r = insertOnLine(o, kind, st.objects, newObjectId);
    st.applyBatch(r.batch, "insert on line");
    boardStore.getState().setSelection([r.selectId]);
  };
  const label = (k: string) => (k === "text" ? "Text" : k === "sticky" ? "Sticky note" : (SHAPE_LABELS[k] ?? k));
  return (
    <>
      {(all ? SHAPE_KINDS : QUICK_INSERT).map((k) => (
        <Chip key={k} label={`Insert ${label(k)}`} on={() => insert(k)}>
          {label(k)}
        </Chip>
      ))}
      {!all && (
        <button onClick={() => setAll(true)} className="rounded px-1.5 py-0.5 underline">
          All shapes
        </button>
      )}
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
            <Chip
              key={c}
              label={`${end} ${c}`}
              on={() => style(o, end === "start" ? { startCap: c, startArrow: c !== "none" } : { endCap: c, endArrow: c !== "none" }, "line end")}
            >
              {c}
            </Chip>
          ))}
        </Pop>
      ))}
      <button
        onClick={() => {
          const swapped: Record<string, unknown> = {
            ...m,
            startObjectId: m.endObjectId,
            endObjectId: m.startObjectId,
            startAnchor: m.endAnchor,
            endAnchor: m.startAnchor,
            startPoint: m.endPoint,
            endPoint: m.startPoint,
          };
          for (const k of Object.keys(swapped)) if (swapped[k] === undefined) delete swapped[k];
          update(
            o,
            { metadata: swapped, style: { ...st, startArrow: st.endArrow ?? true, endArrow: st.startArrow ?? false, startCap: caps.end, endCap: caps.start } },
            "swap ends",
          );
        }}
      >
        Swap direction
      </button>
      <Pop label="Connector type">
        {WEIGHTS.map((w) => (
          <Chip key={w} label={`Weight ${w}`} on={() => style(o, { strokeWidth: w }, "weight")}>
            {w}
          </Chip>
        ))}
        {(
          [
            ["straight", "Straight"],
            ["elbow", "Elbowed"],
            ["curved", "Curved"],
          ] as const
        ).map(([r, l]) => (
          <Chip key={r} on={() => style(o, { routing: r }, "routing")}>
            {l}
          </Chip>
        ))}
        {(
          [
            ["solid", "Solid"],
            ["dashed", "Dashed"],
            ["dotted", "Dotted"],
          ] as const
        ).map(([d, l]) => (
          <Chip key={d} on={() => style(o, { dash: d, dashed: d !== "solid" }, "dash")}>
            {l}
          </Chip>
        ))}
        <Chip on={() => style(o, { lineJumps: !st.lineJumps }, "line jumps")}>Line jumps</Chip>
      </Pop>
      <Pop label="Line style">
        {LINE_COLORS.map((c) => (
          <Swatch key={c} c={c} label="Line" on={() => style(o, { stroke: c }, "line color")} />
        ))}
      </Pop>
      <input
        aria-label="Text…"
        placeholder="Text…"
        value={caption}
        onChange={(e) => setCaption(e.target.value)}
        className="w-24 rounded border border-border px-1"
        onKeyDown={(e) => e.key === "Enter" && (e.target as HTMLInputElement).blur()}
        onBlur={() => caption !== (st.label ?? "") && style(o, { label: caption || undefined }, "caption")}
      />
      {st.label && (
        <>
          <Pop label="Font">
            {["Sans", "Serif", "Mono"].map((f) => (
              <Chip key={f} on={() => style(o, { fontFamily: f }, "font")}>
                {f}
              </Chip>
            ))}
          </Pop>
          <Pop label="Text color">
            {TEXT_COLORS.map((c) => (
              <Swatch key={c} c={c} label="Text" on={() => style(o, { color: c }, "text color")} />
            ))}
          </Pop>
          <Pop label="Text size">
            <Chip
              on={() => {
                const { fontSize: _f, ...rest } = st;
                update(o, { style: rest }, "text size");
              }}
            >
              Auto
            </Chip>
            {CAPTION_SIZES.map((n) => (
              <Chip key={n} on={() => style(o, { fontSize: n }, "text size")}>
                {n}
              </Chip>
            ))}
          </Pop>
        </>
      )}
      <Pop label="Insert shape">
        <InsertShape o={o} />
      </Pop>
      <button onClick={() => update(o, { locked: !o.locked }, "lock")}>{o.locked ? "Unlock" : "Lock"}</button>
    </>
  );
}

export function Toolbar({ o, viewport, me, onComment }: { o: BoardObject; viewport: Viewport; me: string; onComment: CommentAt }) {
  const [openPop, setOpenPop] = useState<string | null>(null);
  const pop: [string | null, (l: string | null) => void] = [openPop, setOpenPop];
  const top = o.y * viewport.zoom + viewport.y;
  const below = top < 104;
  const left = Math.max(8, o.x * viewport.zoom + viewport.x);
  // Below a box it also clears the row of reaction chips (about 30 world units high).
  const y = below ? (o.y + o.height + (isLine(o) ? 0 : 30)) * viewport.zoom + viewport.y + 28 : top - 52;
  return (
    <div
      role="toolbar"
      aria-label={isLine(o) ? "Connector toolbar" : "Object toolbar"}
      data-no-board
      className="absolute z-10 flex items-center gap-1 rounded-lg border border-border bg-surface px-1 py-0.5 text-xs text-text shadow-lg"
      style={{ left, top: Math.max(4, y) }}
      onPointerDown={(e) => e.stopPropagation()}
    >
      <OpenPop.Provider value={pop}>{isLine(o) ? <LineTools key={o.id} o={o} /> : <BoxTools o={o} me={me} onComment={onComment} />}</OpenPop.Provider>
    </div>
  );
}

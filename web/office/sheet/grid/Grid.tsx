// The windowed grid: only visible rows (140 px margin) and columns (384 px margin) plus frozen ones
// are in the DOM; merges, selections, remote frames, the fill preview and charts are overlays.
import { useCallback, useLayoutEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent, type ReactElement } from "react";
import { cellKey, colName, GRID_ROWS, inArea, normArea, type Area } from "../formula/refs";
import { cellLook, ruleLimits, type RuleLimits } from "../edit/conditional";
import { fillDirection } from "../edit/fill";
import { isChecked } from "../edit/validation";
import type { CellData } from "../model/cell";
import { CellView } from "./CellView";
import { ChartPanel } from "./ChartPanel";
import type { SheetController } from "./controller";
import { clampSize, COL_HEADER_H, columnOffsets, rowOffsets, ROW_HEADER_W, visibleLines, COL_MARGIN, ROW_MARGIN } from "./geometry";
import { areaRect, cellAt, clipArea, frozenH, frozenW, panes, screenX, screenY, scrollSize, type Layout, type Pane } from "./layout";
import { lastArea, type Selection } from "./selection";

export interface RemoteSelection {
  id: number;
  r: number;
  c: number;
  name: string;
  color: string;
}

export interface GridApi {
  scrollToCell(r: number, c: number, third?: boolean): void;
  focus(): void;
}

interface Props {
  ctrl: SheetController;
  version: number;
  sel: Selection;
  canWrite: boolean;
  editing: { r: number; c: number; text: string } | null;
  /** A list rule's choices: the editor is a drop-down. */
  editChoices?: string[] | null;
  /** A date rule: the editor is a date field. */
  editDate?: boolean;
  remote: RemoteSelection[];
  apiRef: { current: GridApi | null };
  onSelect(r: number, c: number, how: "new" | "extend" | "toggle"): void;
  onDragTo(r: number, c: number): void;
  onStartEdit(): void;
  onEditText(text: string): void;
  onEditKey(e: React.KeyboardEvent<HTMLElement>): void;
  onEditBlur(): void;
  onFill(area: Area, r: number, c: number): void;
  onToggleCheck(r: number, c: number): void;
  onKeyDown(e: React.KeyboardEvent<HTMLDivElement>): void;
}

/** The same object for as long as its content is the same: the controller reads fresh copies from
 *  the book on every render, and what is derived from them should not be worked out again each time. */
function useByContent<T>(value: T): T {
  const json = JSON.stringify(value);
  const kept = useRef({ json, value });
  if (kept.current.json !== json) kept.current = { json, value };
  return kept.current.value;
}

export function Grid(p: Props) {
  const { ctrl, sel, canWrite } = p;
  const scroller = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ w: 1000, h: 600 });
  const [scroll, setScroll] = useState({ top: 0, left: 0 });
  const [fillTo, setFillTo] = useState<{ r: number; c: number } | null>(null);
  const [resize, setResize] = useState<{ kind: "col" | "row"; i: number; start: number; base: number; now: number } | null>(null);
  const dragging = useRef(false);

  const sheet = ctrl.active;
  const view = ctrl.book.view(sheet);
  const colWidths = useByContent(view.colWidths);
  const rowHeights = useByContent(view.rowHeights);
  const filter = view.filterText.trim().toLowerCase();

  // Rows a filter hides: everything but row 1 and rows with a matching displayed value.
  const hidden = useMemo(() => {
    if (!filter) return undefined;
    const shown = new Set<number>([0]);
    ctrl.book.index.forEach(sheet, (r, c) => {
      if (!shown.has(r) && ctrl.shown(r, c).toLowerCase().includes(filter)) shown.add(r);
    });
    const out = new Set<number>();
    for (let r = 0; r < GRID_ROWS; r++) if (!shown.has(r)) out.add(r);
    return out;
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the controller changes in place; the version says when
  }, [ctrl, filter, sheet, p.version]);

  const widths = useMemo(() => {
    const w = { ...colWidths };
    if (resize?.kind === "col") w[resize.i] = clampSize(resize.now);
    return w;
  }, [colWidths, resize]);
  const heights = useMemo(() => {
    const h = { ...rowHeights };
    if (resize?.kind === "row") h[resize.i] = clampSize(resize.now);
    return h;
  }, [rowHeights, resize]);
  const colX = useMemo(() => columnOffsets(widths), [widths]);
  const rowY = useMemo(() => rowOffsets(heights, hidden), [heights, hidden]);

  const layout: Layout = { colX, rowY, fr: view.freezeAt?.r ?? 0, fc: view.freezeAt?.c ?? 0, scrollTop: scroll.top, scrollLeft: scroll.left };
  const fw = frozenW(layout);
  const fh = frozenH(layout);
  const bodyW = Math.max(0, size.w - ROW_HEADER_W - fw);
  const bodyH = Math.max(0, size.h - COL_HEADER_H - fh);
  const [c1, c2] = visibleLines(colX, layout.fc, colX[layout.fc] + scroll.left, colX[layout.fc] + scroll.left + bodyW, COL_MARGIN);
  const [r1, r2] = visibleLines(rowY, layout.fr, rowY[layout.fr] + scroll.top, rowY[layout.fr] + scroll.top + bodyH, ROW_MARGIN);
  const frozenCols = Array.from({ length: layout.fc }, (_, i) => i);
  const frozenRows = Array.from({ length: layout.fr }, (_, i) => i);
  const cols = [...frozenCols, ...Array.from({ length: c2 - c1 + 1 }, (_, i) => c1 + i)];
  const rows = [...frozenRows, ...Array.from({ length: r2 - r1 + 1 }, (_, i) => r1 + i)].filter((r) => rowY[r + 1] > rowY[r]);

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const measure = () => setSize({ w: el.clientWidth || 1000, h: el.clientHeight || 600 });
    measure();
    if (typeof ResizeObserver !== "function") return;
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    return () => ro.disconnect();
  }, []);

  p.apiRef.current = {
    scrollToCell(r, c, third) {
      const el = scroller.current;
      if (!el) return;
      if (r >= layout.fr) {
        const y = rowY[r] - rowY[layout.fr];
        if (third) el.scrollTop = Math.max(0, y - bodyH / 3);
        else if (y < scroll.top) el.scrollTop = y;
        else if (y + (rowY[r + 1] - rowY[r]) > scroll.top + bodyH) el.scrollTop = y + (rowY[r + 1] - rowY[r]) - bodyH;
      }
      if (c >= layout.fc) {
        const x = colX[c] - colX[layout.fc];
        if (x < scroll.left) el.scrollLeft = x;
        else if (x + (colX[c + 1] - colX[c]) > scroll.left + bodyW) el.scrollLeft = x + (colX[c + 1] - colX[c]) - bodyW;
      }
      setScroll({ top: el.scrollTop, left: el.scrollLeft });
    },
    focus: () => scroller.current?.focus(),
  };

  const merges = useByContent(filter ? [] : ctrl.merges());
  const covered = useMemo(() => {
    const s = new Set<number>();
    for (const m of merges) for (let r = m.r1; r <= m.r2; r++) for (let c = m.c1; c <= m.c2; c++) if (r !== m.r1 || c !== m.c1) s.add(cellKey(r, c));
    return s;
  }, [merges]);

  const rules = useByContent(ctrl.cfRules());
  const limits = useMemo(() => {
    const m = new Map<string, RuleLimits | null>();
    for (const rule of rules)
      if (rule.kind === "dataBar" || rule.kind === "colorScale")
        m.set(
          rule.id,
          ruleLimits(rule, (r, c) => ctrl.value(r, c)),
        );
    return m;
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the controller changes in place; the version says when
  }, [ctrl, rules, p.version]);
  const checkboxes = ctrl.validations().filter((v) => v.kind === "checkbox");

  const point = (e: { clientX: number; clientY: number }) => {
    const rect = scroller.current!.getBoundingClientRect();
    return { x: e.clientX - rect.left, y: e.clientY - rect.top };
  };

  const onPointerDown = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (e.button !== 0) return;
    const { x, y } = point(e);
    const at = cellAt(layout, x, y);
    if (y < COL_HEADER_H && at.c >= 0) {
      const right = screenX(layout, at.c) + (colX[at.c + 1] - colX[at.c]);
      if (canWrite && Math.abs(x - right) <= 5) {
        setResize({ kind: "col", i: at.c, start: x, base: colX[at.c + 1] - colX[at.c], now: colX[at.c + 1] - colX[at.c] });
        (e.target as Element).setPointerCapture?.(e.pointerId);
        return;
      }
      p.onSelect(0, at.c, "new");
      p.onDragTo(GRID_ROWS - 1, at.c);
      return;
    }
    if (x < ROW_HEADER_W && at.r >= 0) {
      const bottom = screenY(layout, at.r) + (rowY[at.r + 1] - rowY[at.r]);
      if (canWrite && Math.abs(y - bottom) <= 4) {
        setResize({ kind: "row", i: at.r, start: y, base: rowY[at.r + 1] - rowY[at.r], now: rowY[at.r + 1] - rowY[at.r] });
        (e.target as Element).setPointerCapture?.(e.pointerId);
        return;
      }
      p.onSelect(at.r, 0, "new");
      p.onDragTo(at.r, 255);
      return;
    }
    if (at.r < 0 || at.c < 0) return;
    const m = merges.find((mm) => inArea(mm, at.r, at.c));
    const target = m ? { r: m.r1, c: m.c1 } : at;
    p.onSelect(target.r, target.c, e.shiftKey ? "extend" : e.ctrlKey || e.metaKey ? "toggle" : "new");
    dragging.current = !e.shiftKey && !e.ctrlKey && !e.metaKey;
  };

  const onPointerMove = (e: ReactPointerEvent<HTMLDivElement>) => {
    const { x, y } = point(e);
    if (resize) {
      const d = (resize.kind === "col" ? x : y) - resize.start;
      setResize({ ...resize, now: resize.base + d });
      return;
    }
    if (fillTo) {
      setFillTo(cellAt(layout, Math.max(x, ROW_HEADER_W), Math.max(y, COL_HEADER_H)));
      return;
    }
    if (dragging.current && e.buttons & 1) {
      const at = cellAt(layout, Math.max(x, ROW_HEADER_W), Math.max(y, COL_HEADER_H));
      p.onDragTo(at.r, at.c);
    }
  };

  const onPointerUp = () => {
    dragging.current = false;
    if (resize) {
      const key = resize.kind === "col" ? "colWidths" : "rowHeights";
      ctrl.book.setView(sheet, { [key]: { ...view[key], [resize.i]: clampSize(resize.now) } });
      setResize(null);
    }
    if (fillTo) {
      p.onFill(lastArea(sel), fillTo.r, fillTo.c);
      setFillTo(null);
    }
  };

  const onDoubleClick = (e: React.MouseEvent<HTMLDivElement>) => {
    const { x, y } = point(e);
    const at = cellAt(layout, x, y);
    if (y < COL_HEADER_H && at.c >= 0) {
      if (!canWrite) return;
      const next = { ...view.colWidths };
      delete next[at.c];
      ctrl.book.setView(sheet, { colWidths: next });
      return;
    }
    if (at.r >= 0 && at.c >= 0 && canWrite) p.onStartEdit();
  };

  const toggleRef = useRef(p.onToggleCheck);
  toggleRef.current = p.onToggleCheck;
  const onToggle = useCallback((r: number, c: number) => toggleRef.current(r, c), []);
  // Cells are placed with the scroll offsets left out; each pane's content moves as one.
  const still: Layout = { ...layout, scrollTop: 0, scrollLeft: 0 };
  const drawCell = (r: number, c: number, data: CellData | undefined, rect: { left: number; top: number; width: number; height: number }, key: string) => {
    const s = data?.s;
    const v = ctrl.value(r, c);
    const text = ctrl.shown(r, c);
    const look = rules.length ? cellLook(rules, limits, r, c, v) : {};
    const check = checkboxes.find((rule) => inArea(rule, r, c));
    return (
      <CellView
        key={key}
        name={`${colName(c)}${r + 1}`}
        r={r}
        c={c}
        {...rect}
        text={text}
        bold={s?.b}
        italic={s?.i}
        color={s?.color}
        bg={look.bg ?? s?.bg}
        align={s?.align ?? (typeof v === "number" ? "right" : "left")}
        error={text.startsWith("#")}
        barFraction={look.bar?.fraction}
        barColor={look.bar?.color}
        checked={check ? isChecked(data?.v ?? "") : undefined}
        canWrite={canWrite}
        onToggle={onToggle}
      />
    );
  };

  const paneList = panes(layout);
  const inside = (x: number, [lo, hi]: [number, number]) => x >= lo && x <= hi;
  const cellsOf = (pane: Pane) => {
    const out: ReactElement[] = [];
    const prs = rows.filter((r) => inside(r, pane.rows));
    const pcs = cols.filter((c) => inside(c, pane.cols));
    for (const r of prs) {
      for (const c of pcs) {
        if (covered.has(cellKey(r, c))) continue;
        const m = merges.find((mm) => mm.r1 === r && mm.c1 === c);
        out.push(drawCell(r, c, ctrl.book.cell(sheet, r, c), areaRect(still, m ?? { r1: r, c1: c, r2: r, c2: c }), `${r},${c}`));
      }
    }
    // Merged ranges whose top-left lies outside the drawn window still show.
    for (const m of merges) {
      if (!inside(m.r1, pane.rows) || !inside(m.c1, pane.cols) || (prs.includes(m.r1) && pcs.includes(m.c1))) continue;
      if (m.r2 < (prs[0] ?? 0) || m.c2 < (pcs[0] ?? 0)) continue;
      out.push(drawCell(m.r1, m.c1, ctrl.book.cell(sheet, m.r1, m.c1), areaRect(still, m), `m${m.r1},${m.c1}`));
    }
    return out;
  };

  const last = normArea(lastArea(sel));
  const lastRect = areaRect(layout, last);
  let preview: Area | null = null;
  if (fillTo) {
    const d = fillDirection(last, fillTo.r, fillTo.c);
    preview = normArea({
      r1: d.dr < 0 ? last.r1 + d.dr : last.r1,
      c1: d.dc < 0 ? last.c1 + d.dc : last.c1,
      r2: d.dr > 0 ? last.r2 + d.dr : last.r2,
      c2: d.dc > 0 ? last.c2 + d.dc : last.c2,
    });
  }
  const activeMerge = merges.find((m) => m.r1 === sel.active.r && m.c1 === sel.active.c);
  const activeRect = areaRect(layout, activeMerge ?? { r1: sel.active.r, c1: sel.active.c, r2: sel.active.r, c2: sel.active.c });
  const scrollArea = scrollSize(layout);
  const editorProps = {
    autoFocus: true,
    "aria-label": "Cell editor",
    style: { left: activeRect.left, top: activeRect.top, minWidth: activeRect.width, height: activeRect.height },
    value: p.editing?.text ?? "",
    onChange: (e: { target: { value: string } }) => p.onEditText(e.target.value),
    onKeyDown: p.onEditKey,
    onBlur: p.onEditBlur,
    onPointerDown: (e: { stopPropagation(): void }) => e.stopPropagation(),
  };

  return (
    <div
      ref={scroller}
      role="grid"
      aria-label="Spreadsheet grid"
      tabIndex={0}
      className="relative min-h-0 min-w-0 flex-1 overflow-auto bg-background outline-none"
      onScroll={(e) => setScroll({ top: e.currentTarget.scrollTop, left: e.currentTarget.scrollLeft })}
      onKeyDown={p.onKeyDown}
    >
      <div
        className="sticky left-0 top-0 overflow-hidden select-none"
        style={{ width: size.w, height: size.h }}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onDoubleClick={onDoubleClick}
      >
        {paneList.map((pane) => {
          const rect = (a: Area) => {
            const part = clipArea(a, pane);
            return part ? areaRect(still, part) : null;
          };
          const sx = pane.cols[0] >= layout.fc ? scroll.left : 0;
          const sy = pane.rows[0] >= layout.fr ? scroll.top : 0;
          const frames: ReactElement[] = [];
          if (sel.areas.length > 1 || last.r1 !== last.r2 || last.c1 !== last.c2) {
            sel.areas.forEach((a, i) => {
              const at = rect(normArea(a));
              if (at) frames.push(<div key={`s${i}`} className="absolute border border-primary bg-primary/10" style={at} />);
            });
          }
          const act = rect(activeMerge ?? { r1: sel.active.r, c1: sel.active.c, r2: sel.active.r, c2: sel.active.c });
          if (act) frames.push(<div key="active" data-active-cell className="absolute border-2 border-primary" style={act} />);
          const pre = preview && rect(preview);
          if (pre) frames.push(<div key="fill" className="absolute border-2 border-dashed border-primary" style={pre} />);
          for (const u of p.remote) {
            const at = rect({ r1: u.r, c1: u.c, r2: u.r, c2: u.c });
            if (!at) continue;
            frames.push(
              <div key={`u${u.id}`} className="absolute border-2" style={{ ...at, borderColor: u.color }}>
                <span className="absolute left-0 top-0 whitespace-nowrap px-1 text-[10px] text-white" style={{ background: u.color }}>
                  {u.name}
                </span>
              </div>,
            );
          }
          return (
            <div key={pane.key} className="absolute overflow-hidden" style={pane.box}>
              <div className="absolute" style={{ left: -pane.box.left, top: -pane.box.top, transform: `translate(${-sx}px, ${-sy}px)` }}>
                {cellsOf(pane)}
                <div className="pointer-events-none">{frames}</div>
              </div>
            </div>
          );
        })}
        {canWrite ? (
          <div
            title="Drag to fill"
            aria-label="Drag to fill"
            className="absolute h-2 w-2 cursor-crosshair bg-primary"
            style={{ left: lastRect.left + lastRect.width - 4, top: lastRect.top + lastRect.height - 4 }}
            onPointerDown={(e) => {
              e.stopPropagation();
              (e.target as Element).setPointerCapture?.(e.pointerId);
              setFillTo({ r: last.r2, c: last.c2 });
            }}
          />
        ) : null}
        <div className="pointer-events-none absolute overflow-hidden" style={{ left: ROW_HEADER_W, top: COL_HEADER_H, right: 0, bottom: 0 }}>
          {ctrl.book.charts(sheet).map((ch) => {
            const at = areaRect(layout, { r1: ch.r1, c1: ch.c1, r2: ch.r1, c2: ch.c1 });
            return <ChartPanel key={ch.id} ctrl={ctrl} chart={ch} left={at.left - ROW_HEADER_W} top={at.top - COL_HEADER_H} canWrite={canWrite} />;
          })}
        </div>
        {p.editing ? (
          p.editChoices ? (
            <select {...editorProps} className="absolute z-20 border-2 border-primary bg-background text-sm outline-none">
              {[...new Set(["", p.editing.text, ...p.editChoices])].map((o) => (
                <option key={o} value={o}>
                  {o}
                </option>
              ))}
            </select>
          ) : (
            <input
              {...editorProps}
              type={p.editDate ? "date" : "text"}
              className="absolute z-20 border-2 border-primary bg-background px-1 text-sm outline-none"
            />
          )
        ) : null}
        <Headers layout={layout} cols={cols} rows={rows} sel={sel} width={size.w} height={size.h} />
      </div>
      <div style={{ width: scrollArea.width, height: Math.max(0, scrollArea.height - size.h) }} />
    </div>
  );
}

function Headers({
  layout,
  cols,
  rows,
  sel,
  width,
  height,
}: {
  layout: Layout;
  cols: number[];
  rows: number[];
  sel: Selection;
  width: number;
  height: number;
}) {
  const a = normArea(lastArea(sel));
  const fw = frozenW(layout);
  const fh = frozenH(layout);
  const colHeads = (frozen: boolean, left: number) =>
    cols
      .filter((c) => c < layout.fc === frozen)
      .map((c) => (
        <div
          key={c}
          role="columnheader"
          className={`absolute border-r border-border text-center text-xs leading-[28px] ${c >= a.c1 && c <= a.c2 ? "bg-primary/15 font-semibold" : ""}`}
          style={{ left: screenX(layout, c) - left, width: layout.colX[c + 1] - layout.colX[c], height: COL_HEADER_H }}
        >
          {colName(c)}
        </div>
      ));
  const rowHeads = (frozen: boolean, top: number) =>
    rows
      .filter((r) => r < layout.fr === frozen)
      .map((r) => (
        <div
          key={r}
          role="rowheader"
          className={`absolute w-full border-b border-border text-center text-xs ${r >= a.r1 && r <= a.r2 ? "bg-primary/15 font-semibold" : ""}`}
          style={{ top: screenY(layout, r) - top, height: layout.rowY[r + 1] - layout.rowY[r], lineHeight: `${layout.rowY[r + 1] - layout.rowY[r]}px` }}
        >
          {r + 1}
        </div>
      ));
  const bar = "absolute overflow-hidden bg-surface-elevated";
  return (
    <>
      <div className={`${bar} border-b border-border`} style={{ left: ROW_HEADER_W, top: 0, width: fw, height: COL_HEADER_H }}>
        {colHeads(true, ROW_HEADER_W)}
      </div>
      <div
        className={`${bar} border-b border-border`}
        style={{ left: ROW_HEADER_W + fw, top: 0, width: Math.max(0, width - ROW_HEADER_W - fw), height: COL_HEADER_H }}
      >
        {colHeads(false, ROW_HEADER_W + fw)}
      </div>
      <div className={`${bar} border-r border-border`} style={{ left: 0, top: COL_HEADER_H, width: ROW_HEADER_W, height: fh }}>
        {rowHeads(true, COL_HEADER_H)}
      </div>
      <div
        className={`${bar} border-r border-border`}
        style={{ left: 0, top: COL_HEADER_H + fh, width: ROW_HEADER_W, height: Math.max(0, height - COL_HEADER_H - fh) }}
      >
        {rowHeads(false, COL_HEADER_H + fh)}
      </div>
      <div className="absolute left-0 top-0 border-b border-r border-border bg-surface-elevated" style={{ width: ROW_HEADER_W, height: COL_HEADER_H }} />
    </>
  );
}

// Geometry of the Gantt chart, from tasks to pixels. No drawing here: the SVG view only paints
// what this returns, so every number can be checked in a table.
import { addDays, dayDiff, isoWeek, localDay, monthLabel, startOfDay } from "./dates";
import type { Task, TaskStatus } from "./tasks";

export const LABEL_WIDTH = 240;
export const ROW_HEIGHT = 39;
export const CURVE_OUT = 14;
export const PRESETS = { Week: 24, Month: 12, Quarter: 5 } as const;
export type Preset = keyof typeof PRESETS;
export const GROUP_COLOURS = ["#6366f1", "#0ea5e9", "#10b981", "#f59e0b", "#ef4444", "#8b5cf6", "#ec4899", "#14b8a6"];
const STATUS_GROUP_ORDER: TaskStatus[] = ["in_progress", "in_review", "todo", "backlog", "blocked", "done"];

export type RowKind = "bar" | "milestone" | "unscheduled";
export interface TaskRow {
  task: Task;
  kind: RowKind;
  start: Date | null;
  end: Date | null;
}

/** Step 1: what each task is drawn as. */
export function taskRow(task: Task): TaskRow {
  const s = localDay(task.startDate);
  const d = localDay(task.dueDate);
  if (!s && !d) return { task, kind: "unscheduled", start: null, end: null };
  if (!s) return { task, kind: "milestone", start: d, end: d };
  if (!d || d < s) return { task, kind: "bar", start: s, end: addDays(s, 2) };
  if (d.getTime() === s.getTime()) return { task, kind: "milestone", start: s, end: s };
  return { task, kind: "bar", start: s, end: d };
}

/** Progress shown on a bar: 100 when done, else elapsed share of the plan capped at 95. */
export function taskProgress(task: Pick<Task, "status" | "startDate" | "dueDate">, today: Date): number {
  if (task.status === "done") return 100;
  const s = localDay(task.startDate);
  const d = localDay(task.dueDate);
  if (!s || !d || d <= s) return 0;
  const p = Math.round((dayDiff(s, startOfDay(today)) / dayDiff(s, d)) * 100);
  return Math.min(95, Math.max(0, p));
}

export function isOverdue(task: Pick<Task, "status" | "dueDate">, today: Date): boolean {
  const d = localDay(task.dueDate);
  return task.status !== "done" && !!d && d < startOfDay(today);
}

/** Step 3: the visible day range, shifted by whole 30-day steps. */
export function timelineRange(
  rows: readonly TaskRow[],
  project: { startDate?: string | null; targetDate?: string | null },
  today: Date,
  shift = 0,
): { start: Date; end: Date; days: number } {
  const t = startOfDay(today);
  const starts = [t, ...rows.filter((r) => r.start).map((r) => r.start!)];
  const ends = [t, ...rows.filter((r) => r.end).map((r) => r.end!)];
  const ps = localDay(project.startDate);
  const pt = localDay(project.targetDate);
  if (ps) starts.push(ps);
  if (pt) ends.push(pt);
  const min = new Date(Math.min(...starts.map((d) => d.getTime())));
  const max = new Date(Math.max(...ends.map((d) => d.getTime())));
  const start = addDays(min, -3 + shift * 30);
  const end = addDays(max, 7 + shift * 30);
  return { start, end, days: Math.max(1, dayDiff(start, end) + 1) };
}

/** Step 4: the day width actually drawn, so the chart always fills the width. */
export function effectiveDayWidth(chosen: number, width: number, days: number): number {
  return Math.max(chosen, (width - LABEL_WIDTH) / days);
}
export const fitDayWidth = (width: number, days: number) => Math.max(4, Math.floor((width - LABEL_WIDTH) / days));
export const zoomOut = (w: number) => Math.max(4, w - 4);
export const zoomIn = (w: number) => Math.min(64, w + 4);
export const headerHeight = (preset: Preset) => (preset === "Week" ? 76 : 53);

export interface Group {
  key: string;
  label: string;
  colour: string;
  rows: TaskRow[];
  /** Summary bar over the scheduled rows; null for the unscheduled group. */
  start: Date | null;
  end: Date | null;
}

/** Step 5: phases when milestones exist (or asked), else statuses; unscheduled last. */
export function groupRows(rows: readonly TaskRow[], milestones: ReadonlyArray<{ id: string; name: string }>, mode: "phases" | "status"): Group[] {
  const scheduled = rows.filter((r) => r.kind !== "unscheduled");
  const groups: Group[] = [];
  if (mode === "phases" && milestones.length > 0) {
    const known = new Set(milestones.map((m) => m.id));
    milestones.forEach((m, i) =>
      groups.push(
        makeGroup(
          m.id,
          `${i + 1}. ${m.name}`,
          GROUP_COLOURS[i % 8],
          scheduled.filter((r) => r.task.milestoneId === m.id),
        ),
      ),
    );
    const n = milestones.length;
    groups.push(
      makeGroup(
        "other",
        `${n + 1}. Other`,
        GROUP_COLOURS[n % 8],
        scheduled.filter((r) => !r.task.milestoneId || !known.has(r.task.milestoneId)),
      ),
    );
  } else {
    STATUS_GROUP_ORDER.forEach((s, i) =>
      groups.push(
        makeGroup(
          s,
          s.replace(/_/g, " ").replace(/\b\w/g, (c) => c.toUpperCase()),
          GROUP_COLOURS[i % 8],
          scheduled.filter((r) => r.task.status === s),
        ),
      ),
    );
  }
  const unscheduled = rows.filter((r) => r.kind === "unscheduled");
  groups.push({ key: "unscheduled", label: "Unscheduled", colour: "#94a3b8", rows: unscheduled, start: null, end: null });
  return groups.filter((g) => g.rows.length > 0);
}

function makeGroup(key: string, label: string, colour: string, rows: TaskRow[]): Group {
  const sorted = [...rows].sort((a, b) => a.start!.getTime() - b.start!.getTime());
  const start = sorted.length ? new Date(Math.min(...sorted.map((r) => r.start!.getTime()))) : null;
  const end = sorted.length ? new Date(Math.max(...sorted.map((r) => r.end!.getTime()))) : null;
  return { key, label, colour, rows: sorted, start, end };
}

export interface HeaderCell {
  label: string;
  x: number;
  width: number;
}
export interface DayCell {
  x: number;
  label: string;
  weekend: boolean;
  date: Date;
}

/** Step 6: month spans, ISO week spans (Week mode) and day cells. */
export function headerCells(start: Date, days: number, dayWidth: number, preset: Preset) {
  const months: HeaderCell[] = [];
  const weeks: Array<HeaderCell & { first: Date; last: Date }> = [];
  const dayCells: DayCell[] = [];
  const letters = ["S", "M", "T", "W", "T", "F", "S"];
  for (let i = 0; i < days; i++) {
    const d = addDays(start, i);
    const x = i * dayWidth;
    const ml = monthLabel(d);
    const lastMonth = months[months.length - 1];
    if (lastMonth && lastMonth.label === ml) lastMonth.width += dayWidth;
    else months.push({ label: ml, x, width: dayWidth });
    if (preset === "Week") {
      const wl = `W${isoWeek(d)}`;
      const lastWeek = weeks[weeks.length - 1];
      if (lastWeek && lastWeek.label === wl && d.getDay() !== 1) {
        lastWeek.width += dayWidth;
        lastWeek.last = d;
      } else weeks.push({ label: wl, x, width: dayWidth, first: d, last: d });
    }
    const weekend = d.getDay() === 0 || d.getDay() === 6;
    const label = preset === "Week" ? letters[d.getDay()] : dayWidth >= 10 || d.getDate() === 1 ? String(d.getDate()) : "";
    dayCells.push({ x, label, weekend, date: d });
  }
  return { months, weeks, days: dayCells };
}

export interface BarGeom {
  taskId: string;
  kind: "bar" | "milestone";
  x: number;
  y: number;
  width: number;
  progress: number;
  overdue: boolean;
  showTitle: boolean;
}
export type LineItem =
  | { type: "group"; group: Group; y: number; collapsed: boolean; summary: { x: number; width: number } | null }
  | { type: "task"; row: TaskRow; y: number; bar: BarGeom | null };

/**
 * The lines (ascending `y`, each ROW_HEIGHT tall) that meet the band from `top` to `top + height`
 * grown by `overscan` on both sides: the rows a scrolled chart draws.
 */
export function linesInView<L extends { y: number }>(lines: readonly L[], top: number, height: number, overscan: number): L[] {
  const from = top - overscan,
    to = top + height + overscan;
  // The first line ending below the band's top.
  let lo = 0,
    hi = lines.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (lines[mid]!.y + ROW_HEIGHT <= from) lo = mid + 1;
    else hi = mid;
  }
  let end = lo;
  while (end < lines.length && lines[end]!.y < to) end++;
  return lines.slice(lo, end);
}

/** The cells (`x` ascending, each `width(c)` wide) that meet the band from `left` to `right`: the ticks a scrolled chart draws. */
export function cellsInView<C extends { x: number }>(cells: readonly C[], width: (c: C) => number, left: number, right: number): C[] {
  return cells.filter((c) => c.x + width(c) > left && c.x < right);
}

export interface Layout {
  start: Date;
  days: number;
  dayWidth: number;
  chartWidth: number;
  headerHeight: number;
  height: number;
  lines: LineItem[];
  todayX: number;
  bars: Map<string, BarGeom>;
}

export interface LayoutInput {
  tasks: readonly Task[];
  milestones: ReadonlyArray<{ id: string; name: string }>;
  project: { startDate?: string | null; targetDate?: string | null };
  today: Date;
  shift: number;
  preset: Preset;
  /** Pixels per day the user chose (preset or zoom). */
  chosenDayWidth: number;
  width: number;
  grouping: "phases" | "status";
  collapsed: ReadonlySet<string>;
}

/** Steps 1–6 together: every line of the chart with its y and its bar. */
export function layoutTimeline(inp: LayoutInput): Layout {
  const rows = inp.tasks.map(taskRow);
  const range = timelineRange(rows, inp.project, inp.today, inp.shift);
  const dayWidth = effectiveDayWidth(inp.chosenDayWidth, inp.width, range.days);
  const hh = headerHeight(inp.preset);
  const xOf = (d: Date) => dayDiff(range.start, d) * dayWidth;
  const lines: LineItem[] = [];
  const bars = new Map<string, BarGeom>();
  let y = 0;
  for (const g of groupRows(rows, inp.milestones, inp.grouping)) {
    const collapsed = inp.collapsed.has(g.key);
    const summary = g.start && g.end ? { x: xOf(g.start), width: (dayDiff(g.start, g.end) + 1) * dayWidth } : null;
    lines.push({ type: "group", group: g, y, collapsed, summary });
    y += ROW_HEIGHT;
    if (collapsed) continue;
    for (const r of g.rows) {
      let bar: BarGeom | null = null;
      if (r.kind !== "unscheduled") {
        const span = r.kind === "milestone" ? 1 : dayDiff(r.start!, r.end!) + 1;
        bar = {
          taskId: r.task.id,
          kind: r.kind,
          x: xOf(r.start!),
          y,
          width: span * dayWidth,
          progress: taskProgress(r.task, inp.today),
          overdue: isOverdue(r.task, inp.today),
          showTitle: dayWidth >= 16,
        };
        bars.set(r.task.id, bar);
      }
      lines.push({ type: "task", row: r, y, bar });
      y += ROW_HEIGHT;
    }
  }
  return {
    start: range.start,
    days: range.days,
    dayWidth,
    chartWidth: range.days * dayWidth,
    headerHeight: hh,
    height: y,
    lines,
    todayX: xOf(startOfDay(inp.today)),
    bars,
  };
}

/** Step 7: an arrow from the end of the predecessor's bar to the start of the dependent bar. */
export function dependencyPath(from: BarGeom, to: BarGeom): string {
  const x1 = from.kind === "milestone" ? from.x + from.width / 2 : from.x + from.width;
  const y1 = from.y + ROW_HEIGHT / 2;
  const x2 = to.kind === "milestone" ? to.x + to.width / 2 : to.x;
  const y2 = to.y + ROW_HEIGHT / 2;
  return `M ${x1} ${y1} C ${x1 + CURVE_OUT} ${y1}, ${x2 - CURVE_OUT} ${y2}, ${x2} ${y2}`;
}

export interface DependencyLink {
  from: string;
  to: string;
}
export function dependencyPaths(links: readonly DependencyLink[], bars: ReadonlyMap<string, BarGeom>) {
  const out: Array<{ key: string; d: string }> = [];
  for (const l of links) {
    const a = bars.get(l.from);
    const b = bars.get(l.to);
    if (a && b) out.push({ key: `${l.from}>${l.to}`, d: dependencyPath(a, b) });
  }
  return out;
}

/** Step 2: status set and one assignee. */
export function filterTasks(tasks: readonly Task[], statuses: ReadonlySet<string>, assignee: string | null): Task[] {
  return tasks.filter((t) => (statuses.size === 0 || statuses.has(t.status)) && (!assignee || t.assigneeId === assignee));
}

/** Dependencies are asked for every task only on small projects. */
export const DEPENDENCY_ALL_LIMIT = 60;
export function dependencyTaskIds(tasks: readonly Task[], selected: string | null): string[] {
  if (tasks.length <= DEPENDENCY_ALL_LIMIT) return tasks.map((t) => t.id);
  return selected ? [selected] : [];
}

/** "{n}d overdue" when the due day has passed and the task is open, else "{n}d left". */
export function dueText(task: Pick<Task, "status" | "dueDate">, today: Date): string | null {
  if (!task.dueDate) return null;
  const n = dayDiff(startOfDay(today), localDay(task.dueDate)!);
  return n < 0 && task.status !== "done" ? `${-n}d overdue` : `${Math.max(0, n)}d left`;
}

/** Padding between a bar's edge (or its percentage) and a label. */
export const LABEL_PAD = 6;

export interface BarLabel {
  /** The text drawn: the whole title, or its start and "…" when no side has room. */
  text: string;
  x: number;
  anchor: "start" | "end";
  /** Drawn over the bar or beside it on the chart's background. */
  inside: boolean;
  /** Wholly over the bar's progress fill (light text there); elsewhere the text takes the page's colour. */
  onFill: boolean;
}

/** `text` cut to fit `room` pixels with a final "…" (the empty text when not even that fits). */
export function ellipsize(text: string, room: number, measure: (s: string) => number): string {
  if (measure(text) <= room) return text;
  let n = text.length;
  while (n > 0 && measure(text.slice(0, n).trimEnd() + "…") > room) n--;
  return n > 0 ? text.slice(0, n).trimEnd() + "…" : "";
}

/**
 * Where a bar's title goes: inside the bar when it fits whole; else beside it, right of the
 * percentage when the chart has room there, else left of the bar; else inside, cut with "…".
 * Every bar also carries its whole title as a tooltip.
 */
export function barLabel(title: string, bar: Pick<BarGeom, "x" | "width" | "progress">, chartWidth: number, measure: (s: string) => number): BarLabel {
  const w = measure(title);
  const filledTo = bar.x + (bar.width * bar.progress) / 100;
  const inside = (text: string): BarLabel => ({
    text,
    x: bar.x + LABEL_PAD,
    anchor: "start",
    inside: true,
    onFill: bar.x + LABEL_PAD + measure(text) <= filledTo,
  });
  if (w <= bar.width - 2 * LABEL_PAD) return inside(title);
  const right = bar.x + bar.width + 4 + measure(`${bar.progress}%`) + LABEL_PAD;
  if (right + w <= chartWidth) return { text: title, x: right, anchor: "start", inside: false, onFill: false };
  if (bar.x - LABEL_PAD - w >= 0) return { text: title, x: bar.x - LABEL_PAD, anchor: "end", inside: false, onFill: false };
  return inside(ellipsize(title, bar.width - 2 * LABEL_PAD, measure));
}

import { addDays, localDay, startOfWeek } from "./dates";
import type { Task, TaskPriority, TaskStatus } from "./tasks";

export type ColumnKey = "todo" | "in_progress" | "in_review" | "blocked" | "bug" | "done";

export const COLUMNS: ReadonlyArray<{ key: ColumnKey; label: string; dropStatus: TaskStatus | null }> = [
  { key: "todo", label: "To Do", dropStatus: "todo" },
  { key: "in_progress", label: "In Progress", dropStatus: "in_progress" },
  { key: "in_review", label: "Review", dropStatus: "in_review" },
  { key: "blocked", label: "Hold", dropStatus: "blocked" },
  { key: "bug", label: "Bug", dropStatus: null },
  { key: "done", label: "Done", dropStatus: "done" },
];

export function isBug(t: Pick<Task, "status" | "priority" | "title">): boolean {
  if (t.status === "done") return false;
  return t.priority === "urgent" || t.priority === "high" || /^bug/i.test(t.title.trim());
}

export function columnOf(t: Pick<Task, "status" | "priority" | "title">): ColumnKey {
  if (t.status === "done") return "done";
  if (t.status === "in_progress" || t.status === "in_review" || t.status === "blocked") return t.status;
  return isBug(t) ? "bug" : "todo";
}

/** Due date first, tasks without one last. */
export function byDueDate(a: Pick<Task, "dueDate">, b: Pick<Task, "dueDate">): number {
  const da = localDay(a.dueDate)?.getTime() ?? Infinity;
  const db = localDay(b.dueDate)?.getTime() ?? Infinity;
  return da === db ? 0 : da < db ? -1 : 1;
}

/** The personal board's tasks: those assigned to the user, by due date (none without a user). */
export function myTasks<T extends Pick<Task, "assigneeId" | "dueDate">>(tasks: readonly T[], me: string | null): T[] {
  return me ? tasks.filter((t) => t.assigneeId === me).sort(byDueDate) : [];
}

/** Index of the drop: the card under the pointer, one further when the pointer is below its middle. */
export function dropIndex(pointerY: number, cards: ReadonlyArray<{ top: number; height: number }>, hitIndex: number | null): number | null {
  if (hitIndex == null || !cards[hitIndex]) return null;
  const c = cards[hitIndex];
  return pointerY > c.top + c.height / 2 ? hitIndex + 1 : hitIndex;
}

export type MoveBody = { status?: TaskStatus; priority?: TaskPriority; position?: number };

/** The PATCH body of a drop, or null when the drop changes nothing. */
export function dropBody(task: Pick<Task, "status" | "priority" | "title">, target: ColumnKey, index: number | null): MoveBody | null {
  if (columnOf(task) === target && index == null) return null;
  const body: MoveBody = {};
  if (target === "bug") {
    body.priority = "urgent";
    if (task.status === "done" || task.status === "in_progress" || task.status === "in_review") body.status = "todo";
  } else {
    body.status = COLUMNS.find((c) => c.key === target)!.dropStatus!;
  }
  if (index != null) body.position = index;
  return body;
}

/** Presets of a column's add button. */
export function columnPreset(col: ColumnKey): { status: TaskStatus; priority: TaskPriority } {
  if (col === "bug") return { status: "todo", priority: "urgent" };
  return { status: COLUMNS.find((c) => c.key === col)!.dropStatus ?? "todo", priority: "medium" };
}

/** 42 day cells from the Monday on or before the first of the month. */
export function calendarCells(month: Date): Date[] {
  const first = startOfWeek(new Date(month.getFullYear(), month.getMonth(), 1));
  return Array.from({ length: 42 }, (_, i) => addDays(first, i));
}

export function isDueSoon(t: Pick<Task, "status" | "dueDate">, now: Date): boolean {
  if (t.status === "done" || !t.dueDate) return false;
  const due = localDay(t.dueDate)!.getTime();
  return due >= now.getTime() - 86_400_000 && due <= now.getTime() + 7 * 86_400_000;
}

export function dueSoon<T extends Pick<Task, "status" | "dueDate">>(tasks: readonly T[], now: Date): T[] {
  return tasks.filter((t) => isDueSoon(t, now)).sort(byDueDate);
}

export function completed<T extends Pick<Task, "status" | "completedAt" | "updatedAt">>(tasks: readonly T[]): T[] {
  const at = (t: T) => new Date(t.completedAt ?? t.updatedAt ?? 0).getTime();
  return tasks.filter((t) => t.status === "done").sort((a, b) => at(b) - at(a));
}

/** Puts a moved card into its new column at once (optimistic), before the server answers. */
export function applyMove<T extends Task>(tasks: readonly T[], id: string, body: MoveBody): T[] {
  return tasks.map((t) => (t.id === id ? { ...t, ...(body.status ? { status: body.status } : {}), ...(body.priority ? { priority: body.priority } : {}) } : t));
}

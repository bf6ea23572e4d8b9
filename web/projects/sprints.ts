// Sprint status, completion, the remaining-tasks line and done tasks per sprint.
import { addDays, dayDiff, localDay, startOfDay } from "./dates";
import type { Task } from "./tasks";

export interface SprintLike {
  id: string;
  startDate: string;
  endDate: string;
}
export type SprintStatus = "Upcoming" | "Active" | "Completed";

export function sprintStatus(s: SprintLike, now: Date): SprintStatus {
  const today = startOfDay(now).getTime();
  if (today < localDay(s.startDate)!.getTime()) return "Upcoming";
  if (today > localDay(s.endDate)!.getTime()) return "Completed";
  return "Active";
}

/** Done share of the tasks, as a rounded percent; 0 without tasks. */
export const completion = (tasks: ReadonlyArray<Pick<Task, "status">>) =>
  tasks.length ? Math.round((tasks.filter((t) => t.status === "done").length / tasks.length) * 100) : 0;

/**
 * Tasks still open at the end of each day of the sprint, from the tasks' `completedAt`; days after
 * today are left out (the line stops at today).
 */
export function burndown(s: SprintLike, tasks: ReadonlyArray<Pick<Task, "status" | "completedAt">>, now: Date): Array<{ day: Date; remaining: number }> {
  const start = localDay(s.startDate)!;
  const days = Math.max(1, dayDiff(start, localDay(s.endDate)!) + 1);
  const out: Array<{ day: Date; remaining: number }> = [];
  for (let i = 0; i < days; i++) {
    const day = addDays(start, i);
    if (day.getTime() > startOfDay(now).getTime()) break;
    const end = addDays(day, 1).getTime();
    const remaining = tasks.filter((t) => !(t.status === "done" && t.completedAt && new Date(t.completedAt).getTime() < end)).length;
    out.push({ day, remaining });
  }
  return out;
}

/** Done tasks per sprint, in sprint order. */
export function velocity<S extends SprintLike & { name: string }>(sprints: readonly S[], tasks: ReadonlyArray<Pick<Task, "status" | "sprintId">>) {
  return sprints.map((s) => ({ name: s.name, done: tasks.filter((t) => t.sprintId === s.id && t.status === "done").length }));
}

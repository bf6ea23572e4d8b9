// The timeline export: titles and assignees always quoted, through the one writer's cell rule, so a
// title a spreadsheet would read as a formula is written as text.
import { csvField } from "@/files/csv";
import type { Task } from "./tasks";

const quote = (s: string) => csvField(s, "always");

export function timelineCsv(tasks: readonly Task[], assigneeName: (id: string | null | undefined) => string): string {
  const lines = ["Task,Status,Priority,Assignee,Start,Due"];
  for (const t of tasks) {
    lines.push(
      [quote(t.title), t.status, t.priority, quote(assigneeName(t.assigneeId)), (t.startDate ?? "").slice(0, 10), (t.dueDate ?? "").slice(0, 10)].join(","),
    );
  }
  return lines.join("\n") + "\n";
}

export function timelineFileName(projectName: string): string {
  return `${projectName.toLowerCase().replace(/\s+/g, "-")}-timeline.csv`;
}

// Task vocabulary shared by the board, the timeline and the sheets.

export type TaskStatus = "backlog" | "todo" | "in_progress" | "in_review" | "blocked" | "done";
export type TaskPriority = "low" | "medium" | "high" | "urgent";

export interface Task {
  id: string;
  projectId: string;
  title: string;
  description?: string | null;
  status: TaskStatus;
  priority: TaskPriority;
  assigneeId?: string | null;
  startDate?: string | null;
  dueDate?: string | null;
  milestoneId?: string | null;
  sprintId?: string | null;
  completedAt?: string | null;
  updatedAt?: string | null;
}

export const STATUSES: ReadonlyArray<{ key: TaskStatus; label: string }> = [
  { key: "backlog", label: "Backlog" },
  { key: "todo", label: "Todo" },
  { key: "in_progress", label: "In Progress" },
  { key: "in_review", label: "In Review" },
  { key: "blocked", label: "Blocked" },
  { key: "done", label: "Done" },
];

export const statusLabel = (s: string) => STATUSES.find((x) => x.key === s)?.label ?? s.replace(/_/g, " ");

export const PRIORITY_LABELS: Record<TaskPriority, string> = {
  low: "Low",
  medium: "Medium",
  high: "High",
  urgent: "Critical",
};
export const PRIORITY_FILTER_ORDER: TaskPriority[] = ["urgent", "high", "medium", "low"];

export const taskLink = (projectId: string, taskId: string) => `corvanta://project/${projectId}/task/${taskId}`;
export const shortTaskId = (id: string) => `#${id.slice(0, 8).toUpperCase()}`;

// Pure rules of "Create task" on a message: the title and description it starts with, and the
// request body with empty values left out.

export const TASK_TITLE_MAX = 140;

export const TASK_STATUSES = [
  { value: "backlog", label: "Backlog" },
  { value: "todo", label: "Todo" },
  { value: "in_progress", label: "In Progress" },
  { value: "in_review", label: "In Review" },
  { value: "blocked", label: "Blocked" },
  { value: "done", label: "Done" },
] as const;
export const TASK_PRIORITIES = ["low", "medium", "high", "urgent"] as const;

/** Up to 140 characters the content is the title; longer, its first 140 (trailing blanks removed) with the whole as description. */
export function taskFromMessage(content: string): { title: string; description: string } {
  const text = content.trim();
  if (text.length <= TASK_TITLE_MAX) return { title: text, description: "" };
  return { title: text.slice(0, TASK_TITLE_MAX).trimEnd(), description: text };
}

export interface TaskForm {
  projectId: string;
  messageId: string;
  channelId: string;
  title: string;
  description: string;
  status: string;
  priority: string;
  assigneeId: string;
  startDate: string;
  dueDate: string;
}

/** The body of the request: every field with a value, none that is empty. */
export function taskBody(form: TaskForm): Partial<TaskForm> {
  const out: Partial<TaskForm> = {};
  for (const [k, v] of Object.entries(form) as Array<[keyof TaskForm, string]>) {
    const value = k === "title" || k === "description" ? v.trim() : v;
    if (value) out[k] = value;
  }
  return out;
}

// Texts the project views build from numbers and activity entries.

export const plural = (n: number) => (n === 1 ? "" : "s");

export function ageText(iso: string, now: Date): string {
  const ms = now.getTime() - new Date(iso).getTime();
  const m = Math.floor(ms / 60_000);
  if (m < 1) return "just now";
  if (m < 60) return `${m}m ago`;
  const h = Math.floor(m / 60);
  if (h < 24) return `${h}h ago`;
  return `${Math.floor(h / 24)}d ago`;
}

export function durationText(minutes: number): string {
  if (minutes < 60) return `${minutes}m`;
  const h = Math.floor(minutes / 60);
  const m = minutes % 60;
  if (m === 0) return `${h}h`;
  return `${h}h ${String(m).padStart(2, "0")}m`;
}

export function sizeText(bytes: number): string {
  if (bytes <= 0) return "0 B";
  const units = ["B", "KB", "MB", "GB"];
  let v = bytes;
  let i = 0;
  while (v >= 1024 && i < units.length - 1) {
    v /= 1024;
    i++;
  }
  return `${v.toFixed(1).replace(/\.0$/, "")} ${units[i]}`;
}

/** Attachment picker sizes: whole kilobytes, never below 1. */
export function kbText(bytes: number): string {
  return `${Math.max(1, Math.round(bytes / 1024))} KB`;
}

const PHRASES: Record<string, string> = {
  "project.created": "created the project",
  "project.updated": "updated the project",
  "task.created": "created a task",
  "task.created.from_message": "created a task",
  "task.completed": "completed a task",
  "task.updated": "updated a task",
  "task.deleted": "deleted a task",
  "comment.created": "posted a comment",
  "attachment.added": "uploaded a file",
  "task.attachment.added": "uploaded a file",
  "approval.created": "requested an approval",
};

const TITLED = new Set(["project.created", "task.created", "task.created.from_message", "task.completed", "task.updated", "task.deleted"]);

export const actionBlanks = (action: string) => action.replace(/[._]/g, " ");

export function activityText(entry: { action: string; metadata?: { title?: string; name?: string } | null }): string {
  const phrase = PHRASES[entry.action] ?? actionBlanks(entry.action);
  const title = entry.metadata?.title ?? entry.metadata?.name;
  return TITLED.has(entry.action) && title ? `${phrase} "${title}"` : phrase;
}

/** First letters of the first two words of a display name. */
export function initials(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .slice(0, 2)
    .map((w) => w.charAt(0).toUpperCase())
    .join("");
}

export const statusBlanks = (s: string) => s.replace(/_/g, " ");

/** Roles of outside members: their name mentions a client or external, in any case. */
export const isExternalRole = (roleName: string | null | undefined) => /client|external/i.test(roleName ?? "");

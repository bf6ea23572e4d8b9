import { formatDate, formatDateTime } from "@/ui/dates";
// What the details panel shows for a project or a meeting, from the records the service returns.
export interface ProjectRecord {
  id: string;
  name?: string | null;
  description?: string | null;
  status?: string | null;
  clientId?: string | null;
  startDate?: string | null;
  targetDate?: string | null;
  members?: Array<{ id: string; userId: string }> | null;
}
export interface TaskRecord {
  id: string;
  status?: string | null;
}
export interface MeetingRecord {
  id: string;
  title?: string | null;
  type?: string | null;
  status?: string | null;
  scheduledAt?: string | null;
  isRecording?: boolean | null;
  participants?: Array<{ userId?: string | null; guestName?: string | null; leftAt?: string | null }> | null;
}

/** "on_hold" → "on hold": only the first underscore becomes a space. */
export const projectStatusText = (status: string | null | undefined) => (status ?? "").replace("_", " ");

export function progressText(tasks: TaskRecord[] | null | undefined): string {
  const list = tasks ?? [];
  if (!list.length) return "No tasks";
  const done = list.filter((t) => t.status === "done").length;
  return `${done}/${list.length} tasks done`;
}

/** Members whose role is a client's or an outsider's carry the "Client" badge. */
export const isClientRole = (roleName: string | null | undefined) => /client|external/i.test(roleName ?? "");

export const presentParticipants = (m: MeetingRecord) => (m.participants ?? []).filter((p) => !p.leftAt);

export const recordingText = (m: MeetingRecord) => (m.isRecording ? "Recording" : "Off");
/** A meeting's status with every underscore as a blank ("in_progress" → "in progress"). */
export const meetingStatusText = (status: string | null | undefined) => (status ?? "").replaceAll("_", " ");

/** A date-only or full date for the panel; empty when missing or unreadable. */
export function dateText(iso: string | null | undefined, withTime = false): string {
  if (!iso) return "";
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return "";
  return withTime ? formatDateTime(d) : formatDate(d);
}

// Which meetings raise a "Meeting starting" reminder now.
import type { Meeting } from "./types";

export const REMINDER_TICK_MS = 15_000;
const WINDOW_MS = 1_800_000;

/**
 * Meetings of type "meeting" scheduled not in the future and at most 30 minutes ago, not dismissed,
 * not the active call, and either still scheduled or started without the user present.
 */
export function dueMeetings(all: Meeting[], now: number, userId: string | null, dismissed: ReadonlySet<string>, activeMeetingId: string | null): Meeting[] {
  return all.filter((m) => {
    if (m.type !== "meeting" || !m.scheduledAt || dismissed.has(m.id) || m.id === activeMeetingId) return false;
    const at = Date.parse(m.scheduledAt);
    if (at > now || now - at > WINDOW_MS) return false;
    if (m.status === "scheduled") return true;
    if (m.status !== "started") return false;
    return !(m.participants ?? []).some((p) => p.userId === userId && !p.leftAt);
  });
}

export const reminderBody = (title: string) => `"${title}" is ready to join.`;

// Own presence (from activity and calls) and the roster of other users' presence.

export type PresenceStatus = "online" | "away" | "busy" | "offline";
export type ActivityState = "active" | "away" | "offline";

export interface PresenceEntry {
  status: string;
  at: number;
  organisationId: string | null | undefined;
}

export const PRESENCE_INTERVAL_MS = 30_000;
export const ACTIVITY_CHECK_MS = 30_000;
export const AWAY_AFTER_MS = 900_000;
export const OFFLINE_AFTER_MS = 3_600_000;
export const PRESENCE_STALE_MS = 75_000;
export const PRESENCE_REEVALUATE_MS = 37_500;

export function normaliseStatus(s: unknown): PresenceStatus {
  return s === "online" || s === "away" || s === "busy" ? s : "offline";
}

export function activityAfter(idleMs: number): ActivityState {
  if (idleMs > OFFLINE_AFTER_MS) return "offline";
  if (idleMs > AWAY_AFTER_MS) return "away";
  return "active";
}

export function ownStatus(activity: ActivityState, inCall: boolean): PresenceStatus {
  if (inCall) return "busy";
  if (activity === "offline") return "offline";
  if (activity === "away") return "away";
  return "online";
}

/** What another user's dot shows. */
export function shownPresence(entry: PresenceEntry | undefined, selectedOrganisation: string | null, now: number = Date.now()): PresenceStatus {
  if (!entry) return "offline";
  if (entry.organisationId !== selectedOrganisation) return "offline";
  if (now - entry.at > PRESENCE_STALE_MS) return "offline";
  return normaliseStatus(entry.status);
}

const ACTIVITY_EVENTS = ["pointerdown", "keydown", "touchstart", "scroll"] as const;

/**
 * Tracks user activity (capture phase) and re-evaluates it every 30 s; `onChange` hears every
 * change of the activity state.
 */
export class ActivityTracker {
  state: ActivityState = "active";
  lastActivity = Date.now();
  private timer: ReturnType<typeof setInterval> | null = null;

  constructor(
    private onChange: (s: ActivityState) => void,
    private target: EventTarget = window,
  ) {}

  private mark = () => {
    this.lastActivity = Date.now();
    this.update("active");
  };

  private update(next: ActivityState) {
    if (next === this.state) return;
    this.state = next;
    this.onChange(next);
  }

  start() {
    for (const ev of ACTIVITY_EVENTS) this.target.addEventListener(ev, this.mark, { capture: true, passive: true });
    this.timer = setInterval(() => this.update(activityAfter(Date.now() - this.lastActivity)), ACTIVITY_CHECK_MS);
  }

  stop() {
    for (const ev of ACTIVITY_EVENTS) this.target.removeEventListener(ev, this.mark, { capture: true });
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
  }
}

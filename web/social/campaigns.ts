// Campaigns: the state shown (derived from status and dates), progress and the timeline's geometry.
import type { Campaign } from "./api";

const DAY = 86_400_000;
export type CampaignState = "completed" | "upcoming" | "paused" | "active";
export const CAMPAIGN_COLOURS = ["#6366f1", "#f97316", "#10b981", "#8b5cf6", "#ec4899", "#06b6d4", "#f59e0b", "#ef4444"];
export const CAMPAIGN_PLATFORMS = ["linkedin", "instagram", "facebook", "x", "youtube"];

const time = (s: string | null | undefined) => (s ? new Date(s).getTime() : NaN);

export function campaignState(c: Pick<Campaign, "status" | "startDate">, now = Date.now()): CampaignState {
  if (c.status === "completed" || c.status === "archived") return "completed";
  if (time(c.startDate) > now) return "upcoming";
  if (c.status === "paused") return "paused";
  return "active";
}

/** Elapsed share of start→end in whole percent; 100 when completed, 0 without both dates. */
export function campaignProgress(c: Pick<Campaign, "status" | "startDate" | "endDate">, now = Date.now()): number {
  if (campaignState(c, now) === "completed") return 100;
  const start = time(c.startDate);
  const end = time(c.endDate);
  if (Number.isNaN(start) || Number.isNaN(end)) return 0;
  if (end <= start) return now >= end ? 100 : 0;
  return Math.round(Math.min(100, Math.max(0, ((now - start) / (end - start)) * 100)));
}

/** "({n} days left)": whole days, any part counting as one. */
export function daysLeft(endDate: string | null | undefined, now = Date.now()): number | null {
  const end = time(endDate);
  if (Number.isNaN(end)) return null;
  return Math.max(0, Math.ceil((end - now) / DAY));
}

export interface Timeline {
  start: number;
  end: number;
  /** Column starts, about a week apart. */
  columns: number[];
  bars: Array<{ id: string; name: string; left: number; width: number; colour: string }>;
}

/** The timeline's range, columns and a bar per campaign, positions in percent of the range. */
export function timeline(campaigns: Array<Pick<Campaign, "id" | "name" | "startDate" | "endDate">>, now = Date.now()): Timeline {
  const starts = campaigns.map((c) => time(c.startDate)).filter((t) => !Number.isNaN(t));
  const ends = campaigns.map((c) => time(c.endDate)).filter((t) => !Number.isNaN(t));
  const first = starts.length ? Math.min(...starts) : now;
  const start = first - 3 * DAY;
  let end = (ends.length ? Math.max(...ends) : first + 28 * DAY) + 3 * DAY;
  if (end - start < 14 * DAY) end = start + 14 * DAY;
  const span = end - start;
  const count = Math.min(8, Math.max(2, Math.round(span / (7 * DAY))));
  const columns = Array.from({ length: count }, (_, i) => start + (span / count) * i);
  const bars = campaigns.map((c, i) => {
    const s = Number.isNaN(time(c.startDate)) ? start + 3 * DAY * i : time(c.startDate);
    const e = Number.isNaN(time(c.endDate)) ? s + 7 * DAY : time(c.endDate);
    const left = Math.min(100, Math.max(0, ((s - start) / span) * 100));
    const width = Math.max(4, Math.min(100 - left, ((e - s) / span) * 100));
    return { id: c.id, name: c.name, left, width, colour: CAMPAIGN_COLOURS[i % CAMPAIGN_COLOURS.length]! };
  });
  return { start, end, columns, bars };
}

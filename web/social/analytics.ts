// Analytics figures from the service's totals and metric windows: the headline totals, reach per
// network per day, followers per network per day, colours for networks without their own, and
// the rings' whole-percent shares.
import { FALLBACK_COLOUR, network } from "./format";
import type { SeriesPoint, Summary } from "./api";

export type { Summary };

const DAY = 86_400_000;
export const RANGES = [7, 14, 30, 90] as const;

export function totals(s: Summary | undefined): { byMetric: Record<string, number>; engagement: number; postsPublished: number } {
  const byMetric: Record<string, number> = {};
  for (const m of s?.metrics ?? []) byMetric[m.metric] = (byMetric[m.metric] ?? 0) + (m._sum?.value ?? 0);
  const engagement =
    byMetric.engagement !== undefined ? byMetric.engagement : ["likes", "comments", "shares", "saves", "clicks"].reduce((a, k) => a + (byMetric[k] ?? 0), 0);
  return { byMetric, engagement, postsPublished: (s?.publishing?.published ?? 0) + (s?.posts?.published ?? 0) };
}

/** The daily points of a range ending now, oldest first: min(range, cap) of them, one a day apart. */
export function dailyPoints(now: number, range: number, cap: number): number[] {
  const n = Math.min(range, cap);
  return Array.from({ length: n }, (_, i) => now - (n - 1 - i) * DAY);
}

/**
 * Per network, the sum at each point of the values whose window ends in the 24 h up to it
 * (after the previous point, up to and including this one), so no value counts twice.
 */
export function seriesByNetwork(series: SeriesPoint[], metric: string, points: number[]): Map<string, number[]> {
  const out = new Map<string, number[]>();
  for (const s of series) {
    if (s.metric !== metric) continue;
    const at = Date.parse(s.windowEnd);
    const i = points.findIndex((p) => at <= p && at > p - DAY);
    if (i < 0) continue;
    const key = s.provider.toLowerCase();
    const row = out.get(key) ?? points.map(() => 0);
    row[i]! += s.value;
    out.set(key, row);
  }
  return out;
}

const SPARE = ["#E1306C", "#1877F2", "#0A66C2", "#0f0f0f", "#FF0000", "#E60023", "#8b5cf6"];
/** Each network's colour; those with the fallback colour take spare ones by their position. */
export function networkColours(keys: string[]): string[] {
  return keys.map((k, i) => {
    const c = network(k).colour;
    return c === FALLBACK_COLOUR ? SPARE[i % SPARE.length]! : c;
  });
}

/** Whole-percent shares of a ring's values (0 for all when they sum to nothing). */
export function percentages(values: number[]): number[] {
  const total = values.reduce((a, b) => a + b, 0);
  return values.map((v) => (total > 0 ? Math.round((v / total) * 100) : 0));
}

export const ENGAGEMENT_PARTS = [
  { metric: "likes", label: "Likes", colour: "#6366f1" },
  { metric: "comments", label: "Comments", colour: "#22c55e" },
  { metric: "shares", label: "Shares", colour: "#f97316" },
  { metric: "saves", label: "Saves", colour: "#a855f7" },
  { metric: "clicks", label: "Link Clicks", colour: "#38bdf8" },
] as const;

export const TABS = ["Content", "Audience", "Engagement", "Publishing", "Reports"] as const;
export const tabPlaceholder = (tab: string) => `Detailed ${tab} reporting will appear here as analytics snapshots are collected from connected accounts.`;

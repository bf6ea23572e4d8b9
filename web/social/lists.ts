// The four post lists' rules: content types, page buttons, bulk result texts, the date-range
// filters, engagement from metric windows, and the CSV files with their cells and names.
import { addDays, dayIn, getDisplayTimeZone } from "@/api/timezone";
import { toCsv } from "@/files/csv";
import type { PageButton } from "@/ui/pager";
import type { Post, SeriesPoint } from "./api";

export type { SeriesPoint };
import { dayOfInstant } from "./calendar";
import { displayTitle, platformsOf, statusText } from "./format";

export type ListKind = "posts" | "drafts" | "scheduled" | "published";

/** What a media id is (its MIME type), when the library knows it. */
export type MimeOf = (assetId: string) => string | undefined;

export function contentType(p: Pick<Post, "versions">, list: ListKind, mimeOf: MimeOf): string {
  const ids = p.versions?.[0]?.mediaAssetIds ?? [];
  const types = ids.map((id) => mimeOf(id) ?? "");
  const video = types.some((t) => t.startsWith("video/"));
  if (list === "posts") return video ? "Video" : types.some((t) => t.startsWith("image/")) ? "Image Post" : "Text Post";
  if (video) return "Video";
  return ids.length > 1 ? "Carousel" : ids.length === 1 ? "Image Post" : "Text";
}

/** Which pages get a button: all up to 7, else the first five, the last five, or the current with its neighbours. */
export function pageButtons(page: number, last: number): PageButton[] {
  if (last <= 7) return Array.from({ length: last }, (_, i) => i + 1);
  if (page <= 4) return [1, 2, 3, 4, 5, "…", last];
  if (page >= last - 3) return [1, "…", last - 4, last - 3, last - 2, last - 1, last];
  return [1, "…", page - 1, page, page + 1, "…", last];
}

/** Drafts: the first, the last and the current page's neighbours, "…" in the gaps. */
export function draftPageButtons(page: number, last: number): PageButton[] {
  const keep = [...new Set([1, page - 1, page, page + 1, last])].filter((p) => p >= 1 && p <= last).sort((a, b) => a - b);
  const out: PageButton[] = [];
  keep.forEach((p, i) => {
    if (i > 0 && p - keep[i - 1]! > 1) out.push("…");
    out.push(p);
  });
  return out;
}

export type BulkKind = "update" | "submit-drafts" | "delete-drafts" | "delete-published";
const count = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** The text after a bulk action that succeeded `ok` times and failed `failed` times. */
export function bulkResult(kind: BulkKind, ok: number, failed: number): string {
  if (kind === "submit-drafts" || kind === "delete-drafts") {
    if (failed > 0) return `${failed} failed — check permissions or post status`;
    return `${count(ok, "draft", "drafts")} ${kind === "submit-drafts" ? "submitted for approval" : "deleted"}`;
  }
  if (kind === "delete-published") return failed ? `${ok} deleted, ${failed} failed` : `${count(ok, "post", "posts")} deleted`;
  return failed ? `${count(ok, "post", "posts")} updated, ${failed} failed` : `${count(ok, "post", "posts")} updated`;
}

/** A day range: "YYYY-MM-DD" ends, either may be empty. */
export interface DayRange {
  from: string;
  to: string;
}

/**
 * Whether a time falls in the range. All Posts reads its ends as the device's own days (from 00:00
 * to 23:59:59.999 local); Scheduled and Published compare the display zone's calendar day.
 */
export function inDayRange(at: string | null | undefined, range: DayRange, zoneDays: boolean): boolean {
  if (!range.from && !range.to) return true;
  if (!at) return false;
  const t = new Date(at);
  if (Number.isNaN(t.getTime())) return false;
  if (zoneDays) {
    const day = dayIn(t, getDisplayTimeZone());
    return (!range.from || day >= range.from) && (!range.to || day <= range.to);
  }
  const [fy, fm, fd] = range.from.split("-").map(Number);
  const [ty, tm, td] = range.to.split("-").map(Number);
  if (range.from && t < new Date(fy!, fm! - 1, fd!, 0, 0, 0, 0)) return false;
  if (range.to && t > new Date(ty!, tm! - 1, td!, 23, 59, 59, 999)) return false;
  return true;
}

/** A preset's range from today: -7 is the last seven days, +30 the next thirty. */
export function presetRange(today: string, days: number): DayRange {
  return days < 0 ? { from: addDays(today, days), to: today } : { from: today, to: addDays(today, days) };
}

/** The device's today, for All Posts' presets and its file name. */
export function deviceToday(now: Date): string {
  return dayOfInstant(now, null);
}
/** The display zone's today. */
export const zoneToday = (now: Date) => dayIn(now, getDisplayTimeZone());

// ---- engagement -------------------------------------------------------------------------------

/** Per target and metric, the last two windows (latest first). */
export type LatestWindows = Map<string, [number, number | undefined]>;
const key = (targetId: string, metric: string) => `${targetId}\u0000${metric}`;

export function latestWindows(series: SeriesPoint[]): LatestWindows {
  const best = new Map<string, Array<{ at: string; value: number }>>();
  for (const s of series) {
    if (!s.targetId) continue;
    const k = key(s.targetId, s.metric);
    const list = best.get(k) ?? [];
    list.push({ at: s.windowEnd, value: s.value });
    best.set(k, list);
  }
  const out: LatestWindows = new Map();
  for (const [k, list] of best) {
    list.sort((a, b) => (a.at < b.at ? 1 : a.at > b.at ? -1 : 0));
    out.set(k, [list[0]!.value, list[1]?.value]);
  }
  return out;
}

/** The sum over a post's targets of a metric's latest window; undefined when no target has one. */
export function metricSum(p: Pick<Post, "targets">, metric: string, latest: LatestWindows): number | undefined {
  let sum: number | undefined;
  for (const t of p.targets ?? []) {
    const w = latest.get(key(t.id, metric));
    if (w) sum = (sum ?? 0) + w[0];
  }
  return sum;
}

/** The change between the last two windows summed over targets, in percent with one decimal; null when the earlier is not above zero. */
export function metricChange(p: Pick<Post, "targets">, metric: string, latest: LatestWindows): string | null {
  let now = 0;
  let before = 0;
  for (const t of p.targets ?? []) {
    const w = latest.get(key(t.id, metric));
    if (!w || w[1] === undefined) continue;
    now += w[0];
    before += w[1];
  }
  if (!(before > 0)) return null;
  const pct = ((now - before) / before) * 100;
  return `${pct >= 0 ? "+" : ""}${pct.toFixed(1)}%`;
}

const ENGAGED = new Set(["published", "partially_failed"]);
/** The row's likes, comments and shares, or "—" for a post that is not out. */
export function rowEngagement(p: Pick<Post, "status" | "targets">, latest: LatestWindows): { likes: number; comments: number; shares: number } | "—" {
  if (!ENGAGED.has(p.status)) return "—";
  return {
    likes: metricSum(p, "likes", latest) ?? 0,
    comments: metricSum(p, "comments", latest) ?? 0,
    shares: metricSum(p, "shares", latest) ?? 0,
  };
}

/** The drawer's figures: up to six metrics above zero. */
export const DRAWER_METRICS = ["reach", "impressions", "likes", "clicks", "comments", "shares"] as const;
export function drawerMetrics(p: Pick<Post, "targets">, latest: LatestWindows): Array<{ metric: string; value: number }> {
  return DRAWER_METRICS.map((metric) => ({ metric, value: metricSum(p, metric, latest) ?? 0 })).filter((m) => m.value > 0);
}

// ---- CSV ----------------------------------------------------------------------------------------

export interface Member {
  id: string;
  firstName?: string | null;
  lastName?: string | null;
  email?: string | null;
}

/** "Created By": the owner's name, else the local part of the e-mail, else "Team member"; "—" without an owner. */
export function createdBy(ownerId: string | null | undefined, memberOf: (id: string) => Member | undefined): string {
  if (!ownerId) return "—";
  const m = memberOf(ownerId);
  const name = [m?.firstName, m?.lastName]
    .map((s) => s?.trim())
    .filter(Boolean)
    .join(" ");
  return name || m?.email?.split("@")[0] || "Team member";
}

/** A time as the interface's local date-and-time text; empty when unset. */
export const localTime = (at: string | null | undefined) => (at ? new Date(at).toLocaleString() : "");

export interface CsvContext {
  mimeOf: MimeOf;
  memberOf: (id: string) => Member | undefined;
  latest: LatestWindows;
}

const COLUMNS: Record<"calendar" | Exclude<ListKind, "drafts">, string[]> = {
  calendar: ["Title", "Platforms", "Scheduled At", "Campaign", "Status", "Created By"],
  posts: ["Title", "Platforms", "Campaign", "Content Type", "Status", "Scheduled / Published", "Likes", "Comments", "Shares", "Created By"],
  scheduled: ["Title", "Platforms", "Campaign", "Content Type", "Scheduled Time", "Timezone", "Status", "Created By"],
  published: ["Title", "Platforms", "Campaign", "Content Type", "Published", "Likes", "Comments", "Shares", "Reach", "Impressions", "Created By"],
};
export type CsvKind = keyof typeof COLUMNS;

function cells(kind: CsvKind, p: Post, c: CsvContext): Array<string | number> {
  const list: ListKind = kind === "calendar" ? "posts" : kind;
  const sum = (m: string) => metricSum(p, m, c.latest) ?? "";
  const by: Record<string, () => string | number> = {
    Title: () => displayTitle(p),
    Platforms: () => platformsOf(p).join(" "),
    Campaign: () => p.campaign?.name ?? "",
    "Content Type": () => contentType(p, list, c.mimeOf),
    Status: () => statusText(p.status),
    "Scheduled At": () => localTime(p.scheduledAt),
    "Scheduled Time": () => localTime(p.scheduledAt),
    "Scheduled / Published": () => localTime(p.scheduledAt ?? p.publishedAt),
    Published: () => localTime(p.publishedAt),
    Timezone: () => p.timezone || getDisplayTimeZone() || "",
    Likes: () => sum("likes"),
    Comments: () => sum("comments"),
    Shares: () => sum("shares"),
    Reach: () => sum("reach"),
    Impressions: () => sum("impressions"),
    "Created By": () => createdBy(p.ownerId, c.memberOf),
  };
  return COLUMNS[kind].map((col) => by[col]!());
}

/** The file's text: every cell quoted (formula-looking cells guarded by the core writer), LF between rows. */
export function postsCsv(kind: CsvKind, posts: Post[], c: CsvContext): string {
  return toCsv(
    COLUMNS[kind],
    posts.map((p) => cells(kind, p, c)),
    { quoting: "always" },
  );
}

/** The file name: All Posts dates by the device's day, the others by the display zone's. */
export function csvName(kind: CsvKind, now: Date): string {
  if (kind === "posts") return `posts-${deviceToday(now)}.csv`;
  return `${kind === "published" ? "published" : "scheduled"}-posts-${zoneToday(now)}.csv`;
}

/** The first live address that is a web page; a script or any other scheme is never opened. */
export function livePostUrl(p: Pick<Post, "targets">): string | null {
  for (const t of p.targets ?? []) {
    const u = t.providerPostUrl?.trim();
    if (u && /^https?:\/\//i.test(u)) return u;
  }
  return null;
}

// What happens around the posts once they are out: metric windows per published target and
// follower windows per account, inbox messages, brand watches and the mentions their syncs find,
// and many posts at once for measurements. Values are derived from ids, so every run agrees.
import { createHash } from "node:crypto";
import { POST_STATUSES, type Post, type PostStatus, type SocialState, type Target } from "./model.ts";

export const DAY = 86_400_000;
export const SERIES_DAYS = 120;
export const TARGET_METRICS = ["reach", "impressions", "likes", "comments", "shares", "saves", "clicks"] as const;
/** Networks whose public search finds mentions. */
export const MENTION_PROVIDERS = ["x"];

export interface MetricWindow {
  organisationId: string;
  /** Null for an account's own figures (followers). */
  targetId: string | null;
  accountId: string;
  provider: string;
  metric: string;
  windowEnd: string;
  value: number;
}

export interface Message {
  id: string;
  direction: "inbound" | "outbound";
  authorName: string;
  body: string;
  sentAt: string;
}

export interface Watch {
  id: string;
  organisationId: string;
  query: string;
  providers: string[];
  status: "active" | "paused";
  lastSyncAt: string | null;
  createdAt: string;
}

export interface Mention {
  id: string;
  organisationId: string;
  watchId: string;
  provider: string;
  authorName: string;
  authorHandle: string;
  body: string;
  url: string;
  publishedAt: string;
  createdAt: string;
  metrics: Record<string, number>;
}

export interface Engagement {
  windows: MetricWindow[];
  messages: Map<string, Message[]>;
  watches: Map<string, Watch>;
  mentions: Map<string, Mention>;
  /** Control: no registered provider supports mention search. */
  noMentionSearch: boolean;
}

export const freshEngagement = (): Engagement => ({ windows: [], messages: new Map(), watches: new Map(), mentions: new Map(), noMentionSearch: false });

/** A number in [lo, hi] fixed by the key. */
export function figure(key: string, lo: number, hi: number): number {
  const h = createHash("sha1").update(key).digest().readUInt32BE(0);
  return lo + (h % (hi - lo + 1));
}

const SCALE: Record<string, [number, number]> = {
  reach: [200, 1200],
  impressions: [300, 2000],
  likes: [5, 80],
  comments: [0, 15],
  shares: [0, 12],
  saves: [0, 10],
  clicks: [1, 40],
};

/** Daily windows for a published target, from its publication (at most 120 days back) up to now. */
export function targetWindows(orgId: string, t: Target, nowMs: number): MetricWindow[] {
  if (!t.publishedAt) return [];
  const start = Math.max(Date.parse(t.publishedAt), nowMs - SERIES_DAYS * DAY);
  const out: MetricWindow[] = [];
  for (let end = start + DAY, d = 0; end <= nowMs; end += DAY, d++)
    for (const metric of TARGET_METRICS) {
      const [lo, hi] = SCALE[metric]!;
      out.push({
        organisationId: orgId,
        targetId: t.id,
        accountId: t.accountId,
        provider: t.provider,
        metric,
        windowEnd: new Date(end).toISOString(),
        value: figure(`${t.id}/${metric}/${d}`, lo, hi),
      });
    }
  return out;
}

/** New followers per day of an account over the last 120 days, windows ending at whole UTC days. */
export function followerWindows(orgId: string, accountId: string, provider: string, nowMs: number): MetricWindow[] {
  const out: MetricWindow[] = [];
  const today = Math.floor(nowMs / DAY) * DAY;
  for (let d = SERIES_DAYS - 1; d >= 0; d--)
    out.push({
      organisationId: orgId,
      targetId: null,
      accountId,
      provider,
      metric: "followers",
      windowEnd: new Date(today - d * DAY).toISOString(),
      value: figure(`${accountId}/followers/${d}`, 0, 30),
    });
  return out;
}

/** The mentions a watch's search finds: the same three for the same query, on each supporting network. */
export function searchMentions(w: Watch, providers: string[], nowMs: number): Omit<Mention, "createdAt">[] {
  const out: Omit<Mention, "createdAt">[] = [];
  for (const provider of providers)
    for (let i = 1; i <= 3; i++) {
      const key = `${w.id}/${provider}/${i}`;
      const n = figure(key, 1000, 9999);
      out.push({
        id: `mention-${createHash("sha1").update(key).digest("hex").slice(0, 16)}`,
        organisationId: w.organisationId,
        watchId: w.id,
        provider,
        authorName: ["Mira Chen", "Tom Hale", "Ada Brooks"][i - 1]!,
        authorHandle: ["@mirac", "@tomhale", "@adab"][i - 1]!,
        body: [`Trying ${w.query} with the team this week`, `${w.query} just shipped calendars, nice`, `Anyone compared ${w.query} with spreadsheets?`][i - 1]!,
        url: `https://${provider}.example.com/status/${n}`,
        publishedAt: new Date(nowMs - i * 5 * 3600_000).toISOString(),
        metrics: {
          like_count: figure(key + "/l", 0, 90),
          reply_count: figure(key + "/r", 0, 9),
          repost_count: figure(key + "/s", 0, 20),
          quote_count: figure(key + "/q", 0, 4),
        },
      });
    }
  return out;
}

/**
 * `n` more posts spread over statuses, the given accounts and campaigns; published ones carry metric
 * windows. Scheduled times fall over the next 60 days, published ones over the last 90.
 */
export function generatePosts(state: SocialState, eng: Engagement, orgId: string, ownerIds: string[], n: number, nowMs: number): void {
  const accounts = [...state.accounts.values()].filter((a) => a.organisationId === orgId);
  const campaigns = [...state.campaigns.values()].filter((c) => c.organisationId === orgId);
  const base = state.posts.size;
  for (let i = 0; i < n; i++) {
    const k = base + i + 1;
    const pid = `gen-post-${k}`;
    const status: PostStatus = POST_STATUSES[i % POST_STATUSES.length]!;
    const chosen = [accounts[i % accounts.length]!, accounts[(i + 2) % accounts.length]!].filter((a, j, all) => all.indexOf(a) === j);
    const published = status === "published" || status === "partially_failed";
    const publishedAt = published ? nowMs - figure(`${pid}/p`, 1, 90 * 24) * 3600_000 : null;
    const scheduledAt = status === "scheduled" ? nowMs + figure(`${pid}/s`, 1, 60 * 24) * 3600_000 : publishedAt;
    const createdAt = new Date(nowMs - (n - i) * 60_000 - 91 * DAY).toISOString();
    const targets: Target[] = chosen.map((a, j) => {
      const failed = status === "failed" || (status === "partially_failed" && j === chosen.length - 1 && chosen.length > 1);
      const live = published && !failed;
      return {
        id: `${pid}-t${j + 1}`,
        accountId: a.id,
        provider: a.provider,
        status: failed ? "failed" : live ? "published" : "pending",
        providerPostUrl: live ? `https://${a.provider}.example.com/posts/${pid}-t${j + 1}` : null,
        lastError: failed ? "The network refused the post" : null,
        publishedAt: live ? new Date(publishedAt!).toISOString() : null,
      };
    });
    const caption = `Post ${k}: notes from the team #update${k % 7}`;
    const p: Post = {
      id: pid,
      organisationId: orgId,
      title: k % 5 === 0 ? null : `Generated post ${k}`,
      notes: null,
      status,
      currentVersion: 1,
      versions: [
        {
          id: `${pid}-v1`,
          version: 1,
          caption,
          hashtags: [`update${k % 7}`],
          linkUrl: null,
          mediaAssetIds: [],
          platformVariants: {},
          createdById: ownerIds[i % ownerIds.length]!,
          createdAt,
        },
      ],
      targets,
      campaignId: campaigns.length && i % 3 === 0 ? campaigns[i % campaigns.length]!.id : null,
      ownerId: ownerIds[i % ownerIds.length]!,
      reviewerId: null,
      scheduledAt: scheduledAt === null ? null : new Date(scheduledAt).toISOString(),
      publishedAt: publishedAt === null ? null : new Date(publishedAt).toISOString(),
      timezone: scheduledAt === null ? null : "America/New_York",
      lastError: status === "failed" || status === "partially_failed" ? "The network refused the post" : null,
      createdAt,
      updatedAt: createdAt,
    };
    state.posts.set(pid, p);
    for (const t of targets) eng.windows.push(...targetWindows(orgId, t, nowMs));
  }
}

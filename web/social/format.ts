// The workspace's shared texts: networks, account types and statuses, relative times, compact
// counts, the drawn avatar, and a post's display title.
import type { Account, Post } from "./api";

const NETWORKS: Record<string, { label: string; colour: string }> = {
  facebook: { label: "Facebook", colour: "#1877F2" },
  instagram: { label: "Instagram", colour: "#E1306C" },
  linkedin: { label: "LinkedIn", colour: "#0A66C2" },
  x: { label: "X (Twitter)", colour: "#0f0f0f" },
  twitter: { label: "X (Twitter)", colour: "#0f0f0f" },
  youtube: { label: "YouTube", colour: "#FF0000" },
  pinterest: { label: "Pinterest", colour: "#E60023" },
  threads: { label: "Threads", colour: "#0f0f0f" },
};
export const FALLBACK_COLOUR = "#64748b";

export function network(key: string | null | undefined): { label: string; colour: string } {
  const k = (key ?? "").toLowerCase();
  return NETWORKS[k] ?? { label: key ?? "", colour: FALLBACK_COLOUR };
}

const ACCOUNT_TYPES: Record<string, string> = {
  page: "Page",
  business: "Business",
  organization: "Company Page",
  company_page: "Company Page",
  channel: "Channel",
  profile: "Personal",
  personal: "Personal",
};
export const accountTypeText = (t: string | null | undefined) => (t ? (ACCOUNT_TYPES[t] ?? t) : "");

export const statusText = (s: string) => s.replace(/_/g, " ");

export type AccountHealth = "Connected" | "Re-auth Needed" | "Connection Error";
export function accountHealth(a: Pick<Account, "status" | "statusReason">): AccountHealth {
  if (a.status === "active") return "Connected";
  if (a.status === "token_expired" || /re-auth/i.test(a.statusReason ?? "")) return "Re-auth Needed";
  return "Connection Error";
}

/** "{n} min ago", "{n} hours ago", "{n} day ago"… to the nearest whole unit. */
export function relativeTime(when: string | number | Date, now = Date.now()): string {
  const mins = Math.max(0, (now - new Date(when).getTime()) / 60_000);
  const unit = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many} ago`;
  if (mins < 59.5) return unit(Math.max(1, Math.round(mins)), "min", "mins");
  const hours = mins / 60;
  if (hours < 23.5) return unit(Math.round(hours), "hour", "hours");
  return unit(Math.round(hours / 24), "day", "days");
}

/** 1.2M, 3.4K, 999. */
export function compactCount(n: number): string {
  if (n >= 1_000_000) return `${(n / 1_000_000).toFixed(1)}M`;
  if (n >= 1000) return `${(n / 1000).toFixed(1)}K`;
  return String(Math.round(n));
}

export function initials(name: string | null | undefined): string {
  const words = (name ?? "").trim().split(/\s+/).filter(Boolean).slice(0, 2);
  return words.length ? words.map((w) => [...w][0]!.toUpperCase()).join("") : "?";
}

const HUES = [262, 210, 160, 20, 330, 190, 280, 120];
/** The drawn avatar's background: a hue from the name, as a 135° gradient. */
export function avatarGradient(name: string | null | undefined): string {
  let h = 0;
  for (const c of name ?? "") h = (h * 31 + c.charCodeAt(0)) % 997;
  const hue = HUES[h % 8]!;
  return `linear-gradient(135deg, hsl(${hue} 70% 55%), hsl(${hue + 40} 70% 45%))`;
}

export const captionOf = (p: Pick<Post, "versions">) => p.versions?.[0]?.caption ?? "";

export function displayTitle(p: Pick<Post, "title" | "versions">): string {
  return p.title?.trim() || captionOf(p).slice(0, 60).trim() || "Untitled post";
}

/** The distinct networks a post goes to. */
export const platformsOf = (p: Pick<Post, "targets">) => [...new Set((p.targets ?? []).map((t) => t.provider.toLowerCase()))];

/** The body of "Duplicate": the same content, a "(copy)" title, a new draft. */
export function copyOf(p: Post) {
  const v = p.versions?.[0] ?? {};
  const base = p.title?.trim() || (v.caption ?? "").slice(0, 50).trim() || "Post";
  return {
    title: `${base} (copy)`,
    notes: p.notes ?? undefined,
    caption: v.caption ?? undefined,
    hashtags: v.hashtags ?? undefined,
    linkUrl: v.linkUrl ?? undefined,
    mediaAssetIds: v.mediaAssetIds ?? undefined,
    platformVariants: v.platformVariants ?? undefined,
    accountIds: (p.targets ?? []).map((t) => t.accountId),
    campaignId: p.campaignId ?? undefined,
  };
}

/** "1 account" / "2 accounts". */
export const plural = (n: number, one: string, many = `${one}s`) => `${n} ${n === 1 ? one : many}`;

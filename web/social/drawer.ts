// A post drawer's rules: which of the four drawers a status opens, the draft drawer's form, and
// the edits it sends — only what changed, since every save makes a new version that must be
// approved again.
import type { Post, PostBody, PostStatus } from "./api";

export type DrawerVariant = "draft" | "scheduled" | "published" | "post";

/** Posts not yet scheduled or live open the draft drawer: an approved post is scheduled from there. */
const DRAFT_DRAWER: PostStatus[] = ["draft", "approved", "changes_requested", "rejected"];

export function drawerVariant(status: PostStatus): DrawerVariant {
  if (status === "scheduled") return "scheduled";
  if (status === "published" || status === "partially_failed") return "published";
  return DRAFT_DRAWER.includes(status) ? "draft" : "post";
}

/** A tag as typed: trimmed, without a leading "#"; empty when nothing is left. */
export const cleanTag = (t: string) => t.trim().replace(/^#+/, "").trim();

export interface DrawerForm {
  title: string;
  caption: string;
  hashtags: string[];
  accountIds: string[];
  campaignId: string;
  mediaAssetIds: string[];
}

export function formOf(p: Post): DrawerForm {
  const v = p.versions?.[0];
  return {
    title: p.title ?? "",
    caption: v?.caption ?? "",
    hashtags: v?.hashtags ?? [],
    accountIds: (p.targets ?? []).map((t) => t.accountId),
    campaignId: p.campaignId ?? "",
    mediaAssetIds: v?.mediaAssetIds ?? [],
  };
}

const same = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((x, i) => x === b[i]);

/** The fields the member changed, for the PATCH; null when nothing changed. */
export function drawerEdits(p: Post, f: DrawerForm): PostBody | null {
  const was = formOf(p);
  const out: PostBody = {};
  if (f.title.trim() !== was.title.trim() && f.title.trim()) out.title = f.title.trim();
  if (f.caption !== was.caption) out.caption = f.caption;
  if (!same(f.hashtags, was.hashtags)) out.hashtags = f.hashtags;
  // Accounts are a set: the order they were ticked in changes nothing.
  if (!same([...f.accountIds].sort(), [...was.accountIds].sort())) out.accountIds = f.accountIds;
  if (f.campaignId !== was.campaignId) out.campaignId = f.campaignId || null;
  if (!same(f.mediaAssetIds, was.mediaAssetIds)) out.mediaAssetIds = f.mediaAssetIds;
  return Object.keys(out).length ? out : null;
}

// The composer's rules: which networks it offers, what a network chip selects, the caption's
// limit, the hashtags read from the caption, the body it saves and the instant it schedules.
import { wallClockInstant } from "@/api/timezone";
import type { Account, PostBody, Provider, TargetCheck } from "./api";
import { network } from "./format";

export const STEPS = ["Content", "Platforms", "Media", "Schedule", "Review"] as const;
export type Step = (typeof STEPS)[number];
export const POST_KINDS = ["Regular Post", "Reel / Short", "Thread"] as const;
export const PLATFORM_ORDER = ["facebook", "instagram", "linkedin", "x", "youtube", "tiktok", "pinterest", "threads"];
export const CAPTION_CEILING = 3000;
export const MAX_MEDIA = 10;
export const EMOJIS = ["😀", "🎉", "🚀", "🔥", "👏", "💡", "✅", "📣", "❤️", "🙌", "✨", "📈", "🤝", "🎯", "👀", "💬"];
export const TEMPLATES: Array<{ name: string; caption: string }> = [
  { name: "Product launch", caption: "Introducing {product} — {one-line benefit}. Available today at {link}. #launch" },
  { name: "Tips & best practices", caption: "3 tips for {topic}:\n1. {tip one}\n2. {tip two}\n3. {tip three}\nWhich one will you try first?" },
  { name: "Event promotion", caption: "Join us for {event} on {date} at {place}. Save your seat: {link} #event" },
];
export const EXAMPLE_PROMPT = "A product launch announcement for our all-in-one workspace";
export const WAND_PROMPT = "Product launch announcement";
export const SUGGESTIONS = ["Announce a new feature", "Share a customer success story", "Invite followers to a webinar", "Celebrate a team milestone"];

/** Networks offered: in the fixed order, those with a connected account or configured settings. */
export function offeredPlatforms(accounts: Account[], providers: Provider[]): string[] {
  const has = new Set(accounts.map((a) => a.provider.toLowerCase()));
  const configured = new Set(providers.filter((p) => p.configured).map((p) => p.provider.toLowerCase()));
  return PLATFORM_ORDER.filter((p) => has.has(p) || configured.has(p));
}

/** A network chip: selects every account of the network, or deselects them when all are selected. */
export function toggleNetwork(selected: string[], accounts: Account[], provider: string): string[] {
  const ids = accounts.filter((a) => a.provider.toLowerCase() === provider).map((a) => a.id);
  if (!ids.length) return selected;
  const all = ids.every((id) => selected.includes(id));
  return all ? selected.filter((id) => !ids.includes(id)) : [...selected, ...ids.filter((id) => !selected.includes(id))];
}

export const chipTitle = (provider: string, connected: boolean) =>
  connected ? network(provider).label : `${network(provider).label} — connect an account first`;

/** The smallest caption limit of the selected accounts, never above 3,000. */
export function captionLimit(accounts: Account[], selected: string[]): number {
  let limit = CAPTION_CEILING;
  for (const a of accounts) {
    const max = a.capabilities?.maxCaptionLength;
    if (selected.includes(a.id) && typeof max === "number" && max > 0) limit = Math.min(limit, max);
  }
  return limit;
}

/** Distinct words after "#" in first-seen order: letters with their marks, digits and "_" of any script. */
export function hashtagsOf(caption: string): string[] {
  const out: string[] = [];
  for (const m of caption.matchAll(/#([\p{L}\p{M}\p{N}_]+)/gu)) if (!out.includes(m[1]!)) out.push(m[1]!);
  return out;
}

/** The caption split into plain runs and hashtags, for the preview's highlight. */
export function captionRuns(caption: string): Array<{ text: string; tag: boolean }> {
  const runs: Array<{ text: string; tag: boolean }> = [];
  let at = 0;
  for (const m of caption.matchAll(/#[\p{L}\p{M}\p{N}_]+/gu)) {
    if (m.index! > at) runs.push({ text: caption.slice(at, m.index), tag: false });
    runs.push({ text: m[0], tag: true });
    at = m.index! + m[0].length;
  }
  if (at < caption.length) runs.push({ text: caption.slice(at), tag: false });
  return runs;
}

/** Inserts text at the cursor: the new value and where the cursor goes. */
export function insertAt(value: string, start: number, end: number, text: string): { value: string; cursor: number } {
  return { value: value.slice(0, start) + text + value.slice(end), cursor: start + text.length };
}

export interface Draft {
  title: string;
  notes: string;
  caption: string;
  linkUrl: string;
  mediaAssetIds: string[];
  accountIds: string[];
  campaignId: string;
  /** "YYYY-MM-DDTHH:mm" as picked, or "". */
  scheduleLocal: string;
}
export const EMPTY_DRAFT: Draft = { title: "", notes: "", caption: "", linkUrl: "", mediaAssetIds: [], accountIds: [], campaignId: "", scheduleLocal: "" };

/** The zone a picked time is read in: the organisation's, else the device's. */
export const scheduleZone = (displayZone: string | null) => displayZone || Intl.DateTimeFormat().resolvedOptions().timeZone;

/** The instant of the picked wall-clock time in the zone; null when none is picked. */
export function scheduleInstant(local: string, zone: string): string | null {
  if (!local) return null;
  const d = wallClockInstant(local, zone);
  return Number.isNaN(d.getTime()) ? null : d.toISOString();
}

/** The post body: empty texts left out. */
export function postBody(d: Draft, zone: string): PostBody {
  const body: PostBody = {
    caption: d.caption,
    hashtags: hashtagsOf(d.caption),
    mediaAssetIds: d.mediaAssetIds,
    platformVariants: {},
    accountIds: d.accountIds,
  };
  const text = (k: "title" | "notes" | "linkUrl" | "campaignId", v: string) => {
    if (v.trim()) body[k] = v.trim();
  };
  text("title", d.title);
  text("notes", d.notes);
  text("linkUrl", d.linkUrl);
  text("campaignId", d.campaignId);
  if (!d.caption) delete body.caption;
  const at = scheduleInstant(d.scheduleLocal, zone);
  if (at) {
    body.scheduledAt = at;
    body.timezone = zone;
  }
  return body;
}

/** One line of "Validate targets". */
export function checkLine(c: TargetCheck): string {
  return `${network(c.provider).label} · ${c.displayName}: ${c.ok ? "Ready to publish" : c.errors.join("; ")}`;
}

/** "{n} assets attached — order is preserved on publish." */
export const attachedText = (n: number) => `${n} ${n === 1 ? "asset" : "assets"} attached — order is preserved on publish.`;

/** Picking toggles an asset; at most ten, in picking order. */
export function pickMedia(picked: string[], id: string): string[] {
  if (picked.includes(id)) return picked.filter((x) => x !== id);
  return picked.length >= MAX_MEDIA ? picked : [...picked, id];
}

/** "(GMT-05:00) Eastern Standard Time": the zone's offset and long name at an instant. */
export function zoneLabel(zone: string, at: Date = new Date()): string {
  const part = (style: "longOffset" | "long") =>
    new Intl.DateTimeFormat("en-US", { timeZone: zone, timeZoneName: style }).formatToParts(at).find((p) => p.type === "timeZoneName")?.value ?? zone;
  const offset = part("longOffset");
  return `(${offset === "GMT" ? "GMT+00:00" : offset}) ${part("long")}`;
}

// The social workspace's records and the rules the service applies to them: which workflow step a
// post may take from which status, what each network accepts, what a connection offers, and the
// deterministic AI answers. Routes keep no rule of their own beyond reading requests.
import { randomBytes } from "node:crypto";

export const POST_STATUSES = [
  "draft",
  "pending_approval",
  "approved",
  "changes_requested",
  "rejected",
  "scheduled",
  "publishing",
  "published",
  "failed",
  "partially_failed",
  "cancelled",
] as const;
export type PostStatus = (typeof POST_STATUSES)[number];

export interface Account {
  id: string;
  organisationId: string;
  provider: string;
  providerAccountId: string;
  displayName: string;
  handle: string;
  avatarUrl: string | null;
  accountType: string;
  status: string;
  statusReason: string | null;
  lastSyncAt: string | null;
  capabilities: { maxCaptionLength: number; media: boolean; video: boolean };
  createdAt: string;
}

export interface Candidate {
  providerAccountId: string;
  displayName: string;
  handle: string;
  accountType: string;
}

export interface PendingConnection {
  token: string;
  organisationId: string;
  userId: string;
  provider: string;
  createdAt: number;
}

export interface Version {
  id: string;
  version: number;
  caption: string;
  hashtags: string[];
  linkUrl: string | null;
  mediaAssetIds: string[];
  platformVariants: Record<string, unknown>;
  createdById: string;
  createdAt: string;
}

export interface Target {
  id: string;
  accountId: string;
  provider: string;
  status: string;
  providerPostUrl: string | null;
  lastError: string | null;
  publishedAt: string | null;
}

export interface Post {
  id: string;
  organisationId: string;
  title: string | null;
  notes: string | null;
  status: PostStatus;
  currentVersion: number;
  /** Newest first. */
  versions: Version[];
  targets: Target[];
  campaignId: string | null;
  ownerId: string;
  reviewerId: string | null;
  scheduledAt: string | null;
  publishedAt: string | null;
  timezone: string | null;
  lastError: string | null;
  createdAt: string;
  updatedAt: string;
}

export interface Comment {
  id: string;
  authorId: string;
  body: string;
  createdAt: string;
}

export interface Approval {
  id: string;
  organisationId: string;
  postId: string;
  status: "pending" | "approved" | "changes_requested" | "rejected";
  version: number;
  requestedById: string;
  reviewerId: string | null;
  decidedAt: string | null;
  createdAt: string;
  comments: Comment[];
}

export interface Campaign {
  id: string;
  organisationId: string;
  name: string;
  description: string | null;
  brief: string | null;
  goals: string | null;
  targetAudience: string | null;
  startDate: string | null;
  endDate: string | null;
  status: "active" | "paused" | "completed" | "archived";
  targetPlatforms: string[];
  managerId: string | null;
  contributorIds: string[];
  createdAt: string;
}

export interface Idea {
  id: string;
  organisationId: string;
  title: string;
  notes: string | null;
  status: string;
  source: string;
  createdById: string;
  createdAt: string;
}

export interface MediaAsset {
  id: string;
  organisationId: string;
  fileId: string;
  name: string;
  mimeType: string;
  size: number;
  width: number | null;
  height: number | null;
  campaignId: string | null;
  uploadedById: string;
  createdAt: string;
}

export interface Conversation {
  id: string;
  organisationId: string;
  accountId: string;
  provider: string;
  participantName: string;
  participantHandle: string;
  subject: string;
  status: "open" | "assigned" | "resolved" | "escalated";
  assigneeId: string | null;
  lastMessageAt: string;
}

export interface SocialState {
  accounts: Map<string, Account>;
  /** Providers whose OAuth settings the deployment holds. */
  configured: Set<string>;
  pending: Map<string, PendingConnection>;
  posts: Map<string, Post>;
  approvals: Map<string, Approval>;
  campaigns: Map<string, Campaign>;
  ideas: Map<string, Idea>;
  media: Map<string, MediaAsset>;
  conversations: Map<string, Conversation>;
  control: {
    /** The consent page's answer: null = the user picks accounts, else this error reason. */
    connectError: string | null;
    /** Account ids whose targets fail to publish. */
    publishFailures: Set<string>;
    aiUnavailable: boolean;
  };
}

export const PENDING_TTL_MS = 15 * 60_000;
export const CAPTION_CEILING = 3000;

/** Networks the service speaks to, with what each accepts. */
export const NETWORKS: Record<string, { maxCaptionLength: number; needsMedia: boolean; needsVideo: boolean }> = {
  facebook: { maxCaptionLength: 63206, needsMedia: false, needsVideo: false },
  instagram: { maxCaptionLength: 2200, needsMedia: true, needsVideo: false },
  linkedin: { maxCaptionLength: 3000, needsMedia: false, needsVideo: false },
  x: { maxCaptionLength: 280, needsMedia: false, needsVideo: false },
  youtube: { maxCaptionLength: 5000, needsMedia: true, needsVideo: true },
  pinterest: { maxCaptionLength: 500, needsMedia: true, needsVideo: false },
  threads: { maxCaptionLength: 500, needsMedia: false, needsVideo: false },
  tiktok: { maxCaptionLength: 2200, needsMedia: true, needsVideo: true },
};

/** What each network's consent screen offers to link. */
export const CANDIDATES: Record<string, Candidate[]> = {
  facebook: [
    { providerAccountId: "fb-page-3001", displayName: "Northwind Events", handle: "@northwindevents", accountType: "page" },
    { providerAccountId: "fb-page-3002", displayName: "Northwind Careers", handle: "@northwindcareers", accountType: "page" },
  ],
  instagram: [{ providerAccountId: "ig-4001", displayName: "northwind.studio", handle: "@northwind.studio", accountType: "business" }],
  linkedin: [{ providerAccountId: "li-org-5001", displayName: "Northwind Research", handle: "northwind-research", accountType: "company_page" }],
  x: [{ providerAccountId: "x-1001", displayName: "Northwind Labs", handle: "@northwind", accountType: "profile" }],
};

/** Which actions a status allows, and the status each leads to. */
export const TRANSITIONS: Record<string, { from: PostStatus[]; to: PostStatus }> = {
  submit: { from: ["draft", "changes_requested", "rejected"], to: "pending_approval" },
  approve: { from: ["pending_approval"], to: "approved" },
  reject: { from: ["pending_approval"], to: "rejected" },
  "request-changes": { from: ["pending_approval"], to: "changes_requested" },
  schedule: { from: ["approved", "scheduled"], to: "scheduled" },
  publish: { from: ["approved", "scheduled", "failed", "partially_failed"], to: "publishing" },
  cancel: { from: ["scheduled", "publishing"], to: "cancelled" },
};
/** Statuses an edit may not start from (an edit returns the post to draft). */
export const NOT_EDITABLE: PostStatus[] = ["publishing", "published", "cancelled"];

export function allowed(action: keyof typeof TRANSITIONS | string, status: PostStatus): boolean {
  return TRANSITIONS[action]?.from.includes(status) ?? false;
}

export const newToken = () => randomBytes(18).toString("base64url");

/** Whether a pending connection is still usable at `nowMs`. */
export function pendingAlive(p: PendingConnection, nowMs: number): boolean {
  return nowMs - p.createdAt < PENDING_TTL_MS;
}

/** Hashtags of a caption: distinct words after "#", letters (with their marks), digits and "_" of any script. */
export function hashtagsOf(caption: string): string[] {
  const out: string[] = [];
  for (const m of caption.matchAll(/#([\p{L}\p{M}\p{N}_]+)/gu)) if (!out.includes(m[1]!)) out.push(m[1]!);
  return out;
}

/** Why a target cannot publish its post's current version; empty when it can. */
export function targetErrors(account: Account | undefined, version: Version, media: MediaAsset[]): string[] {
  if (!account) return ["The account is no longer connected"];
  const errors: string[] = [];
  if (account.status === "token_expired") errors.push("Access token expired — re-authenticate the account");
  else if (account.status !== "active") errors.push("The account is not connected");
  const net = NETWORKS[account.provider];
  const limit = Math.min(account.capabilities.maxCaptionLength, net?.maxCaptionLength ?? Infinity);
  if (version.caption.length > limit) errors.push(`Caption is longer than ${limit} characters`);
  if (!version.caption.trim() && version.mediaAssetIds.length === 0) errors.push("A post needs a caption or media");
  if (net?.needsMedia && media.length === 0) errors.push("This network needs at least one image or video");
  if (net?.needsVideo && !media.some((m) => m.mimeType.startsWith("video/"))) errors.push("This network needs a video");
  if (version.mediaAssetIds.length > 10) errors.push("At most 10 media per post");
  return errors;
}

/** The AI assistant's answer: deterministic so tests can name it. */
export function aiAnswer(kind: string, prompt: string, context: string, provider: string): string {
  const topic = prompt.trim() || "our workspace";
  switch (kind) {
    case "ideas":
      return [
        "1. Behind the scenes: how our team plans a week in one workspace",
        "2) Recap",
        "- Customer spotlight: a team that halved its status meetings",
        "* Five shortcuts that save every member an hour a week",
        "3. Poll: which integration should we build next?",
      ].join("\n");
    case "rephrase":
      return `In short: ${topic.replace(/\s+/g, " ")}`;
    case "inbox-reply":
      return `Thanks for reaching out! We've passed this on and will follow up shortly.`;
    default: {
      const where = provider ? ` on ${provider}` : "";
      const was = context.trim() ? " Building on what we had." : "";
      return `${topic} — meet the all-in-one workspace for your team${where}.${was} #launch #Productivity #launch`;
    }
  }
}

/** A deterministic public address for a published target. */
export const liveUrl = (provider: string, targetId: string) => `https://${provider}.example.com/posts/${targetId}`;

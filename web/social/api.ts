// The social workspace's service operations (all under /social/) and the records they carry.
import { apiRequest } from "@/api/client";

export type PostStatus =
  | "draft"
  | "pending_approval"
  | "approved"
  | "changes_requested"
  | "rejected"
  | "scheduled"
  | "publishing"
  | "published"
  | "failed"
  | "partially_failed"
  | "cancelled";

export interface Account {
  id: string;
  provider: string;
  displayName: string;
  handle?: string | null;
  avatarUrl?: string | null;
  accountType?: string | null;
  status: string;
  statusReason?: string | null;
  lastSyncAt?: string | null;
  capabilities?: { maxCaptionLength?: number | null } | null;
}
export interface Provider {
  provider: string;
  configured: boolean;
}
export interface Candidate {
  providerAccountId: string;
  displayName: string;
  handle?: string | null;
  accountType?: string | null;
}
export interface PostVersion {
  caption?: string | null;
  hashtags?: string[] | null;
  linkUrl?: string | null;
  mediaAssetIds?: string[] | null;
  platformVariants?: Record<string, unknown> | null;
}
export interface Target {
  id: string;
  accountId: string;
  provider: string;
  account?: { provider: string; displayName: string } | null;
  status: string;
  providerPostUrl?: string | null;
  lastError?: string | null;
}
export interface Comment {
  id: string;
  authorId: string;
  body: string;
  createdAt: string;
}
export interface Post {
  id: string;
  title?: string | null;
  notes?: string | null;
  status: PostStatus;
  currentVersion: number;
  versions?: PostVersion[] | null;
  targets?: Target[] | null;
  campaignId?: string | null;
  campaign?: { id: string; name: string } | null;
  ownerId?: string | null;
  reviewerId?: string | null;
  scheduledAt?: string | null;
  publishedAt?: string | null;
  timezone?: string | null;
  lastError?: string | null;
  approvals?: Array<{ id: string; comments?: Comment[] | null }> | null;
  createdAt: string;
  updatedAt?: string | null;
}
export interface PostBody {
  title?: string;
  notes?: string;
  caption?: string;
  hashtags?: string[];
  linkUrl?: string;
  mediaAssetIds?: string[];
  platformVariants?: Record<string, unknown>;
  accountIds?: string[];
  /** null takes the post out of its campaign. */
  campaignId?: string | null;
  reviewerId?: string;
  scheduledAt?: string;
  timezone?: string;
}
export type ApprovalStatus = "pending" | "approved" | "changes_requested" | "rejected";
export interface Approval {
  id: string;
  postId: string;
  post?: Post | null;
  status: ApprovalStatus;
  version: number;
  requestedById?: string | null;
  reviewerId?: string | null;
  decidedAt?: string | null;
  createdAt: string;
  comments?: Comment[] | null;
}
export interface TargetCheck {
  targetId: string;
  provider: string;
  displayName: string;
  ok: boolean;
  errors: string[];
}
export interface Overview {
  counts: Record<string, number>;
  upcoming: Post[];
  recentFailures: Array<{ id: string; account?: { displayName?: string } | null; lastError?: string | null }>;
}
export interface Campaign {
  id: string;
  name: string;
  description?: string | null;
  brief?: string | null;
  goals?: string | null;
  targetAudience?: string | null;
  startDate?: string | null;
  endDate?: string | null;
  status: "active" | "paused" | "completed" | "archived";
  targetPlatforms?: string[] | null;
  managerId?: string | null;
  contributorIds?: string[] | null;
  posts?: Array<{ id: string }> | null;
}
export interface Idea {
  id: string;
  title: string;
  notes?: string | null;
  status: string;
  source?: string | null;
  createdAt: string;
}
export interface MediaAsset {
  id: string;
  fileId: string;
  name: string;
  mimeType: string;
  size: number;
  width?: number | null;
  height?: number | null;
  campaignId?: string | null;
  createdAt: string;
}
export interface Conversation {
  id: string;
  status: string;
}
export interface AiReply {
  status: string;
  text?: string | null;
}

const enc = encodeURIComponent;
const json = (method: string, body?: unknown) => ({ method, body });

/** A query string without empty values. */
export function query(params: Record<string, string | number | null | undefined>): string {
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(params)) if (v !== undefined && v !== null && v !== "") q.set(k, String(v));
  const s = q.toString();
  return s ? `?${s}` : "";
}

export const getOverview = () => apiRequest<Overview>("/social/overview");
export const getProviders = () => apiRequest<Provider[]>("/social/accounts/providers");
export const getAccounts = () => apiRequest<Account[]>("/social/accounts");
export const startConnect = (provider: string, inHost: boolean) =>
  apiRequest<{ url: string }>(`/social/accounts/${enc(provider)}/connect`, json("POST", inHost ? { client: "desktop" } : {}));
export const getCandidates = (token: string) => apiRequest<{ provider: string; accounts: Candidate[] }>(`/social/accounts/connect/${enc(token)}`);
export const confirmConnect = (token: string, providerAccountIds: string[]) =>
  apiRequest<Account[]>(`/social/accounts/connect/${enc(token)}/confirm`, json("POST", { providerAccountIds }));
export const abandonConnect = (token: string) => apiRequest<void>(`/social/accounts/connect/${enc(token)}`, { method: "DELETE" });
export const disconnectAccount = (id: string) => apiRequest<void>(`/social/accounts/${enc(id)}`, { method: "DELETE" });

export const getPosts = (params: { status?: string; campaignId?: string; accountId?: string; ownerId?: string; take?: number; cursor?: string }) =>
  apiRequest<Post[]>(`/social/posts${query(params)}`);
export const getPost = (id: string) => apiRequest<Post>(`/social/posts/${enc(id)}`);
export const createPost = (body: PostBody) => apiRequest<Post>("/social/posts", json("POST", body));
export const updatePost = (id: string, body: PostBody) => apiRequest<Post>(`/social/posts/${enc(id)}`, json("PATCH", body));
export const deletePost = (id: string) => apiRequest<void>(`/social/posts/${enc(id)}`, { method: "DELETE" });
export const postStep = (id: string, step: "submit" | "publish" | "cancel") => apiRequest<Post>(`/social/posts/${enc(id)}/${step}`, { method: "POST" });
export const decide = (id: string, decision: "approve" | "reject" | "request-changes", note?: string) =>
  apiRequest<Post>(`/social/posts/${enc(id)}/${decision}`, json("POST", note ? { note } : {}));
export const schedulePost = (id: string, scheduledAt: string, timezone: string) =>
  apiRequest<Post>(`/social/posts/${enc(id)}/schedule`, json("POST", { scheduledAt, timezone }));
export const validatePost = (id: string) => apiRequest<TargetCheck[]>(`/social/posts/${enc(id)}/validate`);
export const aiAssist = (body: { kind: string; prompt: string; context?: string; provider?: string }) =>
  apiRequest<AiReply>("/social/posts/ai/assist", json("POST", body));

export const getPendingApprovals = () => apiRequest<Approval[]>("/social/approvals?status=pending");
export const getApprovalHistory = () => apiRequest<Approval[]>("/social/approvals/history");
export const commentOnApproval = (id: string, body: string) => apiRequest<Comment>(`/social/approvals/${enc(id)}/comments`, json("POST", { body }));

export const getCampaigns = () => apiRequest<Campaign[]>("/social/campaigns");
export const createCampaign = (body: Partial<Campaign>) => apiRequest<Campaign>("/social/campaigns", json("POST", body));
export const updateCampaign = (id: string, body: Partial<Campaign>) => apiRequest<Campaign>(`/social/campaigns/${enc(id)}`, json("PATCH", body));
export const getCampaignPerformance = (id: string) =>
  apiRequest<{ metrics: { reach?: number; engagement?: number; clicks?: number } }>(`/social/campaigns/${enc(id)}/performance`);

export const getIdeas = () => apiRequest<Idea[]>("/social/ideas");
export const createIdea = (body: { title: string; notes?: string }) => apiRequest<Idea>("/social/ideas", json("POST", body));
export const markIdeaUsed = (id: string) => apiRequest<Idea>(`/social/ideas/${enc(id)}`, json("PATCH", { status: "used" }));

export const getConversations = () => apiRequest<Conversation[]>("/social/inbox/conversations");

export const getMedia = (q?: string) => apiRequest<MediaAsset[]>(`/social/media${query({ q })}`);
export const addMedia = (body: { fileId: string; name: string; mimeType: string; size: number }) => apiRequest<MediaAsset>("/social/media", json("POST", body));
export const deleteMedia = (id: string) => apiRequest<void>(`/social/media/${enc(id)}`, { method: "DELETE" });

// ---- calendar, analytics, inbox and brand --------------------------------------------------
export interface SeriesPoint {
  targetId: string | null;
  provider: string;
  metric: string;
  windowEnd: string;
  value: number;
}
export interface Summary {
  metrics?: Array<{ provider: string; metric: string; _sum?: { value?: number | null } | null }> | null;
  publishing?: { published?: number | null; failed?: number | null } | null;
  posts?: { published?: number | null } | null;
}
export interface InboxMessage {
  id: string;
  direction: "inbound" | "outbound";
  authorName?: string | null;
  body: string;
  sentAt: string;
}
export interface InboxConversation {
  id: string;
  accountId: string;
  account?: { displayName: string } | null;
  provider: string;
  participantName?: string | null;
  participantHandle?: string | null;
  subject?: string | null;
  status: "open" | "assigned" | "resolved" | "escalated";
  assigneeId?: string | null;
  lastMessageAt: string;
  messages?: InboxMessage[] | null;
}

export const getCalendar = (params: { from: string; to: string; status?: string; campaignId?: string; accountId?: string }) =>
  apiRequest<Post[]>(`/social/calendar${query(params)}`);
export const getAnalyticsSummary = (params: { from?: string; accountId?: string }) => apiRequest<Summary>(`/social/analytics/summary${query(params)}`);
export const getAnalyticsSeries = (params: { from?: string; metric?: string; accountId?: string; targetId?: string }) =>
  apiRequest<SeriesPoint[]>(`/social/analytics/series${query(params)}`);
export const getConversation = (id: string) => apiRequest<InboxConversation>(`/social/inbox/conversations/${enc(id)}`);
export const replyToConversation = (id: string, body: string) =>
  apiRequest<InboxConversation>(`/social/inbox/conversations/${enc(id)}/reply`, json("POST", { body }));
export const assignConversation = (id: string, assigneeId: string | null) =>
  apiRequest<InboxConversation>(`/social/inbox/conversations/${enc(id)}/assign`, json("POST", { assigneeId }));
export const setConversationStatus = (id: string, status: string) =>
  apiRequest<InboxConversation>(`/social/inbox/conversations/${enc(id)}/status`, json("POST", { status }));
export interface Watch {
  id: string;
  query: string;
  providers?: string[] | null;
  status: "active" | "paused";
  lastSyncAt?: string | null;
  _count?: { mentions?: number } | null;
}
export interface BrandSummary {
  watches: number;
  activeWatches: number;
  totalMentions: number;
  mentionsLast7d: number;
  supportedProviders: string[];
}
export interface Mention {
  id: string;
  provider: string;
  authorName?: string | null;
  authorHandle?: string | null;
  body: string;
  url?: string | null;
  publishedAt?: string | null;
  createdAt: string;
  metrics?: Record<string, unknown> | null;
  watch?: { query: string } | null;
}
export const getWatches = () => apiRequest<Watch[]>("/social/brand/watches");
export const addWatch = (q: string) => apiRequest<Watch>("/social/brand/watches", json("POST", { query: q }));
export const setWatchStatus = (id: string, status: "active" | "paused") => apiRequest<Watch>(`/social/brand/watches/${enc(id)}`, json("PATCH", { status }));
export const deleteWatch = (id: string) => apiRequest<void>(`/social/brand/watches/${enc(id)}`, { method: "DELETE" });
export const syncWatch = (id: string) => apiRequest<{ newMentions: number }>(`/social/brand/watches/${enc(id)}/sync`, { method: "POST" });
export const getMentions = (params: { watchId?: string; provider?: string }) => apiRequest<Mention[]>(`/social/brand/mentions${query(params)}`);
export const getBrandSummary = () => apiRequest<BrandSummary>("/social/brand/summary");

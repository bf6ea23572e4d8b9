// The social team of Northwind Labs and its workspace: five connected accounts (X's token expired),
// posts in every status with their versions, targets and approvals, campaigns, ideas, a few inbox
// conversations and the media library's images and video. Ids are fixed so tests can name them.
import { PNG } from "pngjs";
import { hashSecret, type Store, type User } from "../store.ts";
import { IDS, SEED_PASSWORD } from "../seed.ts";
import type { Account, Approval, Campaign, Conversation, Idea, MediaAsset, Post, PostStatus, SocialState, Target, Version } from "./model.ts";
import { NETWORKS } from "./model.ts";

const id = (kind: number, n: number) => `${kind.toString(16).padStart(8, "0")}-0000-4000-8000-${n.toString().padStart(12, "0")}`;

export const SOCIAL_ORG = IDS.orgSecond;

export const SOCIAL_USERS = {
  manager: { id: id(0x5d1, 1), email: "sofia@corvanta.test", name: ["Sofia", "Reyes"], role: "Social manager" },
  editor: { id: id(0x5d1, 2), email: "edda@corvanta.test", name: ["Edda", "Holm"], role: "Social editor" },
  approver: { id: id(0x5d1, 3), email: "arlo@corvanta.test", name: ["Arlo", "Vance"], role: "Social approver" },
  poster: { id: id(0x5d1, 4), email: "pia@corvanta.test", name: ["Pia", "Laine"], role: "Post contributor" },
} as const;

const ROLE_PERMISSIONS: Record<keyof typeof SOCIAL_USERS, string[]> = {
  manager: ["dashboard.view", "social.*"],
  editor: [
    "dashboard.view",
    "social.access",
    "social.dashboard.view",
    "social.account.view",
    "social.post.view",
    "social.post.create",
    "social.post.edit",
    "social.post.submit",
    "social.post.delete",
    "social.campaign.view",
    "social.idea.view",
    "social.idea.create",
    "social.media.view",
    "social.media.upload",
  ],
  approver: [
    "dashboard.view",
    "social.access",
    "social.dashboard.view",
    "social.post.view",
    "social.post.approve",
    "social.post.reject",
    "social.post.schedule",
    "social.post.publish",
    "social.campaign.view",
    "social.media.view",
  ],
  // Every post permission through the wildcard, and nothing else of the area.
  poster: ["dashboard.view", "social.access", "social.post.*"],
};

export const SOCIAL_IDS = {
  accounts: { fbMain: id(0x5a1, 1), fbCommunity: id(0x5a1, 2), instagram: id(0x5a1, 3), linkedin: id(0x5a1, 4), x: id(0x5a1, 5) },
  campaigns: { spring: id(0x5c1, 1), webinar: id(0x5c1, 2), holiday: id(0x5c1, 3) },
  media: { hero: id(0x5e1, 1), team: id(0x5e1, 2), chart: id(0x5e1, 3), mockup: id(0x5e1, 4), clip: id(0x5e1, 5) },
  post: (n: number) => id(0x5b1, n),
};

/** A stored file the route layer puts into the drive's file table for a media asset. */
export interface SeedFile {
  id: string;
  name: string;
  mimeType: string;
  bytes: Buffer;
  createdAt: string;
}

const DAY = 86_400_000;
const iso = (ms: number) => new Date(ms).toISOString();

/** An image of the given size in two tints: small, real PNG bytes. */
function picture(width: number, height: number, seed: number): Buffer {
  const png = new PNG({ width, height });
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      const band = ((x + y) >> 4) % 2 === 0;
      png.data[i] = band ? (seed * 53) & 0xff : 240;
      png.data[i + 1] = band ? (seed * 97) & 0xff : 240;
      png.data[i + 2] = band ? (seed * 151) & 0xff : 250;
      png.data[i + 3] = 255;
    }
  return PNG.sync.write(png);
}

/** A short MP4: its header boxes and a little payload (the double never decodes it). */
function clip(): Buffer {
  const box = (type: string, body: Buffer) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(8 + body.length, 0);
    head.write(type, 4, "latin1");
    return Buffer.concat([head, body]);
  };
  return Buffer.concat([box("ftyp", Buffer.from("isom\0\0\x02\0isomiso2mp41", "latin1")), box("free", Buffer.alloc(0)), box("mdat", Buffer.alloc(4096, 7))]);
}

export function seedSocialTeam(s: Store): void {
  const created = new Date().toISOString();
  const pw = hashSecret(SEED_PASSWORD);
  let n = 0;
  for (const [key, u] of Object.entries(SOCIAL_USERS) as Array<[keyof typeof SOCIAL_USERS, (typeof SOCIAL_USERS)[keyof typeof SOCIAL_USERS]]>) {
    const user: User = {
      id: u.id,
      email: u.email,
      passwordHash: pw,
      firstName: u.name[0],
      lastName: u.name[1],
      avatarFileId: null,
      mustChangePassword: false,
      mfaEnabled: false,
      mfaSecret: null,
      pendingMfaSecret: null,
      mfaEnrollRequired: false,
      recoveryCodeHashes: [],
      active: true,
      isPlatformAdmin: false,
      preferences: {},
      createdAt: created,
    };
    s.users.set(user.id, user);
    const roleId = id(0x5e2, ++n);
    s.roles.set(roleId, {
      id: roleId,
      organisationId: SOCIAL_ORG,
      name: u.role,
      description: `${u.role} role`,
      roleCategory: "managerial",
      permissions: ROLE_PERMISSIONS[key],
      dataScopes: [],
      isSuperAdmin: false,
    });
    const mid = id(0x5f1, n);
    s.memberships.set(mid, { id: mid, organisationId: SOCIAL_ORG, userId: u.id, roleId, createdAt: created });
  }
}

export function seedSocial(state: SocialState, nowMs = Date.now()): SeedFile[] {
  const org = SOCIAL_ORG;
  const A = SOCIAL_IDS.accounts;
  const U = SOCIAL_USERS;
  const account = (aid: string, provider: string, providerAccountId: string, displayName: string, handle: string, accountType: string, status = "active") => {
    const a: Account = {
      id: aid,
      organisationId: org,
      provider,
      providerAccountId,
      displayName,
      handle,
      // The networks' own image hosts: the client may not load them.
      avatarUrl: `https://cdn.${provider}.example.com/avatars/${providerAccountId}.png`,
      accountType,
      status,
      statusReason: status === "token_expired" ? "Token expired — re-auth required" : null,
      lastSyncAt: iso(nowMs - 2 * 3600_000),
      capabilities: { maxCaptionLength: NETWORKS[provider]!.maxCaptionLength, media: true, video: provider !== "x" },
      createdAt: iso(nowMs - 60 * DAY),
    };
    state.accounts.set(a.id, a);
  };
  account(A.fbMain, "facebook", "fb-page-2001", "Northwind Labs", "@northwindlabs", "page");
  account(A.fbCommunity, "facebook", "fb-page-2002", "Northwind Community", "@northwindcommunity", "page");
  account(A.instagram, "instagram", "ig-2003", "northwind.labs", "@northwind.labs", "business");
  account(A.linkedin, "linkedin", "li-org-2004", "Northwind Labs", "northwind-labs", "organization");
  account(A.x, "x", "x-1001", "Northwind Labs", "@northwind", "profile", "token_expired");
  for (const p of ["facebook", "instagram", "linkedin", "x"]) state.configured.add(p);

  const C = SOCIAL_IDS.campaigns;
  const campaign = (cid: string, name: string, status: Campaign["status"], start: number | null, end: number | null, platforms: string[]) =>
    state.campaigns.set(cid, {
      id: cid,
      organisationId: org,
      name,
      description: `${name} across our channels`,
      brief: null,
      goals: "Grow reach",
      targetAudience: "Team leads",
      startDate: start === null ? null : iso(start),
      endDate: end === null ? null : iso(end),
      status,
      targetPlatforms: platforms,
      managerId: U.manager.id,
      contributorIds: [U.editor.id],
      createdAt: iso(nowMs - 30 * DAY),
    });
  campaign(C.spring, "Spring Launch", "active", nowMs - 10 * DAY, nowMs + 20 * DAY, ["facebook", "linkedin"]);
  campaign(C.webinar, "Webinar Series", "active", nowMs + 14 * DAY, nowMs + 45 * DAY, ["linkedin", "x"]);
  campaign(C.holiday, "Holiday Recap", "completed", nowMs - 90 * DAY, nowMs - 60 * DAY, ["instagram"]);

  const M = SOCIAL_IDS.media;
  const files: SeedFile[] = [];
  const medium = (
    mid: string,
    name: string,
    mimeType: string,
    bytes: Buffer,
    width: number | null,
    height: number | null,
    ageDays: number,
    campaignId: string | null,
  ) => {
    const fileId = id(0x5e3, files.length + 1);
    const createdAt = iso(nowMs - ageDays * DAY);
    files.push({ id: fileId, name, mimeType, bytes, createdAt });
    state.media.set(mid, {
      id: mid,
      organisationId: org,
      fileId,
      name,
      mimeType,
      size: bytes.length,
      width,
      height,
      campaignId,
      uploadedById: U.manager.id,
      createdAt,
    });
  };
  medium(M.hero, "spring-hero.png", "image/png", picture(320, 180, 3), 320, 180, 2, C.spring);
  medium(M.team, "team-photo.png", "image/png", picture(240, 240, 5), 240, 240, 12, null);
  medium(M.chart, "growth-chart.png", "image/png", picture(300, 200, 7), 300, 200, 20, null);
  medium(M.mockup, "app-design-mockup.png", "image/png", picture(200, 300, 9), 200, 300, 1, C.webinar);
  medium(M.clip, "launch-teaser.mp4", "video/mp4", clip(), 1280, 720, 3, C.spring);

  let postN = 0;
  let targetN = 0;
  let approvalN = 0;
  const post = (
    status: PostStatus,
    title: string,
    caption: string,
    accounts: string[],
    opts: {
      campaignId?: string;
      media?: string[];
      scheduledAt?: number;
      publishedAt?: number;
      ownerId?: string;
      versions?: number;
      decided?: Approval["status"];
    } = {},
  ) => {
    const pid = SOCIAL_IDS.post(++postN);
    const createdAt = iso(nowMs - (30 - postN) * DAY);
    const ownerId = opts.ownerId ?? U.editor.id;
    const count = opts.versions ?? 1;
    const versions: Version[] = [];
    for (let v = count; v >= 1; v--)
      versions.push({
        id: `${pid}-v${v}`,
        version: v,
        caption: v === count ? caption : `${caption} (earlier draft ${v})`,
        hashtags: [...new Set([...caption.matchAll(/#([\p{L}\p{M}\p{N}_]+)/gu)].map((m) => m[1]!))],
        linkUrl: null,
        mediaAssetIds: opts.media ?? [],
        platformVariants: {},
        createdById: ownerId,
        createdAt,
      });
    const failedTarget = status === "failed" || status === "partially_failed";
    const targets: Target[] = accounts.map((aid, i) => {
      const a = state.accounts.get(aid)!;
      const tid = id(0x5b2, ++targetN);
      const failed = failedTarget && (status === "failed" || i === accounts.length - 1);
      const published = status === "published" || (status === "partially_failed" && !failed);
      return {
        id: tid,
        accountId: aid,
        provider: a.provider,
        status: failed ? "failed" : published ? "published" : status === "publishing" ? "publishing" : "pending",
        providerPostUrl: published ? `https://${a.provider}.example.com/posts/${tid}` : null,
        lastError: failed ? "The network rejected the media format" : null,
        publishedAt: published ? iso(opts.publishedAt ?? nowMs - DAY) : null,
      };
    });
    const p: Post = {
      id: pid,
      organisationId: org,
      title,
      notes: null,
      status,
      currentVersion: count,
      versions,
      targets,
      campaignId: opts.campaignId ?? null,
      ownerId,
      reviewerId: U.approver.id,
      scheduledAt: opts.scheduledAt === undefined ? null : iso(opts.scheduledAt),
      publishedAt: opts.publishedAt === undefined ? null : iso(opts.publishedAt),
      timezone: opts.scheduledAt === undefined ? null : "America/New_York",
      lastError: failedTarget ? "The network rejected the media format" : null,
      createdAt,
      updatedAt: createdAt,
    };
    state.posts.set(pid, p);
    // Posts that went through review carry their thread.
    const reviewed: Partial<Record<PostStatus, Approval["status"]>> = {
      pending_approval: "pending",
      approved: "approved",
      changes_requested: "changes_requested",
      rejected: "rejected",
      scheduled: "approved",
      publishing: "approved",
      published: "approved",
      failed: "approved",
      partially_failed: "approved",
      cancelled: "approved",
    };
    const decision = reviewed[status];
    if (decision) {
      const aid = id(0x5b3, ++approvalN);
      state.approvals.set(aid, {
        id: aid,
        organisationId: org,
        postId: pid,
        status: decision,
        version: count,
        requestedById: ownerId,
        reviewerId: decision === "pending" ? U.approver.id : U.approver.id,
        decidedAt: decision === "pending" ? null : iso(nowMs - (29 - postN) * DAY),
        createdAt: iso(nowMs - (29.5 - postN) * DAY),
        comments:
          decision === "changes_requested"
            ? [{ id: `${aid}-c1`, authorId: U.approver.id, body: "Please shorten the opening line.", createdAt: iso(nowMs - (29 - postN) * DAY) }]
            : [],
      });
    }
    return p;
  };
  post("draft", "Spring teaser", "Something new is coming this spring. #SpringLaunch", [A.fbMain, A.linkedin], { campaignId: C.spring, media: [M.hero] });
  post("pending_approval", "Feature tour", "A quick tour of the new planner. #productivity #planner", [A.fbMain, A.fbCommunity], { media: [M.team] });
  post("approved", "Customer story", "How Fabrikam runs its launches in one place. #customers", [A.linkedin], { campaignId: C.spring });
  post("changes_requested", "Webinar invite", "Join our first webinar of the series! #webinar", [A.linkedin, A.fbMain], { campaignId: C.webinar, versions: 2 });
  post("rejected", "Hot take", "Meetings are optional. #spicy", [A.fbCommunity]);
  post("scheduled", "Launch day", "It's here: the spring release. #SpringLaunch #launch", [A.fbMain, A.instagram, A.linkedin], {
    campaignId: C.spring,
    media: [M.hero, M.clip],
    scheduledAt: nowMs + 3 * DAY,
  });
  post("publishing", "Team photo", "Say hi to the team behind the release! #team", [A.instagram], { media: [M.team], scheduledAt: nowMs - 60_000 });
  post("published", "Holiday thanks", "Thank you for a great year. #thanks", [A.fbMain, A.instagram], {
    campaignId: C.holiday,
    media: [M.chart],
    publishedAt: nowMs - 70 * DAY,
    scheduledAt: nowMs - 70 * DAY,
  });
  post("failed", "Growth in numbers", "Our growth, charted. #growth", [A.instagram], { media: [M.chart], scheduledAt: nowMs - 2 * DAY });
  post("partially_failed", "Release notes", "Release notes for 4.2 are out. #release", [A.fbMain, A.linkedin], {
    scheduledAt: nowMs - DAY,
    publishedAt: nowMs - DAY,
  });
  post("cancelled", "Old promo", "Last chance for early-bird seats. #promo", [A.fbCommunity], { scheduledAt: nowMs + 5 * DAY });

  const idea = (title: string, notes: string | null, ageDays: number, status = "new") => {
    const iid = id(0x5c2, state.ideas.size + 1);
    const i: Idea = { id: iid, organisationId: org, title, notes, status, source: "manual", createdById: U.editor.id, createdAt: iso(nowMs - ageDays * DAY) };
    state.ideas.set(iid, i);
  };
  idea("Monthly product tips carousel", "Three tips with screenshots", 4);
  idea("Interview with our support lead", null, 9);

  const convo = (n: number, accountId: string, participantName: string, subject: string, status: Conversation["status"]) => {
    const a = state.accounts.get(accountId)!;
    const cid = id(0x5c3, n);
    state.conversations.set(cid, {
      id: cid,
      organisationId: org,
      accountId,
      provider: a.provider,
      participantName,
      participantHandle: "@" + participantName.toLowerCase().replace(/\s+/g, ""),
      subject,
      status,
      assigneeId: null,
      lastMessageAt: iso(nowMs - n * 3600_000),
    });
  };
  convo(1, A.fbMain, "Jo Park", "Question about pricing", "open");
  convo(2, A.instagram, "Lee Moreau", "Loved the launch video", "assigned");
  convo(3, A.linkedin, "Sam Ortiz", "Partnership", "resolved");
  return files;
}

export type { MediaAsset };

/** `n` more images for measuring a large library: small PNGs, one a minute older than the last. */
export function bulkMedia(state: SocialState, n: number, nowMs = Date.now()): SeedFile[] {
  const files: SeedFile[] = [];
  for (let i = 0; i < n; i++) {
    const fileId = `bulk-file-${state.media.size + 1}`;
    const createdAt = iso(nowMs - (i + 1) * 60_000);
    const bytes = picture(64, 48, i + 11);
    files.push({ id: fileId, name: `bulk-${i + 1}.png`, mimeType: "image/png", bytes, createdAt });
    const mid = `bulk-asset-${state.media.size + 1}`;
    state.media.set(mid, {
      id: mid,
      organisationId: SOCIAL_ORG,
      fileId,
      name: `bulk-${i + 1}.png`,
      mimeType: "image/png",
      size: bytes.length,
      width: 64,
      height: 48,
      campaignId: null,
      uploadedById: SOCIAL_USERS.manager.id,
      createdAt,
    });
  }
  return files;
}

/** More connected accounts (for measuring a composer with many of them). */
export function extraAccounts(state: SocialState, list: Array<{ provider: string; displayName: string }>, nowMs = Date.now()): void {
  for (const { provider, displayName } of list) {
    const n = state.accounts.size + 1;
    const aid = `extra-account-${n}`;
    state.accounts.set(aid, {
      id: aid,
      organisationId: SOCIAL_ORG,
      provider,
      providerAccountId: `${provider}-extra-${n}`,
      displayName,
      handle: "@" + displayName.toLowerCase().replace(/\W+/g, ""),
      avatarUrl: null,
      accountType: "page",
      status: "active",
      statusReason: null,
      lastSyncAt: iso(nowMs),
      capabilities: { maxCaptionLength: NETWORKS[provider]?.maxCaptionLength ?? 3000, media: true, video: true },
      createdAt: iso(nowMs),
    });
  }
}

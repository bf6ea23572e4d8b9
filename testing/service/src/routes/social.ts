// The social workspace under /social/: accounts and their browser connection, posts with versions,
// the approval workflow, publishing per target, campaigns, ideas, the media library (stored files of
// the drive's file table), the AI assistant, and a control surface for connection errors, publish
// failures and an unavailable assistant. Every route checks the member's social permission.
import { createHash } from "node:crypto";
import type { Ctx, Reply, Request } from "../context.ts";
import { newId, now, type User } from "../store.ts";
import { grants } from "../permissions.ts";
import { member } from "./home-data.ts";
import { tables as fileTables, type StoredFile } from "./files.ts";
import { storageOf } from "./storage.ts";
import {
  CANDIDATES,
  NOT_EDITABLE,
  POST_STATUSES,
  TRANSITIONS,
  aiAnswer,
  allowed,
  hashtagsOf,
  liveUrl,
  newToken,
  pendingAlive,
  targetErrors,
  NETWORKS,
  type Account,
  type Approval,
  type Campaign,
  type Post,
  type SocialState,
  type Version,
} from "../social/model.ts";
import { registerEngagement } from "../social/engage-routes.ts";
import { SOCIAL_ORG, bulkMedia, extraAccounts, seedSocial, seedSocialTeam, type SeedFile } from "../social/seed.ts";

const KEY = "social";
const MAX_TAKE = 200;
const CONNECT_LINK = "corvanta://social/connect";

function freshState(): SocialState {
  return {
    accounts: new Map(),
    configured: new Set(),
    pending: new Map(),
    posts: new Map(),
    approvals: new Map(),
    campaigns: new Map(),
    ideas: new Map(),
    media: new Map(),
    conversations: new Map(),
    control: { connectError: null, publishFailures: new Set(), aiUnavailable: false },
  };
}

export function register(ctx: Ctx): void {
  const r = ctx.router;

  const storeFiles = (files: SeedFile[]) => {
    const t = fileTables(ctx).files;
    const objects = storageOf(ctx).objects;
    for (const f of files) {
      const stored: StoredFile = {
        id: f.id,
        originalName: f.name,
        mimeType: f.mimeType,
        size: f.bytes.length,
        sha256: createHash("sha256").update(f.bytes).digest("hex"),
        category: "attachment",
        resourceType: "social_media",
        resourceId: "library",
        folderId: null,
        driveId: null,
        // The library's files belong to its organisation.
        organisationId: SOCIAL_ORG,
        uploadedBy: "",
        key: "obj-" + f.id,
        status: "ready",
        createdAt: f.createdAt,
        updatedAt: f.createdAt,
        version: 1,
        metadata: {},
        trashedAt: null,
      };
      t.set(f.id, stored);
      objects.set(stored.key, f.bytes);
    }
  };
  const seedAll = () => {
    seedSocialTeam(ctx.store);
    const st = freshState();
    ctx.store.ext.set(KEY, st);
    storeFiles(seedSocial(st));
  };
  seedAll();
  ctx.onReset(seedAll);
  const S = () => ctx.store.ext.get(KEY) as SocialState;

  /** The member when they hold the permission (403 otherwise). */
  const needs = (req: Request, res: Reply, ...perms: string[]): { user: User; orgId: string } | undefined => {
    const m = member(ctx, req, res);
    if (!m) return undefined;
    if (!perms.some((p) => grants(ctx.store, m.orgId, m.user.id, p))) {
      res.error(403, `Missing permission: ${perms.join(" or ")}`, "FORBIDDEN");
      return undefined;
    }
    return m;
  };
  registerEngagement(ctx, { S, needs });
  const body = (req: Request): Record<string, any> => (req.body && typeof req.body === "object" && !Array.isArray(req.body) ? req.body : {});
  const text = (v: unknown) => (typeof v === "string" ? v.trim() : "");

  // ---- views of records ----------------------------------------------------------------------
  const accountOut = (a: Account) => {
    const { organisationId: _o, providerAccountId: _p, ...rest } = a;
    return rest;
  };
  const campaignRef = (cid: string | null) => {
    const c = cid ? S().campaigns.get(cid) : undefined;
    return c ? { id: c.id, name: c.name } : null;
  };
  const postOut = (p: Post) => ({
    ...p,
    organisationId: undefined,
    campaign: campaignRef(p.campaignId),
    targets: p.targets.map((t) => {
      const a = S().accounts.get(t.accountId);
      return { ...t, account: { provider: t.provider, displayName: a?.displayName ?? "Disconnected account" } };
    }),
    approvals: [...S().approvals.values()]
      .filter((a) => a.postId === p.id)
      .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
      .map((a) => ({ id: a.id, status: a.status, version: a.version, comments: a.comments })),
  });
  const approvalOut = (a: Approval) => {
    const p = S().posts.get(a.postId);
    const { organisationId: _o, ...rest } = a;
    return { ...rest, post: p ? postOut(p) : null };
  };
  const campaignOut = (c: Campaign) => {
    const { organisationId: _o, ...rest } = c;
    const posts = [...S().posts.values()]
      .filter((p) => p.campaignId === c.id)
      .map((p) => ({ id: p.id, title: p.title, status: p.status, scheduledAt: p.scheduledAt }));
    return { ...rest, posts };
  };

  const ownPost = (req: Request, res: Reply, orgId: string): Post | undefined => {
    const p = S().posts.get(req.params.id!);
    if (!p || p.organisationId !== orgId) {
      res.error(404, "Post not found", "NOT_FOUND");
      return undefined;
    }
    return p;
  };
  const inOrg = <T extends { organisationId: string }>(m: Map<string, T>, orgId: string) => [...m.values()].filter((x) => x.organisationId === orgId);

  // ---- overview ------------------------------------------------------------------------------
  r.get("/social/overview", (req, res) => {
    const m = needs(req, res, "social.dashboard.view");
    if (!m) return;
    const posts = inOrg(S().posts, m.orgId);
    const counts = Object.fromEntries(POST_STATUSES.map((s) => [s, posts.filter((p) => p.status === s).length]));
    const t = Date.now();
    const upcoming = posts
      .filter((p) => p.status === "scheduled" && p.scheduledAt && Date.parse(p.scheduledAt) > t)
      .sort((a, b) => a.scheduledAt!.localeCompare(b.scheduledAt!))
      .slice(0, 5)
      .map(postOut);
    const recentFailures = posts.flatMap((p) =>
      p.targets
        .filter((x) => x.status === "failed")
        .map((x) => ({ ...x, postId: p.id, account: accountOut(S().accounts.get(x.accountId) ?? ({} as Account)) })),
    );
    res.json({ counts, upcoming, recentFailures: recentFailures.slice(0, 5) });
  });

  // ---- accounts and connection ---------------------------------------------------------------
  r.get("/social/accounts/providers", (req, res) => {
    if (!needs(req, res, "social.account.view", "social.post.create")) return;
    res.json(Object.keys(NETWORKS).map((provider) => ({ provider, configured: S().configured.has(provider) })));
  });
  r.get("/social/accounts", (req, res) => {
    const m = needs(req, res, "social.account.view", "social.post.view");
    if (m) res.json(inOrg(S().accounts, m.orgId).map(accountOut));
  });
  r.delete("/social/accounts/:id", (req, res) => {
    const m = needs(req, res, "social.account.manage");
    if (!m) return;
    const a = S().accounts.get(req.params.id!);
    if (!a || a.organisationId !== m.orgId) return res.error(404, "Account not found", "NOT_FOUND");
    S().accounts.delete(a.id);
    res.empty(204);
  });
  r.post("/social/accounts/:provider/connect", (req, res) => {
    const m = needs(req, res, "social.account.manage");
    if (!m) return;
    const provider = req.params.provider!.toLowerCase();
    if (!NETWORKS[provider]) return res.error(400, "unknown provider", "unknown_provider");
    if (!S().configured.has(provider)) return res.error(400, `${provider} OAuth is not configured on this deployment`, "NOT_CONFIGURED");
    const token = newToken();
    S().pending.set(token, { token, organisationId: m.orgId, userId: m.user.id, provider, createdAt: Date.now() });
    res.json({ url: `${ctx.origin()}/social/oauth/consent?state=${encodeURIComponent(token)}` });
  });
  // The network's consent screen, answered at once: back to the app with the token or an error.
  r.get("/social/oauth/consent", (req, res) => {
    const token = req.query.get("state") ?? "";
    const p = S().pending.get(token);
    const reason = !p || !pendingAlive(p, Date.now()) ? "invalid_state" : S().control.connectError;
    const to = reason
      ? `${CONNECT_LINK}?status=error&reason=${encodeURIComponent(reason)}`
      : `${CONNECT_LINK}?status=select&connect=${encodeURIComponent(token)}`;
    res.header("Location", to).send(`<!doctype html><a href="${to}">Return to Corvanta</a>`, "text/html", 302);
  });
  /** The caller's own live pending connection; 404 for anyone else's, 410 once expired. */
  const pendingOf = (req: Request, res: Reply) => {
    const m = needs(req, res, "social.account.manage");
    if (!m) return undefined;
    const p = S().pending.get(req.params.token!);
    if (!p || p.userId !== m.user.id || p.organisationId !== m.orgId) {
      res.error(404, "Connection not found", "NOT_FOUND");
      return undefined;
    }
    if (!pendingAlive(p, Date.now())) {
      S().pending.delete(p.token);
      res.error(410, "The connect session expired — start again", "invalid_state");
      return undefined;
    }
    return p;
  };
  r.get("/social/accounts/connect/:token", (req, res) => {
    const p = pendingOf(req, res);
    if (p) res.json({ provider: p.provider, accounts: CANDIDATES[p.provider] ?? [] });
  });
  r.post("/social/accounts/connect/:token/confirm", (req, res) => {
    const p = pendingOf(req, res);
    if (!p) return;
    const ids = body(req).providerAccountIds;
    const offered = CANDIDATES[p.provider] ?? [];
    if (!Array.isArray(ids) || ids.length === 0) return res.error(400, ["providerAccountIds must contain at least 1 element"], "VALIDATION");
    const chosen = offered.filter((c) => ids.includes(c.providerAccountId));
    if (chosen.length !== new Set(ids).size) return res.error(400, ["providerAccountIds must name accounts of this connection"], "VALIDATION");
    S().pending.delete(p.token);
    const linked = chosen.map((c) => {
      // Re-authenticating an account that is already linked renews it in place.
      const known = [...S().accounts.values()].find(
        (a) => a.organisationId === p.organisationId && a.provider === p.provider && a.providerAccountId === c.providerAccountId,
      );
      const a: Account = known ?? {
        id: newId(),
        organisationId: p.organisationId,
        provider: p.provider,
        providerAccountId: c.providerAccountId,
        displayName: c.displayName,
        handle: c.handle,
        avatarUrl: `https://cdn.${p.provider}.example.com/avatars/${c.providerAccountId}.png`,
        accountType: c.accountType,
        status: "active",
        statusReason: null,
        lastSyncAt: null,
        capabilities: { maxCaptionLength: NETWORKS[p.provider]!.maxCaptionLength, media: true, video: p.provider !== "x" },
        createdAt: now(),
      };
      a.status = "active";
      a.statusReason = null;
      a.lastSyncAt = now();
      S().accounts.set(a.id, a);
      return accountOut(a);
    });
    res.json(linked, 201);
  });
  r.delete("/social/accounts/connect/:token", (req, res) => {
    const p = pendingOf(req, res);
    if (!p) return;
    S().pending.delete(p.token);
    res.empty(204);
  });

  // ---- posts ---------------------------------------------------------------------------------
  /** The fields of a post body; errors name what is wrong. */
  const readBody = (b: Record<string, any>, orgId: string, partial: boolean) => {
    const errors: string[] = [];
    const out: Partial<{
      title: string | null;
      notes: string | null;
      caption: string;
      linkUrl: string | null;
      mediaAssetIds: string[];
      platformVariants: Record<string, unknown>;
      accountIds: string[];
      campaignId: string | null;
      reviewerId: string | null;
      scheduledAt: string | null;
      timezone: string | null;
      hashtags: string[];
    }> = {};
    const strOrNull = (k: "title" | "notes" | "linkUrl" | "reviewerId" | "timezone") => {
      if (b[k] === undefined) return;
      if (b[k] !== null && typeof b[k] !== "string") errors.push(`${k} must be a string`);
      else out[k] = text(b[k]) || null;
    };
    strOrNull("title");
    strOrNull("notes");
    strOrNull("linkUrl");
    strOrNull("reviewerId");
    strOrNull("timezone");
    if (b.caption !== undefined) {
      if (typeof b.caption !== "string") errors.push("caption must be a string");
      else out.caption = b.caption;
    }
    if (b.hashtags !== undefined) {
      if (!Array.isArray(b.hashtags) || b.hashtags.some((h: unknown) => typeof h !== "string")) errors.push("hashtags must be a list of words");
      else out.hashtags = b.hashtags;
    }
    if (b.mediaAssetIds !== undefined) {
      const ids = b.mediaAssetIds;
      if (!Array.isArray(ids) || ids.length > 10) errors.push("mediaAssetIds must hold at most 10 assets");
      else if (ids.some((i: unknown) => S().media.get(String(i))?.organisationId !== orgId)) errors.push("mediaAssetIds must name assets of the library");
      else out.mediaAssetIds = ids.map(String);
    }
    if (b.platformVariants !== undefined) out.platformVariants = b.platformVariants && typeof b.platformVariants === "object" ? b.platformVariants : {};
    if (b.accountIds !== undefined) {
      const ids = b.accountIds;
      if (!Array.isArray(ids) || ids.some((i: unknown) => S().accounts.get(String(i))?.organisationId !== orgId))
        errors.push("accountIds must name connected accounts");
      else out.accountIds = [...new Set(ids.map(String))];
    } else if (!partial) out.accountIds = [];
    if (b.campaignId !== undefined) {
      if (b.campaignId !== null && S().campaigns.get(String(b.campaignId))?.organisationId !== orgId) errors.push("campaignId must name a campaign");
      else out.campaignId = b.campaignId === null || b.campaignId === "" ? null : String(b.campaignId);
    }
    if (b.scheduledAt !== undefined) {
      if (b.scheduledAt !== null && Number.isNaN(Date.parse(String(b.scheduledAt)))) errors.push("scheduledAt must be an ISO time");
      else out.scheduledAt = b.scheduledAt === null ? null : new Date(String(b.scheduledAt)).toISOString();
    }
    return { errors, out };
  };
  const targetsFor = (accountIds: string[], old: Post["targets"]) =>
    accountIds.map((aid) => {
      const kept = old.find((t) => t.accountId === aid);
      return kept
        ? { ...kept, status: "pending", providerPostUrl: null, lastError: null, publishedAt: null }
        : {
            id: newId(),
            accountId: aid,
            provider: S().accounts.get(aid)!.provider,
            status: "pending",
            providerPostUrl: null,
            lastError: null,
            publishedAt: null,
          };
    });

  r.get("/social/posts", (req, res) => {
    const m = needs(req, res, "social.post.view");
    if (!m) return;
    const q = req.query;
    const take = Math.min(MAX_TAKE, Math.max(1, Number(q.get("take") ?? 50) || 50));
    let list = inOrg(S().posts, m.orgId).sort((a, b) => b.createdAt.localeCompare(a.createdAt) || b.id.localeCompare(a.id));
    const status = q.get("status");
    if (status) list = list.filter((p) => status.split(",").includes(p.status));
    for (const [k, f] of [
      ["campaignId", (p: Post, v: string) => p.campaignId === v],
      ["accountId", (p: Post, v: string) => p.targets.some((t) => t.accountId === v)],
      ["ownerId", (p: Post, v: string) => p.ownerId === v],
    ] as const) {
      const v = q.get(k);
      if (v) list = list.filter((p) => f(p, v));
    }
    const cursor = q.get("cursor");
    if (cursor) {
      const at = list.findIndex((p) => p.id === cursor);
      if (at < 0) return res.error(400, "cursor does not name a post of this list", "VALIDATION");
      list = list.slice(at + 1);
    }
    res.json(list.slice(0, take).map(postOut));
  });
  r.get("/social/calendar", (req, res) => {
    const m = needs(req, res, "social.post.view");
    if (!m) return;
    const from = Date.parse(req.query.get("from") ?? "");
    const to = Date.parse(req.query.get("to") ?? "");
    if (Number.isNaN(from) || Number.isNaN(to)) return res.error(400, ["from and to must be ISO times"], "VALIDATION");
    const status = req.query.get("status");
    const campaignId = req.query.get("campaignId");
    const accountId = req.query.get("accountId");
    res.json(
      inOrg(S().posts, m.orgId)
        .filter((p) => {
          const at = Date.parse(p.scheduledAt ?? p.publishedAt ?? "");
          return at >= from && at < to;
        })
        .filter(
          (p) =>
            (!status || p.status === status) &&
            (!campaignId || p.campaignId === campaignId) &&
            (!accountId || p.targets.some((t) => t.accountId === accountId)),
        )
        .map(postOut),
    );
  });
  r.get("/social/posts/:id", (req, res) => {
    const m = needs(req, res, "social.post.view");
    if (!m) return;
    const p = ownPost(req, res, m.orgId);
    if (p) res.json(postOut(p));
  });
  r.post("/social/posts", (req, res) => {
    const m = needs(req, res, "social.post.create");
    if (!m) return;
    const { errors, out } = readBody(body(req), m.orgId, false);
    if (errors.length) return res.error(400, errors, "VALIDATION");
    const t = now();
    const caption = out.caption ?? "";
    const id = newId();
    const p: Post = {
      id,
      organisationId: m.orgId,
      title: out.title ?? null,
      notes: out.notes ?? null,
      status: "draft",
      currentVersion: 1,
      versions: [
        {
          id: newId(),
          version: 1,
          caption,
          hashtags: out.hashtags ?? hashtagsOf(caption),
          linkUrl: out.linkUrl ?? null,
          mediaAssetIds: out.mediaAssetIds ?? [],
          platformVariants: out.platformVariants ?? {},
          createdById: m.user.id,
          createdAt: t,
        },
      ],
      targets: targetsFor(out.accountIds ?? [], []),
      campaignId: out.campaignId ?? null,
      ownerId: m.user.id,
      reviewerId: out.reviewerId ?? null,
      scheduledAt: out.scheduledAt ?? null,
      publishedAt: null,
      timezone: out.timezone ?? null,
      lastError: null,
      createdAt: t,
      updatedAt: t,
    };
    S().posts.set(id, p);
    res.json(postOut(p), 201);
  });
  r.patch("/social/posts/:id", (req, res) => {
    const m = needs(req, res, "social.post.edit");
    if (!m) return;
    const p = ownPost(req, res, m.orgId);
    if (!p) return;
    if (NOT_EDITABLE.includes(p.status)) return res.error(409, `A ${p.status.replace(/_/g, " ")} post cannot be edited`, "INVALID_STATUS");
    if (p.status === "scheduled" && !grants(ctx.store, m.orgId, m.user.id, "social.team.manage"))
      return res.error(403, "Missing permission: social.team.manage", "FORBIDDEN");
    const { errors, out } = readBody(body(req), m.orgId, true);
    if (errors.length) return res.error(400, errors, "VALIDATION");
    const last = p.versions[0]!;
    const caption = out.caption ?? last.caption;
    const v: Version = {
      id: newId(),
      version: p.currentVersion + 1,
      caption,
      hashtags: out.hashtags ?? (out.caption !== undefined ? hashtagsOf(caption) : last.hashtags),
      linkUrl: out.linkUrl !== undefined ? out.linkUrl : last.linkUrl,
      mediaAssetIds: out.mediaAssetIds ?? last.mediaAssetIds,
      platformVariants: out.platformVariants ?? last.platformVariants,
      createdById: m.user.id,
      createdAt: now(),
    };
    p.versions.unshift(v);
    p.currentVersion = v.version;
    if (out.title !== undefined) p.title = out.title;
    if (out.notes !== undefined) p.notes = out.notes;
    if (out.campaignId !== undefined) p.campaignId = out.campaignId;
    if (out.reviewerId !== undefined) p.reviewerId = out.reviewerId;
    if (out.scheduledAt !== undefined) p.scheduledAt = out.scheduledAt;
    if (out.timezone !== undefined) p.timezone = out.timezone;
    if (out.accountIds) p.targets = targetsFor(out.accountIds, p.targets);
    // A new version needs a new approval.
    p.status = "draft";
    p.updatedAt = now();
    res.json(postOut(p));
  });
  r.delete("/social/posts/:id", (req, res) => {
    const m = needs(req, res, "social.post.delete");
    if (!m) return;
    const p = ownPost(req, res, m.orgId);
    if (!p) return;
    if (p.status === "publishing") return res.error(409, "A publishing post cannot be deleted", "INVALID_STATUS");
    S().posts.delete(p.id);
    for (const a of [...S().approvals.values()]) if (a.postId === p.id) S().approvals.delete(a.id);
    res.empty(204);
  });

  /** One workflow action: the permission, the status check (409), then the change. */
  const action = (
    name: keyof typeof TRANSITIONS,
    perm: string,
    apply: (p: Post, m: { user: User; orgId: string }, b: Record<string, any>, res: Reply) => boolean,
  ) =>
    r.post(`/social/posts/:id/${name}`, (req, res) => {
      const m = needs(req, res, perm);
      if (!m) return;
      const p = ownPost(req, res, m.orgId);
      if (!p) return;
      if (!allowed(name, p.status)) {
        // Only an approval of the current version lets a post be scheduled; an edit voids it.
        const why =
          name === "schedule" && p.status !== "cancelled" && !p.status.startsWith("publish")
            ? "The post must be approved at its current version before it can be scheduled"
            : `Cannot ${name.replace("-", " ")} a post that is ${p.status.replace(/_/g, " ")}`;
        return res.error(409, why, "INVALID_STATUS");
      }
      if (!apply(p, m, body(req), res)) return;
      p.updatedAt = now();
      res.json(postOut(p));
    });
  const pendingApproval = (p: Post) => [...S().approvals.values()].find((a) => a.postId === p.id && a.status === "pending");
  action("submit", "social.post.submit", (p, m) => {
    p.status = "pending_approval";
    const id = newId();
    S().approvals.set(id, {
      id,
      organisationId: p.organisationId,
      postId: p.id,
      status: "pending",
      version: p.currentVersion,
      requestedById: m.user.id,
      reviewerId: p.reviewerId,
      decidedAt: null,
      createdAt: now(),
      comments: [],
    });
    return true;
  });
  const decide = (name: "approve" | "reject" | "request-changes", perm: string, status: Approval["status"]) =>
    action(name, perm, (p, m, b) => {
      const a = pendingApproval(p);
      p.status = TRANSITIONS[name]!.to;
      p.reviewerId = p.reviewerId ?? m.user.id;
      if (a) {
        a.status = status;
        a.reviewerId = m.user.id;
        a.decidedAt = now();
        const note = text(b.note);
        if (note) a.comments.push({ id: newId(), authorId: m.user.id, body: note, createdAt: now() });
      }
      return true;
    });
  decide("approve", "social.post.approve", "approved");
  decide("reject", "social.post.reject", "rejected");
  decide("request-changes", "social.post.reject", "changes_requested");
  action("schedule", "social.post.schedule", (p, _m, b, res) => {
    const at = Date.parse(String(b.scheduledAt ?? ""));
    if (Number.isNaN(at)) {
      res.error(400, ["scheduledAt must be an ISO time"], "VALIDATION");
      return false;
    }
    if (at <= Date.now()) {
      res.error(400, ["scheduledAt must lie in the future"], "VALIDATION");
      return false;
    }
    p.scheduledAt = new Date(at).toISOString();
    p.timezone = text(b.timezone) || p.timezone;
    p.status = "scheduled";
    return true;
  });
  action("publish", "social.post.publish", (p) => {
    // Each target publishes on its own; the post's status sums them up.
    const version = p.versions[0]!;
    const media = version.mediaAssetIds.map((i) => S().media.get(i)).filter((x) => !!x);
    for (const t of p.targets) {
      if (t.status === "published") continue;
      const errors = targetErrors(S().accounts.get(t.accountId), version, media);
      const fails = S().control.publishFailures.has(t.accountId) ? ["The network refused the post"] : errors;
      t.status = fails.length ? "failed" : "published";
      t.lastError = fails.length ? fails.join("; ") : null;
      t.providerPostUrl = fails.length ? null : liveUrl(t.provider, t.id);
      t.publishedAt = fails.length ? null : now();
    }
    const ok = p.targets.filter((t) => t.status === "published").length;
    p.status = ok === p.targets.length && ok > 0 ? "published" : ok === 0 ? "failed" : "partially_failed";
    p.lastError = p.targets.find((t) => t.lastError)?.lastError ?? null;
    if (ok > 0) p.publishedAt = now();
    return true;
  });
  action("cancel", "social.post.cancel", (p) => {
    p.status = "cancelled";
    return true;
  });
  r.get("/social/posts/:id/validate", (req, res) => {
    const m = needs(req, res, "social.post.view");
    if (!m) return;
    const p = ownPost(req, res, m.orgId);
    if (!p) return;
    const version = p.versions[0]!;
    const media = version.mediaAssetIds.map((i) => S().media.get(i)).filter((x) => !!x);
    res.json(
      p.targets.map((t) => {
        const a = S().accounts.get(t.accountId);
        const errors = targetErrors(a, version, media);
        return { targetId: t.id, provider: t.provider, displayName: a?.displayName ?? "Disconnected account", ok: errors.length === 0, errors };
      }),
    );
  });
  r.post("/social/posts/ai/assist", (req, res) => {
    const b = body(req);
    const kind = text(b.kind) || "caption";
    const perm = kind === "ideas" ? "social.idea.create" : kind === "inbox-reply" ? "social.inbox.reply" : "social.post.create";
    if (!needs(req, res, perm)) return;
    if (!text(b.prompt)) return res.error(400, ["prompt should not be empty"], "VALIDATION");
    if (S().control.aiUnavailable) return res.json({ status: "unavailable", text: "" });
    res.json({ status: "ok", text: aiAnswer(kind, String(b.prompt), text(b.context), text(b.provider)) });
  });

  // ---- approvals -----------------------------------------------------------------------------
  r.get("/social/approvals", (req, res) => {
    const m = needs(req, res, "social.post.approve", "social.post.view");
    if (!m) return;
    const status = req.query.get("status") ?? "pending";
    res.json(
      inOrg(S().approvals, m.orgId)
        .filter((a) => a.status === status)
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map(approvalOut),
    );
  });
  r.get("/social/approvals/history", (req, res) => {
    const m = needs(req, res, "social.post.approve", "social.post.view");
    if (!m) return;
    res.json(
      inOrg(S().approvals, m.orgId)
        .filter((a) => a.status !== "pending")
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map(approvalOut),
    );
  });
  r.post("/social/approvals/:id/comments", (req, res) => {
    const m = needs(req, res, "social.post.approve", "social.post.reject");
    if (!m) return;
    const a = S().approvals.get(req.params.id!);
    if (!a || a.organisationId !== m.orgId) return res.error(404, "Approval not found", "NOT_FOUND");
    const b = text(body(req).body);
    if (!b) return res.error(400, ["body should not be empty"], "VALIDATION");
    const c = { id: newId(), authorId: m.user.id, body: b, createdAt: now() };
    a.comments.push(c);
    res.json(c, 201);
  });

  // ---- campaigns -----------------------------------------------------------------------------
  const CAMPAIGN_STATUSES = ["active", "paused", "completed", "archived"];
  const readCampaign = (b: Record<string, any>, partial: boolean) => {
    const errors: string[] = [];
    const out: Partial<Campaign> = {};
    if (b.name !== undefined || !partial) {
      if (!text(b.name)) errors.push("name should not be empty");
      else out.name = text(b.name);
    }
    for (const k of ["description", "brief", "goals", "targetAudience"] as const) if (b[k] !== undefined) out[k] = text(b[k]) || null;
    for (const k of ["startDate", "endDate"] as const)
      if (b[k] !== undefined) {
        if (b[k] !== null && Number.isNaN(Date.parse(String(b[k])))) errors.push(`${k} must be an ISO date`);
        else out[k] = b[k] === null ? null : new Date(String(b[k])).toISOString();
      }
    if (b.status !== undefined) {
      if (!CAMPAIGN_STATUSES.includes(b.status)) errors.push(`status must be one of ${CAMPAIGN_STATUSES.join(", ")}`);
      else out.status = b.status;
    }
    if (b.targetPlatforms !== undefined) {
      if (!Array.isArray(b.targetPlatforms) || b.targetPlatforms.some((p: unknown) => !NETWORKS[String(p)])) errors.push("targetPlatforms must name networks");
      else out.targetPlatforms = b.targetPlatforms.map(String);
    }
    const start = out.startDate ?? null;
    const end = out.endDate ?? null;
    if (start && end && end < start) errors.push("endDate must not be before startDate");
    return { errors, out };
  };
  r.get("/social/campaigns", (req, res) => {
    const m = needs(req, res, "social.campaign.view", "social.post.create");
    if (m)
      res.json(
        inOrg(S().campaigns, m.orgId)
          .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
          .map(campaignOut),
      );
  });
  r.post("/social/campaigns", (req, res) => {
    const m = needs(req, res, "social.campaign.manage");
    if (!m) return;
    const { errors, out } = readCampaign(body(req), false);
    if (errors.length) return res.error(400, errors, "VALIDATION");
    const c: Campaign = {
      id: newId(),
      organisationId: m.orgId,
      name: out.name!,
      description: out.description ?? null,
      brief: out.brief ?? null,
      goals: out.goals ?? null,
      targetAudience: out.targetAudience ?? null,
      startDate: out.startDate ?? null,
      endDate: out.endDate ?? null,
      status: out.status ?? "active",
      targetPlatforms: out.targetPlatforms ?? [],
      managerId: m.user.id,
      contributorIds: [],
      createdAt: now(),
    };
    S().campaigns.set(c.id, c);
    res.json(campaignOut(c), 201);
  });
  const ownCampaign = (req: Request, res: Reply, orgId: string) => {
    const c = S().campaigns.get(req.params.id!);
    if (!c || c.organisationId !== orgId) {
      res.error(404, "Campaign not found", "NOT_FOUND");
      return undefined;
    }
    return c;
  };
  r.patch("/social/campaigns/:id", (req, res) => {
    const m = needs(req, res, "social.campaign.manage");
    if (!m) return;
    const c = ownCampaign(req, res, m.orgId);
    if (!c) return;
    const { errors, out } = readCampaign(body(req), true);
    if (errors.length) return res.error(400, errors, "VALIDATION");
    Object.assign(c, out);
    res.json(campaignOut(c));
  });
  r.get("/social/campaigns/:id/performance", (req, res) => {
    const m = needs(req, res, "social.campaign.view");
    if (!m) return;
    const c = ownCampaign(req, res, m.orgId);
    if (!c) return;
    const published = [...S().posts.values()].filter((p) => p.campaignId === c.id && (p.status === "published" || p.status === "partially_failed")).length;
    res.json({ campaignId: c.id, metrics: { reach: published * 1840, engagement: published * 212, clicks: published * 37 } });
  });

  // ---- ideas ---------------------------------------------------------------------------------
  r.get("/social/ideas", (req, res) => {
    const m = needs(req, res, "social.idea.view");
    if (m)
      res.json(
        inOrg(S().ideas, m.orgId)
          .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
          .map(({ organisationId: _o, ...i }) => i),
      );
  });
  r.post("/social/ideas", (req, res) => {
    const m = needs(req, res, "social.idea.create");
    if (!m) return;
    const b = body(req);
    if (!text(b.title)) return res.error(400, ["title should not be empty"], "VALIDATION");
    const i = {
      id: newId(),
      organisationId: m.orgId,
      title: text(b.title).slice(0, 200),
      notes: text(b.notes) || null,
      status: "new",
      source: text(b.source) || "manual",
      createdById: m.user.id,
      createdAt: now(),
    };
    S().ideas.set(i.id, i);
    const { organisationId: _o, ...out } = i;
    res.json(out, 201);
  });
  r.patch("/social/ideas/:id", (req, res) => {
    const m = needs(req, res, "social.idea.create", "social.idea.manage");
    if (!m) return;
    const i = S().ideas.get(req.params.id!);
    if (!i || i.organisationId !== m.orgId) return res.error(404, "Idea not found", "NOT_FOUND");
    const b = body(req);
    if (b.status !== undefined) {
      if (!["new", "used"].includes(b.status)) return res.error(400, ["status must be one of new, used"], "VALIDATION");
      i.status = b.status;
    }
    if (b.title !== undefined) {
      if (!text(b.title)) return res.error(400, ["title should not be empty"], "VALIDATION");
      i.title = text(b.title);
    }
    if (b.notes !== undefined) i.notes = text(b.notes) || null;
    const { organisationId: _o, ...out } = i;
    res.json(out);
  });

  // ---- inbox (the list the menu's badge counts) ---------------------------------------------
  r.get("/social/inbox/conversations", (req, res) => {
    const m = needs(req, res, "social.inbox.view");
    if (!m) return;
    res.json(
      inOrg(S().conversations, m.orgId).map(({ organisationId: _o, ...c }) => ({
        ...c,
        account: { displayName: S().accounts.get(c.accountId)?.displayName ?? "" },
        messages: [],
      })),
    );
  });

  // ---- media library -------------------------------------------------------------------------
  r.get("/social/media", (req, res) => {
    const m = needs(req, res, "social.media.view", "social.post.create");
    if (!m) return;
    const q = (req.query.get("q") ?? "").trim().toLowerCase();
    res.json(
      inOrg(S().media, m.orgId)
        .filter((a) => !q || a.name.toLowerCase().includes(q))
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map(({ organisationId: _o, ...a }) => a),
    );
  });
  r.post("/social/media", (req, res) => {
    const m = needs(req, res, "social.media.upload");
    if (!m) return;
    const b = body(req);
    const f = fileTables(ctx).files.get(text(b.fileId));
    // Only a finished upload of the caller's own, in this organisation, becomes an asset.
    if (!f || f.status !== "ready" || f.uploadedBy !== m.user.id || (f.organisationId && f.organisationId !== m.orgId))
      return res.error(400, ["fileId must name a file you uploaded"], "VALIDATION");
    const mime = text(b.mimeType) || f.mimeType;
    if (!/^(image|video)\//.test(mime)) return res.error(400, ["Only images and videos can be added to the library"], "VALIDATION");
    const a = {
      id: newId(),
      organisationId: m.orgId,
      fileId: f.id,
      name: text(b.name) || f.originalName,
      mimeType: mime,
      size: typeof b.size === "number" ? b.size : f.size,
      width: null,
      height: null,
      campaignId: null,
      uploadedById: m.user.id,
      createdAt: now(),
    };
    S().media.set(a.id, a);
    const { organisationId: _o, ...out } = a;
    res.json(out, 201);
  });
  r.delete("/social/media/:id", (req, res) => {
    const m = needs(req, res, "social.media.delete");
    if (!m) return;
    const a = S().media.get(req.params.id!);
    if (!a || a.organisationId !== m.orgId) return res.error(404, "Media asset not found", "NOT_FOUND");
    S().media.delete(a.id);
    res.empty(204);
  });

  // ---- control -------------------------------------------------------------------------------
  // {connectError?: reason | null, publishFailures?: [accountId], aiUnavailable?: boolean,
  //  agePending?: {token, minutes}, bulkMedia?: n, extraAccounts?: [{provider, displayName}]}:
  //  what the networks and the assistant answer next, and more data for measurements.
  r.post("/__control/social", (req, res) => {
    const b = body(req);
    const c = S().control;
    if (b.connectError !== undefined) c.connectError = b.connectError ? String(b.connectError) : null;
    if (Array.isArray(b.publishFailures)) c.publishFailures = new Set(b.publishFailures.map(String));
    if (typeof b.aiUnavailable === "boolean") c.aiUnavailable = b.aiUnavailable;
    if (typeof b.bulkMedia === "number") storeFiles(bulkMedia(S(), Math.min(2000, b.bulkMedia)));
    if (Array.isArray(b.extraAccounts)) extraAccounts(S(), b.extraAccounts);
    if (b.agePending?.token) {
      const p = S().pending.get(String(b.agePending.token));
      if (p) p.createdAt -= Number(b.agePending.minutes ?? 0) * 60_000;
    }
    res.json({ connectError: c.connectError, publishFailures: [...c.publishFailures], aiUnavailable: c.aiUnavailable, pending: [...S().pending.keys()] });
  });
}

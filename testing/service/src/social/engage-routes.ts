// The social routes around published posts: metric series and totals computed from stored windows,
// the shared inbox (messages, replies, assignment, status), brand watches with their mention
// search, and a control to add posts at scale or take away mention search.
import type { Ctx, Reply, Request } from "../context.ts";
import { membershipOf, newId, now, type User } from "../store.ts";
import type { Conversation, Post, SocialState } from "./model.ts";
import {
  DAY,
  MENTION_PROVIDERS,
  followerWindows,
  freshEngagement,
  generatePosts,
  searchMentions,
  targetWindows,
  type Engagement,
  type Message,
  type Watch,
} from "./engage.ts";
import { SOCIAL_ORG, SOCIAL_USERS } from "./seed.ts";

const KEY = "social-engage";
const CONVERSATION_STATUSES = ["open", "assigned", "resolved", "escalated"];
const REPLY_LIMIT = 2000;

export interface SocialDeps {
  S: () => SocialState;
  needs: (req: Request, res: Reply, ...perms: string[]) => { user: User; orgId: string } | undefined;
}

/** Windows, messages and the brand watch of the seeded workspace, plus its hostile records. */
export function seedEngagement(state: SocialState, nowMs = Date.now()): Engagement {
  const eng = freshEngagement();
  for (const a of state.accounts.values()) if (a.organisationId === SOCIAL_ORG) eng.windows.push(...followerWindows(SOCIAL_ORG, a.id, a.provider, nowMs));
  for (const p of state.posts.values()) for (const t of p.targets) eng.windows.push(...targetWindows(SOCIAL_ORG, t, nowMs));

  // A live address that is a script, not a page: the client must not open it.
  const thanks = [...state.posts.values()].find((p) => p.title === "Holiday thanks");
  if (thanks?.targets[0]) thanks.targets[0].providerPostUrl = "javascript:alert(document.domain)";
  // A title a spreadsheet would run as a formula, with a quote and a comma in it.
  const created = new Date(nowMs - 2 * DAY).toISOString();
  const hostile: Post = {
    id: "00000000-0000-4000-8000-0000005b1fff",
    organisationId: SOCIAL_ORG,
    title: '=HYPERLINK("https://evil.example","Win, now")',
    notes: null,
    status: "draft",
    currentVersion: 1,
    versions: [
      {
        id: "hostile-v1",
        version: 1,
        caption: "Totally normal post",
        hashtags: [],
        linkUrl: null,
        mediaAssetIds: [],
        platformVariants: {},
        createdById: SOCIAL_USERS.editor.id,
        createdAt: created,
      },
    ],
    targets: [],
    campaignId: null,
    ownerId: SOCIAL_USERS.editor.id,
    reviewerId: null,
    scheduledAt: new Date(nowMs + 2 * DAY).toISOString(),
    publishedAt: null,
    timezone: "America/New_York",
    lastError: null,
    createdAt: created,
    updatedAt: created,
  };
  state.posts.set(hostile.id, hostile);

  const say = (c: Conversation, list: Array<[Message["direction"], string, number]>) =>
    eng.messages.set(
      c.id,
      list.map(([direction, body, hoursAgo], i) => ({
        id: `${c.id}-m${i + 1}`,
        direction,
        authorName: direction === "inbound" ? c.participantName : "Northwind Labs",
        body,
        sentAt: new Date(nowMs - hoursAgo * 3600_000).toISOString(),
      })),
    );
  const convos = [...state.conversations.values()].sort((a, b) => b.lastMessageAt.localeCompare(a.lastMessageAt));
  for (const c of convos) {
    const age = (nowMs - Date.parse(c.lastMessageAt)) / 3600_000;
    if (c.subject === "Question about pricing")
      say(c, [
        ["inbound", "Hi! Is there a discount for <b>nonprofits</b>? <img src=x onerror=alert(1)>", age + 1],
        ["inbound", "Also, does the team plan include the calendar?", age],
      ]);
    else if (c.subject === "Partnership")
      say(c, [
        ["inbound", "We would love to co-host a webinar.", age + 2],
        ["outbound", "Sounds great, let's talk next week.", age],
      ]);
    else say(c, [["inbound", `${c.subject}!`, age]]);
  }

  const watchId = "00000000-0000-4000-8000-0000005d2001";
  const watch: Watch = {
    id: watchId,
    organisationId: SOCIAL_ORG,
    query: "Northwind",
    providers: [],
    status: "active",
    lastSyncAt: new Date(nowMs - DAY).toISOString(),
    createdAt: new Date(nowMs - 10 * DAY).toISOString(),
  };
  eng.watches.set(watchId, watch);
  for (const m of searchMentions(watch, MENTION_PROVIDERS, nowMs - DAY)) eng.mentions.set(m.id, { ...m, createdAt: watch.lastSyncAt! });
  const first = [...eng.mentions.values()][0]!;
  first.body = 'Loving <script>alert("x")</script> the <a href="javascript:void(0)">Northwind</a> planner';
  return eng;
}

export function registerEngagement(ctx: Ctx, { S, needs }: SocialDeps): void {
  const r = ctx.router;
  ctx.store.ext.set(KEY, seedEngagement(S()));
  ctx.onReset(() => ctx.store.ext.set(KEY, seedEngagement(S())));
  const E = () => ctx.store.ext.get(KEY) as Engagement;
  const body = (req: Request): Record<string, any> => (req.body && typeof req.body === "object" && !Array.isArray(req.body) ? req.body : {});
  const text = (v: unknown) => (typeof v === "string" ? v.trim() : "");
  /** `from` as a time, or the given default; undefined (after a 400) when it is not one. */
  const since = (req: Request, res: Reply, fallback: number): number | undefined => {
    const raw = req.query.get("from");
    if (!raw) return fallback;
    const t = Date.parse(raw);
    if (Number.isNaN(t)) {
      res.error(400, ["from must be an ISO time"], "VALIDATION");
      return undefined;
    }
    return t;
  };

  // ---- analytics -----------------------------------------------------------------------------
  r.get("/social/analytics/series", (req, res) => {
    const m = needs(req, res, "social.analytics.view");
    if (!m) return;
    const from = since(req, res, 0);
    if (from === undefined) return;
    const q = req.query;
    const metric = q.get("metric");
    const accountId = q.get("accountId");
    const targetId = q.get("targetId");
    res.json(
      E()
        .windows.filter(
          (w) =>
            w.organisationId === m.orgId &&
            Date.parse(w.windowEnd) >= from &&
            (!metric || w.metric === metric) &&
            (!accountId || w.accountId === accountId) &&
            (!targetId || w.targetId === targetId),
        )
        .sort((a, b) => a.windowEnd.localeCompare(b.windowEnd))
        .map(({ targetId: t, provider, metric: name, windowEnd, value }) => ({ targetId: t, provider, metric: name, windowEnd, value })),
    );
  });
  r.get("/social/analytics/summary", (req, res) => {
    const m = needs(req, res, "social.analytics.view");
    if (!m) return;
    const from = since(req, res, Date.now() - 30 * DAY);
    if (from === undefined) return;
    const accountId = req.query.get("accountId");
    const sums = new Map<string, { provider: string; metric: string; value: number }>();
    for (const w of E().windows) {
      if (w.organisationId !== m.orgId || Date.parse(w.windowEnd) < from || (accountId && w.accountId !== accountId)) continue;
      const k = `${w.provider}/${w.metric}`;
      const s = sums.get(k) ?? { provider: w.provider, metric: w.metric, value: 0 };
      s.value += w.value;
      sums.set(k, s);
    }
    const posts = [...S().posts.values()].filter((p) => p.organisationId === m.orgId);
    const targets = posts.flatMap((p) => p.targets).filter((t) => !accountId || t.accountId === accountId);
    const inRange = (at: string | null) => at !== null && Date.parse(at) >= from;
    res.json({
      metrics: [...sums.values()].map((s) => ({ provider: s.provider, metric: s.metric, _sum: { value: s.value } })),
      publishing: {
        published: targets.filter((t) => t.status === "published" && inRange(t.publishedAt)).length,
        failed: targets.filter((t) => t.status === "failed").length,
      },
      // Posts that went out in the range without a target of their own being counted above.
      posts: { published: posts.filter((p) => p.status === "published" && inRange(p.publishedAt) && p.targets.length === 0).length },
    });
  });

  // ---- inbox ---------------------------------------------------------------------------------
  const conversation = (req: Request, res: Reply, orgId: string): Conversation | undefined => {
    const c = S().conversations.get(req.params.id!);
    if (!c || c.organisationId !== orgId) {
      res.error(404, "Conversation not found", "NOT_FOUND");
      return undefined;
    }
    return c;
  };
  const conversationOut = (c: Conversation) => {
    const { organisationId: _o, ...rest } = c;
    return { ...rest, account: { displayName: S().accounts.get(c.accountId)?.displayName ?? "" }, messages: E().messages.get(c.id) ?? [] };
  };
  r.get("/social/inbox/conversations/:id", (req, res) => {
    const m = needs(req, res, "social.inbox.view");
    if (!m) return;
    const c = conversation(req, res, m.orgId);
    if (c) res.json(conversationOut(c));
  });
  r.post("/social/inbox/conversations/:id/reply", (req, res) => {
    const m = needs(req, res, "social.inbox.reply");
    if (!m) return;
    const c = conversation(req, res, m.orgId);
    if (!c) return;
    const b = body(req);
    const said = typeof b.body === "string" ? b.body.trim() : "";
    if (!said) return res.error(400, ["body should not be empty"], "VALIDATION");
    if (said.length > REPLY_LIMIT) return res.error(400, [`body must be at most ${REPLY_LIMIT} characters`], "VALIDATION");
    const msg: Message = { id: newId(), direction: "outbound", authorName: `${m.user.firstName} ${m.user.lastName}`.trim(), body: said, sentAt: now() };
    E().messages.set(c.id, [...(E().messages.get(c.id) ?? []), msg]);
    c.lastMessageAt = msg.sentAt;
    res.json(conversationOut(c));
  });
  r.post("/social/inbox/conversations/:id/assign", (req, res) => {
    const m = needs(req, res, "social.inbox.assign");
    if (!m) return;
    const c = conversation(req, res, m.orgId);
    if (!c) return;
    const who = body(req).assigneeId;
    if (who !== null && (typeof who !== "string" || !membershipOf(ctx.store, m.orgId, who)))
      return res.error(400, ["assigneeId must name a member of the organisation"], "VALIDATION");
    c.assigneeId = who;
    // Assignment moves an open conversation along; unassigning returns it to open.
    if (who && c.status === "open") c.status = "assigned";
    if (!who && c.status === "assigned") c.status = "open";
    res.json(conversationOut(c));
  });
  r.post("/social/inbox/conversations/:id/status", (req, res) => {
    const m = needs(req, res, "social.inbox.reply", "social.inbox.assign");
    if (!m) return;
    const c = conversation(req, res, m.orgId);
    if (!c) return;
    const status = body(req).status;
    if (!CONVERSATION_STATUSES.includes(status)) return res.error(400, [`status must be one of ${CONVERSATION_STATUSES.join(", ")}`], "VALIDATION");
    c.status = status;
    res.json(conversationOut(c));
  });

  // ---- brand visibility ----------------------------------------------------------------------
  const supported = () => (E().noMentionSearch ? [] : MENTION_PROVIDERS);
  const watchOut = (w: Watch) => {
    const { organisationId: _o, ...rest } = w;
    let n = 0;
    for (const x of E().mentions.values()) if (x.watchId === w.id) n++;
    return { ...rest, _count: { mentions: n } };
  };
  const ownWatch = (req: Request, res: Reply, orgId: string): Watch | undefined => {
    const w = E().watches.get(req.params.id!);
    if (!w || w.organisationId !== orgId) {
      res.error(404, "Watch not found", "NOT_FOUND");
      return undefined;
    }
    return w;
  };
  const orgWatches = (orgId: string) =>
    [...E().watches.values()].filter((w) => w.organisationId === orgId).sort((a, b) => b.createdAt.localeCompare(a.createdAt));
  r.get("/social/brand/watches", (req, res) => {
    const m = needs(req, res, "social.brand.view");
    if (m) res.json(orgWatches(m.orgId).map(watchOut));
  });
  r.post("/social/brand/watches", (req, res) => {
    const m = needs(req, res, "social.brand.manage");
    if (!m) return;
    const b = body(req);
    const query = text(b.query);
    if (!query) return res.error(400, ["query should not be empty"], "VALIDATION");
    if (query.length > 200) return res.error(400, ["query must be at most 200 characters"], "VALIDATION");
    if (orgWatches(m.orgId).some((w) => w.query.toLowerCase() === query.toLowerCase()))
      return res.error(409, "A watch for this query exists already", "CONFLICT");
    const providers = Array.isArray(b.providers) ? b.providers.map(String) : [];
    const w: Watch = { id: newId(), organisationId: m.orgId, query, providers, status: "active", lastSyncAt: null, createdAt: now() };
    E().watches.set(w.id, w);
    res.json(watchOut(w), 201);
  });
  r.patch("/social/brand/watches/:id", (req, res) => {
    const m = needs(req, res, "social.brand.manage");
    if (!m) return;
    const w = ownWatch(req, res, m.orgId);
    if (!w) return;
    const status = body(req).status;
    if (status !== "active" && status !== "paused") return res.error(400, ["status must be one of active, paused"], "VALIDATION");
    w.status = status;
    res.json(watchOut(w));
  });
  r.delete("/social/brand/watches/:id", (req, res) => {
    const m = needs(req, res, "social.brand.manage");
    if (!m) return;
    const w = ownWatch(req, res, m.orgId);
    if (!w) return;
    E().watches.delete(w.id);
    for (const [id, x] of E().mentions) if (x.watchId === w.id) E().mentions.delete(id);
    res.empty(204);
  });
  r.post("/social/brand/watches/:id/sync", (req, res) => {
    const m = needs(req, res, "social.brand.manage");
    if (!m) return;
    const w = ownWatch(req, res, m.orgId);
    if (!w) return;
    if (w.status === "paused") return res.error(409, "Resume the watch before syncing it", "CONFLICT");
    const providers = supported().filter((p) => w.providers.length === 0 || w.providers.includes(p));
    let fresh = 0;
    const at = now();
    for (const found of searchMentions(w, providers, Date.now()))
      if (!E().mentions.has(found.id)) {
        E().mentions.set(found.id, { ...found, createdAt: at });
        fresh++;
      }
    w.lastSyncAt = at;
    res.json({ newMentions: fresh });
  });
  r.get("/social/brand/mentions", (req, res) => {
    const m = needs(req, res, "social.brand.view");
    if (!m) return;
    const watchId = req.query.get("watchId");
    const provider = req.query.get("provider");
    res.json(
      [...E().mentions.values()]
        .filter((x) => x.organisationId === m.orgId && (!watchId || x.watchId === watchId) && (!provider || x.provider === provider))
        .sort((a, b) => b.publishedAt.localeCompare(a.publishedAt))
        .map(({ organisationId: _o, watchId: wid, ...x }) => ({ ...x, watch: { query: E().watches.get(wid)?.query ?? "" } })),
    );
  });
  r.get("/social/brand/summary", (req, res) => {
    const m = needs(req, res, "social.brand.view");
    if (!m) return;
    const watches = orgWatches(m.orgId);
    const mentions = [...E().mentions.values()].filter((x) => x.organisationId === m.orgId);
    const weekAgo = Date.now() - 7 * DAY;
    res.json({
      watches: watches.length,
      activeWatches: watches.filter((w) => w.status === "active").length,
      totalMentions: mentions.length,
      mentionsLast7d: mentions.filter((x) => Date.parse(x.publishedAt) >= weekAgo).length,
      supportedProviders: supported(),
    });
  });

  // ---- control -------------------------------------------------------------------------------
  // {generatePosts?: n, noMentionSearch?: boolean}: more posts (with metric windows for the
  // published ones) in the social organisation, or no provider that can search mentions.
  r.post("/__control/social-engage", (req, res) => {
    const b = body(req);
    if (typeof b.noMentionSearch === "boolean") E().noMentionSearch = b.noMentionSearch;
    if (typeof b.generatePosts === "number") {
      const owners = Object.values(SOCIAL_USERS).map((u) => u.id);
      generatePosts(S(), E(), SOCIAL_ORG, owners, Math.min(10_000, Math.max(0, Math.floor(b.generatePosts))), Date.now());
    }
    res.json({
      posts: [...S().posts.values()].filter((p) => p.organisationId === SOCIAL_ORG).length,
      windows: E().windows.length,
      noMentionSearch: E().noMentionSearch,
    });
  });
}

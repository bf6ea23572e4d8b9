// Setting mail up and running it: the provider catalogue, OAuth connections through the double's
// own consent page (which sends the browser back to the app's "corvanta://email/connect" link),
// IMAP + SMTP sign-ins, .eml import, provider connections, business domains and their DNS,
// migrations, signatures, filter rules, mailbox sharing, frequent contacts and the administration
// lists. Rights: sharing needs `manage` on the mailbox; domains need email.domain.view (reading)
// and email.domain.manage (changing); migrations email.migration.view and email.migration.manage;
// the administration overview, mailboxes and storage any administration right, deliveries
// email.delivery.view and the audit log email.audit.view. Every change is written to the mail
// audit log.
import type { Ctx, Reply, Request } from "../context.ts";
import { member } from "./home-data.ts";
import { tables as fileTables } from "./files.ts";
import { storageOf } from "./storage.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { grants } from "../permissions.ts";
import { checkSecret, hashSecret, membershipOf } from "../store.ts";
import { importEml, MAX_EML_BYTES } from "../email/import.ts";
import { seedSetup } from "../email/setup-seed.ts";
import { IDS } from "../seed.ts";
import {
  allows,
  audience,
  clock,
  clockIso,
  file,
  mailId,
  mailState,
  mailboxesFor,
  newMessage,
  threadRead,
  type Access,
  type MailState,
  type Mailbox,
} from "../email/model.ts";
import {
  JOB_ACTIONS,
  MIGRATION_SOURCES,
  PENDING_TTL_MS,
  PROVIDERS,
  RULE_ACTIONS,
  act,
  finishCopy,
  addSources,
  applyRules,
  auditView,
  connectionView,
  deliveryView,
  detect,
  domainName,
  domainView,
  isActive,
  jobView,
  opaqueToken,
  progress,
  propose,
  providerOf,
  reconcile,
  setupId,
  setupState,
  verificationHolds,
  zoneOf,
  type Connection,
  type DeliveryRow,
  type Domain,
  type Job,
  type JobAction,
  type Rule,
  type SetupState,
} from "../email/setup-model.ts";

const FORBIDDEN = "Insufficient permissions";
const LEVELS: readonly Access[] = ["read", "send", "manage"];
const ADMIN_RIGHTS = ["email.admin.view", "email.domain.manage", "email.migration.view", "email.audit.view", "email.delivery.view"];
const validAddress = (a: unknown): a is string => typeof a === "string" && /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(a.trim());
const host = (v: unknown) => (typeof v === "string" && /^[a-z0-9.-]+$/i.test(v.trim()) ? v.trim().toLowerCase() : undefined);
const port = (v: unknown) => (typeof v === "number" && Number.isInteger(v) && v > 0 && v < 65536 ? v : undefined);

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const M = () => mailState(ctx.store);
  const S = () => setupState(ctx.store, (s) => seedSetup(s, clockIso(M())));
  // Filter rules act on mail as it arrives. This module's reset runs before the mail routes seed
  // the fresh mail state, so the hook is in place for everything filed after a reset.
  const hook = () => {
    M().onArrived = (t, m) => applyRules(S(), t, m);
  };
  hook();
  ctx.onReset(hook);

  type Caller = { userId: string; orgId: string; s: SetupState; m: MailState };
  const caller = (req: Request, res: Reply): Caller | undefined => {
    const who = member(ctx, req, res);
    return who && { userId: who.user.id, orgId: who.orgId, s: S(), m: M() };
  };
  const holds = (c: Caller, ...rights: string[]) => rights.some((p) => grants(ctx.store, c.orgId, c.userId, p));
  const withRight = (req: Request, res: Reply, ...rights: string[]): Caller | undefined => {
    const c = caller(req, res);
    if (c && !holds(c, ...rights)) {
      res.error(403, FORBIDDEN, "FORBIDDEN");
      return undefined;
    }
    return c;
  };
  const mailbox = (c: Caller, res: Reply, id: unknown, level: Access): Mailbox | undefined => {
    const m = typeof id === "string" ? c.m.mailboxes.get(id) : undefined;
    if (!m || m.organisationId !== c.orgId || !allows(m, c.userId, "read")) {
      res.error(404, "Mailbox not found", "NOT_FOUND");
      return undefined;
    }
    if (!allows(m, c.userId, level)) {
      res.error(403, "Insufficient permissions for this mailbox", "FORBIDDEN");
      return undefined;
    }
    return m;
  };
  const audit = (c: { userId: string | null; orgId: string }, action: string, resourceType: string, resourceId: string) =>
    S().audit.push({ id: setupId(), organisationId: c.orgId, actorId: c.userId, action, resourceType, resourceId, createdAt: clockIso(M()) });
  /** Tells the members who see the mailbox that it changed (as the mail routes do). */
  const notify = (mailboxId: string, ...users: string[]) => {
    for (const u of new Set(users)) realtimeOf(ctx).emit("sync", { tag: "email.updated", resourceId: mailboxId }, "user:" + u);
  };

  // ---- providers and connections ----

  r.get("/email/providers", (req, res) => {
    if (caller(req, res)) res.json({ providers: PROVIDERS });
  });

  /** A new mailbox for a connected account, with a little mail so it is not empty. */
  const connectMailbox = (
    c: Caller,
    res: Reply,
    a: { provider: string; kind: Connection["kind"]; emailAddress: string; imapHost?: string | null; smtpHost?: string | null },
  ): Connection | undefined => {
    const address = a.emailAddress.trim();
    const existing = [...c.m.mailboxes.values()].find((m) => m.organisationId === c.orgId && m.emailAddress.toLowerCase() === address.toLowerCase());
    if (existing && existing.ownerId !== c.userId) {
      res.error(409, "This address is already connected by another member", "MAILBOX_EXISTS");
      return undefined;
    }
    // Only a mailbox that came from a connection is reconnected; a mailbox kept here is never
    // tied to an outside account (disconnecting it would take its mail).
    if (existing && ![...c.s.connections.values()].some((x) => x.mailboxId === existing.id)) {
      res.error(409, "This address already has a mailbox in this organisation", "MAILBOX_EXISTS");
      return undefined;
    }
    const user = ctx.store.users.get(c.userId)!;
    const at = clockIso(c.m);
    let box = existing;
    if (!box) {
      box = {
        id: mailId(),
        organisationId: c.orgId,
        emailAddress: address,
        displayName: `${user.firstName} ${user.lastName}`.trim(),
        ownerId: c.userId,
        provider: a.provider,
        kind: "personal",
        status: "active",
        statusReason: null,
        access: new Map(),
      };
      c.m.mailboxes.set(box.id, box);
      const welcome = newMessage({
        fromAddress: "welcome@mail.corvanta.test",
        fromName: "Corvanta Mail",
        recipients: [{ type: "to", name: box.displayName, address }],
        bcc: [],
        subject: "Your mailbox is connected",
        internalDate: at,
        isRead: false,
        isStarred: false,
        isImportant: false,
        bodyHtml: `<p>${address} now syncs with Corvanta.</p>`,
        bodyText: `${address} now syncs with Corvanta.`,
        attachments: [],
      });
      file(c.m, box.id, welcome, "inbox");
      const earlier = newMessage({
        fromAddress: `no-reply@${a.provider}.example`,
        fromName: providerOf(a.provider)?.label ?? a.provider,
        recipients: [{ type: "to", name: box.displayName, address }],
        bcc: [],
        subject: "Security alert: new sign-in",
        internalDate: new Date(clock(c.m) - 3_600_000).toISOString(),
        isRead: true,
        isStarred: false,
        isImportant: false,
        bodyHtml: null,
        bodyText: "A new app was given access to your mailbox.",
        attachments: [],
      });
      file(c.m, box.id, earlier, "inbox");
    } else {
      box.status = "active";
      box.statusReason = null;
    }
    let conn = [...c.s.connections.values()].find((x) => x.mailboxId === box.id);
    if (!conn) {
      conn = {
        id: setupId(),
        organisationId: c.orgId,
        userId: c.userId,
        mailboxId: box.id,
        displayName: box.displayName,
        emailAddress: address,
        provider: a.provider,
        kind: a.kind,
        status: "active",
        statusReason: null,
        imapHost: a.imapHost ?? null,
        smtpHost: a.smtpHost ?? null,
        createdAt: at,
      };
      c.s.connections.set(conn.id, conn);
    }
    Object.assign(conn, { provider: a.provider, kind: a.kind, status: "active", statusReason: null });
    notify(box.id, ...audience(box));
    return conn;
  };

  // {client: "desktop"} inside the desktop app, else {} → {url}: the provider's consent page. The
  // pending connection belongs to the caller in this organisation and expires.
  r.post("/email/providers/:provider/connect", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const p = providerOf(req.params.provider!);
    if (!p) return res.error(404, `Unknown provider "${req.params.provider}"`, "NOT_FOUND");
    if (!p.oauth) return res.error(400, `${p.label} connects with IMAP + SMTP, not OAuth`, "NOT_OAUTH");
    if (!p.configured) return res.error(400, `${p.label} sign-in is not configured on this deployment`, "PROVIDER_NOT_CONFIGURED");
    const pending = {
      state: opaqueToken(),
      token: null,
      provider: p.provider,
      userId: c.userId,
      organisationId: c.orgId,
      client: req.body?.client === "desktop" ? ("desktop" as const) : ("web" as const),
      emailAddress: null,
      expiresAt: clock(c.m) + PENDING_TTL_MS,
    };
    c.s.pending.set(pending.state, pending);
    audit(c, "connection.oauth.start", "provider", p.provider);
    res.json({ url: `${ctx.origin()}/email/oauth/consent?provider=${p.provider}&state=${encodeURIComponent(pending.state)}` });
  });

  // The provider's consent page as the system browser reaches it: consent is given at once and
  // the browser is sent back — to the desktop app's link, or to the web app with `connect` in its
  // query. Query `email` names the account that consents (default: the member's name at the
  // provider).
  r.get("/email/oauth/consent", (req, res) => {
    const s = S();
    const p = s.pending.get(req.query.get("state") ?? "");
    if (!p || p.token || p.expiresAt <= clock(M())) return res.error(400, "This sign-in link is invalid or has expired", "BAD_STATE");
    const user = ctx.store.users.get(p.userId);
    const asked = req.query.get("email");
    p.emailAddress = validAddress(asked) ? asked.trim() : `${(user?.email ?? "member@x").split("@")[0]}@${p.provider}.example`;
    p.token = opaqueToken();
    const link = p.client === "desktop" ? "corvanta://email/connect" : `${ctx.origin()}/`;
    res.header("location", `${link}?connect=${encodeURIComponent(p.token)}`);
    res.header("cache-control", "no-store");
    res.send("", "text/plain", 302);
  });

  const pendingFor = (c: Caller, res: Reply, token: string) => {
    const p = [...c.s.pending.values()].find((x) => x.token === token);
    // Someone else's token is not there for this caller.
    if (!p || p.userId !== c.userId || p.organisationId !== c.orgId) {
      res.error(404, "Pending connection not found", "NOT_FOUND");
      return undefined;
    }
    if (p.expiresAt <= clock(c.m)) {
      c.s.pending.delete(p.state);
      res.error(410, "This connection request has expired — connect again", "EXPIRED");
      return undefined;
    }
    return p;
  };

  // → the connection (201) with its new mailbox.
  r.post("/email/providers/connect/:token/confirm", (req, res) => {
    const c = caller(req, res);
    const p = c && pendingFor(c, res, req.params.token!);
    if (!c || !p) return;
    const conn = connectMailbox(c, res, { provider: p.provider, kind: "oauth", emailAddress: p.emailAddress! });
    if (!conn) return;
    c.s.pending.delete(p.state);
    c.s.revoked.delete(conn.emailAddress.toLowerCase());
    audit(c, "connection.create", "connection", conn.id);
    res.json(connectionView(conn), 201);
  });

  r.delete("/email/providers/connect/:token", (req, res) => {
    const c = caller(req, res);
    const p = c && pendingFor(c, res, req.params.token!);
    if (!c || !p) return;
    c.s.pending.delete(p.state);
    audit(c, "connection.oauth.cancel", "provider", p.provider);
    res.empty(204);
  });

  // {provider, emailAddress, password, imapHost, imapPort, smtpHost, smtpPort} (ports as numbers)
  // → the connection (201). The sign-in is tried against the double's IMAP accounts (control).
  r.post("/email/providers/imap/connect", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const b = req.body ?? {};
    const p = providerOf(String(b.provider ?? ""));
    if (!p || p.oauth) return res.error(400, "provider must be an IMAP provider", "VALIDATION");
    if (!validAddress(b.emailAddress)) return res.error(400, "A valid email address is required", "VALIDATION");
    if (typeof b.password !== "string" || !b.password) return res.error(400, "A password is required", "VALIDATION");
    const imapHost = host(b.imapHost);
    const smtpHost = host(b.smtpHost);
    if (!imapHost || !smtpHost) return res.error(400, "imapHost and smtpHost are required", "VALIDATION");
    const imapPort = port(b.imapPort);
    const smtpPort = port(b.smtpPort);
    if (!imapPort || !smtpPort) return res.error(400, "imapPort and smtpPort must be port numbers", "VALIDATION");
    const account = c.s.imapAccounts.get(b.emailAddress.trim().toLowerCase());
    if (account?.imapHost && account.imapHost !== imapHost)
      return res.error(400, `Couldn't connect to ${imapHost}:${imapPort} — check the server name and port`, "IMAP_UNREACHABLE");
    if (!account || !checkSecret(b.password, account.passwordHash))
      return res.error(400, "IMAP login failed: [AUTHENTICATIONFAILED] Invalid credentials (Failure)", "IMAP_AUTH_FAILED");
    const conn = connectMailbox(c, res, { provider: p.provider, kind: "imap", emailAddress: b.emailAddress, imapHost, smtpHost });
    if (!conn) return;
    audit(c, "connection.create", "connection", conn.id);
    res.json(connectionView(conn), 201);
  });

  const connection = (c: Caller, res: Reply, id: string) => {
    const conn = c.s.connections.get(id);
    if (!conn || conn.organisationId !== c.orgId || conn.userId !== c.userId) {
      res.error(404, "Connection not found", "NOT_FOUND");
      return undefined;
    }
    return conn;
  };

  r.get("/email/connections", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const mine = [...c.s.connections.values()].filter((x) => x.organisationId === c.orgId && x.userId === c.userId);
    res.json(mine.sort((a, b) => a.emailAddress.localeCompare(b.emailAddress)).map(connectionView));
  });

  // Signs in again → the connection with its status ("active", or "error" and the reason).
  r.post("/email/connections/:id/test", (req, res) => {
    const c = caller(req, res);
    const conn = c && connection(c, res, req.params.id!);
    if (!c || !conn) return;
    const key = conn.emailAddress.toLowerCase();
    const broken =
      conn.kind === "oauth"
        ? c.s.revoked.has(key)
          ? "Access was revoked at the provider — connect again"
          : null
        : c.s.imapAccounts.has(key)
          ? null
          : "IMAP login failed: [AUTHENTICATIONFAILED] Invalid credentials (Failure)";
    conn.status = broken ? "error" : "active";
    conn.statusReason = broken;
    const box = c.m.mailboxes.get(conn.mailboxId);
    if (box) Object.assign(box, { status: conn.status, statusReason: broken });
    audit(c, "connection.test", "connection", conn.id);
    notify(conn.mailboxId, ...(box ? audience(box) : [c.userId]));
    res.json(connectionView(conn));
  });

  // Disconnects the account: its mailbox and everything in it go (the mail stays at the provider).
  r.delete("/email/connections/:id", (req, res) => {
    const c = caller(req, res);
    const conn = c && connection(c, res, req.params.id!);
    if (!c || !conn) return;
    const box = c.m.mailboxes.get(conn.mailboxId);
    const users = box ? audience(box) : [c.userId];
    for (const t of [...c.m.threads.values()]) if (t.mailboxId === conn.mailboxId) c.m.threads.delete(t.id);
    for (const table of [c.m.labels, c.m.drafts, c.m.templates, c.s.signatures, c.s.rules])
      for (const [id, x] of [...table]) if (x.mailboxId === conn.mailboxId) table.delete(id);
    c.m.mailboxes.delete(conn.mailboxId);
    c.s.connections.delete(conn.id);
    audit(c, "connection.delete", "connection", conn.id);
    notify(conn.mailboxId, ...users);
    res.empty(204);
  });

  // ---- import ----

  // {mailboxId, fileId}: an .eml file the caller uploaded → {threadId, messageId, duplicate} (201).
  r.post("/email/import", async (req, res) => {
    const c = caller(req, res);
    const b = req.body ?? {};
    const box = c && mailbox(c, res, b.mailboxId, "send");
    if (!c || !box) return;
    const f = typeof b.fileId === "string" ? fileTables(ctx).files.get(b.fileId) : undefined;
    if (!f || f.status !== "ready" || f.uploadedBy !== c.userId) return res.error(404, "File not found", "NOT_FOUND");
    const bytes = storageOf(ctx).objects.get(f.key);
    if (!bytes) return res.error(404, "File not found", "NOT_FOUND");
    if (bytes.length > MAX_EML_BYTES) return res.error(413, "The message is larger than 25 MB", "TOO_LARGE");
    const done = await importEml(c.m, box, bytes);
    if (typeof done === "string") return res.error(400, done, "NOT_EML");
    audit(c, "message.import", "mailbox", box.id);
    notify(box.id, ...audience(box));
    res.json(done, done.duplicate ? 200 : 201);
  });

  // ---- sharing ----

  r.get("/email/mailboxes/:id/permissions", (req, res) => {
    const c = caller(req, res);
    const box = c && mailbox(c, res, req.params.id, "read");
    if (!c || !box) return;
    res.json([...box.access].filter(([u]) => u !== box.ownerId).map(([userId, level]) => ({ userId, level })));
  });

  // {userId, level} grants or changes a level; only `manage` may, and only for a member of the
  // organisation who is no guest and not the owner → the grant.
  r.post("/email/mailboxes/:id/permissions", (req, res) => {
    const c = caller(req, res);
    const box = c && mailbox(c, res, req.params.id, "manage");
    if (!c || !box) return;
    const { userId, level } = req.body ?? {};
    if (!LEVELS.includes(level)) return res.error(400, "level must be read, send or manage", "VALIDATION");
    const ms = typeof userId === "string" ? membershipOf(ctx.store, c.orgId, userId) : undefined;
    if (!ms) return res.error(400, "The member is not in this organisation", "NOT_A_MEMBER");
    if (ctx.store.roles.get(ms.roleId)?.roleCategory === "guest") return res.error(400, "Guests can't be given access to a mailbox", "GUEST");
    if (userId === box.ownerId) return res.error(400, "The owner already has full access", "OWNER");
    box.access.set(userId, level);
    audit(c, "mailbox.grant", "mailbox", box.id);
    notify(box.id, ...audience(box));
    res.json({ userId, level });
  });

  r.delete("/email/mailboxes/:id/permissions/:userId", (req, res) => {
    const c = caller(req, res);
    const box = c && mailbox(c, res, req.params.id, "manage");
    if (!c || !box) return;
    const userId = req.params.userId!;
    if (userId === box.ownerId || !box.access.has(userId)) return res.error(404, "Grant not found", "NOT_FOUND");
    box.access.delete(userId);
    audit(c, "mailbox.revoke", "mailbox", box.id);
    notify(box.id, userId, ...audience(box));
    res.empty(204);
  });

  // ---- contacts ----

  // → [{address, name, count}]: the people the caller's mailboxes correspond with, by the number
  // of conversations, at most 50.
  r.get("/email/contacts/frequent", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const mine = mailboxesFor(c.m, c.orgId, c.userId);
    const own = new Set(mine.map((m) => m.emailAddress.toLowerCase()));
    const ids = new Set(mine.map((m) => m.id));
    const seen = new Map<string, { address: string; name: string; threads: Set<string> }>();
    for (const t of c.m.threads.values()) {
      if (!ids.has(t.mailboxId)) continue;
      for (const m of t.messages)
        for (const p of [{ name: m.fromName, address: m.fromAddress }, ...m.recipients]) {
          const key = p.address.toLowerCase();
          if (!key || own.has(key)) continue;
          const e = seen.get(key) ?? { address: p.address, name: "", threads: new Set<string>() };
          if (!e.name && p.name) e.name = p.name;
          e.threads.add(t.id);
          seen.set(key, e);
        }
    }
    const list = [...seen.values()].map((e) => ({ address: e.address, name: e.name, count: e.threads.size }));
    list.sort((a, b) => b.count - a.count || a.address.localeCompare(b.address));
    res.json(list.slice(0, 50));
  });

  // ---- signatures and rules ----

  r.get("/email/signatures", (req, res) => {
    const c = caller(req, res);
    const box = c && mailbox(c, res, req.query.get("mailboxId"), "read");
    if (!c || !box) return;
    res.json([...c.s.signatures.values()].filter((x) => x.mailboxId === box.id).map(({ mailboxId: _m, ...x }) => x));
  });
  // Query mailboxId; {name, bodyHtml, isDefault} → the signature (201). A new default replaces the old.
  r.post("/email/signatures", (req, res) => {
    const c = caller(req, res);
    const b = req.body ?? {};
    const box = c && mailbox(c, res, req.query.get("mailboxId") ?? b.mailboxId, "send");
    if (!c || !box) return;
    const name = typeof b.name === "string" && b.name.trim() ? b.name.trim().slice(0, 100) : "Signature";
    const bodyHtml = typeof b.bodyHtml === "string" ? b.bodyHtml : "";
    if (bodyHtml.length > 20_000) return res.error(400, "The signature is too long", "VALIDATION");
    const mine = [...c.s.signatures.values()].filter((x) => x.mailboxId === box.id);
    const isDefault = b.isDefault === true || mine.length === 0;
    if (isDefault) for (const x of mine) x.isDefault = false;
    const sig = { id: setupId(), mailboxId: box.id, name, bodyHtml, isDefault, createdAt: clockIso(c.m) };
    c.s.signatures.set(sig.id, sig);
    audit(c, "signature.create", "signature", sig.id);
    const { mailboxId: _m, ...view } = sig;
    res.json(view, 201);
  });
  r.delete("/email/signatures/:id", (req, res) => {
    const c = caller(req, res);
    const sig = c?.s.signatures.get(req.params.id!);
    if (!c) return;
    if (!sig) return res.error(404, "Signature not found", "NOT_FOUND");
    if (!mailbox(c, res, sig.mailboxId, "send")) return;
    c.s.signatures.delete(sig.id);
    // The mailbox keeps a default while it has signatures.
    const rest = [...c.s.signatures.values()].filter((x) => x.mailboxId === sig.mailboxId);
    if (sig.isDefault && rest[0]) rest[0].isDefault = true;
    audit(c, "signature.delete", "signature", sig.id);
    res.empty(204);
  });

  const ruleView = ({ mailboxId: _m, ...x }: Rule) => x;
  r.get("/email/rules", (req, res) => {
    const c = caller(req, res);
    const box = c && mailbox(c, res, req.query.get("mailboxId"), "read");
    if (!c || !box) return;
    res.json([...c.s.rules.values()].filter((x) => x.mailboxId === box.id).map(ruleView));
  });
  // Query mailboxId; {name, conditions: {from?, subject?}, actions: {<one action>: true}} → the rule (201).
  r.post("/email/rules", (req, res) => {
    const c = caller(req, res);
    const b = req.body ?? {};
    const box = c && mailbox(c, res, req.query.get("mailboxId") ?? b.mailboxId, "send");
    if (!c || !box) return;
    const name = typeof b.name === "string" ? b.name.trim() : "";
    if (!name) return res.error(400, "Rule name is required", "VALIDATION");
    const conditions: Rule["conditions"] = {};
    for (const k of ["from", "subject"] as const) {
      const v = b.conditions?.[k];
      if (v !== undefined && typeof v !== "string") return res.error(400, `conditions.${k} must be text`, "VALIDATION");
      if (v?.trim()) conditions[k] = v.trim();
    }
    // A rule without a condition would act on every new message.
    if (!Object.keys(conditions).length) return res.error(400, "Add a condition on from or subject", "VALIDATION");
    const set = Object.entries(b.actions ?? {}).filter(([, v]) => v === true);
    if (set.length !== 1 || !(RULE_ACTIONS as readonly string[]).includes(set[0]![0]))
      return res.error(400, `actions must set one of ${RULE_ACTIONS.join(", ")}`, "VALIDATION");
    const rule: Rule = {
      id: setupId(),
      mailboxId: box.id,
      name: name.slice(0, 100),
      conditions,
      actions: { [set[0]![0]]: true },
      enabled: true,
      createdAt: clockIso(c.m),
    };
    c.s.rules.set(rule.id, rule);
    audit(c, "rule.create", "rule", rule.id);
    res.json(ruleView(rule), 201);
  });
  const ruleOf = (c: Caller, res: Reply, id: string) => {
    const rule = c.s.rules.get(id);
    if (!rule) {
      res.error(404, "Rule not found", "NOT_FOUND");
      return undefined;
    }
    return mailbox(c, res, rule.mailboxId, "send") && rule;
  };
  r.patch("/email/rules/:id", (req, res) => {
    const c = caller(req, res);
    const rule = c && ruleOf(c, res, req.params.id!);
    if (!c || !rule) return;
    if (typeof req.body?.enabled !== "boolean") return res.error(400, "enabled must be true or false", "VALIDATION");
    rule.enabled = req.body.enabled;
    audit(c, "rule.update", "rule", rule.id);
    res.json(ruleView(rule));
  });
  r.delete("/email/rules/:id", (req, res) => {
    const c = caller(req, res);
    const rule = c && ruleOf(c, res, req.params.id!);
    if (!c || !rule) return;
    c.s.rules.delete(rule.id);
    audit(c, "rule.delete", "rule", rule.id);
    res.empty(204);
  });

  // ---- domains ----

  const domain = (c: Caller, res: Reply, id: string) => {
    const d = c.s.domains.get(id);
    if (!d || d.organisationId !== c.orgId) {
      res.error(404, "Domain not found", "NOT_FOUND");
      return undefined;
    }
    return d;
  };
  const verified = (d: Domain, res: Reply) => {
    if (d.status === "verified") return true;
    res.error(409, "Verify the domain first", "NOT_VERIFIED");
    return false;
  };

  r.get("/email/domains", (req, res) => {
    const c = withRight(req, res, "email.domain.view", "email.domain.manage");
    if (!c) return;
    const list = [...c.s.domains.values()].filter((d) => d.organisationId === c.orgId);
    res.json(list.sort((a, b) => a.name.localeCompare(b.name)).map(domainView));
  });
  // {name} → the domain (201), pending until its TXT record is found.
  r.post("/email/domains", (req, res) => {
    const c = withRight(req, res, "email.domain.manage");
    if (!c) return;
    const name = domainName(req.body?.name);
    if (!name) return res.error(400, "Enter a domain name such as example.com", "VALIDATION");
    if ([...c.s.domains.values()].some((d) => d.name === name)) return res.error(409, "This domain is already added", "DOMAIN_EXISTS");
    const d: Domain = {
      id: setupId(),
      organisationId: c.orgId,
      name,
      status: "pending",
      statusReason: null,
      verificationToken: `corvanta-verification=${opaqueToken()}`,
      records: [],
      createdAt: clockIso(c.m),
      verifiedAt: null,
    };
    c.s.domains.set(d.id, d);
    audit(c, "domain.create", "domain", d.id);
    res.json(domainView(d), 201);
  });
  const domainStep = (path: string, step: (c: Caller, d: Domain, res: Reply, req: Request) => unknown) =>
    r.post(`/email/domains/:id/${path}`, (req, res) => {
      const c = withRight(req, res, "email.domain.manage");
      const d = c && domain(c, res, req.params.id!);
      if (!c || !d) return;
      const out = step(c, d, res, req);
      if (res.sent) return;
      audit(c, `domain.${path}`, "domain", d.id);
      res.json(out ?? domainView(d));
    });
  // → the detection result of the domain's public DNS.
  domainStep("detect", (c, d) => detect(zoneOf(c.s, d.name)));
  // → the domain: verified when the TXT record holds the token, else failed with the reason.
  domainStep("verify", (c, d) => {
    if (d.status === "verified") return;
    const ok = verificationHolds(zoneOf(c.s, d.name), d);
    d.status = ok ? "verified" : "failed";
    d.statusReason = ok ? null : `No TXT record "${d.verificationToken}" found at ${d.name}`;
    if (ok) d.verifiedAt = clockIso(c.m);
  });
  domainStep("propose", (c, d, res) => verified(d, res) && void propose(d, zoneOf(c.s, d.name)));
  domainStep("reconcile", (c, d, res) => verified(d, res) && void reconcile(d, zoneOf(c.s, d.name)));
  // {recordIds, confirmed: true} marks proposed records as applied at the DNS provider.
  domainStep("apply", (_c, d, res, req) => {
    const { recordIds, confirmed } = req.body ?? {};
    if (confirmed !== true) return res.error(400, "confirmed must be true", "VALIDATION");
    if (!Array.isArray(recordIds) || !recordIds.length) return res.error(400, "recordIds must list records", "VALIDATION");
    const records = recordIds.map((id) => d.records.find((x) => x.id === id));
    if (records.some((x) => !x)) return res.error(404, "Record not found", "NOT_FOUND");
    if (records.some((x) => x!.status !== "proposed")) return res.error(409, "Only proposed records can be marked applied", "NOT_PROPOSED");
    for (const x of records) x!.status = "applied";
    return undefined;
  });

  // ---- migrations ----

  const job = (c: Caller, res: Reply, id: string) => {
    const j = c.s.jobs.get(id);
    if (!j || j.organisationId !== c.orgId) {
      res.error(404, "Migration not found", "NOT_FOUND");
      return undefined;
    }
    return j;
  };
  const stopped = (j: Job, res: Reply) => {
    if (j.status !== "completed" && j.status !== "cancelled") return false;
    res.error(409, `The migration is ${j.status}`, "BAD_STATE");
    return true;
  };

  r.get("/email/migrations", (req, res) => {
    const c = withRight(req, res, "email.migration.view", "email.migration.manage");
    if (!c) return;
    const list = [...c.s.jobs.values()].filter((j) => j.organisationId === c.orgId);
    res.json(list.sort((a, b) => b.createdAt.localeCompare(a.createdAt) || b.id.localeCompare(a.id)).map(jobView));
  });
  // {provider, connectionId?} → {id, …the job} (201), in draft.
  r.post("/email/migrations", (req, res) => {
    const c = withRight(req, res, "email.migration.manage");
    if (!c) return;
    const b = req.body ?? {};
    if (!(MIGRATION_SOURCES as readonly string[]).includes(b.provider))
      return res.error(400, `provider must be one of ${MIGRATION_SOURCES.join(", ")}`, "VALIDATION");
    let connectionId: string | null = null;
    if (b.connectionId != null && b.connectionId !== "") {
      const conn = c.s.connections.get(String(b.connectionId));
      if (!conn || conn.organisationId !== c.orgId || conn.userId !== c.userId) return res.error(400, "Unknown connection", "VALIDATION");
      if (conn.provider !== b.provider) return res.error(400, `The connection is not a ${b.provider} account`, "VALIDATION");
      connectionId = conn.id;
    }
    const at = clockIso(c.m);
    const j: Job = {
      id: setupId(),
      organisationId: c.orgId,
      createdBy: c.userId,
      provider: b.provider,
      connectionId,
      status: "draft",
      createdAt: at,
      updatedAt: at,
      mailboxes: [],
      errors: [],
    };
    c.s.jobs.set(j.id, j);
    audit(c, "migration.create", "migration", j.id);
    res.json(jobView(j), 201);
  });
  // Finds the source provider's mailboxes (those of the connected account first) → the job.
  r.post("/email/migrations/:id/discover", (req, res) => {
    const c = withRight(req, res, "email.migration.manage");
    const j = c && job(c, res, req.params.id!);
    if (!c || !j) return;
    if (!["draft", "discovering", "mapping"].includes(j.status)) return res.error(409, `Cannot discover in a migration that is ${j.status}`, "BAD_STATE");
    const conn = j.connectionId ? c.s.connections.get(j.connectionId) : undefined;
    const found = [...(conn ? [{ address: conn.emailAddress, total: 120 }] : []), ...(c.s.sources.get(j.provider) ?? [])];
    if (j.status === "draft") j.status = "discovering";
    const added = addSources(j, found, clockIso(c.m));
    if (!found.length) j.errors.push({ id: setupId(), context: "discover", error: `No source mailboxes found at ${j.provider} — add them by address` });
    audit(c, "migration.discover", "migration", j.id);
    res.json({ ...jobView(j), discovered: added });
  });
  // {mailboxes: [{sourceAddress, password?}]} → the job. The password is checked, never kept.
  r.post("/email/migrations/:id/mailboxes", (req, res) => {
    const c = withRight(req, res, "email.migration.manage");
    const j = c && job(c, res, req.params.id!);
    if (!c || !j || stopped(j, res)) return;
    const list = req.body?.mailboxes;
    if (!Array.isArray(list) || !list.length || !list.every((x) => validAddress(x?.sourceAddress)))
      return res.error(400, "mailboxes must list source addresses", "VALIDATION");
    const known = new Map([...c.s.sources.values()].flat().map((x) => [x.address.toLowerCase(), x.total]));
    addSources(
      j,
      list.map((x: { sourceAddress: string; password?: unknown }) => ({
        address: x.sourceAddress.trim(),
        total: known.get(x.sourceAddress.trim().toLowerCase()) ?? 0,
        hasPassword: typeof x.password === "string" && !!x.password,
      })),
      clockIso(c.m),
    );
    audit(c, "migration.source.add", "migration", j.id);
    res.json(jobView(j));
  });
  // {migrationMailboxIds, targetMailboxId} → the job.
  r.post("/email/migrations/:id/mapping", (req, res) => {
    const c = withRight(req, res, "email.migration.manage");
    const j = c && job(c, res, req.params.id!);
    if (!c || !j || stopped(j, res)) return;
    const { migrationMailboxIds: ids, targetMailboxId } = req.body ?? {};
    const target = typeof targetMailboxId === "string" ? c.m.mailboxes.get(targetMailboxId) : undefined;
    if (!target || target.organisationId !== c.orgId) return res.error(400, "Unknown target mailbox", "VALIDATION");
    if (!Array.isArray(ids) || !ids.length) return res.error(400, "migrationMailboxIds must list sources", "VALIDATION");
    const sources = ids.map((id) => j.mailboxes.find((m) => m.id === id));
    if (sources.some((m) => !m)) return res.error(404, "Source mailbox not found", "NOT_FOUND");
    for (const m of sources) m!.targetMailboxId = target.id;
    j.updatedAt = clockIso(c.m);
    audit(c, "migration.map", "migration", j.id);
    res.json(jobView(j));
  });
  // start | pause | reconcile | complete | cancel → the job; 409 when the status does not allow it.
  r.post("/email/migrations/:id/:action", (req, res) => {
    const c = withRight(req, res, "email.migration.manage");
    const j = c && job(c, res, req.params.id!);
    if (!c || !j) return;
    const action = req.params.action as JobAction;
    if (!(JOB_ACTIONS as readonly string[]).includes(action)) return res.error(404, `Unknown migration action "${action}"`, "NOT_FOUND");
    const refused = act(j, action, clockIso(c.m));
    if (refused) return res.error(409, refused, "BAD_STATE");
    audit(c, `migration.${action}`, "migration", j.id);
    res.json(jobView(j));
  });

  // ---- administration ----

  const orgBoxes = (c: Caller) => [...c.m.mailboxes.values()].filter((m) => m.organisationId === c.orgId);
  const bytesOf = (c: Caller) => {
    const ids = new Set(orgBoxes(c).map((m) => m.id));
    let messageBytes = 0;
    let attachmentBytes = 0;
    for (const t of c.m.threads.values()) {
      if (!ids.has(t.mailboxId)) continue;
      for (const m of t.messages) {
        messageBytes += Buffer.byteLength(m.bodyHtml ?? "") + Buffer.byteLength(m.bodyText ?? "") + Buffer.byteLength(m.subject);
        for (const a of m.attachments) attachmentBytes += a.bytes.length;
      }
    }
    return { messageBytes, attachmentBytes };
  };
  /** Sends waiting in the mail model (held or scheduled), those gone out, and the recorded rows. */
  const deliveries = (c: Caller): DeliveryRow[] => {
    const boxes = new Set(orgBoxes(c).map((m) => m.id));
    const rows: DeliveryRow[] = [];
    for (const d of c.m.drafts.values()) {
      if (!boxes.has(d.mailboxId) || d.state === "draft") continue;
      rows.push({
        id: d.id,
        organisationId: c.orgId,
        status: "queued",
        kind: d.state === "scheduled" ? "scheduled" : "send",
        scheduledFor: d.scheduledAt ?? d.releaseAt,
        attempts: 0,
        lastError: null,
        createdAt: d.updatedAt,
      });
    }
    const sent = new Map<string, string>([...c.m.sentDrafts].map(([draftId, messageId]) => [messageId, draftId]));
    if (sent.size)
      for (const t of c.m.threads.values()) {
        if (!boxes.has(t.mailboxId)) continue;
        for (const m of t.messages) {
          const draftId = sent.get(m.id);
          if (draftId)
            rows.push({
              id: draftId,
              organisationId: c.orgId,
              status: "sent",
              kind: "send",
              scheduledFor: null,
              attempts: 1,
              lastError: null,
              createdAt: m.internalDate,
            });
        }
      }
    rows.push(...c.s.deliveries.filter((d) => d.organisationId === c.orgId));
    return rows.sort((a, b) => b.createdAt.localeCompare(a.createdAt) || b.id.localeCompare(a.id));
  };

  r.get("/email/admin/overview", (req, res) => {
    const c = withRight(req, res, ...ADMIN_RIGHTS);
    if (!c) return;
    const boxes = new Set(orgBoxes(c).map((m) => m.id));
    const domains = [...c.s.domains.values()].filter((d) => d.organisationId === c.orgId);
    const rows = deliveries(c);
    let messages = 0;
    for (const t of c.m.threads.values()) if (boxes.has(t.mailboxId)) messages += t.messages.length;
    res.json({
      mailboxes: boxes.size,
      connections: [...c.s.connections.values()].filter((x) => x.organisationId === c.orgId).length,
      domains: domains.length,
      verifiedDomains: domains.filter((d) => d.status === "verified").length,
      messages,
      queuedDeliveries: rows.filter((d) => d.status === "queued").length,
      failedDeliveries: rows.filter((d) => d.status === "failed").length,
      activeMigrations: [...c.s.jobs.values()].filter((j) => j.organisationId === c.orgId && isActive(j)).length,
    });
  });
  r.get("/email/admin/mailboxes", (req, res) => {
    const c = withRight(req, res, ...ADMIN_RIGHTS);
    if (!c) return;
    const rows = orgBoxes(c)
      .sort((a, b) => a.emailAddress.localeCompare(b.emailAddress))
      .map((m) => {
        const threads = [...c.m.threads.values()].filter((t) => t.mailboxId === m.id);
        return {
          id: m.id,
          emailAddress: m.emailAddress,
          provider: m.provider,
          kind: m.kind,
          messageCount: threads.reduce((n, t) => n + t.messages.length, 0),
          unreadThreads: threads.filter((t) => !threadRead(t)).length,
          status: m.status,
        };
      });
    res.json(rows);
  });
  r.get("/email/admin/storage", (req, res) => {
    const c = withRight(req, res, ...ADMIN_RIGHTS);
    if (c) res.json(bytesOf(c));
  });
  // Query status (optional) → the delivery rows, newest first.
  r.get("/email/admin/deliveries", (req, res) => {
    const c = withRight(req, res, "email.delivery.view");
    if (!c) return;
    const status = req.query.get("status");
    res.json(
      deliveries(c)
        .filter((d) => !status || d.status === status)
        .map(deliveryView),
    );
  });
  r.get("/email/admin/audit", (req, res) => {
    const c = withRight(req, res, "email.audit.view");
    if (!c) return;
    // Newest first; rows of the same instant in the reverse of their recording.
    const rows = c.s.audit.map((a, i) => [a, i] as const).filter(([a]) => a.organisationId === c.orgId);
    rows.sort(([a, i], [b, j]) => b.createdAt.localeCompare(a.createdAt) || j - i);
    res.json(rows.map(([a]) => auditView(a)));
  });

  // ---- control ----

  // {emailAddress, password, imapHost?} makes the double's IMAP servers accept that sign-in (and
  // only at imapHost when given); {emailAddress, remove: true} closes the account.
  r.post("/__control/email/imap-accounts", (req, res) => {
    const b = req.body ?? {};
    if (!validAddress(b.emailAddress)) return res.error(400, "emailAddress is required", "VALIDATION");
    const key = b.emailAddress.trim().toLowerCase();
    if (b.remove === true) S().imapAccounts.delete(key);
    else if (typeof b.password === "string" && b.password)
      S().imapAccounts.set(key, { passwordHash: hashSecret(b.password), imapHost: host(b.imapHost) ?? null });
    else return res.error(400, "password is required", "VALIDATION");
    res.json({ emailAddress: key, accepted: S().imapAccounts.has(key) });
  });
  // {emailAddress, revoked} withdraws (or restores) an OAuth account's grant at the provider.
  r.post("/__control/email/oauth-revoke", (req, res) => {
    const key = String(req.body?.emailAddress ?? "").toLowerCase();
    if (!key) return res.error(400, "emailAddress is required", "VALIDATION");
    if (req.body?.revoked === false) S().revoked.delete(key);
    else S().revoked.add(key);
    res.json({ emailAddress: key, revoked: S().revoked.has(key) });
  });
  // → the pending OAuth connections (tests read the consent state and token here).
  r.get("/__control/email/pending-connects", (_req, res) => res.json([...S().pending.values()]));
  // {domain, records?: [{type, name, value, priority?}], verify?: true, publishApplied?: true,
  //  dnsProvider?, registrarGuess?, clear?: true} changes the double's public DNS of a domain:
  // verify publishes the domain's verification TXT, publishApplied every record marked applied.
  r.post("/__control/email/dns", (req, res) => {
    const s = S();
    const b = req.body ?? {};
    const name = domainName(b.domain);
    if (!name) return res.error(400, "domain is required", "VALIDATION");
    const z = b.clear === true ? { records: [], dnsProvider: null, registrarGuess: null } : zoneOf(s, name);
    s.zones.set(name, z);
    if ("dnsProvider" in b) z.dnsProvider = b.dnsProvider ?? null;
    if ("registrarGuess" in b) z.registrarGuess = b.registrarGuess ?? null;
    for (const x of Array.isArray(b.records) ? b.records : [])
      z.records.push({ type: String(x.type).toUpperCase(), name: String(x.name ?? "@"), value: String(x.value), priority: x.priority ?? null });
    const d = [...s.domains.values()].find((x) => x.name === name);
    if (b.verify === true && d) z.records.push({ type: "TXT", name: "@", value: d.verificationToken });
    if (b.publishApplied === true && d)
      for (const x of d.records) if (x.status === "applied") z.records.push({ type: x.type, name: x.name, value: x.value, priority: x.priority });
    res.json(z);
  });
  // {provider, sources: [{address, total}]} sets what discovery finds at a source provider.
  r.post("/__control/email/migration-sources", (req, res) => {
    const b = req.body ?? {};
    if (!(MIGRATION_SOURCES as readonly string[]).includes(b.provider) || !Array.isArray(b.sources))
      return res.error(400, "provider and sources are required", "VALIDATION");
    S().sources.set(
      b.provider,
      b.sources.map((x: { address: string; total?: number }) => ({ address: String(x.address), total: Number(x.total ?? 0) })),
    );
    res.json(S().sources.get(b.provider));
  });
  // Moves a running migration (":id", or "latest"): {messages?, failures?, source?, error?} copies
  // messages of its sources; {fail: text} fails the job; {reconciled: true} ends reconciliation.
  r.post("/__control/email/migrations/:id/advance", (req, res) => {
    const s = S();
    const jobs = [...s.jobs.values()].sort((a, b) => b.createdAt.localeCompare(a.createdAt));
    const j = req.params.id === "latest" ? jobs[0] : s.jobs.get(req.params.id!);
    if (!j) return res.error(404, "Migration not found", "NOT_FOUND");
    const b = req.body ?? {};
    const at = clockIso(M());
    if (typeof b.fail === "string") {
      if (!["running", "reconciling", "verifying"].includes(j.status)) return res.error(409, `The migration is ${j.status}`, "BAD_STATE");
      j.status = "failed";
      j.errors.push({ id: setupId(), context: "migration", error: b.fail });
    } else if (b.reconciled === true) {
      if (j.status !== "reconciling") return res.error(409, `The migration is ${j.status}, not reconciling`, "BAD_STATE");
      finishCopy(j);
      j.status = "verifying";
    } else {
      const refused = progress(
        j,
        {
          messages: Number(b.messages ?? 0),
          failures: Number(b.failures ?? 0),
          source: typeof b.source === "string" ? b.source : undefined,
          error: typeof b.error === "string" ? b.error : undefined,
        },
        at,
      );
      if (refused) return res.error(409, refused, "BAD_STATE");
    }
    j.updatedAt = at;
    res.json(jobView(j));
  });
  // {deliveries?: n, audit?: n, status?} adds that many rows to the main organisation's delivery
  // list and mail audit log (for figures over long lists).
  r.post("/__control/email/admin-rows", (req, res) => {
    const s = S();
    const b = req.body ?? {};
    const orgId = typeof b.organisationId === "string" ? b.organisationId : IDS.orgMain;
    const base = clock(M());
    const n = (v: unknown) => Math.min(Math.max(Number(v ?? 0) | 0, 0), 100_000);
    for (let i = 0; i < n(b.deliveries); i++)
      s.deliveries.push({
        id: setupId(),
        organisationId: orgId,
        status: b.status ?? (i % 10 === 0 ? "failed" : "sent"),
        kind: "send",
        scheduledFor: null,
        attempts: i % 10 === 0 ? 3 : 1,
        lastError: i % 10 === 0 ? "421 4.7.0 Try again later" : null,
        createdAt: new Date(base - (i + 1) * 60_000).toISOString(),
      });
    for (let i = 0; i < n(b.audit); i++)
      s.audit.push({
        id: setupId(),
        organisationId: orgId,
        actorId: null,
        action: "message.import",
        resourceType: "mailbox",
        resourceId: setupId(),
        createdAt: new Date(base - (i + 1) * 60_000).toISOString(),
      });
    res.json({ deliveries: s.deliveries.length, audit: s.audit.length });
  });
}

// Mail: mailboxes the caller may use, folders and counts, labels, thread pages with opaque cursors
// and search, thread and message reads, bulk and single-thread actions, snooze, drafts with a held
// (undoable) send or a scheduled one, templates, contacts, AI assist, attachment bytes and the .eml
// export. Access per mailbox: `read` may read and mark read or unread; changing where mail lives,
// its stars, labels and snoozes, saving drafts and sending need `send`; `manage` is the owner's.
// Lists answer plain arrays; thread pages and search answer {threads, nextCursor}.
import type { Ctx, Reply, Request } from "../context.ts";
import { member } from "./home-data.ts";
import { tables as fileTables } from "./files.ts";
import { storageOf } from "./storage.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { wallInstant } from "../email/days.ts";
import { seedMail } from "../email/seed.ts";
import { IDS } from "../seed.ts";
import { sendMail } from "../outbox.ts";
import { exportEml } from "../email/export.ts";
import {
  FOLDERS,
  allows,
  audience,
  clock,
  clockIso,
  decodeCursor,
  draftView,
  findMessage,
  inFolder,
  labelView,
  lastMessage,
  mailId,
  mailState,
  mailboxView,
  mailboxesFor,
  matches,
  page,
  parseQuery,
  receive,
  summary,
  threadView,
  tick,
  type Access,
  type Address,
  type Draft,
  type DraftAttachment,
  type MailState,
  type Mailbox,
  type Thread,
  unreadMap,
} from "../email/model.ts";

const PALETTE = ["#2e86de", "#10ac84", "#ee5253", "#ff9f43", "#5f27cd", "#0abde3", "#c8d6e5"];
const THREAD_ACTIONS = ["star", "unstar", "archive", "spam", "trash", "unread", "read", "delete", "important", "unimportant", "inbox"] as const;
// Actions `read` access may take: they only change what the reader has seen.
const READER_ACTIONS = new Set(["read", "unread"]);
const AI_KINDS = new Set(["summarize", "actions", "reply", "improve"]);
const FORBIDDEN = "Insufficient permissions for this mailbox";

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const S = () => mailState(ctx.store);
  const fileRecord = (fileId: string) => {
    const f = fileTables(ctx).files.get(fileId);
    return f && f.status === "ready" ? f : undefined;
  };
  const prepare = () => {
    S().fileBytes = (fileId) => {
      const f = fileRecord(fileId);
      return f ? storageOf(ctx).objects.get(f.key) : undefined;
    };
    // Every send is mail the double sent: one outbox row per recipient.
    S().onSent = (sent, text) => {
      const orgId = S().mailboxes.get(sent.mailboxId)?.organisationId ?? null;
      for (const to of sent.to) sendMail(ctx, { to, subject: sent.subject, text, kind: "email", organisationId: orgId });
    };
    seedMail(S(), ctx.store.organisations.get(IDS.orgMain)?.timezone || "UTC");
  };
  prepare();
  ctx.onReset(prepare);

  // Everything due by the double's clock happens before a request reads, and on a short timer so
  // a held send goes out (and open views hear of it) without anyone asking.
  const notify = (mailboxIds: Iterable<string>) => {
    const users = new Set<string>();
    for (const id of mailboxIds) {
      const m = S().mailboxes.get(id);
      if (m) for (const u of audience(m)) users.add(u);
    }
    for (const id of mailboxIds) for (const u of users) realtimeOf(ctx).emit("sync", { tag: "email.updated", resourceId: id }, "user:" + u);
  };
  const catchUp = () => {
    const changed = tick(S());
    if (changed.size) notify(changed);
  };
  const timer = setInterval(catchUp, 200);
  timer.unref();
  ctx.onClose(() => clearInterval(timer));

  type Caller = { userId: string; orgId: string; s: MailState };
  const caller = (req: Request, res: Reply): Caller | undefined => {
    const m = member(ctx, req, res);
    if (!m) return undefined;
    catchUp();
    return { userId: m.user.id, orgId: m.orgId, s: S() };
  };
  /** The named mailbox (else the caller's first) when the caller holds `level` on it; else answers. */
  const mailbox = (c: Caller, res: Reply, id: string | null | undefined, level: Access = "read"): Mailbox | undefined => {
    const m = id ? c.s.mailboxes.get(id) : mailboxesFor(c.s, c.orgId, c.userId)[0];
    if (!m || m.organisationId !== c.orgId || !allows(m, c.userId, "read")) {
      res.error(404, "Mailbox not found", "NOT_FOUND");
      return undefined;
    }
    if (!allows(m, c.userId, level)) {
      res.error(403, FORBIDDEN, "FORBIDDEN");
      return undefined;
    }
    return m;
  };
  const thread = (c: Caller, res: Reply, id: string, level: Access = "read"): Thread | undefined => {
    const t = c.s.threads.get(id);
    if (!t) {
      res.error(404, "Thread not found", "NOT_FOUND");
      return undefined;
    }
    return mailbox(c, res, t.mailboxId, level) && t;
  };
  const draft = (c: Caller, res: Reply, id: string, level: Access = "send"): Draft | undefined => {
    const d = c.s.drafts.get(id);
    if (!d) {
      if (c.s.sentDrafts.has(id)) res.error(409, "The message has already been sent", "ALREADY_SENT");
      else res.error(404, "Draft not found", "NOT_FOUND");
      return undefined;
    }
    return mailbox(c, res, d.mailboxId, level) && d;
  };
  const changed = (...ids: string[]) => notify(ids);
  const zoneOf = (orgId: string) => ctx.store.organisations.get(orgId)?.timezone || "UTC";

  // ---- mailboxes ----

  r.get("/email/mailboxes", (req, res) => {
    const c = caller(req, res);
    if (c) res.json(mailboxesFor(c.s, c.orgId, c.userId).map((m) => mailboxView(c.s, m, c.userId)));
  });
  // {folders: {"<mailboxId>:<folder>": unread threads}}; scheduled counts its drafts.
  r.get("/email/mailboxes/unread", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    res.json({ folders: unreadMap(c.s, mailboxesFor(c.s, c.orgId, c.userId)) });
  });
  // Files the mail waiting for the mailbox (see /__control/email/incoming) → {synced, status}.
  r.post("/email/mailboxes/:id/sync", (req, res) => {
    const c = caller(req, res);
    const m = c && mailbox(c, res, req.params.id);
    if (!c || !m) return;
    const synced = receive(c.s, m.id);
    if (m.status === "syncing") m.status = "active";
    if (synced) changed(m.id);
    res.json({ synced, status: m.status });
  });

  // ---- threads ----

  const take = (req: Request) => {
    const n = Number(req.query.get("take") ?? 50);
    return Number.isInteger(n) && n > 0 ? Math.min(n, 100) : 50;
  };
  const cursorOf = (req: Request, res: Reply): [string, string] | undefined | false => {
    const raw = req.query.get("cursor");
    if (!raw) return undefined;
    const at = decodeCursor(raw);
    if (!at) res.error(400, "Invalid cursor", "BAD_CURSOR");
    return at ?? false;
  };
  const pageOf = (c: Caller, threads: Thread[], n: number, after: [string, string] | undefined) => {
    const p = page(threads, n, after);
    return { threads: p.items.map((t) => summary(c.s, t)), nextCursor: p.nextCursor };
  };

  // Query: mailboxId, folder (default inbox), labelId, take (≤ 100), cursor. A label shows every
  // thread carrying it outside spam and trash, whatever the folder (a label is its own view).
  r.get("/email/threads", (req, res) => {
    const c = caller(req, res);
    const m = c && mailbox(c, res, req.query.get("mailboxId"));
    if (!c || !m) return;
    const folder = req.query.get("folder") || "inbox";
    if (!(FOLDERS as readonly string[]).includes(folder)) return res.error(400, `Unknown folder "${folder}"`, "BAD_FOLDER");
    const labelId = req.query.get("labelId");
    const after = cursorOf(req, res);
    if (after === false) return;
    const threads = [...c.s.threads.values()].filter(
      (t) => t.mailboxId === m.id && (labelId ? t.labelIds.has(labelId) && inFolder(c.s, t, "all") : inFolder(c.s, t, folder)),
    );
    res.json(pageOf(c, threads, take(req), after));
  });

  // Query: q, mailboxId, take, cursor. Terms: from:, subject:, has:attachment, is:unread,
  // after:YYYY/MM/DD (that day of the organisation's zone), free words; quotes keep blanks.
  r.get("/email/search", (req, res) => {
    const c = caller(req, res);
    const m = c && mailbox(c, res, req.query.get("mailboxId"));
    if (!c || !m) return;
    const zone = zoneOf(c.orgId);
    const q = parseQuery(req.query.get("q") ?? "", (y, mo, d) => wallInstant(zone, y, mo, d));
    if (typeof q === "string") return res.error(400, q, "BAD_QUERY");
    const after = cursorOf(req, res);
    if (after === false) return;
    const threads = [...c.s.threads.values()].filter((t) => t.mailboxId === m.id && inFolder(c.s, t, "all") && matches(t, q));
    res.json(pageOf(c, threads, take(req), after));
  });

  r.get("/email/threads/:id", (req, res) => {
    const c = caller(req, res);
    const t = c && thread(c, res, req.params.id!);
    if (c && t) res.json(threadView(c.s, t));
  });

  const apply = (s: MailState, t: Thread, action: string, messageIds?: Set<string>) => {
    const msgs = messageIds ? t.messages.filter((m) => messageIds.has(m.id)) : t.messages;
    switch (action) {
      case "read":
      case "unread":
        // Marking a whole conversation unread marks its latest message, as mail clients do.
        for (const m of messageIds || action === "read" ? msgs : [lastMessage(t)]) m.isRead = action === "read";
        break;
      case "star":
        for (const m of messageIds ? msgs : [lastMessage(t)]) m.isStarred = true;
        break;
      case "unstar":
        for (const m of msgs) m.isStarred = false;
        break;
      case "important":
      case "unimportant":
        for (const m of messageIds ? msgs : [lastMessage(t)]) m.isImportant = action === "important";
        if (action === "unimportant" && !messageIds) for (const m of t.messages) m.isImportant = false;
        break;
      case "archive":
        t.folder = "archive";
        t.snoozedUntil = null;
        break;
      case "inbox":
        t.folder = "inbox";
        break;
      case "spam":
      case "trash":
        t.folder = action;
        t.snoozedUntil = null;
        break;
      case "delete":
        s.threads.delete(t.id);
        break;
    }
  };
  const known = (action: unknown): action is string => typeof action === "string" && (THREAD_ACTIONS as readonly string[]).includes(action);

  // {action} → the thread's summary (204 after delete).
  r.post("/email/threads/:id/actions", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const action = req.body?.action;
    if (!known(action)) return res.error(400, `Unknown action "${String(action)}"`, "BAD_ACTION");
    const t = thread(c, res, req.params.id!, READER_ACTIONS.has(action) ? "read" : "send");
    if (!t) return;
    apply(c.s, t, action);
    changed(t.mailboxId);
    if (action === "delete") return res.empty(204);
    res.json(summary(c.s, t));
  });

  // {until: ISO, later than the double's clock} → the thread's summary.
  r.post("/email/threads/:id/snooze", (req, res) => {
    const c = caller(req, res);
    const t = c && thread(c, res, req.params.id!, "send");
    if (!c || !t) return;
    const until = typeof req.body?.until === "string" ? Date.parse(req.body.until) : NaN;
    if (!Number.isFinite(until)) return res.error(400, "until must be an ISO time", "VALIDATION");
    if (until <= clock(c.s)) return res.error(400, "Snooze time must be in the future", "VALIDATION");
    t.snoozedUntil = new Date(until).toISOString();
    if (t.folder !== "inbox" && t.folder !== "archive") t.folder = "inbox";
    changed(t.mailboxId);
    res.json(summary(c.s, t));
  });

  // {action, threadIds} or {action, messageIds} → {updated}. All named threads must be the
  // caller's to change, or nothing changes.
  r.post("/email/threads/bulk", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const b = req.body ?? {};
    if (!known(b.action)) return res.error(400, `Unknown action "${String(b.action)}"`, "BAD_ACTION");
    const byMessage = Array.isArray(b.messageIds);
    const ids: unknown[] = byMessage ? b.messageIds : Array.isArray(b.threadIds) ? b.threadIds : [];
    if (!ids.length || !ids.every((x) => typeof x === "string")) return res.error(400, "threadIds or messageIds must list ids", "VALIDATION");
    const level: Access = READER_ACTIONS.has(b.action) ? "read" : "send";
    const targets = new Map<Thread, Set<string>>();
    for (const id of ids as string[]) {
      const t = byMessage ? findMessage(c.s, id)?.t : c.s.threads.get(id);
      if (!t) return res.error(404, byMessage ? "Message not found" : "Thread not found", "NOT_FOUND");
      if (!mailbox(c, res, t.mailboxId, level)) return;
      if (!targets.has(t)) targets.set(t, new Set());
      targets.get(t)!.add(id);
    }
    for (const [t, msgIds] of targets) apply(c.s, t, b.action, byMessage ? msgIds : undefined);
    changed(...new Set([...targets.keys()].map((t) => t.mailboxId)));
    res.json({ updated: targets.size });
  });

  // {threadIds, labelIds, remove} → {updated}. Labels must be user labels of each thread's mailbox.
  r.post("/email/threads/labels", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const b = req.body ?? {};
    const strings = (v: unknown) => Array.isArray(v) && v.length > 0 && v.every((x) => typeof x === "string");
    if (!strings(b.threadIds) || !strings(b.labelIds)) return res.error(400, "threadIds and labelIds must list ids", "VALIDATION");
    const threads: Thread[] = [];
    for (const id of b.threadIds as string[]) {
      const t = thread(c, res, id, "send");
      if (!t) return;
      for (const l of b.labelIds as string[]) {
        const label = c.s.labels.get(l);
        if (!label || label.role || label.mailboxId !== t.mailboxId) return res.error(400, "Unknown label", "BAD_LABEL");
      }
      threads.push(t);
    }
    for (const t of threads)
      for (const l of b.labelIds as string[]) {
        if (b.remove === true) t.labelIds.delete(l);
        else t.labelIds.add(l);
      }
    changed(...new Set(threads.map((t) => t.mailboxId)));
    res.json({ updated: threads.length });
  });

  // ---- labels ----

  r.get("/email/labels", (req, res) => {
    const c = caller(req, res);
    const m = c && mailbox(c, res, req.query.get("mailboxId"));
    if (!c || !m) return;
    res.json([...c.s.labels.values()].filter((l) => l.mailboxId === m.id).map(labelView));
  });
  // Query (or body) mailboxId; body {name} → the label (201).
  r.post("/email/labels", (req, res) => {
    const c = caller(req, res);
    const m = c && mailbox(c, res, req.query.get("mailboxId") ?? req.body?.mailboxId, "send");
    if (!c || !m) return;
    const name = typeof req.body?.name === "string" ? req.body.name.trim() : "";
    if (!name) return res.error(400, "Label name is required", "VALIDATION");
    if (name.length > 60) return res.error(400, "Label name must be at most 60 characters", "VALIDATION");
    const mine = [...c.s.labels.values()].filter((l) => l.mailboxId === m.id);
    if (mine.some((l) => l.name.toLowerCase() === name.toLowerCase())) return res.error(409, "A label with this name already exists", "LABEL_EXISTS");
    const label = { id: mailId(), mailboxId: m.id, name, color: PALETTE[mine.filter((l) => !l.role).length % PALETTE.length]!, role: null };
    c.s.labels.set(label.id, label);
    changed(m.id);
    res.json(labelView(label), 201);
  });

  // ---- drafts ----

  const addresses = (v: unknown, field: string): Address[] | string => {
    if (v === undefined || v === null) return [];
    if (!Array.isArray(v)) return `${field} must be a list of addresses`;
    const out: Address[] = [];
    for (const a of v) {
      if (!a || typeof a !== "object" || typeof a.address !== "string") return `${field} must be a list of {name, address}`;
      out.push(typeof a.name === "string" && a.name ? { name: a.name, address: a.address } : { address: a.address });
    }
    return out;
  };
  const attachmentsOf = (v: unknown, orgId: string): DraftAttachment[] | string => {
    if (v === undefined || v === null) return [];
    if (!Array.isArray(v)) return "attachments must be a list";
    const out: DraftAttachment[] = [];
    for (const a of v) {
      const f = a && typeof a.fileId === "string" ? fileRecord(a.fileId) : undefined;
      if (!f || f.organisationId !== orgId) return "Unknown attachment file";
      out.push({
        fileId: f.id,
        filename: typeof a.filename === "string" && a.filename ? a.filename : f.originalName,
        mimeType: typeof a.mimeType === "string" && a.mimeType ? a.mimeType : f.mimeType,
        size: f.size,
      });
    }
    return out;
  };
  /** Applies the keys a draft body carries; an error text when one is malformed. */
  const fill = (c: Caller, d: Draft, b: Record<string, unknown>): string | undefined => {
    for (const key of ["to", "cc", "bcc"] as const) {
      if (!(key in b)) continue;
      const list = addresses(b[key], key);
      if (typeof list === "string") return list;
      d[key] = list;
    }
    for (const key of ["subject", "bodyText", "bodyHtml"] as const) {
      if (!(key in b)) continue;
      if (b[key] !== null && typeof b[key] !== "string") return `${key} must be text`;
      d[key] = (b[key] as string | null) ?? "";
    }
    if ("attachments" in b) {
      const list = attachmentsOf(b.attachments, c.orgId);
      if (typeof list === "string") return list;
      d.attachments = list;
    }
    if ("replyKind" in b) {
      if (b.replyKind != null && !["reply", "replyAll", "forward"].includes(b.replyKind as string)) return "replyKind must be reply, replyAll or forward";
      d.replyKind = (b.replyKind as Draft["replyKind"]) ?? null;
    }
    if ("threadId" in b) {
      if (b.threadId != null && c.s.threads.get(b.threadId as string)?.mailboxId !== d.mailboxId) return "Unknown thread";
      d.threadId = (b.threadId as string | null) ?? null;
    }
    if ("inReplyToMessageId" in b) {
      if (b.inReplyToMessageId != null && findMessage(c.s, b.inReplyToMessageId as string)?.t.mailboxId !== d.mailboxId) return "Unknown message";
      d.inReplyToMessageId = (b.inReplyToMessageId as string | null) ?? null;
    }
    d.updatedAt = clockIso(c.s);
    return undefined;
  };

  const draftList = (state: Draft["state"]) => (req: Request, res: Reply) => {
    const c = caller(req, res);
    const m = c && mailbox(c, res, req.query.get("mailboxId"));
    if (!c || !m) return;
    const list = [...c.s.drafts.values()].filter((d) => d.mailboxId === m.id && d.state === state);
    list.sort((a, b) => (state === "scheduled" ? (a.scheduledAt ?? "").localeCompare(b.scheduledAt ?? "") : b.updatedAt.localeCompare(a.updatedAt)));
    res.json(list.map(draftView));
  };
  r.get("/email/drafts", draftList("draft"));
  r.get("/email/drafts/scheduled", draftList("scheduled"));

  // Draft body → the draft (201) with its id.
  r.post("/email/drafts", (req, res) => {
    const c = caller(req, res);
    const b = req.body;
    if (!c) return;
    if (!b || typeof b !== "object") return res.error(400, "A draft body is required", "VALIDATION");
    const m = mailbox(c, res, b.mailboxId, "send");
    if (!m) return;
    const at = clockIso(c.s);
    const d: Draft = {
      id: mailId(),
      mailboxId: m.id,
      createdBy: c.userId,
      threadId: null,
      inReplyToMessageId: null,
      replyKind: null,
      to: [],
      cc: [],
      bcc: [],
      subject: "",
      bodyText: "",
      bodyHtml: "",
      attachments: [],
      state: "draft",
      scheduledAt: null,
      releaseAt: null,
      createdAt: at,
      updatedAt: at,
    };
    const bad = fill(c, d, b);
    if (bad) return res.error(400, bad, "VALIDATION");
    c.s.drafts.set(d.id, d);
    changed(m.id);
    res.json(draftView(d), 201);
  });

  // Draft body (any subset of its keys; mailboxId stays) → the draft. A scheduled draft stays
  // scheduled with the new content; one inside its undo window cannot change (409).
  r.patch("/email/drafts/:id", (req, res) => {
    const c = caller(req, res);
    const d = c && draft(c, res, req.params.id!);
    if (!c || !d) return;
    if (d.state === "pending") return res.error(409, "The message is being sent", "SENDING");
    const next = { ...d };
    const bad = fill(c, next, req.body ?? {});
    if (bad) return res.error(400, bad, "VALIDATION");
    Object.assign(d, next);
    changed(d.mailboxId);
    res.json(draftView(d));
  });

  // Discards a draft; a held or scheduled send is cancelled with it. 204.
  r.delete("/email/drafts/:id", (req, res) => {
    const c = caller(req, res);
    const d = c && draft(c, res, req.params.id!);
    if (!c || !d) return;
    c.s.drafts.delete(d.id);
    changed(d.mailboxId);
    res.empty(204);
  });

  const validAddress = (a: string) => /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(a.trim());

  // {scheduledAt: ISO} waits for the clock; {undoWindowSeconds: n} holds the message n seconds
  // (0–60; absent: none). → the draft with state "scheduled", "pending" (sendAt: end of the
  // window) or, sent at once, {id, state: "sent", messageId}.
  r.post("/email/drafts/:id/send", (req, res) => {
    const c = caller(req, res);
    const d = c && draft(c, res, req.params.id!);
    if (!c || !d) return;
    if (d.state === "pending") return res.error(409, "The message is being sent", "SENDING");
    const all = [...d.to, ...d.cc, ...d.bcc];
    if (!d.to.length && !all.length) return res.error(400, "Add at least one recipient", "NO_RECIPIENTS");
    const bad = all.find((a) => !validAddress(a.address));
    if (bad) return res.error(400, `Invalid recipient address: ${bad.address}`, "BAD_RECIPIENT");
    const missing = d.attachments.find((a) => !c.s.fileBytes(a.fileId));
    if (missing) return res.error(400, `Attachment ${missing.filename} is no longer available`, "BAD_ATTACHMENT");
    const b = req.body ?? {};
    if (b.scheduledAt !== undefined && b.scheduledAt !== null) {
      const at = typeof b.scheduledAt === "string" ? Date.parse(b.scheduledAt) : NaN;
      if (!Number.isFinite(at)) return res.error(400, "scheduledAt must be an ISO time", "VALIDATION");
      d.state = "scheduled";
      d.scheduledAt = new Date(at).toISOString();
      d.releaseAt = null;
    } else {
      const seconds = b.undoWindowSeconds ?? 0;
      if (typeof seconds !== "number" || !(seconds >= 0 && seconds <= 60)) return res.error(400, "undoWindowSeconds must be between 0 and 60", "VALIDATION");
      d.state = "pending";
      d.scheduledAt = null;
      d.releaseAt = new Date(clock(c.s) + seconds * 1000).toISOString();
    }
    d.updatedAt = clockIso(c.s);
    const view = draftView(d);
    catchUp();
    changed(d.mailboxId);
    if (!c.s.drafts.has(d.id)) return res.json({ id: d.id, state: "sent", messageId: c.s.sentDrafts.get(d.id) });
    res.json(view);
  });

  // Within the undo window (or before a scheduled time) → the draft, editable again; after → 409.
  r.post("/email/drafts/:id/undo-send", (req, res) => {
    const c = caller(req, res);
    const d = c && draft(c, res, req.params.id!);
    if (!c || !d) return;
    if (d.state === "draft") return res.error(409, "The draft is not being sent", "NOT_SENDING");
    d.state = "draft";
    d.scheduledAt = null;
    d.releaseAt = null;
    d.updatedAt = clockIso(c.s);
    changed(d.mailboxId);
    res.json(draftView(d));
  });

  // ---- templates and contacts ----

  r.get("/email/templates", (req, res) => {
    const c = caller(req, res);
    const m = c && mailbox(c, res, req.query.get("mailboxId"));
    if (!c || !m) return;
    res.json([...c.s.templates.values()].filter((t) => t.mailboxId === m.id).sort((a, b) => a.name.localeCompare(b.name)));
  });
  // Query (or body) mailboxId; body {name, subject, bodyHtml} → the template (201).
  r.post("/email/templates", (req, res) => {
    const c = caller(req, res);
    const b = req.body ?? {};
    const m = c && mailbox(c, res, req.query.get("mailboxId") ?? b.mailboxId, "send");
    if (!c || !m) return;
    const name = typeof b.name === "string" ? b.name.trim() : "";
    if (!name) return res.error(400, "Template name is required", "VALIDATION");
    const t = {
      id: mailId(),
      mailboxId: m.id,
      name,
      subject: typeof b.subject === "string" ? b.subject : "",
      bodyHtml: typeof b.bodyHtml === "string" ? b.bodyHtml : "",
    };
    c.s.templates.set(t.id, t);
    res.json(t, 201);
  });

  // Query q (two characters or more) → up to 10 [{name, address}]: correspondents of the caller's
  // mailboxes and the organisation's members, best known first.
  r.get("/email/contacts", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const q = (req.query.get("q") ?? "").trim().toLowerCase();
    if (q.length < 2) return res.json([]);
    const seen = new Map<string, { name: string; address: string; count: number }>();
    const add = (name: string, address: string) => {
      const key = address.toLowerCase();
      const e = seen.get(key) ?? { name, address, count: 0 };
      e.count++;
      if (!e.name && name) e.name = name;
      seen.set(key, e);
    };
    const mine = new Set(mailboxesFor(c.s, c.orgId, c.userId).map((m) => m.id));
    for (const t of c.s.threads.values()) {
      if (!mine.has(t.mailboxId)) continue;
      for (const m of t.messages) {
        add(m.fromName, m.fromAddress);
        for (const r of m.recipients) add(r.name, r.address);
      }
    }
    for (const ms of ctx.store.memberships.values()) {
      const u = ms.organisationId === c.orgId ? ctx.store.users.get(ms.userId) : undefined;
      if (u) add(`${u.firstName} ${u.lastName}`, u.email);
    }
    const found = [...seen.values()].filter((e) => e.name.toLowerCase().includes(q) || e.address.toLowerCase().includes(q));
    found.sort((a, b) => b.count - a.count || a.address.localeCompare(b.address));
    res.json(found.slice(0, 10).map(({ name, address }) => ({ name, address })));
  });

  // ---- AI assist ----

  // {kind: summarize|actions|reply|improve, threadId?, text?} → {text}. The answer can be set, or
  // made to fail (503), through /__control/email/ai.
  r.post("/email/ai/assist", async (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const b = req.body ?? {};
    if (!AI_KINDS.has(b.kind)) return res.error(400, "kind must be summarize, actions, reply or improve", "VALIDATION");
    let t: Thread | undefined;
    if (b.threadId != null) {
      t = thread(c, res, String(b.threadId));
      if (!t) return;
    }
    const text = typeof b.text === "string" ? b.text : "";
    if (b.kind === "improve" && !text.trim()) return res.error(400, "text is required to improve a draft", "VALIDATION");
    if ((b.kind === "summarize" || b.kind === "actions") && !t) return res.error(400, "threadId is required", "VALIDATION");
    const ai = c.s.ai;
    if (ai.delayMs) await new Promise((r) => setTimeout(r, ai.delayMs));
    if (ai.fail) return res.error(503, "AI service unavailable", "AI_UNAVAILABLE");
    if (ai.text !== null) return res.json({ text: ai.text });
    const last = t ? lastMessage(t) : undefined;
    const who = last ? last.fromName || last.fromAddress : "there";
    const answers: Record<string, string> = {
      summarize: `Summary: ${who} wrote about "${t?.subject ?? ""}" (${t?.messages.length ?? 0} messages).`,
      actions: `- Reply to ${who} about "${t?.subject ?? ""}"\n- Check the details they sent`,
      reply: `Hi ${who.split(" ")[0]},\n\nThank you for your message. I will get back to you shortly.\n\nBest regards`,
      improve: `${text
        .trim()
        .replace(/\s+/g, " ")
        .replace(/^./, (ch: string) => ch.toUpperCase())}${/[.!?]$/.test(text.trim()) ? "" : "."}`,
    };
    res.json({ text: answers[b.kind as string] });
  });

  // ---- attachment bytes and export ----

  const messageFor = (c: Caller, res: Reply, id: string) => {
    const found = findMessage(c.s, id);
    if (!found) {
      res.error(404, "Message not found", "NOT_FOUND");
      return undefined;
    }
    return mailbox(c, res, found.t.mailboxId) && found;
  };
  // Served as a download, never as a page of this origin: the bytes are the sender's.
  const download = (res: Reply, bytes: Buffer, type: string, filename: string) => {
    const ascii = filename.replace(/[^\x20-\x7e]|["\\]/g, "_");
    res.header("content-disposition", `attachment; filename="${ascii}"; filename*=UTF-8''${encodeURIComponent(filename)}`);
    res.header("x-content-type-options", "nosniff");
    res.header("content-security-policy", "sandbox; default-src 'none'");
    res.send(bytes, type);
  };
  r.get("/email/messages/:m/attachments/:a", (req, res) => {
    const c = caller(req, res);
    const found = c && messageFor(c, res, req.params.m!);
    if (!c || !found) return;
    const a = found.m.attachments.find((x) => x.id === req.params.a);
    if (!a) return res.error(404, "Attachment not found", "NOT_FOUND");
    download(res, a.bytes, a.mimeType, a.filename);
  });
  r.get("/email/messages/:m/export", async (req, res) => {
    const c = caller(req, res);
    const found = c && messageFor(c, res, req.params.m!);
    if (!c || !found) return;
    const bytes = await exportEml(found.m);
    const name = (found.m.subject || "message").replace(/[\\/:*?"<>|\x00-\x1f]+/g, "_").slice(0, 80);
    download(res, bytes, "message/rfc822", `${name}.eml`);
  });

  // ---- control ----

  // {mailbox (id or address), from, fromName?, subject, bodyHtml?, bodyText?, threadId?,
  //  attachments?: [{filename, mimeType, content (text) | base64}], now?: true} queues mail for
  // the mailbox's next sync; with now it is filed at once and open views are told.
  r.post("/__control/email/incoming", (req, res) => {
    const s = S();
    const b = req.body ?? {};
    const target = String(b.mailbox ?? "").toLowerCase();
    const m = [...s.mailboxes.values()].find((x) => x.id === b.mailbox || x.emailAddress.toLowerCase() === target);
    if (!m) return res.error(404, "Mailbox not found", "NOT_FOUND");
    if (typeof b.from !== "string" || typeof b.subject !== "string") return res.error(400, "from and subject are required", "VALIDATION");
    s.incoming.push({
      mailboxId: m.id,
      threadId: typeof b.threadId === "string" ? b.threadId : null,
      fromAddress: b.from,
      fromName: typeof b.fromName === "string" ? b.fromName : "",
      to: [{ type: "to", name: m.displayName, address: m.emailAddress }],
      subject: b.subject,
      bodyHtml: typeof b.bodyHtml === "string" ? b.bodyHtml : null,
      bodyText: typeof b.bodyText === "string" ? b.bodyText : null,
      attachments: (Array.isArray(b.attachments) ? b.attachments : []).map((a: Record<string, unknown>) => ({
        id: mailId(),
        filename: String(a.filename ?? "file"),
        mimeType: String(a.mimeType ?? "application/octet-stream"),
        isInline: false,
        contentId: null,
        bytes: typeof a.base64 === "string" ? Buffer.from(a.base64, "base64") : Buffer.from(String(a.content ?? "")),
      })),
    });
    let filed = 0;
    if (b.now === true) {
      filed = receive(s, m.id);
      changed(m.id);
    }
    res.json({ queued: s.incoming.filter((i) => i.mailboxId === m.id).length, filed });
  });

  // {text?: string|null, fail?: boolean, delayMs?: number} → the AI script now in force.
  r.post("/__control/email/ai", (req, res) => {
    const s = S();
    const b = req.body ?? {};
    if ("text" in b) s.ai.text = typeof b.text === "string" ? b.text : null;
    if (typeof b.fail === "boolean") s.ai.fail = b.fail;
    if (typeof b.delayMs === "number") s.ai.delayMs = Math.max(0, b.delayMs);
    res.json(s.ai);
  });

  // {advanceMs} or {now: ISO} moves the double's mail clock (never back) and works off what is
  // due → {now}.
  r.post("/__control/email/clock", (req, res) => {
    const s = S();
    const b = req.body ?? {};
    const target = typeof b.now === "string" ? Date.parse(b.now) : typeof b.advanceMs === "number" ? clock(s) + b.advanceMs : NaN;
    if (!Number.isFinite(target)) return res.error(400, "advanceMs or now is required", "VALIDATION");
    s.clockOffsetMs += Math.max(0, target - clock(s));
    catchUp();
    res.json({ now: clockIso(s) });
  });

  // {mailboxId, status, statusReason?} sets a mailbox's connection status.
  r.post("/__control/email/mailbox-status", (req, res) => {
    const m = S().mailboxes.get(String(req.body?.mailboxId ?? ""));
    if (!m || typeof req.body?.status !== "string") return res.error(400, "mailboxId and status are required", "VALIDATION");
    m.status = req.body.status;
    m.statusReason = typeof req.body.statusReason === "string" ? req.body.statusReason : null;
    changed(m.id);
    res.json({ id: m.id, status: m.status, statusReason: m.statusReason });
  });
}

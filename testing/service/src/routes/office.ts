// Office documents: the list views, folders, trash, stars, sharing grants, comments, versions (room
// snapshots), activity, templates, collaboration tickets and the AI helper. The organisation role
// must carry office.access; what a user may do on one document is the role its grants give.
import type { Ctx, Reply, Request } from "../context.ts";
import { membershipOf, newId } from "../store.ts";
import { orgCaller, permits } from "./projects.ts";
import {
  KINDS,
  OFFICE_IDS,
  ROLE_RANK,
  SEED_TEXT,
  SEED_WORKBOOKS,
  type DocRole,
  type Folder,
  type Kind,
  type OfficeDoc,
  type OfficeTemplate,
} from "../office-seed.ts";
import { writeWorkbook } from "../office-sheet-seed.ts";
import { DECK_IMAGE_ID, DECK_IMAGE_PNG, writeDeck } from "../office-slides-seed.ts";
import { IDS } from "../seed.ts";
import { tables as fileTables } from "./files.ts";
import { storageOf } from "./storage.ts";
import { officeRooms, readRoom, restoreRoom, roomText, snapshotRoom, writeParagraphs } from "./office-rooms.ts";
import { officeState, resetOfficeState, type Ticket } from "../office-store.ts";

const PAGE = 50;
const WRITE: DocRole[] = ["owner", "manager", "editor"];
const COMMENT: DocRole[] = [...WRITE, "commenter"];
const MANAGE: DocRole[] = ["owner", "manager"];
const GRANT_ROLES: DocRole[] = ["viewer", "commenter", "editor", "manager"];

/** The user's role on the document from the owner and the live grants (user, their org role, the organisation). */
export function roleOn(ctx: Ctx, d: OfficeDoc, userId: string, orgId: string): DocRole | null {
  if (d.organisationId !== orgId) return null;
  if (d.ownerId === userId) return "owner";
  const roleId = membershipOf(ctx.store, orgId, userId)?.roleId;
  const now = Date.now();
  let best: DocRole | null = null;
  for (const g of d.grants) {
    if (g.revokedAt || (g.expiresAt && Date.parse(g.expiresAt) <= now)) continue;
    const hit =
      (g.principalType === "user" && g.principalId === userId) ||
      (g.principalType === "role" && g.principalId === roleId) ||
      (g.principalType === "organisation" && g.principalId === orgId);
    if (hit && g.role !== "owner" && (!best || ROLE_RANK[g.role] > ROLE_RANK[best])) best = g.role;
  }
  return best;
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  ctx.onReset(() => {
    resetOfficeState();
    seedRooms();
  });
  const seedRooms = () => {
    for (const [id, paras] of Object.entries(SEED_TEXT)) writeParagraphs(officeRooms().doc(id), paras);
    for (const id of SEED_WORKBOOKS) writeWorkbook(officeRooms().doc(id));
    writeDeck(officeRooms().doc(OFFICE_IDS.deck));
    storeDeckImage(ctx);
  };
  seedRooms();

  const member = (req: Request, res: Reply, perm = "office.access") => orgCaller(ctx, req, res, perm);
  type Who = NonNullable<ReturnType<typeof member>>;
  const docFor = (req: Request, res: Reply, need?: DocRole[], perm?: string) => {
    const who = member(req, res, perm);
    if (!who) return;
    const d = officeState().docs.get(req.params.id!);
    const role = d && roleOn(ctx, d, who.user.id, who.orgId);
    if (!d || !role) return void res.error(404, "Document not found", "NOT_FOUND");
    if (need && !need.includes(role)) return void res.error(403, "You don't have permission to do that on this document", "FORBIDDEN");
    return { d, role, who };
  };
  const log = (d: OfficeDoc, actorId: string, action: string) => d.activity.unshift({ id: newId(), action, actorId, createdAt: new Date().toISOString() });
  const touch = (d: OfficeDoc) => (d.updatedAt = new Date().toISOString());
  const view = (d: OfficeDoc, who: Who) => ({
    id: d.id,
    kind: d.kind,
    title: d.title,
    ownerId: d.ownerId,
    role: roleOn(ctx, d, who.user.id, who.orgId),
    starred: d.starredBy.has(who.user.id),
    folderId: d.folderId,
    deletedAt: d.deletedAt,
    lastEditedAt: d.lastEditedAt,
    createdAt: d.createdAt,
    updatedAt: d.updatedAt,
    _count: { comments: d.comments.length },
    meta: d.meta,
  });
  const create = (who: Who, kind: Kind, title: string, paragraphs: string[] = [], folderId: string | null = null) => {
    const at = new Date().toISOString();
    const d: OfficeDoc = {
      id: newId(),
      organisationId: who.orgId,
      kind,
      title,
      ownerId: who.user.id,
      folderId,
      deletedAt: null,
      lastEditedAt: at,
      createdAt: at,
      updatedAt: at,
      starredBy: new Set(),
      meta: { sizeBytes: 0 },
      comments: [],
      versions: [],
      activity: [],
      grants: [{ id: newId(), principalType: "user", principalId: who.user.id, role: "owner", expiresAt: null, revokedAt: null, createdAt: at }],
    };
    officeState().docs.set(d.id, d);
    if (paragraphs.length) writeParagraphs(officeRooms().doc(d.id), paragraphs);
    log(d, who.user.id, "created");
    return d;
  };
  const CREATE_RIGHT: Record<Kind, string> = { doc: "office.doc.create", sheet: "office.sheet.create", slides: "office.slide.create" };
  const kindOf = (k: unknown): Kind => (KINDS.includes(k as Kind) ? (k as Kind) : "doc");

  // ---- documents ---------------------------------------------------------------------------------

  r.get("/office/documents", (req, res) => {
    const who = member(req, res);
    if (!who) return;
    const q = req.query;
    const uid = who.user.id;
    const tab = q.get("view") ?? "recent";
    const kind = q.get("kind");
    const text = (q.get("q") ?? "").trim().toLowerCase();
    const ownerId = q.get("ownerId");
    const after = q.get("editedAfter") ? Date.parse(q.get("editedAfter")!) : NaN;
    const folderId = q.has("folderId") ? q.get("folderId") || null : undefined;
    const limit = Math.min(200, Math.max(1, Number(q.get("limit")) || PAGE));
    const offset = Math.max(0, Number(q.get("offset")) || 0);
    const rows = [...officeState().docs.values()]
      .filter((d) => {
        const role = roleOn(ctx, d, uid, who.orgId);
        if (!role) return false;
        if (tab === "trash") {
          if (!d.deletedAt || !MANAGE.includes(role)) return false;
        } else if (d.deletedAt) return false;
        const shared = d.grants.some((g) => g.role !== "owner" && !g.revokedAt);
        if (tab === "mine" && d.ownerId !== uid) return false;
        if (tab === "shared" && d.ownerId === uid) return false;
        if (tab === "sharedByMe" && !(d.ownerId === uid && shared)) return false;
        if (tab === "team" && !d.grants.some((g) => !g.revokedAt && (g.principalType === "organisation" || g.principalType === "role"))) return false;
        if (tab === "starred" && !d.starredBy.has(uid)) return false;
        if (kind && d.kind !== kind) return false;
        if (ownerId && d.ownerId !== ownerId) return false;
        if (!Number.isNaN(after) && Date.parse(d.lastEditedAt ?? d.updatedAt) < after) return false;
        if (folderId !== undefined && !text && tab !== "trash" && d.folderId !== folderId) return false;
        if (text && !d.title.toLowerCase().includes(text) && !roomText(officeRooms().doc(d.id)).toLowerCase().includes(text)) return false;
        return true;
      })
      .sort((a, b) => (b.lastEditedAt ?? b.updatedAt).localeCompare(a.lastEditedAt ?? a.updatedAt) || a.id.localeCompare(b.id));
    res.json(rows.slice(offset, offset + limit).map((d) => view(d, who)));
  });

  r.post("/office/documents", (req, res) => {
    const kind = kindOf(req.body?.kind);
    const who = member(req, res, CREATE_RIGHT[kind]);
    if (!who) return;
    const tpl = req.body?.templateId
      ? officeState().templates.find((t) => t.id === req.body.templateId && (t.isSystem || t.organisationId === who.orgId))
      : undefined;
    if (req.body?.templateId && !tpl) return res.error(404, "Template not found", "NOT_FOUND");
    const title = String(req.body?.title ?? "").trim() || tpl?.title || "Untitled";
    const d = create(who, tpl?.kind ?? kind, title.slice(0, 300), tpl?.paragraphs ?? [], typeof req.body?.folderId === "string" ? req.body.folderId : null);
    res.json(view(d, who), 201);
  });

  r.get("/office/documents/:id", (req, res) => {
    const f = docFor(req, res);
    if (f) res.json(view(f.d, f.who));
  });

  r.patch("/office/documents/:id", (req, res) => {
    const f = docFor(req, res, WRITE);
    if (!f) return;
    const b = req.body ?? {};
    if (typeof b.title === "string") {
      const t = b.title.trim();
      if (!t || t.length > 300) return res.error(400, ["title must be 1 to 300 characters"], "VALIDATION_ERROR");
      f.d.title = t;
      log(f.d, f.who.user.id, "renamed");
    }
    if (b.meta && typeof b.meta === "object") f.d.meta = { ...f.d.meta, ...b.meta };
    if ("folderId" in b) {
      if (b.folderId !== null && !officeState().folders.has(b.folderId)) return res.error(404, "Folder not found", "NOT_FOUND");
      f.d.folderId = b.folderId;
      log(f.d, f.who.user.id, "moved");
    }
    touch(f.d);
    res.json(view(f.d, f.who));
  });

  r.delete("/office/documents/:id", (req, res) => {
    const f = docFor(req, res, MANAGE);
    if (!f) return;
    f.d.deletedAt = new Date().toISOString();
    log(f.d, f.who.user.id, "trashed");
    officeRooms().drop(f.d.id);
    res.json(view(f.d, f.who));
  });
  r.post("/office/documents/:id/restore", (req, res) => {
    const f = docFor(req, res, MANAGE);
    if (!f) return;
    f.d.deletedAt = null;
    log(f.d, f.who.user.id, "restored");
    res.json(view(f.d, f.who));
  });
  r.delete("/office/documents/:id/permanent", (req, res) => {
    const f = docFor(req, res, MANAGE);
    if (!f) return;
    if (!f.d.deletedAt) return res.error(400, "Move the document to the trash first", "BAD_REQUEST");
    officeState().docs.delete(f.d.id);
    officeRooms().drop(f.d.id);
    res.empty(204);
  });
  r.post("/office/documents/:id/duplicate", (req, res) => {
    const f = docFor(req, res);
    if (!f) return;
    if (!permits(f.who.perms, CREATE_RIGHT[f.d.kind])) return res.error(403, "Insufficient permissions", "FORBIDDEN");
    const copy = create(f.who, f.d.kind, `Copy of ${f.d.title}`.slice(0, 300), [], f.d.folderId);
    restoreRoom(officeRooms().doc(copy.id), snapshotRoom(officeRooms().doc(f.d.id)));
    copy.meta = structuredClone(f.d.meta);
    res.json(view(copy, f.who), 201);
  });
  r.post("/office/documents/:id/star", (req, res) => {
    const f = docFor(req, res);
    if (!f) return;
    f.d.starredBy.add(f.who.user.id);
    res.json(view(f.d, f.who));
  });
  r.delete("/office/documents/:id/star", (req, res) => {
    const f = docFor(req, res);
    if (!f) return;
    f.d.starredBy.delete(f.who.user.id);
    res.json(view(f.d, f.who));
  });

  // ---- sharing ------------------------------------------------------------------------------------

  r.get("/office/documents/:id/permissions", (req, res) => {
    const f = docFor(req, res);
    if (f) res.json(f.d.grants);
  });
  r.post("/office/documents/:id/permissions", (req, res) => {
    const f = docFor(req, res, MANAGE, "office.file.share");
    if (!f) return;
    const b = req.body ?? {};
    if (!["user", "role", "organisation"].includes(b.principalType) || typeof b.principalId !== "string" || !b.principalId)
      return res.error(400, ["principalType and principalId are required"], "VALIDATION_ERROR");
    if (!GRANT_ROLES.includes(b.role)) return res.error(400, ["role must be viewer, commenter, editor or manager"], "VALIDATION_ERROR");
    if (b.principalType === "user" && !membershipOf(ctx.store, f.who.orgId, b.principalId)) return res.error(404, "User not found", "NOT_FOUND");
    if (b.principalType === "user" && b.principalId === f.d.ownerId) return res.error(400, "The owner already has full access", "BAD_REQUEST");
    const expiresAt = b.expiresAt ? new Date(b.expiresAt) : null;
    if (expiresAt && Number.isNaN(expiresAt.getTime())) return res.error(400, ["expiresAt must be a date"], "VALIDATION_ERROR");
    let g = f.d.grants.find((x) => !x.revokedAt && x.principalType === b.principalType && x.principalId === b.principalId);
    if (g) Object.assign(g, { role: b.role, expiresAt: expiresAt?.toISOString() ?? null });
    else {
      g = {
        id: newId(),
        principalType: b.principalType,
        principalId: b.principalId,
        role: b.role,
        expiresAt: expiresAt?.toISOString() ?? null,
        revokedAt: null,
        createdAt: new Date().toISOString(),
      };
      f.d.grants.push(g);
    }
    log(f.d, f.who.user.id, "shared");
    res.json(g, 201);
  });
  r.delete("/office/documents/:id/permissions/:grantId", (req, res) => {
    const f = docFor(req, res, MANAGE, "office.file.share");
    if (!f) return;
    const g = f.d.grants.find((x) => x.id === req.params.grantId);
    if (!g) return res.error(404, "Permission not found", "NOT_FOUND");
    if (g.role === "owner") return res.error(400, "The owner's access cannot be revoked", "BAD_REQUEST");
    g.revokedAt ??= new Date().toISOString();
    log(f.d, f.who.user.id, "unshared");
    res.json(g);
  });

  // ---- comments -----------------------------------------------------------------------------------

  r.get("/office/documents/:id/comments", (req, res) => {
    const f = docFor(req, res);
    if (f) res.json(f.d.comments);
  });
  r.post("/office/documents/:id/comments", (req, res) => {
    const f = docFor(req, res, COMMENT);
    if (!f) return;
    const b = req.body ?? {};
    const body = typeof b.body === "string" ? b.body.trim() : "";
    if (!body) return res.error(400, ["body must not be empty"], "VALIDATION_ERROR");
    if (b.parentId && !f.d.comments.some((c) => c.id === b.parentId)) return res.error(404, "Comment not found", "NOT_FOUND");
    const a = b.anchor;
    const anchor =
      a && typeof a === "object" && Number.isInteger(a.from) && Number.isInteger(a.to)
        ? {
            kind: "doc" as const,
            quote: String(a.quote ?? "")
              .replace(/\s+/g, " ")
              .slice(0, 500),
            from: a.from,
            to: a.to,
          }
        : null;
    const c = { id: newId(), authorId: f.who.user.id, body, parentId: b.parentId ?? null, anchor, resolvedAt: null, createdAt: new Date().toISOString() };
    f.d.comments.push(c);
    log(f.d, f.who.user.id, "commented");
    res.json(c, 201);
  });
  r.post("/office/documents/:id/comments/:commentId/resolve", (req, res) => {
    const f = docFor(req, res, COMMENT);
    if (!f) return;
    const c = f.d.comments.find((x) => x.id === req.params.commentId);
    if (!c) return res.error(404, "Comment not found", "NOT_FOUND");
    c.resolvedAt = req.body?.resolved === false ? null : new Date().toISOString();
    res.json(c);
  });
  r.delete("/office/documents/:id/comments/:commentId", (req, res) => {
    const f = docFor(req, res);
    if (!f) return;
    const c = f.d.comments.find((x) => x.id === req.params.commentId);
    if (!c) return res.error(404, "Comment not found", "NOT_FOUND");
    if (c.authorId !== f.who.user.id && !MANAGE.includes(f.role)) return res.error(403, "Only the author or a manager can delete this comment", "FORBIDDEN");
    f.d.comments = f.d.comments.filter((x) => x.id !== c.id && x.parentId !== c.id);
    res.empty(204);
  });

  // ---- versions and activity ------------------------------------------------------------------------

  const versionView = ({ state: _s, ...v }: OfficeDoc["versions"][number]) => v;
  r.get("/office/documents/:id/versions", (req, res) => {
    const f = docFor(req, res, undefined, "office.version.view");
    if (f) res.json([...f.d.versions].reverse().map(versionView));
  });
  r.post("/office/documents/:id/versions", (req, res) => {
    const f = docFor(req, res, WRITE);
    if (!f) return;
    const name = typeof req.body?.name === "string" && req.body.name.trim() ? req.body.name.trim().slice(0, 200) : null;
    const v = {
      id: newId(),
      name,
      trigger: "manual",
      note: null,
      createdAt: new Date().toISOString(),
      createdBy: f.who.user.id,
      state: snapshotRoom(officeRooms().doc(f.d.id)),
    };
    f.d.versions.push(v);
    log(f.d, f.who.user.id, "version saved");
    res.json(versionView(v), 201);
  });
  r.post("/office/documents/:id/versions/:versionId/restore", (req, res) => {
    const f = docFor(req, res, MANAGE, "office.version.restore");
    if (!f) return;
    const v = f.d.versions.find((x) => x.id === req.params.versionId);
    if (!v) return res.error(404, "Version not found", "NOT_FOUND");
    // The current state is kept first, so a restore can itself be undone.
    f.d.versions.push({
      id: newId(),
      name: null,
      trigger: "before-restore",
      note: null,
      createdAt: new Date().toISOString(),
      createdBy: f.who.user.id,
      state: snapshotRoom(officeRooms().doc(f.d.id)),
    });
    restoreRoom(officeRooms().doc(f.d.id), v.state);
    f.d.lastEditedAt = new Date().toISOString();
    log(f.d, f.who.user.id, "version restored");
    res.json(versionView(v));
  });
  r.get("/office/documents/:id/activity", (req, res) => {
    const f = docFor(req, res);
    if (f) res.json(f.d.activity.map(({ id, action, createdAt }) => ({ id, action, createdAt })));
  });

  // ---- collaboration tickets ----------------------------------------------------------------------

  r.post("/office/documents/:id/collab-token", (req, res) => {
    const f = docFor(req, res);
    if (!f) return;
    if (f.d.deletedAt) return res.error(404, "Document not found", "NOT_FOUND");
    const canWrite = WRITE.includes(f.role);
    const t: Ticket = { token: newId(), documentId: f.d.id, userId: f.who.user.id, role: f.role, canWrite, expiresAt: Date.now() + officeState().ticketTtlMs };
    officeState().tickets.set(t.token, t);
    officeState().ticketsIssued++;
    res.json({ token: t.token, role: t.role, canWrite });
  });

  // ---- folders and templates --------------------------------------------------------------------------

  r.get("/office/folders", (req, res) => {
    const who = member(req, res);
    if (who) res.json([...officeState().folders.values()].filter((x) => x.organisationId === who.orgId));
  });
  r.post("/office/folders", (req, res) => {
    const who = member(req, res);
    if (!who) return;
    const name = typeof req.body?.name === "string" ? req.body.name.trim() : "";
    if (!name) return res.error(400, ["name must not be empty"], "VALIDATION_ERROR");
    const parentId = req.body?.parentId || null;
    if (parentId && !officeState().folders.has(parentId)) return res.error(404, "Folder not found", "NOT_FOUND");
    const x: Folder = { id: newId(), organisationId: who.orgId, ownerId: who.user.id, name: name.slice(0, 200), parentId, createdAt: new Date().toISOString() };
    officeState().folders.set(x.id, x);
    res.json(x, 201);
  });
  const templateView = ({ paragraphs: _p, organisationId: _o, ...t }: OfficeTemplate) => t;
  r.get("/office/templates", (req, res) => {
    const who = member(req, res);
    if (!who) return;
    const kind = req.query.get("kind");
    res.json(
      officeState()
        .templates.filter((t) => (t.isSystem || t.organisationId === who.orgId) && (!kind || t.kind === kind))
        .map(templateView),
    );
  });
  r.post("/office/templates", (req, res) => {
    const who = member(req, res);
    if (!who) return;
    const b = req.body ?? {};
    const d = officeState().docs.get(b.documentId);
    const role = d && roleOn(ctx, d, who.user.id, who.orgId);
    if (!d || !role) return res.error(404, "Document not found", "NOT_FOUND");
    if (!WRITE.includes(role)) return res.error(403, "You don't have permission to do that on this document", "FORBIDDEN");
    const title = typeof b.title === "string" && b.title.trim() ? b.title.trim().slice(0, 200) : `${d.title} template`;
    const t: OfficeTemplate = {
      id: newId(),
      organisationId: who.orgId,
      kind: d.kind,
      title,
      description: "",
      category: typeof b.category === "string" && b.category.trim() ? b.category.trim() : null,
      isSystem: false,
      paragraphs: d.kind === "doc" ? readRoom(officeRooms().doc(d.id)).paragraphs : [],
    };
    officeState().templates.push(t);
    res.json(templateView(t), 201);
  });

  // ---- AI -----------------------------------------------------------------------------------------------

  r.post("/ai/office", (req, res) => {
    const who = member(req, res, "office.ai.use");
    if (!who) return;
    const prompt = String(req.body?.prompt ?? "");
    const source = String(req.body?.sourceText ?? "");
    if (officeState().nextAi !== null) {
      const result = officeState().nextAi;
      officeState().nextAi = null;
      return res.json({ result });
    }
    if (String(req.body?.system ?? "").startsWith("You are a spreadsheet assistant")) return res.json({ result: sheetAnswer(prompt, source) });
    if (String(req.body?.system ?? "").startsWith("You are a presentation writing assistant")) return res.json({ result: slidesAnswer(prompt, source) });
    const head = prompt.split(/[.\n]/)[0]!.slice(0, 40);
    res.json({ result: `AI (${head}): ${source.slice(0, 200)}` });
  });

  // ---- control --------------------------------------------------------------------------------------------
  // {ticketTtlMs?, refuse?: boolean, drop?: documentId, seed?: {documentId, paragraphs}, nextAi?: string,
  //  workbook?: documentId (its room gets the sample workbook), deck?: documentId (its room gets the sample deck)}
  r.post("/__control/office", (req, res) => {
    const b = req.body ?? {};
    if (typeof b.ticketTtlMs === "number") officeState().ticketTtlMs = b.ticketTtlMs;
    if (typeof b.refuse === "boolean") officeRooms().refuse(b.refuse);
    if (typeof b.drop === "string") officeRooms().drop(b.drop);
    if (b.seed && typeof b.seed.documentId === "string" && Array.isArray(b.seed.paragraphs))
      writeParagraphs(officeRooms().doc(b.seed.documentId), b.seed.paragraphs.map(String));
    if (typeof b.nextAi === "string") officeState().nextAi = b.nextAi;
    if (typeof b.workbook === "string") writeWorkbook(officeRooms().doc(b.workbook));
    if (typeof b.deck === "string") writeDeck(officeRooms().doc(b.deck));
    res.json({ ticketTtlMs: officeState().ticketTtlMs, ticketsIssued: officeState().ticketsIssued });
  });
  r.get("/__control/office", (_req, res) => res.json({ ticketTtlMs: officeState().ticketTtlMs, ticketsIssued: officeState().ticketsIssued, ids: OFFICE_IDS }));
  r.get("/__control/office/rooms/:id", (req, res) => {
    res.json({ ...readRoom(officeRooms().doc(req.params.id!)), connections: officeRooms().connections(req.params.id!) });
  });
}

/** The seeded deck's picture, stored like an upload to that deck. */
function storeDeckImage(ctx: Ctx): void {
  const at = "2026-01-05T09:00:00.000Z";
  fileTables(ctx).files.set(DECK_IMAGE_ID, {
    id: DECK_IMAGE_ID,
    originalName: "team.png",
    mimeType: "image/png",
    size: DECK_IMAGE_PNG.length,
    sha256: "",
    category: "image",
    resourceType: "office_doc",
    resourceId: OFFICE_IDS.deck,
    folderId: null,
    driveId: null,
    organisationId: IDS.orgMain,
    uploadedBy: IDS.users.admin,
    key: "obj-" + DECK_IMAGE_ID,
    status: "ready",
    createdAt: at,
    updatedAt: at,
    version: 1,
    metadata: {},
    trashedAt: null,
  });
  storageOf(ctx).objects.set("obj-" + DECK_IMAGE_ID, DECK_IMAGE_PNG);
}

/**
 * The slide assistant's scripted answer: the selected element's text made shorter, with the stray
 * spaces and line breaks models add around it.
 */
function slidesAnswer(prompt: string, source: string): string {
  const selected = source.split("Selected element text:\n")[1] ?? "";
  const verb = prompt.startsWith("Shorten") ? "Short" : "Better";
  return `\n  ${verb}: ${selected.split(/\s+/).slice(0, 3).join(" ")}  \n`;
}

/**
 * The spreadsheet assistant's scripted answers: an explanation in plain text (no formula in it), and
 * for anything else a formula over the selected range inside prose and backticks, as models tend to
 * answer despite being asked for the formula alone.
 */
function sheetAnswer(prompt: string, source: string): string {
  const range = /Selected range (\S+) as TSV:/.exec(source)?.[1] ?? "A1";
  const rows = source.split("\n").length - 1;
  if (prompt.startsWith("Explain")) return `The range ${range} holds ${rows} row${rows === 1 ? "" : "s"} of figures.\nNothing looks unusual.`;
  const sum = range.includes(":") ? range : `${range}:${range}`;
  return `Here is what I suggest.\nAdd up the selection with \`=SUM(${sum})\`.`;
}

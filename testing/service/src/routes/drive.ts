// The drive: shared drives with roles and quotas, folders and files by location (My Drive, a
// shared drive, shared with me), rename, move, copy, trash, restore, purge, star, recent, search,
// permission grants (with expiry and revocation), folder visibility enforced on listing, comments,
// versions, external share links, usage and the upload policy. Files are the records of the /files
// module; this module adds the drive's own tables beside them.
import { PNG } from "pngjs";
import type { Ctx, Reply, Request } from "../context.ts";
import { membershipOf, newId, now, type User } from "../store.ts";
import { storageOf } from "./storage.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { tables as fileTables, uploadLimit, view as fileView, type StoredFile } from "./files.ts";
import { IDS } from "../seed.ts";
import { addSearchProvider } from "../search-index.ts";
import { can } from "../permissions.ts";
import { auditOrg } from "../org-access.ts";

export type Visibility = "shared" | "restricted" | "private";
export type NodeType = "file" | "folder";
export const DRIVE_ROLES = ["viewer", "downloader", "commenter", "contributor", "editor", "content_manager", "manager"] as const;
const WRITERS = new Set(["contributor", "editor", "content_manager", "manager"]);
const SHARERS = new Set(["content_manager", "manager"]);

export interface Drive {
  id: string;
  organisationId: string;
  name: string;
  description: string;
  quotaBytes: number | null;
  roles: Map<string, string>;
  createdAt: string;
}

export interface Folder {
  id: string;
  organisationId: string;
  name: string;
  parentId: string | null;
  driveId: string | null;
  ownerId: string;
  visibility: Visibility;
  createdAt: string;
  updatedAt: string;
  trashedAt: string | null;
}

export interface Grant {
  id: string;
  scopeType: NodeType;
  scopeId: string;
  principalType: "user" | "department" | "role" | "group" | "organisation";
  principalId: string;
  role: string;
  expiresAt: string | null;
  revokedAt: string | null;
  createdAt: string;
}

interface Version {
  id: string;
  version: number;
  createdAt: string;
  size: number;
  versionNote: string | null;
  key: string;
}

export interface DriveTables {
  drives: Map<string, Drive>;
  folders: Map<string, Folder>;
  grants: Map<string, Grant>;
  stars: Set<string>;
  comments: Map<string, Array<{ id: string; authorId: string; body: string; createdAt: string }>>;
  versions: Map<string, Version[]>;
  shares: Map<string, { id: string; fileId: string; token: string; viewCount: number; createdAt: string }>;
  orgLimitBytes: number;
  userLimitBytes: number;
}

export function driveTables(ctx: Ctx): DriveTables {
  let t = ctx.store.ext.get("drive") as DriveTables | undefined;
  if (!t) {
    t = {
      drives: new Map(),
      folders: new Map(),
      grants: new Map(),
      stars: new Set(),
      comments: new Map(),
      versions: new Map(),
      shares: new Map(),
      orgLimitBytes: 50 * 1024 ** 3,
      userLimitBytes: 10 * 1024 ** 3,
    };
    ctx.store.ext.set("drive", t);
  }
  return t;
}

const VIS_RANK: Record<Visibility, number> = { shared: 0, restricted: 1, private: 2 };

export function register(ctx: Ctx): void {
  // Every successful change tells the organisation's members through a "sync" event, so open
  // drive pages reload; a change to one file names it.
  const notify = (req: Request, res: Reply) => {
    const status = res.node.statusCode;
    if (status < 200 || status > 299 || req.path.startsWith("/__control")) return;
    const org = String(req.headers["x-organisation-id"] ?? "");
    if (!org) return;
    const fileId = req.params.type === "file" || req.path.startsWith("/drive/files/") || /^\/files\/[^/]+\/shares$/.test(req.path) ? req.params.id : undefined;
    realtimeOf(ctx).emit("sync", { tag: "drive.updated", resourceId: null }, "organisation:" + org);
    if (fileId) realtimeOf(ctx).emit("sync", { tag: "file.updated", resourceId: fileId }, "organisation:" + org);
  };
  const wrap = (h: (req: Request, res: Reply) => void | Promise<void>) => async (req: Request, res: Reply) => {
    await h(req, res);
    notify(req, res);
  };
  const r = {
    get: ctx.router.get.bind(ctx.router),
    post: (p: string, h: (req: Request, res: Reply) => void) => ctx.router.post(p, wrap(h)),
    patch: (p: string, h: (req: Request, res: Reply) => void) => ctx.router.patch(p, wrap(h)),
    delete: (p: string, h: (req: Request, res: Reply) => void) => ctx.router.delete(p, wrap(h)),
  };
  const T = () => driveTables(ctx);
  const files = () => fileTables(ctx).files;
  const st = () => storageOf(ctx);
  seedDrive(ctx);
  ctx.onReset(() => seedDrive(ctx));

  const who = (req: Request, res: Reply): { user: User; org: string } | undefined => {
    const user = ctx.auth.require(req, res);
    if (!user) return undefined;
    const org = ctx.auth.org(req, user);
    if (!org) {
      res.error(403, "Organisation context required", "FORBIDDEN");
      return undefined;
    }
    return { user, org };
  };

  const isSuper = (org: string, userId: string) => {
    const m = membershipOf(ctx.store, org, userId);
    return !!m && !!ctx.store.roles.get(m.roleId)?.isSuperAdmin;
  };
  const driveRole = (d: Drive | undefined, userId: string): string | null =>
    !d ? null : (d.roles.get(userId) ?? (isSuper(d.organisationId, userId) ? "manager" : null));

  const activeGrant = (g: Grant, userId: string, org: string) =>
    !g.revokedAt &&
    (!g.expiresAt || Date.parse(g.expiresAt) > Date.now()) &&
    ((g.principalType === "user" && g.principalId === userId) || (g.principalType === "organisation" && !!membershipOf(ctx.store, org, userId)));
  const grantsOn = (type: NodeType, id: string) => [...T().grants.values()].filter((g) => g.scopeType === type && g.scopeId === id);
  const grantedRole = (type: NodeType, id: string, userId: string, org: string): string | null => {
    const g = grantsOn(type, id).find((x) => activeGrant(x, userId, org));
    return g?.role ?? null;
  };

  const ownerOf = (type: NodeType, id: string) => (type === "file" ? files().get(id)?.uploadedBy : T().folders.get(id)?.ownerId);
  const folderChain = (id: string | null): Folder[] => {
    const out: Folder[] = [];
    for (let f = id ? T().folders.get(id) : undefined; f; f = f.parentId ? T().folders.get(f.parentId) : undefined) out.push(f);
    return out;
  };

  /** Whether the user sees a folder: private and restricted ones only for the owner and grantees. */
  const seesFolder = (f: Folder, userId: string, org: string) =>
    f.visibility === "shared" || f.ownerId === userId || !!grantedRole("folder", f.id, userId, org);

  /** The user's role on a node: owner, drive role, or a grant on it or a folder above it. */
  const roleOn = (type: NodeType, id: string, userId: string, org: string): string | null => {
    if (ownerOf(type, id) === userId) return "manager";
    const node = type === "file" ? files().get(id) : T().folders.get(id);
    if (!node) return null;
    const dr = driveRole(node.driveId ? T().drives.get(node.driveId) : undefined, userId);
    if (dr) return dr;
    const direct = grantedRole(type, id, userId, org);
    if (direct) return direct;
    const parent = type === "file" ? (node as StoredFile).folderId : (node as Folder).parentId;
    for (const f of folderChain(parent ?? null)) {
      const g = grantedRole("folder", f.id, userId, org);
      if (g) return g;
    }
    return null;
  };

  const fileOut = (f: StoredFile, userId: string) => ({ ...fileView(f), starred: T().stars.has(`${userId}:file:${f.id}`) });
  const folderOut = (f: Folder, userId: string) => ({
    id: f.id,
    name: f.name,
    parentId: f.parentId,
    driveId: f.driveId,
    ownerId: f.ownerId,
    visibility: f.visibility,
    createdAt: f.createdAt,
    updatedAt: f.updatedAt,
    starred: T().stars.has(`${userId}:folder:${f.id}`),
  });
  const liveFile = (f: StoredFile, org: string) => f.status === "ready" && !f.trashedAt && f.organisationId === org;

  // ---- drives ---------------------------------------------------------------------------------
  r.get("/drive/drives", (req, res) => {
    const w = who(req, res);
    if (!w) return;
    const shared = [...T().drives.values()]
      .filter((d) => d.organisationId === w.org && driveRole(d, w.user.id))
      .map((d) => ({ id: d.id, name: d.name, description: d.description, role: driveRole(d, w.user.id), quotaBytes: d.quotaBytes }));
    res.json({ shared });
  });

  r.post("/drive/drives", (req, res) => {
    const w = who(req, res);
    if (!w) return;
    const name = String(req.body?.name ?? "").trim();
    if (!name) return res.error(400, ["name should not be empty"], "VALIDATION");
    const d: Drive = {
      id: newId(),
      organisationId: w.org,
      name,
      description: String(req.body?.description ?? ""),
      quotaBytes: null,
      roles: new Map([[w.user.id, "manager"]]),
      createdAt: now(),
    };
    T().drives.set(d.id, d);
    res.json({ id: d.id, name: d.name, description: d.description, role: "manager", quotaBytes: d.quotaBytes }, 201);
  });

  // ---- listing --------------------------------------------------------------------------------
  r.get("/drive/nodes", (req, res) => {
    const w = who(req, res);
    if (!w) return;
    const uid = w.user.id;
    const folderId = req.query.get("folderId") || null;
    const driveId = req.query.get("driveId") || null;
    if (req.query.get("sharedWithMe") === "true") {
      const mine = (type: NodeType, id: string, owner: string) => owner !== uid && !!grantedRole(type, id, uid, w.org);
      return res.json({
        folders: [...T().folders.values()]
          .filter((f) => f.organisationId === w.org && !f.trashedAt && mine("folder", f.id, f.ownerId))
          .map((f) => folderOut(f, uid)),
        files: [...files().values()].filter((f) => liveFile(f, w.org) && mine("file", f.id, f.uploadedBy)).map((f) => fileOut(f, uid)),
      });
    }
    if (driveId) {
      const d = T().drives.get(driveId);
      if (!d || d.organisationId !== w.org || !driveRole(d, uid)) return res.error(404, "Drive not found", "NOT_FOUND");
    }
    if (folderId) {
      const f = T().folders.get(folderId);
      if (
        !f ||
        f.trashedAt ||
        f.organisationId !== w.org ||
        !roleOn("folder", f.id, uid, w.org) ||
        !folderChain(folderId).every((x) => seesFolder(x, uid, w.org))
      ) {
        return res.error(404, "Folder not found", "NOT_FOUND");
      }
    }
    const personal = !driveId;
    const inPlace = (owner: string, dId: string | null) => (personal ? owner === uid && dId === null : dId === driveId);
    res.json({
      folders: [...T().folders.values()]
        .filter((f) => f.organisationId === w.org && !f.trashedAt && f.parentId === folderId && inPlace(f.ownerId, f.driveId) && seesFolder(f, uid, w.org))
        .map((f) => folderOut(f, uid)),
      files: [...files().values()]
        .filter((f) => liveFile(f, w.org) && (f.folderId ?? null) === folderId && inPlace(f.uploadedBy, f.driveId ?? null) && !f.resourceType)
        .map((f) => fileOut(f, uid)),
    });
  });

  r.post("/drive/folders", (req, res) => {
    const w = who(req, res);
    if (!w) return;
    const name = String(req.body?.name ?? "").trim();
    if (!name) return res.error(400, ["name should not be empty"], "VALIDATION");
    const parentId = req.body?.parentId || null;
    let driveId = req.body?.driveId || null;
    if (parentId) {
      const p = T().folders.get(parentId);
      if (!p || p.organisationId !== w.org) return res.error(404, "Folder not found", "NOT_FOUND");
      if (!WRITERS.has(roleOn("folder", p.id, w.user.id, w.org) ?? "")) return res.error(403, "You cannot add to this folder", "FORBIDDEN");
      driveId = p.driveId;
    } else if (driveId && !WRITERS.has(driveRole(T().drives.get(driveId), w.user.id) ?? "")) {
      return res.error(403, "You cannot add to this drive", "FORBIDDEN");
    }
    const f: Folder = {
      id: newId(),
      organisationId: w.org,
      name,
      parentId,
      driveId,
      ownerId: w.user.id,
      visibility: "shared",
      createdAt: now(),
      updatedAt: now(),
      trashedAt: null,
    };
    T().folders.set(f.id, f);
    res.json(folderOut(f, w.user.id), 201);
  });

  const nodeFor = (req: Request, res: Reply, need: "read" | "write" | "share"): { type: NodeType; id: string; user: User; org: string } | undefined => {
    const w = who(req, res);
    if (!w) return undefined;
    const type = req.params.type as NodeType;
    const id = req.params.id;
    if (type !== "file" && type !== "folder") {
      res.error(400, "type must be file or folder", "VALIDATION");
      return undefined;
    }
    const exists = type === "file" ? files().get(id)?.organisationId === w.org : T().folders.get(id)?.organisationId === w.org;
    const role = exists ? roleOn(type, id, w.user.id, w.org) : null;
    if (!role) {
      res.error(404, type === "file" ? "File not found" : "Folder not found", "NOT_FOUND");
      return undefined;
    }
    const ok = need === "read" || (need === "write" ? WRITERS.has(role) : SHARERS.has(role));
    if (!ok) {
      res.error(403, "You do not have permission to do that", "FORBIDDEN");
      return undefined;
    }
    return { type, id, user: w.user, org: w.org };
  };

  const touch = (type: NodeType, id: string) => {
    const n = type === "file" ? files().get(id) : T().folders.get(id);
    if (n) n.updatedAt = now();
  };

  r.patch("/drive/nodes/:type/:id", (req, res) => {
    const n = nodeFor(req, res, "write");
    if (!n) return;
    const name = String(req.body?.name ?? "").trim();
    if (!name) return res.error(400, ["name should not be empty"], "VALIDATION");
    if (n.type === "file") files().get(n.id)!.originalName = name;
    else T().folders.get(n.id)!.name = name;
    touch(n.type, n.id);
    res.json({ ok: true });
  });

  r.post("/drive/nodes/:type/:id/move", (req, res) => {
    const n = nodeFor(req, res, "write");
    if (!n) return;
    const folderId = req.body?.folderId || null;
    const target = folderId ? T().folders.get(folderId) : undefined;
    if (folderId && (!target || target.organisationId !== n.org)) return res.error(404, "Folder not found", "NOT_FOUND");
    const driveId = target ? target.driveId : req.body?.driveId || null;
    if (n.type === "folder" && folderId && folderChain(folderId).some((f) => f.id === n.id))
      return res.error(400, "A folder cannot move into itself", "VALIDATION");
    if (n.type === "file") Object.assign(files().get(n.id)!, { folderId, driveId });
    else Object.assign(T().folders.get(n.id)!, { parentId: folderId, driveId });
    touch(n.type, n.id);
    res.json({ ok: true });
  });

  const copyFile = (f: StoredFile, userId: string, folderId: string | null, driveId: string | null, name: string): StoredFile => {
    const id = newId();
    const c: StoredFile = {
      ...f,
      id,
      key: "obj-" + id,
      originalName: name,
      uploadedBy: userId,
      folderId,
      driveId,
      createdAt: now(),
      updatedAt: now(),
      version: 1,
      metadata: { ...f.metadata },
      trashedAt: null,
    };
    st().objects.set(c.key, st().objects.get(f.key) ?? Buffer.alloc(0));
    files().set(id, c);
    return c;
  };
  const copyFolder = (f: Folder, userId: string, parentId: string | null, name: string): Folder => {
    const c: Folder = { ...f, id: newId(), name, parentId, ownerId: userId, createdAt: now(), updatedAt: now() };
    T().folders.set(c.id, c);
    for (const x of [...files().values()]) if (x.folderId === f.id && !x.trashedAt) copyFile(x, userId, c.id, c.driveId, x.originalName);
    for (const x of [...T().folders.values()]) if (x.parentId === f.id && !x.trashedAt && x.id !== c.id) copyFolder(x, userId, c.id, x.name);
    return c;
  };
  r.post("/drive/nodes/:type/:id/copy", (req, res) => {
    const n = nodeFor(req, res, "read");
    if (!n) return;
    if (n.type === "file") {
      const f = files().get(n.id)!;
      return res.json(fileOut(copyFile(f, n.user.id, f.folderId, f.driveId, "Copy of " + f.originalName), n.user.id), 201);
    }
    const f = T().folders.get(n.id)!;
    res.json(folderOut(copyFolder(f, n.user.id, f.parentId, "Copy of " + f.name), n.user.id), 201);
  });

  r.post("/drive/nodes/:type/:id/trash", (req, res) => {
    const n = nodeFor(req, res, "write");
    if (!n) return;
    (n.type === "file" ? files().get(n.id)! : T().folders.get(n.id)!).trashedAt = now();
    res.json({ ok: true });
  });

  for (const [action, on] of [
    ["star", true],
    ["unstar", false],
  ] as const) {
    r.post(`/drive/nodes/:type/:id/${action}`, (req, res) => {
      const n = nodeFor(req, res, "read");
      if (!n) return;
      const key = `${n.user.id}:${n.type}:${n.id}`;
      if (on) T().stars.add(key);
      else T().stars.delete(key);
      res.json({ ok: true });
    });
  }

  // ---- trash, starred, recent, search ---------------------------------------------------------
  const mayManage = (type: NodeType, id: string, userId: string, org: string) => WRITERS.has(roleOn(type, id, userId, org) ?? "");

  r.get("/drive/trash", (req, res) => {
    const w = who(req, res);
    if (!w) return;
    res.json({
      folders: [...T().folders.values()]
        .filter((f) => f.organisationId === w.org && f.trashedAt && mayManage("folder", f.id, w.user.id, w.org))
        .map((f) => folderOut(f, w.user.id)),
      files: [...files().values()]
        .filter((f) => f.organisationId === w.org && f.status === "ready" && f.trashedAt && mayManage("file", f.id, w.user.id, w.org))
        .map((f) => fileOut(f, w.user.id)),
    });
  });

  const trashed = (req: Request, res: Reply) => {
    const n = nodeFor(req, res, "write");
    if (!n) return undefined;
    const node = n.type === "file" ? files().get(n.id)! : T().folders.get(n.id)!;
    if (!node.trashedAt) {
      res.error(400, "Item is not in the trash", "NOT_TRASHED");
      return undefined;
    }
    return { ...n, node };
  };

  r.post("/drive/trash/:type/:id/restore", (req, res) => {
    const n = trashed(req, res);
    if (!n) return;
    n.node.trashedAt = null;
    res.json({ ok: true });
  });

  const purgeFile = (id: string) => {
    const f = files().get(id);
    if (!f) return;
    st().objects.delete(f.key);
    for (const v of T().versions.get(id) ?? []) st().objects.delete(v.key);
    files().delete(id);
    T().versions.delete(id);
    T().comments.delete(id);
  };
  const purgeFolder = (id: string) => {
    for (const f of [...files().values()]) if (f.folderId === id) purgeFile(f.id);
    for (const f of [...T().folders.values()]) if (f.parentId === id) purgeFolder(f.id);
    T().folders.delete(id);
  };
  r.delete("/drive/trash/:type/:id", (req, res) => {
    const n = trashed(req, res);
    if (!n) return;
    if (n.type === "file") purgeFile(n.id);
    else purgeFolder(n.id);
    res.empty(204);
  });

  r.get("/drive/starred", (req, res) => {
    const w = who(req, res);
    if (!w) return;
    const starred = (type: NodeType, id: string) => T().stars.has(`${w.user.id}:${type}:${id}`) && !!roleOn(type, id, w.user.id, w.org);
    res.json({
      folders: [...T().folders.values()]
        .filter((f) => f.organisationId === w.org && !f.trashedAt && starred("folder", f.id))
        .map((f) => folderOut(f, w.user.id)),
      files: [...files().values()].filter((f) => liveFile(f, w.org) && starred("file", f.id)).map((f) => fileOut(f, w.user.id)),
    });
  });

  const visibleFiles = (userId: string, org: string) =>
    [...files().values()].filter(
      (f) => liveFile(f, org) && !!roleOn("file", f.id, userId, org) && folderChain(f.folderId).every((x) => !x.trashedAt && seesFolder(x, userId, org)),
    );

  // The global search finds the files this user may see by name and by their text preview.
  addSearchProvider(ctx, (_c, q) => {
    const text = q.q.toLowerCase();
    return visibleFiles(q.user.id, q.orgId)
      .filter((f) => !text || f.originalName.toLowerCase().includes(text) || (f.metadata.textPreview ?? "").toLowerCase().includes(text))
      .map((f) => ({
        id: f.id,
        resourceType: "file",
        title: f.originalName,
        content: f.metadata.textPreview?.slice(0, 500),
        createdAt: f.updatedAt,
        metadata: { authorId: f.uploadedBy, mimeType: f.mimeType, folderId: f.folderId, driveId: f.driveId },
      }));
  });

  r.get("/drive/recent", (req, res) => {
    const w = who(req, res);
    if (!w) return;
    const take = Math.min(500, Number(req.query.get("take") ?? 100) || 100);
    res.json(
      visibleFiles(w.user.id, w.org)
        .sort((a, b) => b.updatedAt.localeCompare(a.updatedAt))
        .slice(0, take)
        .map((f) => fileOut(f, w.user.id)),
    );
  });

  r.get("/drive/search", (req, res) => {
    const w = who(req, res);
    if (!w) return;
    const q = (req.query.get("q") ?? "").trim().toLowerCase();
    const type = (req.query.get("mimeType") ?? "").toLowerCase();
    const from = req.query.get("from");
    const take = Math.min(500, Number(req.query.get("take") ?? 100) || 100);
    res.json(
      visibleFiles(w.user.id, w.org)
        .filter((f) => (!q || f.originalName.toLowerCase().includes(q)) && (!type || f.mimeType.toLowerCase().includes(type)) && (!from || f.updatedAt >= from))
        .slice(0, take)
        .map((f) => fileOut(f, w.user.id)),
    );
  });

  // ---- permissions and visibility -------------------------------------------------------------
  r.get("/drive/nodes/:type/:id/permissions", (req, res) => {
    const n = nodeFor(req, res, "read");
    if (!n) return;
    res.json(grantsOn(n.type, n.id).map(({ scopeType: _s, scopeId: _i, ...g }) => g));
  });

  r.post("/drive/nodes/:type/:id/permissions", (req, res) => {
    const n = nodeFor(req, res, "share");
    if (!n) return;
    const b = req.body ?? {};
    const principalType = String(b.principalType ?? "");
    const principalId = String(b.principalId ?? "").trim();
    if (!["user", "department", "role", "group", "organisation"].includes(principalType)) return res.error(400, ["principalType is not valid"], "VALIDATION");
    if (!principalId) return res.error(400, ["principalId should not be empty"], "VALIDATION");
    if (!(DRIVE_ROLES as readonly string[]).includes(b.role)) return res.error(400, ["role is not valid"], "VALIDATION");
    if (principalType === "user" && !membershipOf(ctx.store, n.org, principalId))
      return res.error(400, "That user is not a member of this organisation", "NOT_MEMBER");
    if (principalType === "group" && !/^(channel|project):.+/.test(principalId))
      return res.error(400, "Group principals are written channel:<id> or project:<id>", "VALIDATION");
    const g: Grant = {
      id: newId(),
      scopeType: n.type,
      scopeId: n.id,
      principalType: principalType as Grant["principalType"],
      principalId,
      role: b.role,
      expiresAt: typeof b.expiresAt === "string" && b.expiresAt ? new Date(b.expiresAt).toISOString() : null,
      revokedAt: null,
      createdAt: now(),
    };
    T().grants.set(g.id, g);
    const { scopeType: _s, scopeId: _i, ...out } = g;
    res.json(out, 201);
  });

  r.delete("/drive/permissions/:id", (req, res) => {
    const w = who(req, res);
    if (!w) return;
    const g = T().grants.get(req.params.id);
    if (!g || g.revokedAt) return res.error(404, "Permission not found", "NOT_FOUND");
    if (!SHARERS.has(roleOn(g.scopeType, g.scopeId, w.user.id, w.org) ?? "")) return res.error(403, "You do not have permission to do that", "FORBIDDEN");
    g.revokedAt = now();
    res.empty(204);
  });

  r.patch("/drive/folders/:id/visibility", (req, res) => {
    req.params.type = "folder";
    const n = nodeFor(req, res, "share");
    if (!n) return;
    const v = req.body?.visibility;
    if (!(v in VIS_RANK)) return res.error(400, ["visibility must be shared, restricted or private"], "VALIDATION");
    T().folders.get(n.id)!.visibility = v;
    res.json(folderOut(T().folders.get(n.id)!, n.user.id));
  });

  // ---- comments and versions ------------------------------------------------------------------
  const fileNode = (req: Request, res: Reply, need: "read" | "write") => {
    req.params.type = "file";
    return nodeFor(req, res, need);
  };

  r.get("/drive/files/:id/comments", (req, res) => {
    const n = fileNode(req, res, "read");
    if (!n) return;
    res.json(T().comments.get(n.id) ?? []);
  });
  r.post("/drive/files/:id/comments", (req, res) => {
    const n = fileNode(req, res, "read");
    if (!n) return;
    const body = String(req.body?.body ?? "").trim();
    if (!body) return res.error(400, ["body should not be empty"], "VALIDATION");
    const c = { id: newId(), authorId: n.user.id, body, createdAt: now() };
    T().comments.set(n.id, [...(T().comments.get(n.id) ?? []), c]);
    res.json(c, 201);
  });

  const versionsOf = (f: StoredFile): Version[] => {
    let list = T().versions.get(f.id);
    if (!list) T().versions.set(f.id, (list = [{ id: newId(), version: 1, createdAt: f.createdAt, size: f.size, versionNote: null, key: f.key }]));
    return list;
  };
  /** Adds the bytes as the file's newest version. */
  const addVersion = (f: StoredFile, bytes: Buffer, note: string | null) => {
    const list = versionsOf(f);
    const v: Version = {
      id: newId(),
      version: list.length + 1,
      createdAt: now(),
      size: bytes.length,
      versionNote: note,
      key: `obj-${f.id}-v${list.length + 1}`,
    };
    st().objects.set(v.key, bytes);
    list.push(v);
    Object.assign(f, { key: v.key, size: bytes.length, version: v.version, updatedAt: v.createdAt });
    return v;
  };

  r.get("/files/:id/versions", (req, res) => {
    const n = fileNode(req, res, "read");
    if (!n) return;
    res.json(
      versionsOf(files().get(n.id)!)
        .map(({ key: _k, ...v }) => v)
        .reverse(),
    );
  });
  r.post("/drive/files/:id/versions/:versionId/restore", (req, res) => {
    const n = fileNode(req, res, "write");
    if (!n) return;
    const f = files().get(n.id)!;
    const v = versionsOf(f).find((x) => x.id === req.params.versionId);
    if (!v) return res.error(404, "Version not found", "NOT_FOUND");
    const restored = addVersion(f, st().objects.get(v.key) ?? Buffer.alloc(0), `Restored from v${v.version}`);
    res.json({ id: restored.id, version: restored.version });
  });

  // ---- external shares ------------------------------------------------------------------------
  r.get("/files/:id/shares", (req, res) => {
    const n = fileNode(req, res, "read");
    if (!n) return;
    res.json([...T().shares.values()].filter((s) => s.fileId === n.id).map(({ fileId: _f, ...s }) => s));
  });
  r.post("/files/:id/shares", (req, res) => {
    const n = fileNode(req, res, "read");
    if (!n) return;
    const s = { id: newId(), fileId: n.id, token: newId().replace(/-/g, "") + newId().replace(/-/g, ""), viewCount: 0, createdAt: now() };
    T().shares.set(s.id, s);
    res.json({ id: s.id, token: s.token, viewCount: 0 }, 201);
  });
  r.delete("/files/shares/:id", (req, res) => {
    const w = who(req, res);
    if (!w) return;
    const s = T().shares.get(req.params.id);
    if (!s || !roleOn("file", s.fileId, w.user.id, w.org)) return res.error(404, "Share not found", "NOT_FOUND");
    T().shares.delete(s.id);
    res.empty(204);
  });
  // The public page of a link counts its views.
  r.get("/shares/:token", (req, res) => {
    const s = [...T().shares.values()].find((x) => x.token === req.params.token);
    const f = s && files().get(s.fileId);
    if (!s || !f) return res.error(404, "Share not found", "NOT_FOUND");
    s.viewCount++;
    res.json({ name: f.originalName, size: f.size, mimeType: f.mimeType });
  });

  // ---- usage, policy, files of a resource, previews -------------------------------------------
  r.get("/files/usage", (req, res) => {
    const w = who(req, res);
    if (!w) return;
    const orgFiles = [...files().values()].filter((f) => f.organisationId === w.org && f.status === "ready");
    const used = orgFiles.reduce((a, f) => a + f.size, 0);
    const mine = orgFiles.filter((f) => f.uploadedBy === w.user.id).reduce((a, f) => a + f.size, 0);
    const members = [...ctx.store.memberships.values()].filter((m) => m.organisationId === w.org).length;
    res.json({
      organisation: { usedBytes: used, limitBytes: T().orgLimitBytes, memberCount: members, remainingBytes: Math.max(0, T().orgLimitBytes - used) },
      user: { usedBytes: mine, limitBytes: T().userLimitBytes },
      perUserQuotaBytes: T().userLimitBytes,
    });
  });

  // A file deleted for good (its links and versions go with it): by its uploader (a recruiter
  // removing the résumé they attached), or by organisation administration, whose right reaches the
  // file through the role's data scopes, its uploader being the file's actor.
  r.delete("/files/:id", (req, res) => {
    const w = who(req, res);
    if (!w) return;
    const f = files().get(req.params.id!);
    if (!f || f.organisationId !== w.org) return res.error(404, "File not found", "NOT_FOUND");
    if (f.uploadedBy !== w.user.id && !can(ctx.store, w.org, w.user.id, "collaboration.file.delete", { actorIds: [f.uploadedBy] }))
      return res.error(403, "Insufficient permissions: requires collaboration.file.delete", "FORBIDDEN");
    storageOf(ctx).objects.delete(f.key);
    files().delete(f.id);
    for (const [id, s] of T().shares) if (s.fileId === f.id) T().shares.delete(id);
    auditOrg(ctx, w.org, w.user.id, "file.deleted", f.originalName, { type: "file", id: f.id });
    res.empty(204);
  });

  r.get("/drive/policy", (req, res) => {
    if (!who(req, res)) return;
    res.json({ maxFileSizeBytes: uploadLimit(ctx) });
  });

  r.get("/files", (req, res) => {
    const w = who(req, res);
    if (!w) return;
    const type = req.query.get("resourceType");
    // Without a resource id, meeting files are listed for the whole organisation (the recordings tab).
    const id = req.query.get("resourceId");
    // Without any resource: every file of the organisation the caller may open, uploads still in
    // progress included (pickers leave those out themselves); a shared drive's files need a role in it.
    if (type === null && id === null) {
      const readable = (f: StoredFile) => !f.trashedAt && f.organisationId === w.org && (!f.driveId || !!driveRole(T().drives.get(f.driveId), w.user.id));
      return res.json([...files().values()].filter(readable).map((f) => fileOut(f, w.user.id)));
    }
    res.json(
      [...files().values()]
        .filter((f) => liveFile(f, w.org) && f.resourceType === type && (id === null ? type === "meeting" : f.resourceId === id))
        .map((f) => fileOut(f, w.user.id)),
    );
  });

  r.get("/files/:id/preview", (req, res) => {
    const w = who(req, res);
    if (!w) return;
    const f = files().get(req.params.id);
    if (!f || f.status !== "ready" || (f.uploadedBy !== w.user.id && f.organisationId !== w.org)) return res.error(404, "File not found", "NOT_FOUND");
    const type = f.mimeType.toLowerCase();
    const kind = req.query.get("type") ?? "preview";
    if (kind === "preview" && type.startsWith("image/")) return res.send(st().objects.get(f.key)!, f.mimeType);
    if (kind === "thumbnail" && (type.startsWith("image/") || type.startsWith("video/"))) return res.send(thumbnail(f.id), "image/png");
    res.error(404, "No preview for this file", "NOT_FOUND");
  });

  // ---- control --------------------------------------------------------------------------------
  // {maxFileSizeBytes?, orgLimitBytes?, userLimitBytes?, driveQuota?: {driveId, bytes}}
  r.post("/__control/drive", (req, res) => {
    const b = req.body ?? {};
    if (typeof b.maxFileSizeBytes === "number") ctx.store.ext.set("upload-limit", b.maxFileSizeBytes);
    if (typeof b.orgLimitBytes === "number") T().orgLimitBytes = b.orgLimitBytes;
    if (typeof b.userLimitBytes === "number") T().userLimitBytes = b.userLimitBytes;
    if (b.driveQuota?.driveId && T().drives.has(b.driveQuota.driveId)) T().drives.get(b.driveQuota.driveId)!.quotaBytes = b.driveQuota.bytes ?? null;
    res.json({ maxFileSizeBytes: uploadLimit(ctx), orgLimitBytes: T().orgLimitBytes, userLimitBytes: T().userLimitBytes });
  });
  // {contentBase64, versionNote?}: a new version of a stored file.
  r.post("/__control/drive/files/:id/versions", (req, res) => {
    const f = files().get(req.params.id);
    if (!f) return res.error(404, "File not found", "NOT_FOUND");
    const v = addVersion(f, Buffer.from(String(req.body?.contentBase64 ?? ""), "base64"), req.body?.versionNote ?? null);
    res.json({ id: v.id, version: v.version });
  });
  r.get("/__control/drive", (_req, res) =>
    res.json({
      drives: [...T().drives.values()].map((d) => ({ id: d.id, name: d.name, roles: Object.fromEntries(d.roles) })),
      folders: [...T().folders.values()],
      grants: [...T().grants.values()],
      shares: [...T().shares.values()],
    }),
  );
}

/** A small PNG the double draws for image and video thumbnails: a tint from the id. */
export function thumbnail(id: string): Buffer {
  const png = new PNG({ width: 96, height: 64 });
  let h = 0;
  for (const c of id) h = (h * 31 + c.charCodeAt(0)) | 0;
  const [r, g, b] = [h & 0xff, (h >> 8) & 0xff, (h >> 16) & 0xff];
  for (let y = 0; y < 64; y++) {
    for (let x = 0; x < 96; x++) {
      const i = (y * 96 + x) * 4;
      const stripe = (x + y) % 16 < 8;
      png.data[i] = stripe ? r : 255 - r;
      png.data[i + 1] = stripe ? g : 255 - g;
      png.data[i + 2] = stripe ? b : 255 - b;
      png.data[i + 3] = 255;
    }
  }
  return PNG.sync.write(png);
}

export const strictest = (a: Visibility, b: Visibility): Visibility => (VIS_RANK[a] >= VIS_RANK[b] ? a : b);

// ---- seed ---------------------------------------------------------------------------------------
export const DRIVE_IDS = {
  engineering: "d21e0000-0000-4000-8000-000000000001",
  product: "d21e0000-0000-4000-8000-000000000002",
  projects: "f01d0000-0000-4000-8000-000000000001",
  privateNotes: "f01d0000-0000-4000-8000-000000000002",
  specs: "f01d0000-0000-4000-8000-000000000003",
  welcome: "f11e0000-0000-4000-8000-000000000001",
  miloNotes: "f11e0000-0000-4000-8000-000000000002",
};

/** Ada's My Drive with two folders and a file, two shared drives, and a file Milo shared with her. */
export function seedDrive(ctx: Ctx): void {
  const t = driveTables(ctx);
  const U = IDS.users;
  const at = now();
  const drive = (id: string, name: string, description: string, roles: Array<[string, string]>) =>
    t.drives.set(id, { id, organisationId: IDS.orgMain, name, description, quotaBytes: null, roles: new Map(roles), createdAt: at });
  drive(DRIVE_IDS.engineering, "Engineering", "Specs, designs and runbooks.", [
    [U.admin, "manager"],
    [U.member, "contributor"],
  ]);
  drive(DRIVE_IDS.product, "Product Team", "", [[U.admin, "manager"]]);
  const folder = (id: string, name: string, ownerId: string, driveId: string | null, visibility: Visibility) =>
    t.folders.set(id, { id, organisationId: IDS.orgMain, name, parentId: null, driveId, ownerId, visibility, createdAt: at, updatedAt: at, trashedAt: null });
  folder(DRIVE_IDS.projects, "Projects", U.admin, null, "shared");
  folder(DRIVE_IDS.privateNotes, "Private notes", U.admin, null, "private");
  folder(DRIVE_IDS.specs, "Specs", U.admin, DRIVE_IDS.engineering, "shared");
  const file = (id: string, name: string, text: string, owner: string) => {
    const bytes = Buffer.from(text, "utf8");
    const f: StoredFile = {
      id,
      originalName: name,
      mimeType: "text/plain",
      size: bytes.length,
      sha256: "",
      category: "attachment",
      resourceType: null,
      resourceId: null,
      folderId: null,
      driveId: null,
      organisationId: IDS.orgMain,
      uploadedBy: owner,
      key: "obj-" + id,
      status: "ready",
      createdAt: at,
      updatedAt: at,
      version: 1,
      metadata: { textPreview: text },
      trashedAt: null,
    };
    fileTables(ctx).files.set(id, f);
    storageOf(ctx).objects.set(f.key, bytes);
  };
  file(DRIVE_IDS.welcome, "welcome.txt", "Welcome to the drive.\n", U.admin);
  file(DRIVE_IDS.miloNotes, "milo-notes.txt", "Notes Milo shared.\n", U.member);
  t.grants.set("9a11-seed-grant", {
    id: "9a11-seed-grant",
    scopeType: "file",
    scopeId: DRIVE_IDS.miloNotes,
    principalType: "user",
    principalId: U.admin,
    role: "viewer",
    expiresAt: null,
    revokedAt: null,
    createdAt: at,
  });
}

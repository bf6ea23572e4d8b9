// The drive's storage breakdown for storage administrators: the organisation's stored files by
// type, uploader, size, age, trash and drive.
import type { Ctx } from "../context.ts";
import { membershipOf, newId, type Role } from "../store.ts";
import { tables as fileTables, type StoredFile } from "./files.ts";
import { driveTables } from "./drive.ts";
import { orgCaller } from "./projects.ts";

export const STORAGE_ADMIN = "collaboration.storage.admin";

function sum<K>(files: StoredFile[], keyOf: (f: StoredFile) => K) {
  const m = new Map<K, { bytes: number; files: number }>();
  for (const f of files) {
    const s = m.get(keyOf(f)) ?? { bytes: 0, files: 0 };
    s.bytes += f.size;
    s.files += 1;
    m.set(keyOf(f), s);
  }
  return [...m.entries()].sort((a, b) => b[1].bytes - a[1].bytes);
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const row = (f: StoredFile) => ({ id: f.id, name: f.originalName, size: f.size, mimeType: f.mimeType, createdAt: f.createdAt, uploadedBy: f.uploadedBy });

  r.get("/drive/admin/storage", (req, res) => {
    const w = orgCaller(ctx, req, res, STORAGE_ADMIN);
    if (!w) return;
    const all = [...fileTables(ctx).files.values()].filter((f) => f.organisationId === w.orgId && f.status === "ready");
    const live = all.filter((f) => !f.trashedAt);
    const trashed = all.filter((f) => f.trashedAt);
    const userName = (id: string) => {
      const u = ctx.store.users.get(id);
      return u ? `${u.firstName} ${u.lastName}`.trim() || u.email : id;
    };
    res.json({
      totalFiles: live.length,
      totalBytes: live.reduce((a, f) => a + f.size, 0),
      byMimeType: sum(live, (f) => f.mimeType || "application/octet-stream").map(([mimeType, s]) => ({ mimeType, ...s })),
      byMember: sum(live, (f) => f.uploadedBy).map(([userId, s]) => ({ userId, name: userName(userId), ...s })),
      largestFiles: [...live]
        .sort((a, b) => b.size - a.size)
        .slice(0, 20)
        .map(row),
      recentUploads: [...live]
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .slice(0, 20)
        .map(row),
      trash: { bytes: trashed.reduce((a, f) => a + f.size, 0), items: trashed.length },
      byDrive: sum(live, (f) => f.driveId ?? null).map(([driveId, s]) => ({
        driveId,
        name: driveId ? (driveTables(ctx).drives.get(driveId)?.name ?? driveId) : "",
        ...s,
      })),
    });
  });

  // {userId}: moves the member of the main organisation to a role with the office but without the
  // storage admin right (reset restores the seed).
  r.post("/__control/drive/storage", (req, res) => {
    const userId = String(req.body?.userId ?? "");
    const orgId = String(req.body?.organisationId ?? "");
    const m = membershipOf(ctx.store, orgId, userId);
    if (!m) return res.error(404, "Member not found", "NOT_FOUND");
    const role: Role = {
      ...ctx.store.roles.get(m.roleId)!,
      id: newId(),
      name: "Office reader",
      permissions: ["dashboard.view", "office.*", "collaboration.access", "collaboration.file.view"],
    };
    ctx.store.roles.set(role.id, role);
    m.roleId = role.id;
    res.json({ roleId: role.id });
  });
}

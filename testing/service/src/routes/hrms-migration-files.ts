// Lends the migration jobs the uploaded files they parse: a ready upload of the caller's organisation.
import type { Ctx } from "../context.ts";
import { onMigrationFile } from "../hrms/migrations.ts";
import { tables as fileTables } from "./files.ts";
import { storageOf } from "./storage.ts";

export function register(ctx: Ctx): void {
  onMigrationFile(ctx, (fileId, orgId) => {
    const f = fileTables(ctx).files.get(fileId);
    if (!f || f.organisationId !== orgId || f.status !== "ready" || f.trashedAt) return undefined;
    const bytes = storageOf(ctx).objects.get(f.key);
    return bytes ? { name: f.originalName, mime: f.mimeType, bytes } : undefined;
  });
}

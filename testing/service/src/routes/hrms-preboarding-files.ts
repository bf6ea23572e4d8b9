// The files the seeded preboarding tasks carry (a candidate's ID scan and signed offer), stored as
// the files module keeps uploads so the app downloads them through GET /files/{id}/download.
import { createHash } from "node:crypto";
import type { Ctx } from "../context.ts";
import { pdfBytes } from "../email/seed.ts";
import { PREBOARDING_FILES } from "../hrms/lifecycle-seed.ts";
import { onHrSeeded } from "../hrms/store.ts";
import { IDS } from "../seed.ts";
import { now } from "../store.ts";
import { tables as fileTables } from "./files.ts";
import { storageOf } from "./storage.ts";

export function register(ctx: Ctx): void {
  onHrSeeded(ctx, () => {
    for (const f of PREBOARDING_FILES) {
      const bytes = pdfBytes(f.text);
      fileTables(ctx).files.set(f.fileId, {
        id: f.fileId,
        originalName: f.name,
        mimeType: "application/pdf",
        size: bytes.length,
        sha256: createHash("sha256").update(bytes).digest("hex"),
        category: "attachment",
        resourceType: "hrms_preboarding",
        resourceId: "pb1",
        folderId: null,
        driveId: null,
        organisationId: IDS.orgMain,
        uploadedBy: IDS.users.hr,
        key: "obj-" + f.fileId,
        status: "ready",
        createdAt: now(),
        updatedAt: now(),
        version: 1,
        metadata: {},
        trashedAt: null,
      });
      storageOf(ctx).objects.set("obj-" + f.fileId, bytes);
    }
  });
}

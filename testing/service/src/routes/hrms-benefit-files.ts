// The receipt the seeded paid benefit claim carries, stored as the files module keeps uploads so the
// app downloads it through GET /files/{id}/download.
import { createHash } from "node:crypto";
import type { Ctx } from "../context.ts";
import { pdfBytes } from "../email/seed.ts";
import { RECEIPT_FILE_ID } from "../hrms/benefits.ts";
import { onHrSeeded } from "../hrms/store.ts";
import { IDS } from "../seed.ts";
import { now } from "../store.ts";
import { tables as fileTables } from "./files.ts";
import { storageOf } from "./storage.ts";

export function register(ctx: Ctx): void {
  onHrSeeded(ctx, () => {
    const bytes = pdfBytes("Physiotherapy receipt");
    fileTables(ctx).files.set(RECEIPT_FILE_ID, {
      id: RECEIPT_FILE_ID,
      originalName: "physio-receipt.pdf",
      mimeType: "application/pdf",
      size: bytes.length,
      sha256: createHash("sha256").update(bytes).digest("hex"),
      category: "attachment",
      resourceType: "hrms_benefit_claim",
      resourceId: "cl-paid",
      folderId: null,
      driveId: null,
      organisationId: IDS.orgMain,
      uploadedBy: IDS.users.staff,
      key: "obj-" + RECEIPT_FILE_ID,
      status: "ready",
      createdAt: now(),
      updatedAt: now(),
      version: 1,
      metadata: {},
      trashedAt: null,
    });
    storageOf(ctx).objects.set("obj-" + RECEIPT_FILE_ID, bytes);
  });
}

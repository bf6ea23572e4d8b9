// Keeping an imported package with the document: the file is uploaded for the document, then the
// document's record points at it. Called only once the content is read and every question answered.
import { apiRequest } from "@/api/client";
import { uploadFile } from "@/desktop/upload";
import { docPath } from "../api";
import type { PackageFormat } from "./inspect";

export interface CompatibilityRecord {
  sourceFormat: PackageFormat;
  sourceFileId: string;
  sourceFileName: string;
  sourceFileSize: number;
  preservedAt: string;
}

export interface DocTarget {
  id: string;
  /** The record's current `meta`, kept around the new entry. */
  meta(): Record<string, unknown> | undefined;
  /** Called after the record changed. */
  changed?(): void;
}

export async function keepSource(doc: DocTarget, file: File, format: PackageFormat): Promise<string> {
  const rec = await uploadFile(file, { resourceType: "office_doc", resourceId: doc.id });
  const compatibility: CompatibilityRecord = {
    sourceFormat: format,
    sourceFileId: rec.id,
    sourceFileName: file.name,
    sourceFileSize: file.size,
    preservedAt: new Date().toISOString(),
  };
  await apiRequest(docPath(doc.id), { method: "PATCH", body: { meta: { ...(doc.meta() ?? {}), compatibility } } });
  doc.changed?.();
  return rec.id;
}

// HR documents on file for an employee: name, category and a stored file the app streams through
// GET /files/{id}/download. Seeded for Milo: a PDF contract and an SVG badge whose script would set
// `window.__corvantaSvgRan` if it ever ran in the app's origin.
import type { Ctx } from "../context.ts";
import { newId, now } from "../store.ts";
import { tables as fileTables } from "./files.ts";
import { storageOf } from "./storage.ts";
import { createHash } from "node:crypto";
import { IDS } from "../seed.ts";
import { hrCaller, holds, reachesId, refuse } from "../hrms/access.ts";
import { hrData } from "../hrms/store.ts";

export interface HrDocument {
  id: string;
  organisationId: string;
  employeeId: string;
  name: string;
  category: string;
  fileId: string;
  mimeType: string;
  size: number;
  createdAt: string;
}

export const SEEDED_SVG =
  '<svg xmlns="http://www.w3.org/2000/svg" width="120" height="60" onload="window.__corvantaSvgRan = true">' +
  '<script>window.__corvantaSvgRan = true;</script><rect width="120" height="60" fill="#4f46e5"/>' +
  '<text x="10" y="36" fill="#fff" font-size="16">Milo Fischer</text></svg>';
const SEEDED_PDF = "%PDF-1.4\n1 0 obj<</Type/Catalog>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";

function documents(ctx: Ctx): HrDocument[] {
  let list = ctx.store.ext.get("hr-documents") as HrDocument[] | undefined;
  if (list) return list;
  ctx.store.ext.set("hr-documents", (list = []));
  const put = (employeeId: string, name: string, category: string, mimeType: string, content: string) => {
    const bytes = Buffer.from(content, "utf8");
    const id = newId();
    fileTables(ctx).files.set(id, {
      id,
      originalName: name,
      mimeType,
      size: bytes.length,
      sha256: createHash("sha256").update(bytes).digest("hex"),
      category: "attachment",
      resourceType: "hrms_document",
      resourceId: employeeId,
      folderId: null,
      driveId: null,
      organisationId: IDS.orgMain,
      uploadedBy: IDS.users.hr,
      key: "obj-" + id,
      status: "ready",
      createdAt: now(),
      updatedAt: now(),
      version: 1,
      metadata: {},
      trashedAt: null,
    });
    storageOf(ctx).objects.set("obj-" + id, bytes);
    list!.push({ id: newId(), organisationId: IDS.orgMain, employeeId, name, category, fileId: id, mimeType, size: bytes.length, createdAt: now() });
  };
  put("e-member", "Employment contract.pdf", "contract", "application/pdf", SEEDED_PDF);
  put("e-member", "ID badge.svg", "identity", "image/svg+xml", SEEDED_SVG);
  return list;
}

export function register(ctx: Ctx): void {
  // Query: employeeId. One's own documents are open; others' want hrms.document.view and a scope
  // that reaches the employee.
  ctx.router.get("/hrms/documents", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const employeeId = req.query.get("employeeId");
    const own = !!employeeId && employeeId === c.self?.id;
    if (!own && !holds(ctx, c, "hrms.document.view")) return refuse(res);
    if (employeeId && !own && !reachesId(hrData(ctx), c, employeeId)) return refuse(res);
    res.json(
      documents(ctx).filter((d) => d.organisationId === c.orgId && (employeeId ? d.employeeId === employeeId : own || reachesId(hrData(ctx), c, d.employeeId))),
    );
  });
}

// The employee document vault: records that point to stored files (kept here, beside the files routes),
// with visibility, expiry, status and versions (a new version supersedes the old one, which then takes no further version).
//
// Reading: one's own documents (without the `hr_only` ones unless one may upload for anyone); others'
// with hrms.document.view inside the caller's scope. Writing: hrms.document.upload for anyone, else
// one's own record only; deleting: hrms.document.delete, else what one uploaded.
import { createHash } from "node:crypto";
import type { Ctx, Reply, Request } from "../context.ts";
import { pdfBytes } from "../email/seed.ts";
import { tables as fileTables } from "./files.ts";
import { storageOf } from "./storage.ts";
import { IDS } from "../seed.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, reachesId, refuse, type HrCaller } from "../hrms/access.ts";
import { orgDay, plusDays } from "../hrms/day.ts";
import { hrChanged } from "../hrms/events.ts";
import { hrData } from "../hrms/store.ts";

export interface HrDocument {
  id: string;
  organisationId: string;
  employeeId: string;
  fileId: string;
  name: string;
  category: string;
  visibility: "employee" | "hr_only";
  expiresAt: string | null;
  status: "active" | "expired" | "archived" | "revoked" | "superseded";
  version: number;
  supersedesId: string | null;
  uploadedBy: string | null;
  createdAt: string;
  updatedAt: string;
}

interface Vault {
  documents: HrDocument[];
  /** Test control: names of documents whose delete fails. */
  failDelete: Set<string>;
}

export const SEEDED_SVG =
  '<svg xmlns="http://www.w3.org/2000/svg" width="120" height="60" onload="window.__corvantaSvgRan = true">' +
  '<script>window.__corvantaSvgRan = true;</script><rect width="120" height="60" fill="#4f46e5"/>' +
  '<text x="10" y="36" fill="#fff" font-size="16">Milo Fischer</text></svg>';
const SEEDED_PDF = "%PDF-1.4\n1 0 obj<</Type/Catalog>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
const DAY = 86_400_000;
const STATUSES = ["active", "expired", "archived", "revoked", "superseded"];

function seed(ctx: Ctx): Vault {
  const O = IDS.orgMain;
  const U = IDS.users;
  const documents: HrDocument[] = [];
  const today = orgDay(ctx, O);
  const ago = (days: number) => new Date(Date.now() - days * DAY).toISOString();
  const put = (employeeId: string, name: string, category: string, mimeType: string, bytes: Buffer, more: Partial<HrDocument> = {}) => {
    const fileId = newId();
    fileTables(ctx).files.set(fileId, {
      id: fileId,
      originalName: name,
      mimeType,
      size: bytes.length,
      sha256: createHash("sha256").update(bytes).digest("hex"),
      category: "attachment",
      resourceType: "hrms_document",
      resourceId: employeeId,
      folderId: null,
      driveId: null,
      organisationId: O,
      uploadedBy: more.uploadedBy ?? U.hr,
      key: "obj-" + fileId,
      status: "ready",
      createdAt: now(),
      updatedAt: now(),
      version: 1,
      metadata: {},
      trashedAt: null,
    });
    storageOf(ctx).objects.set("obj-" + fileId, bytes);
    const at = more.createdAt ?? now();
    const doc: HrDocument = {
      id: more.id ?? newId(),
      organisationId: O,
      employeeId,
      fileId,
      name,
      category,
      visibility: "employee",
      expiresAt: null,
      status: "active",
      version: 1,
      supersedesId: null,
      uploadedBy: U.hr,
      createdAt: at,
      updatedAt: at,
      ...more,
    };
    documents.push(doc);
    return doc;
  };
  const pdf = (title: string) => pdfBytes(title);
  put("e-member", "Employment contract.pdf", "contract", "application/pdf", Buffer.from(SEEDED_PDF, "utf8"));
  put("e-member", "ID badge.svg", "identity", "image/svg+xml", Buffer.from(SEEDED_SVG, "utf8"));
  // Every derived state, on the organisation's calendar.
  put("e-lena", "Passport scan.pdf", "identity", "application/pdf", pdf("Passport"), { expiresAt: plusDays(today, -1), createdAt: ago(200) });
  put("e-lena", "Degree certificate.pdf", "certificate", "application/pdf", pdf("Degree"), { uploadedBy: U.lineManager, createdAt: ago(90) });
  put("e-lena", "Background check.pdf", "other", "application/pdf", pdf("Background check"), { visibility: "hr_only", createdAt: ago(80) });
  put("e-tara", "Work permit.pdf", "identity", "application/pdf", pdf("Work permit"), { expiresAt: plusDays(today, 30), createdAt: ago(120) });
  put("e-tara", "Residence card.pdf", "identity", "application/pdf", pdf("Residence card"), { expiresAt: plusDays(today, 31), createdAt: ago(110) });
  put("e-nina", "Old NDA.pdf", "contract", "application/pdf", pdf("NDA"), { status: "archived", createdAt: ago(300), updatedAt: ago(100) });
  put("e-nina", "Revoked badge.pdf", "identity", "application/pdf", pdf("Badge"), { status: "revoked", createdAt: ago(250), updatedAt: ago(60) });
  put("e-aisha", "Medical certificate.pdf", "certificate", "application/pdf", pdf("Medical"), { status: "expired", createdAt: ago(70), updatedAt: ago(10) });
  // A three-version chain.
  const v1 = put("e-jonas", "Offer letter v1.pdf", "contract", "application/pdf", pdf("Offer v1"), {
    status: "superseded",
    createdAt: ago(60),
    updatedAt: ago(40),
  });
  const v2 = put("e-jonas", "Offer letter v2.pdf", "contract", "application/pdf", pdf("Offer v2"), {
    status: "superseded",
    version: 2,
    supersedesId: v1.id,
    createdAt: ago(40),
    updatedAt: ago(20),
  });
  put("e-jonas", "Offer letter v3.pdf", "contract", "application/pdf", pdf("Offer v3"), { version: 3, supersedesId: v2.id, createdAt: ago(20) });
  return { documents, failDelete: new Set() };
}

export function vault(ctx: Ctx): Vault {
  let v = ctx.store.ext.get("hr-documents") as Vault | undefined;
  if (!v) ctx.store.ext.set("hr-documents", (v = seed(ctx)));
  return v;
}

/** Whether the caller reads this document: his own (not HR-only unless he uploads for anyone), or any he may view. */
function sees(ctx: Ctx, c: HrCaller, doc: HrDocument): boolean {
  if (doc.organisationId !== c.orgId) return false;
  if (doc.employeeId === c.self?.id) return doc.visibility !== "hr_only" || holds(ctx, c, "hrms.document.upload");
  return holds(ctx, c, "hrms.document.view") && reachesId(hrData(ctx), c, doc.employeeId);
}

/** Whether the caller uploads, edits and versions documents of this employee. */
const writesFor = (ctx: Ctx, c: HrCaller, employeeId: string) =>
  (holds(ctx, c, "hrms.document.upload") && reachesId(hrData(ctx), c, employeeId)) || employeeId === c.self?.id;

function view(ctx: Ctx, doc: HrDocument) {
  const f = fileTables(ctx).files.get(doc.fileId);
  const e = hrData(ctx).employees.find((x) => x.id === doc.employeeId);
  const { organisationId: _o, ...rest } = doc;
  return {
    ...rest,
    mimeType: f?.mimeType ?? null,
    size: f?.size ?? null,
    file: f ? { id: f.id, originalName: f.originalName, mimeType: f.mimeType, size: f.size } : null,
    employee: e
      ? { id: e.id, firstName: e.firstName, lastName: e.lastName, workEmail: e.workEmail, avatarFileId: e.avatarFileId, departmentId: e.departmentId }
      : null,
  };
}

const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);
const dateOrNull = (v: unknown): string | null | "bad" =>
  v === null || v === undefined || v === ""
    ? null
    : typeof v === "string" && /^\d{4}-\d{2}-\d{2}/.test(v) && !Number.isNaN(Date.parse(v.slice(0, 10)))
      ? v.slice(0, 10)
      : "bad";

function found(ctx: Ctx, c: HrCaller, req: Request, res: Reply): HrDocument | undefined {
  const doc = vault(ctx).documents.find((x) => x.id === req.params.id && x.organisationId === c.orgId);
  if (!doc || !sees(ctx, c, doc)) {
    res.error(404, "Document not found", "NOT_FOUND");
    return undefined;
  }
  return doc;
}

export function register(ctx: Ctx): void {
  const r = ctx.router;

  // Query: employeeId ("me": the caller's own record). Another employee's documents want
  // hrms.document.view and a scope reaching him; without an id, every document the caller may see.
  r.get("/hrms/documents", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const asked = req.query.get("employeeId");
    if (asked === "me" && !c.self) return res.error(404, "No employee record", "NOT_FOUND");
    const employeeId = asked === "me" ? c.self!.id : asked;
    const own = !!employeeId && employeeId === c.self?.id;
    if (employeeId && !own && !(holds(ctx, c, "hrms.document.view") && reachesId(hrData(ctx), c, employeeId))) return refuse(res);
    res.json(
      vault(ctx)
        .documents.filter((x) => (!employeeId || x.employeeId === employeeId) && sees(ctx, c, x))
        .map((x) => view(ctx, x)),
    );
  });

  r.post("/hrms/documents", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const b = (req.body ?? {}) as Record<string, unknown>;
    const employeeId = text(b.employeeId);
    const fileId = text(b.fileId);
    const problems: string[] = [];
    if (!employeeId) problems.push("employeeId should not be empty");
    if (!fileId) problems.push("fileId should not be empty");
    const visibility = (b.visibility ?? "employee") as HrDocument["visibility"];
    if (visibility !== "employee" && visibility !== "hr_only") problems.push("visibility must be employee or hr_only");
    const expiresAt = dateOrNull(b.expiresAt);
    if (expiresAt === "bad") problems.push("expiresAt must be a date");
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    const e = hrData(ctx).employees.find((x) => x.id === employeeId && x.organisationId === c.orgId);
    if (!e) return res.error(404, "Employee not found", "NOT_FOUND");
    if (!writesFor(ctx, c, e.id)) return refuse(res);
    if (visibility === "hr_only" && !holds(ctx, c, "hrms.document.upload")) return refuse(res);
    const f = fileTables(ctx).files.get(fileId!);
    if (!f || f.uploadedBy !== c.user.id || f.status !== "ready") return res.error(400, ["fileId names no uploaded file of yours"], "VALIDATION_FAILED");
    const v = vault(ctx);
    let old: HrDocument | undefined;
    if (b.supersedesId !== undefined && b.supersedesId !== null) {
      old = v.documents.find((x) => x.id === b.supersedesId && x.organisationId === c.orgId);
      if (!old || !sees(ctx, c, old)) return res.error(404, "Document not found", "NOT_FOUND");
      if (old.employeeId !== e.id) return res.error(400, ["A new version belongs to the same employee"], "VALIDATION_FAILED");
      if (old.status === "superseded") return res.error(409, "This document already has a newer version", "CONFLICT");
    }
    const stamp = now();
    const doc: HrDocument = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: e.id,
      fileId: f.id,
      name: text(b.name) ?? f.originalName,
      category: text(b.category) ?? "other",
      visibility,
      expiresAt: expiresAt as string | null,
      status: "active",
      version: old ? old.version + 1 : 1,
      supersedesId: old?.id ?? null,
      uploadedBy: c.user.id,
      createdAt: stamp,
      updatedAt: stamp,
    };
    if (old) {
      old.status = "superseded";
      old.updatedAt = stamp;
    }
    v.documents.push(doc);
    hrChanged(ctx, c.orgId, "document.created", doc.id);
    res.json(view(ctx, doc), 201);
  });

  r.patch("/hrms/documents/:id", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const doc = found(ctx, c, req, res);
    if (!doc) return;
    if (!writesFor(ctx, c, doc.employeeId)) return refuse(res);
    const b = (req.body ?? {}) as Record<string, unknown>;
    const next = { ...doc };
    const problems: string[] = [];
    if ("name" in b) {
      const t = text(b.name);
      if (!t) problems.push("name should not be empty");
      else next.name = t;
    }
    if ("category" in b) next.category = text(b.category) ?? "other";
    if ("visibility" in b) {
      if (b.visibility !== "employee" && b.visibility !== "hr_only") problems.push("visibility must be employee or hr_only");
      else next.visibility = b.visibility;
    }
    if ("expiresAt" in b) {
      const x = dateOrNull(b.expiresAt);
      if (x === "bad") problems.push("expiresAt must be a date");
      else next.expiresAt = x;
    }
    if ("status" in b) {
      // Superseding is the service's to set, by a new version.
      if (typeof b.status !== "string" || !STATUSES.includes(b.status) || (b.status === "superseded" && doc.status !== "superseded"))
        problems.push("status must be active, expired, archived or revoked");
      else next.status = b.status as HrDocument["status"];
    }
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    if (next.visibility !== doc.visibility && !holds(ctx, c, "hrms.document.upload")) return refuse(res);
    next.updatedAt = now();
    Object.assign(doc, next);
    hrChanged(ctx, c.orgId, "document.updated", doc.id);
    res.json(view(ctx, doc));
  });

  r.delete("/hrms/documents/:id", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const doc = found(ctx, c, req, res);
    if (!doc) return;
    const mayDelete = (holds(ctx, c, "hrms.document.delete") && reachesId(hrData(ctx), c, doc.employeeId)) || doc.uploadedBy === c.user.id;
    if (!mayDelete) return refuse(res);
    const v = vault(ctx);
    if (v.failDelete.has(doc.name)) return res.error(503, `${doc.name} is locked by a retention hold`, "UNAVAILABLE");
    v.documents = v.documents.filter((x) => x.id !== doc.id);
    hrChanged(ctx, c.orgId, "document.deleted", doc.id);
    res.json({ ok: true });
  });

  // Test control: the named documents' deletes fail (an empty list: none).
  r.post("/__control/hrms/documents/fail-delete", (req, res) => {
    const names = Array.isArray(req.body?.names) ? req.body.names.filter((x: unknown): x is string => typeof x === "string") : [];
    vault(ctx).failDelete = new Set(names);
    res.json({ names });
  });

  // Test control: many documents for the benches, spread over the organisation's employees.
  r.post("/__control/hrms/documents/generate", (req, res) => {
    const count =
      typeof req.body?.count === "number" && Number.isInteger(req.body.count) && req.body.count > 0 && req.body.count <= 50_000 ? req.body.count : 0;
    const v = vault(ctx);
    const staff = hrData(ctx).employees.filter((e) => e.organisationId === IDS.orgMain);
    const sample = v.documents[0];
    const cats = ["identity", "contract", "certificate", "payslip", "other"];
    const today = orgDay(ctx, IDS.orgMain);
    const stamp = now();
    for (let i = 0; i < count && sample; i++)
      v.documents.push({
        ...sample,
        id: newId(),
        employeeId: staff[i % staff.length].id,
        name: `Document ${i}.pdf`,
        category: cats[i % cats.length],
        expiresAt: i % 3 ? plusDays(today, (i % 400) - 100) : null,
        createdAt: stamp,
        updatedAt: stamp,
      });
    res.json({ count: sample ? count : 0 });
  });
}

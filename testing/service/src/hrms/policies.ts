// Company policies: versions of a restricted-markup body, the status flow (draft → review → published →
// archived; a new version returns the policy to review; a wrong move is a 409), assignments by audience
// with due dates, reminders, and the employee's steps: view, the version as a PDF, acknowledge, and
// sign with a drawn, uploaded or typed signature into a signed PDF carrying the transaction reference.
import type { Ctx, Reply, Request } from "../context.ts";
import { PDFDocument, StandardFonts, rgb, type PDFFont, type PDFPage } from "pdf-lib";
import { newId, now } from "../store.ts";
import { holds, hrCaller, type HrCaller } from "./access.ts";
import { notifyUsers } from "./automation.ts";
import { orgDay } from "./day.ts";
import { hrChanged } from "./events.ts";
import { isDay, text } from "./lifecycle.ts";
import { effectiveStatus, type Employee } from "./records.ts";
import { hrData } from "./store.ts";

export type PolicyStatus = "draft" | "review" | "published" | "archived";
export type AssignmentStatus = "pending" | "awaiting_signature" | "overdue" | "signed" | "completed" | "revoked" | "withdrawn";
/** A stored upload as signing needs it: who uploaded it, its bytes and what the file pipeline reports. */
export interface SignatureFile {
  uploadedBy: string;
  bytes: Buffer | undefined;
  status: string;
  scan: string;
}
type FileReader = (id: string) => SignatureFile | undefined;
// The file routes sit above this module: they hand over their reader at start-up.
const readers = new WeakMap<Ctx, FileReader>();
export const plugSignatureFiles = (ctx: Ctx, read: FileReader) => void readers.set(ctx, read);

const AUDIENCES = ["all", "department", "assigned"] as const;
const METHODS = ["draw", "type", "upload"] as const;

export interface PolicyVersion {
  id: string;
  version: number;
  body: string;
  effectiveDate: string | null;
  acknowledgementText: string | null;
  published: boolean;
  createdAt: string;
}

export interface Policy {
  id: string;
  organisationId: string;
  title: string;
  category: string;
  audience: (typeof AUDIENCES)[number];
  departmentId: string | null;
  status: PolicyStatus;
  signatureDueDate: string | null;
  /** Newest first. */
  versions: PolicyVersion[];
  createdBy: string;
  createdAt: string;
  updatedAt: string;
}

export interface PolicySignature {
  id: string;
  policyVersionId: string;
  signerName: string;
  signatureMethod: (typeof METHODS)[number];
  signatureFileId: string | null;
  signedAt: string;
  /** The signed PDF, Base64. */
  document: string;
}

export interface PolicyAssignment {
  id: string;
  organisationId: string;
  policyId: string;
  policyVersionId: string;
  employeeId: string;
  status: AssignmentStatus;
  assignedAt: string;
  dueDate: string | null;
  originalDueDate: string | null;
  firstViewedAt: string | null;
  acknowledgedAt: string | null;
  signedAt: string | null;
  lastReminderAt: string | null;
  reminderCount: number;
  signatures: PolicySignature[];
}

export interface PolicyData {
  policies: Policy[];
  assignments: PolicyAssignment[];
}

export function policyData(ctx: Ctx): PolicyData {
  let s = ctx.store.ext.get("hrms-policies") as PolicyData | undefined;
  if (!s) ctx.store.ext.set("hrms-policies", (s = { policies: [], assignments: [] }));
  return s;
}

const NEXT: Record<PolicyStatus, PolicyStatus[]> = {
  // The editor's "Publish & Assign" publishes a fresh draft at once.
  draft: ["review", "published"],
  review: ["published"],
  published: ["archived"],
  archived: [],
};

const signed = (a: PolicyAssignment) => a.status === "signed" || a.status === "completed";
const ended = (a: PolicyAssignment) => a.status === "revoked" || a.status === "withdrawn";

/** Open, past its due date on the organisation's calendar, unsigned: overdue. */
function liveStatus(a: PolicyAssignment, today: string): AssignmentStatus {
  if (signed(a) || ended(a)) return a.status;
  return a.dueDate && a.dueDate.slice(0, 10) < today ? "overdue" : a.status;
}

/** The policy text as plain lines: the PDF's content. */
export function plainText(body: string): string {
  if (!body.includes("<")) return body;
  return body
    .replace(/<hr\s*\/?>/gi, "\n" + "-".repeat(20) + "\n")
    .replace(/<li[^>]*>/gi, "\n• ")
    .replace(/<\/(td|th)>/gi, " ")
    .replace(/<\/(p|h2|h3|blockquote|tr|ul|ol|table)>/gi, "\n")
    .replace(/<[^>]*>/g, "")
    .replace(/&nbsp;/g, " ")
    .replace(/&lt;/g, "<")
    .replace(/&gt;/g, ">")
    .replace(/&quot;/g, '"')
    .replace(/&#39;/g, "'")
    .replace(/&#(\d+);/g, (_m, n) => String.fromCodePoint(Number(n)))
    .replace(/&amp;/g, "&")
    .replace(/[ \t]+\n/g, "\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}

// The standard PDF fonts know Windows-1252 only; anything else is drawn as "?".
const WIN = /[^\x20-\x7e\xa0-\xff•–—‘’“”€]/g;
const pdfSafe = (s: string) => s.replace(/─/g, "-").replace(WIN, "?");

function wrap(font: PDFFont, size: number, width: number, line: string): string[] {
  const out: string[] = [];
  let cur = "";
  for (const word of line.split(/ +/)) {
    const next = cur ? `${cur} ${word}` : word;
    if (cur && font.widthOfTextAtSize(next, size) > width) {
      out.push(cur);
      cur = word;
    } else cur = next;
  }
  out.push(cur);
  return out;
}

/** Writes the lines onto A4 pages, adding pages as they fill; returns the last page and its cursor. */
function writeLines(doc: PDFDocument, font: PDFFont, lines: string[], start?: { page: PDFPage; y: number }) {
  const size = 11;
  let page = start?.page ?? doc.addPage([595, 842]);
  let y = start?.y ?? 790;
  for (const raw of lines) {
    for (const l of wrap(font, size, 495, pdfSafe(raw))) {
      if (y < 60) {
        page = doc.addPage([595, 842]);
        y = 790;
      }
      page.drawText(l, { x: 50, y, size, font, color: rgb(0.09, 0.09, 0.17) });
      y -= 16;
    }
  }
  return { page, y };
}

async function versionPdf(p: Policy, v: PolicyVersion, orgName: string) {
  const doc = await PDFDocument.create();
  doc.setTitle(`${p.title} v${v.version}`);
  doc.setProducer("Corvanta HR");
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const bold = await doc.embedFont(StandardFonts.HelveticaBold);
  const page = doc.addPage([595, 842]);
  page.drawText(pdfSafe(orgName), { x: 50, y: 800, size: 10, font: bold, color: rgb(0.3, 0.3, 0.4) });
  page.drawText(pdfSafe(p.title), { x: 50, y: 775, size: 16, font: bold });
  page.drawText(pdfSafe(`Version ${v.version}  |  Effective Date: ${v.effectiveDate ?? "—"}`), { x: 50, y: 757, size: 9, font });
  const end = writeLines(doc, font, plainText(v.body).split("\n"), { page, y: 730 });
  return { doc, font, bold, end };
}

const ackText = (p: Policy, v: PolicyVersion) => v.acknowledgementText || `I have read, understood and agree to comply with ${p.title} (v${v.version}).`;

export const transactionId = (s: PolicySignature) => `POL-SGN-${s.signedAt.slice(0, 10).replace(/-/g, "")}-${s.id.replace(/-/g, "").slice(0, 4).toUpperCase()}`;

export function register(ctx: Ctx): void {
  const rt = ctx.router;
  const P = () => policyData(ctx);
  const orgName = (orgId: string) => ctx.store.organisations.get(orgId)?.name ?? "Corvanta";
  const manager = (c: HrCaller) => holds(ctx, c, "hrms.policy.manage");
  const latest = (p: Policy) => p.versions[0];
  const findPolicy = (c: HrCaller, id: string | undefined) => P().policies.find((p) => p.organisationId === c.orgId && p.id === id);
  const changed = (orgId: string, tag: string, id: string | null) => hrChanged(ctx, orgId, `policy.${tag}`, id);
  const invalid = (res: Reply, message: string) => res.error(400, [message], "VALIDATION_FAILED");

  const employeeView = (e: Employee | undefined) => {
    if (!e) return null;
    const dep = hrData(ctx).departments.find((x) => x.id === e.departmentId);
    return {
      id: e.id,
      firstName: e.firstName,
      lastName: e.lastName,
      employeeNumber: e.employeeNumber,
      workEmail: e.workEmail,
      department: dep ? { name: dep.name } : null,
    };
  };
  const policyView = (p: Policy) => {
    const { organisationId: _o, createdBy: _c, ...rest } = p;
    return { ...rest, department: hrData(ctx).departments.find((x) => x.id === p.departmentId)?.name ?? null };
  };
  const assignmentView = (a: PolicyAssignment) => {
    const p = P().policies.find((x) => x.id === a.policyId)!;
    const { organisationId: _o, signatures, ...rest } = a;
    return {
      ...rest,
      status: liveStatus(a, orgDay(ctx, a.organisationId)),
      policy: { id: p.id, title: p.title, category: p.category, status: p.status, audience: p.audience, versions: p.versions },
      employee: employeeView(hrData(ctx).employees.find((e) => e.id === a.employeeId)),
      signatures: signatures.map(({ document: _d, signatureFileId: _f, ...s }) => ({
        ...s,
        transactionId: transactionId({ ...s, document: "", signatureFileId: null }),
      })),
    };
  };

  /** Gives each employee an open assignment of the policy's newest version (keeping ones already on it). */
  const assign = (c: HrCaller, p: Policy, employees: Employee[], dueDate: string | null) => {
    const v = latest(p);
    const made: PolicyAssignment[] = [];
    for (const e of employees) {
      const mine = P().assignments.filter((a) => a.policyId === p.id && a.employeeId === e.id && !ended(a));
      if (mine.some((a) => a.policyVersionId === v.id)) continue;
      const open = mine.find((a) => !signed(a));
      if (open) {
        // An open assignment of an older version moves to the new one and starts over.
        Object.assign(open, { policyVersionId: v.id, status: "pending", firstViewedAt: null, acknowledgedAt: null });
        continue;
      }
      const a: PolicyAssignment = {
        id: newId(),
        organisationId: c.orgId,
        policyId: p.id,
        policyVersionId: v.id,
        employeeId: e.id,
        status: "pending",
        assignedAt: now(),
        dueDate,
        originalDueDate: dueDate,
        firstViewedAt: null,
        acknowledgedAt: null,
        signedAt: null,
        lastReminderAt: null,
        reminderCount: 0,
        signatures: [],
      };
      P().assignments.push(a);
      made.push(a);
      if (e.userId)
        notifyUsers(ctx, c.orgId, [e.userId], {
          type: "policy-assignment",
          title: "Policy awaiting your signature",
          body: p.title,
          resourceId: a.id,
          actorId: c.user.id,
          link: `/company-policy/${a.id}`,
        });
    }
    return made;
  };
  const audienceOf = (p: Policy) => {
    const d = hrData(ctx);
    const staff = d.employees.filter((e) => e.organisationId === p.organisationId && effectiveStatus(d, e) === "active");
    if (p.audience === "all") return staff;
    if (p.audience === "department") return staff.filter((e) => e.departmentId === p.departmentId);
    return [];
  };

  rt.get("/hrms/policies", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.policy.view", "hrms.policy.manage");
    if (!c) return;
    const status = req.query.get("status");
    const category = req.query.get("category");
    res.json(
      P()
        .policies.filter(
          (p) =>
            p.organisationId === c.orgId &&
            (manager(c) || p.status === "published") &&
            (!status || p.status === status) &&
            (!category || p.category === category),
        )
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map(policyView),
    );
  });

  rt.post("/hrms/policies", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.policy.manage");
    if (!c) return;
    const b = req.body ?? {};
    const title = text(b.title);
    if (!title) return invalid(res, "title should not be empty");
    const body = typeof b.body === "string" ? b.body : "";
    if (!body.trim()) return invalid(res, "body should not be empty");
    const audience = b.audience ?? "all";
    if (!AUDIENCES.includes(audience)) return invalid(res, `audience must be one of ${AUDIENCES.join(", ")}`);
    const departmentId = text(b.departmentId);
    if (audience === "department" && !hrData(ctx).departments.some((x) => x.id === departmentId && x.organisationId === c.orgId))
      return invalid(res, "departmentId must name a department of the organisation");
    for (const k of ["effectiveDate", "signatureDueDate"]) if (b[k] != null && b[k] !== "" && !isDay(b[k])) return invalid(res, `${k} must be a date`);
    const at = now();
    const p: Policy = {
      id: newId(),
      organisationId: c.orgId,
      title,
      category: text(b.category) ?? "General",
      audience,
      departmentId: audience === "department" ? departmentId : null,
      status: "draft",
      signatureDueDate: b.signatureDueDate || null,
      versions: [
        {
          id: newId(),
          version: 1,
          body,
          effectiveDate: b.effectiveDate || null,
          acknowledgementText: text(b.acknowledgementText),
          published: false,
          createdAt: at,
        },
      ],
      createdBy: c.user.id,
      createdAt: at,
      updatedAt: at,
    };
    P().policies.push(p);
    changed(c.orgId, "created", p.id);
    res.json(policyView(p), 201);
  });

  // Literal paths first: the assignment routes sit under /hrms/policies/assignments.
  rt.get("/hrms/policies/assignments", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.policy.view", "hrms.policy.manage");
    if (!c) return;
    const policyId = req.query.get("policyId");
    const status = req.query.get("status");
    const today = orgDay(ctx, c.orgId);
    const all = manager(c);
    res.json(
      P()
        .assignments.filter(
          (a) =>
            a.organisationId === c.orgId &&
            (all || a.employeeId === c.self?.id) &&
            (!policyId || a.policyId === policyId) &&
            (!status || liveStatus(a, today) === status),
        )
        .sort((a, b) => b.assignedAt.localeCompare(a.assignedAt))
        .map(assignmentView),
    );
  });

  /** The assignment when the caller may reach it: its employee, or (`asManager`) a policy manager. */
  const assignmentOf = (req: Request, res: Reply, asManager: boolean): { c: HrCaller; a: PolicyAssignment; p: Policy } | undefined => {
    const c = hrCaller(ctx, req, res, "hrms.policy.view", "hrms.policy.manage");
    if (!c) return undefined;
    const a = P().assignments.find((x) => x.organisationId === c.orgId && x.id === req.params.id);
    const p = a && P().policies.find((x) => x.id === a.policyId);
    if (!a || !p || !(a.employeeId === c.self?.id || (asManager && manager(c)))) {
      res.error(404, "Policy assignment not found", "NOT_FOUND");
      return undefined;
    }
    return { c, a, p };
  };
  const actionable = (a: PolicyAssignment, p: Policy) => !signed(a) && !ended(a) && p.status !== "archived";
  const conflict = (res: Reply, message: string) => res.error(409, message, "INVALID_STATE");

  rt.post("/hrms/policies/assignments/:id/remind", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.policy.manage");
    if (!c) return;
    const a = P().assignments.find((x) => x.organisationId === c.orgId && x.id === req.params.id);
    const p = a && P().policies.find((x) => x.id === a.policyId);
    if (!a || !p) return res.error(404, "Policy assignment not found", "NOT_FOUND");
    if (!actionable(a, p)) return conflict(res, "Only open assignments can be reminded");
    a.lastReminderAt = now();
    a.reminderCount += 1;
    const userId = hrData(ctx).employees.find((e) => e.id === a.employeeId)?.userId;
    if (userId)
      notifyUsers(ctx, c.orgId, [userId], {
        type: "policy-reminder",
        title: "Reminder: policy awaiting your signature",
        body: p.title,
        resourceId: a.id,
        actorId: c.user.id,
        link: `/company-policy/${a.id}`,
      });
    changed(c.orgId, "assignment.reminded", a.id);
    res.json(assignmentView(a));
  });

  rt.post("/hrms/policies/assignments/:id/view", (req, res) => {
    const r = assignmentOf(req, res, false);
    if (!r) return;
    if (!r.a.firstViewedAt) r.a.firstViewedAt = now();
    changed(r.c.orgId, "assignment.viewed", r.a.id);
    res.json(assignmentView(r.a));
  });

  rt.post("/hrms/policies/assignments/:id/acknowledge", (req, res) => {
    const r = assignmentOf(req, res, false);
    if (!r) return;
    if (!actionable(r.a, r.p)) return conflict(res, "This policy can no longer be acknowledged");
    if (req.body?.method !== "read") return invalid(res, "method must be read");
    r.a.acknowledgedAt = now();
    if (r.a.status === "pending") r.a.status = "awaiting_signature";
    changed(r.c.orgId, "assignment.acknowledged", r.a.id);
    res.json(assignmentView(r.a));
  });

  rt.get("/hrms/policies/assignments/:id/document", async (req, res) => {
    const r = assignmentOf(req, res, true);
    if (!r) return;
    const v = r.p.versions.find((x) => x.id === r.a.policyVersionId) ?? latest(r.p);
    const { doc } = await versionPdf(r.p, v, orgName(r.c.orgId));
    res.json({ document: Buffer.from(await doc.save()).toString("base64") });
  });

  rt.get("/hrms/policies/assignments/:id/signed-document", (req, res) => {
    const r = assignmentOf(req, res, true);
    if (!r) return;
    const s = r.a.signatures.find((x) => x.policyVersionId === r.a.policyVersionId) ?? r.a.signatures[0];
    if (!s || !signed(r.a)) return res.error(404, "This policy has not been signed", "NOT_FOUND");
    res.json({ document: s.document, signerName: s.signerName });
  });

  rt.post("/hrms/policies/assignments/:id/sign", async (req, res) => {
    const r = assignmentOf(req, res, false);
    if (!r) return;
    const { c, a, p } = r;
    const b = req.body ?? {};
    if (!actionable(a, p)) return conflict(res, "This policy can no longer be signed");
    if (!a.dueDate) return conflict(res, "HR must set a signature deadline before this policy can be signed");
    if (!a.acknowledgedAt || b.acknowledged !== true) return conflict(res, "Acknowledge the policy before signing");
    if (b.policyVersionId !== a.policyVersionId) return conflict(res, "Only the assigned version of the policy can be signed");
    const signerName = text(b.signerName);
    if (!signerName || signerName.length > 200) return invalid(res, "signerName must be 1 to 200 characters");
    const method = b.signatureMethod;
    if (!METHODS.includes(method)) return invalid(res, `signatureMethod must be one of ${METHODS.join(", ")}`);
    let image: { bytes: Buffer; png: boolean } | null = null;
    if (method !== "type") {
      const f = typeof b.signatureFileId === "string" ? readers.get(ctx)?.(b.signatureFileId) : undefined;
      if (!f || f.uploadedBy !== c.user.id) return invalid(res, "signatureFileId must name your uploaded signature image");
      if (f.status !== "processed" || f.scan !== "clean") return conflict(res, "The signature image has not passed malware scanning");
      const bytes = f.bytes;
      const png = bytes?.subarray(0, 4).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47]));
      const jpeg = bytes?.subarray(0, 2).equals(Buffer.from([0xff, 0xd8]));
      if (!bytes || !(png || jpeg)) return invalid(res, "The signature image must be a PNG or JPEG");
      image = { bytes, png: !!png };
    }
    const v = p.versions.find((x) => x.id === a.policyVersionId)!;
    const sig: PolicySignature = {
      id: newId(),
      policyVersionId: v.id,
      signerName,
      signatureMethod: method,
      signatureFileId: method === "type" ? null : b.signatureFileId,
      signedAt: now(),
      document: "",
    };
    try {
      sig.document = await signedPdf(p, v, orgName(c.orgId), sig, image);
    } catch {
      return invalid(res, "The signature image could not be read");
    }
    a.signatures.unshift(sig);
    a.status = "signed";
    a.signedAt = sig.signedAt;
    changed(c.orgId, "assignment.signed", a.id);
    res.json(assignmentView(a));
  });

  rt.get("/hrms/policies/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.policy.view", "hrms.policy.manage");
    if (!c) return;
    const p = findPolicy(c, req.params.id);
    if (!p || (!manager(c) && p.status !== "published")) return res.error(404, "Policy not found", "NOT_FOUND");
    res.json(policyView(p));
  });

  rt.post("/hrms/policies/:id/versions", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.policy.manage");
    if (!c) return;
    const p = findPolicy(c, req.params.id);
    if (!p) return res.error(404, "Policy not found", "NOT_FOUND");
    if (p.status === "archived") return conflict(res, "An archived policy cannot get a new version");
    const body = typeof req.body?.body === "string" ? req.body.body : "";
    if (!body.trim()) return invalid(res, "body should not be empty");
    const eff = req.body?.effectiveDate;
    if (eff != null && eff !== "" && !isDay(eff)) return invalid(res, "effectiveDate must be a date");
    p.versions.unshift({
      id: newId(),
      version: latest(p).version + 1,
      body,
      effectiveDate: eff || null,
      acknowledgementText: latest(p).acknowledgementText,
      published: false,
      createdAt: now(),
    });
    p.status = "review";
    p.updatedAt = now();
    changed(c.orgId, "versioned", p.id);
    res.json(policyView(p), 201);
  });

  rt.patch("/hrms/policies/:id/status", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.policy.manage");
    if (!c) return;
    const p = findPolicy(c, req.params.id);
    if (!p) return res.error(404, "Policy not found", "NOT_FOUND");
    const to = req.body?.status as PolicyStatus;
    if (!NEXT[p.status]?.includes(to)) return conflict(res, `A ${p.status} policy cannot become ${to}`);
    const due = req.body?.signatureDueDate;
    if (due != null && due !== "" && !isDay(due)) return invalid(res, "signatureDueDate must be a date");
    if (to === "published") {
      const when = due || p.signatureDueDate;
      if (!when) return invalid(res, "signatureDueDate is required to publish");
      p.signatureDueDate = when;
      latest(p).published = true;
      for (const a of P().assignments) if (a.policyId === p.id && !signed(a) && !ended(a) && !a.dueDate) a.dueDate = a.originalDueDate = when;
      assign(c, p, audienceOf(p), when);
      // Assignments made before publishing follow the published version.
      for (const a of P().assignments)
        if (a.policyId === p.id && !signed(a) && !ended(a) && a.policyVersionId !== latest(p).id)
          Object.assign(a, { policyVersionId: latest(p).id, status: "pending", acknowledgedAt: null });
    }
    p.status = to;
    p.updatedAt = now();
    changed(c.orgId, `status.${to}`, p.id);
    res.json(policyView(p));
  });

  rt.post("/hrms/policies/:id/assignments", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.policy.manage");
    if (!c) return;
    const p = findPolicy(c, req.params.id);
    if (!p) return res.error(404, "Policy not found", "NOT_FOUND");
    if (p.status === "archived") return conflict(res, "An archived policy cannot be assigned");
    const ids = req.body?.employeeIds;
    if (!Array.isArray(ids) || !ids.length) return invalid(res, "employeeIds must name at least one employee");
    const d = hrData(ctx);
    const staff = ids.map((id) => d.employees.find((e) => e.id === id && e.organisationId === c.orgId));
    if (staff.some((e) => !e)) return invalid(res, "employeeIds must name employees of the organisation");
    const due = req.body?.dueDate || p.signatureDueDate;
    if (due && !isDay(due)) return invalid(res, "dueDate must be a date");
    const made = assign(c, p, staff as Employee[], due || null);
    changed(c.orgId, "assigned", p.id);
    res.json(made.map(assignmentView), 201);
  });

  rt.delete("/hrms/policies/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.policy.manage");
    if (!c) return;
    const p = findPolicy(c, req.params.id);
    if (!p) return res.error(404, "Policy not found", "NOT_FOUND");
    P().policies = P().policies.filter((x) => x !== p);
    P().assignments = P().assignments.filter((a) => a.policyId !== p.id);
    changed(c.orgId, "deleted", p.id);
    res.empty(204);
  });

  // Test control: every policy as stored, with its versions' bodies (oldest first) and its number of assignments.
  rt.get("/__control/hrms/policies", (_req, res) => {
    res.json(
      P().policies.map((p) => ({
        id: p.id,
        title: p.title,
        status: p.status,
        bodies: [...p.versions].sort((a, b) => a.version - b.version).map((v) => v.body),
        assigned: P().assignments.filter((a) => a.policyId === p.id).length,
      })),
    );
  });

  // Test control: a policy published straight to the named employees (emails), due in `dueInDays`.
  rt.post("/__control/hrms/policies", (req, res) => {
    const b = req.body ?? {};
    const d = hrData(ctx);
    const users = [...ctx.store.users.values()].filter((u) => (b.emails ?? []).includes(u.email));
    const staff = d.employees.filter((e) => users.some((u) => u.id === e.userId));
    const org = staff[0]?.organisationId;
    const hr = [...ctx.store.users.values()].find((u) => u.email === (b.by ?? "hana@corvanta.test"));
    if (!org || !hr) return res.error(404, "No employee record for those users", "NOT_FOUND");
    const at = now();
    const due = typeof b.dueInDays === "number" ? orgDay(ctx, org, new Date(Date.now() + b.dueInDays * 86_400_000)) : null;
    const p: Policy = {
      id: newId(),
      organisationId: org,
      title: String(b.title ?? "Code of Conduct"),
      category: String(b.category ?? "Compliance"),
      audience: "assigned",
      departmentId: null,
      status: "published",
      signatureDueDate: due,
      versions: [
        {
          id: newId(),
          version: 1,
          body: String(b.body ?? "<h2>Purpose</h2><p>Treat everyone with respect.</p>"),
          effectiveDate: orgDay(ctx, org),
          acknowledgementText: null,
          published: true,
          createdAt: at,
        },
      ],
      createdBy: hr.id,
      createdAt: at,
      updatedAt: at,
    };
    P().policies.push(p);
    const self = d.employees.find((e) => e.userId === hr.id && e.organisationId === org);
    const c = { user: hr, orgId: org, role: undefined, self, scopes: [], everyone: true } satisfies HrCaller;
    const made = assign(c, p, staff, due);
    res.json({ policy: policyView(p), assignments: made.map(assignmentView) }, 201);
  });
}

/** The version's pages with a signature page: the signature (image or typed name), the statement and the reference. */
async function signedPdf(p: Policy, v: PolicyVersion, orgName: string, s: PolicySignature, image: { bytes: Buffer; png: boolean } | null): Promise<string> {
  const { doc, font, bold } = await versionPdf(p, v, orgName);
  const reference = transactionId(s);
  doc.setSubject(`Signed policy · transaction reference ${reference}`);
  doc.setKeywords([reference, s.id]);
  const page = doc.addPage([595, 842]);
  page.drawText("Electronic signature", { x: 50, y: 790, size: 16, font: bold });
  const end = writeLines(
    doc,
    font,
    [
      ackText(p, v),
      "",
      `Signed by: ${s.signerName}`,
      `Signed at: ${s.signedAt}`,
      `Method: ${s.signatureMethod}`,
      `Transaction reference: ${reference}`,
      `Signature ID: ${s.id}`,
    ],
    {
      page,
      y: 760,
    },
  );
  const y = end.y - 110;
  if (image) {
    const img = image.png ? await doc.embedPng(image.bytes) : await doc.embedJpg(image.bytes);
    const scale = Math.min(300 / img.width, 90 / img.height, 1);
    end.page.drawImage(img, { x: 50, y, width: img.width * scale, height: img.height * scale });
  } else {
    const script = await doc.embedFont(StandardFonts.TimesRomanItalic);
    end.page.drawText(pdfSafe(s.signerName), { x: 50, y: y + 40, size: 28, font: script, color: rgb(0.09, 0.09, 0.17) });
  }
  return Buffer.from(await doc.save()).toString("base64");
}

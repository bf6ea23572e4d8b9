// Job requisitions: drafts, submission into the approvals engine, the decisions it reports back,
// posting an approved one as a job opening of recruiting (the opening is recruiting's own record,
// never a copy), and the hold / resume / close / cancel moves. A move from a wrong state is a 409.
import type { Ctx, Reply } from "../context.ts";
import { blankJob, interviewData } from "../interview-seed.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, type HrCaller } from "./access.ts";
import { decide, pendingFor, plugApprovalSource, startApproval, approversOf } from "./approvals.ts";
import { notifyUsers } from "./automation.ts";
import { designData, num, text, type Requisition, type RequisitionStatus } from "./design-store.ts";
import { hrChanged } from "./events.ts";
import { hrData } from "./store.ts";

const TYPES = ["full_time", "part_time", "contract", "intern"];
const MOVES: Record<string, { from: RequisitionStatus[]; to: RequisitionStatus }> = {
  hold: { from: ["approved", "open"], to: "on_hold" },
  resume: { from: ["on_hold"], to: "open" },
  close: { from: ["open", "approved", "on_hold"], to: "closed" },
  cancel: { from: ["draft", "submitted"], to: "cancelled" },
};

/** Tells the current step's approvers that a requisition waits for them. */
function tellApprovers(ctx: Ctx, r: Requisition): void {
  const i = pendingFor(ctx, r.organisationId, "requisition", r.id);
  const wf = i && designData(ctx).workflows.find((w) => w.id === i.workflowId);
  const step = i && wf?.steps[i.currentStep];
  if (!i || !step) return;
  notifyUsers(ctx, r.organisationId, approversOf(ctx, i, step), {
    type: "job-requisition",
    title: "Requisition awaiting your approval",
    body: r.title,
    resourceId: r.id,
  });
}

export function register(ctx: Ctx): void {
  const rt = ctx.router;
  const D = () => designData(ctx);
  const touch = (r: Requisition, tag: string) => {
    r.updatedAt = now();
    hrChanged(ctx, r.organisationId, `requisition.${tag}`, r.id);
  };

  plugApprovalSource(ctx, {
    entityType: "requisition",
    decided(c, i, outcome, note) {
      const r = designData(c).requisitions.find((x) => x.id === i.entityId);
      if (!r || r.status !== "submitted") return;
      r.status = outcome;
      if (outcome === "approved") r.approvedAt = now();
      else r.rejectionReason = note;
      touch(r, outcome);
    },
  });

  const view = (c: HrCaller, r: Requisition) => {
    const hr = hrData(ctx);
    const dept = hr.departments.find((x) => x.id === r.departmentId);
    const des = hr.designations.find((x) => x.id === r.designationId);
    const loc = hr.locations.find((x) => x.id === r.locationId);
    const grade = hr.grades.find((x) => x.id === r.gradeId);
    const m = hr.employees.find((x) => x.id === r.hiringManagerEmployeeId);
    const pos = D().positions.find((x) => x.id === r.workforcePositionId);
    // Hiring-manager details beyond the name are for employee viewers.
    const details = holds(ctx, c, "hrms.employee.view");
    const mDes = details ? hr.designations.find((x) => x.id === m?.designationId) : undefined;
    const { createdByEmployeeId: _creator, ...rest } = r;
    return {
      ...rest,
      department: dept ? { id: dept.id, name: dept.name } : null,
      designation: des ? { id: des.id, title: des.title } : null,
      location: loc ? { id: loc.id, name: loc.name } : null,
      grade: grade ? { id: grade.id, name: grade.name } : null,
      hiringManager: m
        ? {
            id: m.id,
            firstName: m.firstName,
            lastName: m.lastName,
            ...(details ? { avatarFileId: m.avatarFileId, designation: mDes ? { title: mDes.title } : null } : {}),
          }
        : null,
      workforcePosition: pos ? { id: pos.id, title: pos.title } : null,
    };
  };
  const find = (c: HrCaller, id: string | undefined) => D().requisitions.find((r) => r.organisationId === c.orgId && r.id === id);
  const wrongState = (res: Reply, r: Requisition, action: string) =>
    res.error(409, `A ${r.status.replace(/_/g, " ")} requisition cannot be ${action}`, "INVALID_STATE");

  rt.get("/hrms/requisitions", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.requisition.view");
    if (!c) return;
    const status = req.query.get("status");
    const dep = req.query.get("departmentId");
    res.json(
      D()
        .requisitions.filter((r) => r.organisationId === c.orgId && (!status || r.status === status) && (!dep || r.departmentId === dep))
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map((r) => view(c, r)),
    );
  });
  rt.get("/hrms/requisitions/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.requisition.view");
    if (!c) return;
    const r = find(c, req.params.id);
    if (!r) return res.error(404, "Requisition not found", "NOT_FOUND");
    res.json(view(c, r));
  });

  rt.post("/hrms/requisitions", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.requisition.create");
    if (!c) return;
    const b = req.body ?? {};
    const hr = hrData(ctx);
    const problems: string[] = [];
    const title = text(b.title);
    if (!title) problems.push("title should not be empty");
    const headcount = b.headcount === undefined || b.headcount === null ? 1 : num(b.headcount);
    if (headcount === null || !Number.isInteger(headcount) || headcount < 1) problems.push("headcount must be a whole number of at least 1");
    const type = b.employmentType === undefined ? "full_time" : b.employmentType;
    if (!TYPES.includes(type)) problems.push(`employmentType must be one of ${TYPES.join(", ")}`);
    const band = (k: string) => (b[k] === undefined || b[k] === null || b[k] === "" ? null : num(b[k]));
    for (const k of ["salaryBandMin", "salaryBandMax"])
      if (b[k] !== undefined && b[k] !== null && b[k] !== "" && band(k) === null) problems.push(`${k} must be a number`);
    const ref = (k: string, list: Array<{ id: string; organisationId: string }>) => {
      const id = text(b[k]);
      if (id && !list.some((x) => x.id === id && x.organisationId === c.orgId)) problems.push(`${k} does not name an entry of this organisation`);
      return id;
    };
    const departmentId = ref("departmentId", hr.departments);
    const designationId = ref("designationId", hr.designations);
    const locationId = ref("locationId", hr.locations);
    const gradeId = ref("gradeId", hr.grades);
    const hiringManagerEmployeeId = ref("hiringManagerEmployeeId", hr.employees);
    const target = text(b.targetStartDate);
    if (target && !/^\d{4}-\d{2}-\d{2}/.test(target)) problems.push("targetStartDate must be a date");
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    const stamp = now();
    const r: Requisition = {
      id: newId(),
      organisationId: c.orgId,
      title: title!,
      description: text(b.description),
      reason: text(b.reason),
      status: "draft",
      departmentId,
      designationId,
      locationId,
      gradeId,
      hiringManagerEmployeeId,
      createdByEmployeeId: c.self?.id ?? null,
      headcount: headcount!,
      filledCount: 0,
      employmentType: type,
      salaryBandMin: band("salaryBandMin"),
      salaryBandMax: band("salaryBandMax"),
      currency: text(b.currency) ?? "INR",
      targetStartDate: target ? target.slice(0, 10) : null,
      jobOpeningId: null,
      workforcePositionId: text(b.workforcePositionId),
      approvedAt: null,
      rejectionReason: null,
      createdAt: stamp,
      updatedAt: stamp,
    };
    D().requisitions.push(r);
    hrChanged(ctx, c.orgId, "requisition.created", r.id);
    res.json(view(c, r), 201);
  });

  rt.post("/hrms/requisitions/:id/submit", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.requisition.create");
    if (!c) return;
    const r = find(c, req.params.id);
    if (!r) return res.error(404, "Requisition not found", "NOT_FOUND");
    if (r.status !== "draft") return wrongState(res, r, "submitted");
    r.status = "submitted";
    // The request is the hiring manager's when one is named, else its author's.
    const requester = r.hiringManagerEmployeeId ?? r.createdByEmployeeId;
    const dept = hrData(ctx).departments.find((x) => x.id === r.departmentId);
    startApproval(
      ctx,
      c.orgId,
      "requisition",
      r.id,
      requester,
      { title: r.title, headcount: r.headcount, departmentName: dept?.name ?? null, employmentType: r.employmentType },
      { entity: r },
    );
    touch(r, "submitted");
    tellApprovers(ctx, r);
    res.json(view(c, r));
  });

  // Approve and reject go through the running workflow when there is one (the caller must be in its
  // inbox); without a workflow an approver decides directly.
  for (const action of ["approve", "reject"] as const)
    rt.post(`/hrms/requisitions/:id/${action}`, (req, res) => {
      const c = hrCaller(ctx, req, res, "hrms.requisition.approve");
      if (!c) return;
      const r = find(c, req.params.id);
      if (!r) return res.error(404, "Requisition not found", "NOT_FOUND");
      if (r.status !== "submitted") return wrongState(res, r, action === "approve" ? "approved" : "rejected");
      const reason = action === "reject" ? text(req.body?.reason) : null;
      const i = pendingFor(ctx, c.orgId, "requisition", r.id);
      if (i) {
        if (!decide(ctx, c, i, action, reason, res)) return;
        tellApprovers(ctx, r);
      } else {
        r.status = action === "approve" ? "approved" : "rejected";
        if (action === "approve") r.approvedAt = now();
        else r.rejectionReason = reason;
        touch(r, r.status);
      }
      res.json(view(c, r));
    });

  rt.post("/hrms/requisitions/:id/post", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.requisition.view");
    if (!c) return;
    const r = find(c, req.params.id);
    if (!r) return res.error(404, "Requisition not found", "NOT_FOUND");
    if (r.status !== "approved" || r.jobOpeningId) return wrongState(res, r, "posted");
    const hr = hrData(ctx);
    const dept = hr.departments.find((x) => x.id === r.departmentId);
    const job = blankJob({
      id: newId(),
      title: r.title,
      createdBy: c.user.id,
      organisationId: c.orgId,
      createdAt: now(),
      status: "open",
      slug: r.title.toLowerCase().replace(/[^a-z0-9]+/g, "-"),
      departmentId: r.departmentId,
      departmentName: dept?.name ?? null,
      location: hr.locations.find((x) => x.id === r.locationId)?.name ?? null,
      employmentType: r.employmentType,
      description: r.description,
      salaryMin: r.salaryBandMin,
      salaryMax: r.salaryBandMax,
      salaryCurrency: r.currency,
      vacancies: r.headcount,
    });
    interviewData(ctx).jobs.push(job);
    r.jobOpeningId = job.id;
    r.status = "open";
    touch(r, "posted");
    res.json(view(c, r));
  });

  for (const [action, move] of Object.entries(MOVES))
    rt.post(`/hrms/requisitions/:id/${action}`, (req, res) => {
      const c = hrCaller(ctx, req, res, "hrms.requisition.manage");
      if (!c) return;
      const r = find(c, req.params.id);
      if (!r) return res.error(404, "Requisition not found", "NOT_FOUND");
      if (!move.from.includes(r.status)) return wrongState(res, r, { hold: "put on hold", resume: "resumed", close: "closed", cancel: "cancelled" }[action]!);
      // A resumed requisition goes back to open only once posted.
      r.status = action === "resume" && !r.jobOpeningId ? "approved" : move.to;
      if (action === "cancel") {
        const i = pendingFor(ctx, c.orgId, "requisition", r.id);
        if (i) Object.assign(i, { status: "cancelled", decidedAt: now() });
      }
      touch(r, action);
      res.json(view(c, r));
    });
}

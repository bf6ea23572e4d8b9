// Recruiting: jobs, candidates and applications, sessions, evaluations, screening, decisions,
// offers and templates of the selected organisation, the deterministic job-writing assistant, and
// résumé file removal (the departments and office locations the job form offers are HR's, in
// src/hrms/). Every route checks its permission; under an "own" interview scope only the caller's
// records are seen.
import { inflateSync } from "node:zlib";
import type { Ctx, Reply, Request } from "../context.ts";
import { blankJob, interviewData, type Candidate, type InterviewData, type Job, type Session } from "../interview-seed.ts";
import { membershipOf, newId, now, type User } from "../store.ts";
import { grants } from "../permissions.ts";
import { openHire } from "../hrms/onboarding.ts";
import { tables } from "./files.ts";
import { storageOf } from "./storage.ts";

export { interviewData };

export interface Caller {
  user: User;
  orgId: string;
  own: boolean;
}

const STAGES = ["applied", "screening", "shortlisted", "interview", "evaluation", "offer", "hired", "rejected"];
const text = (v: unknown): string | null => (typeof v === "string" && v.trim() ? v.trim() : null);
const int = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? Math.trunc(v) : null);
const list = (v: unknown): string[] => (Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : []);
const slugOf = (s: string) =>
  s
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-|-$/g, "");

/** The AI's job content: headings, bullets, numbered lines, emphasis and characters that need escaping. */
export function jobContent(action: string, job: Record<string, unknown>): string {
  const title = typeof job.title === "string" ? job.title : "Untitled role";
  switch (action) {
    case "skills":
      return "1. React, 2. Go\n- PostgreSQL\n• Docker\nreact";
    case "interview_questions":
      return "1. Tell us about a system you scaled.\n2. How do you review code?";
    case "responsibilities":
      return "- Own services end to end\n- Mentor engineers";
    case "requirements":
      return "## Requirements\n- 5+ years building *services*\n- Comfort with `SQL`";
    default:
      return `## About the role\nWe are hiring a **${title}** to build *reliable* systems.\n### What you will do\n- Design APIs & services <fast>\n- Use \`Go\` daily\n1. Ship weekly\n2. Review code`;
  }
}

/** The text a résumé file shows: a PDF's strings (deflated streams opened, hex strings read), else the bytes. */
export function resumeText(bytes: Buffer): string {
  if (bytes.subarray(0, 5).toString("latin1") !== "%PDF-") return bytes.toString("latin1");
  const parts: string[] = [];
  const raw = bytes.toString("latin1");
  for (const m of raw.matchAll(/stream\r?\n([\s\S]*?)endstream/g)) {
    let body = Buffer.from(m[1]!, "latin1");
    try {
      body = inflateSync(body);
    } catch {
      // not deflated
    }
    const text = body.toString("latin1");
    for (const t of text.matchAll(/<([0-9a-fA-F\s]+)>\s*Tj|\(((?:\\.|[^\\)])*)\)\s*Tj/g)) {
      parts.push(t[1] ? Buffer.from(t[1].replace(/\s/g, ""), "hex").toString("latin1") : t[2]!);
    }
  }
  return parts.join(" ") || raw;
}

/** The caller in the selected organisation, holding `wanted` (any of them); answers itself otherwise. */
export function interviewCaller(ctx: Ctx, req: Request, res: Reply, ...wanted: string[]): Caller | undefined {
  const user = ctx.auth.require(req, res);
  if (!user) return undefined;
  const orgId = ctx.auth.org(req, user);
  const m = orgId ? membershipOf(ctx.store, orgId, user.id) : undefined;
  if (!orgId || !m) {
    res.error(403, "Select an organisation you belong to", "FORBIDDEN");
    return undefined;
  }
  if (wanted.length && !wanted.some((w) => grants(ctx.store, orgId, user.id, w))) {
    res.error(403, "Insufficient permissions", "FORBIDDEN");
    return undefined;
  }
  const role = ctx.store.roles.get(m.roleId);
  const scopes = (role?.dataScopes ?? []).filter((s) => s.module === "*" || s.module === "interview");
  const own = !role?.isSuperAdmin && !scopes.some((s) => s.scope === "organisation") && scopes.some((s) => s.scope === "own");
  return { user, orgId, own };
}

// What an "own" scope leaves of the sessions: those the caller sits in or is the candidate of.
export function sessionOfCaller(ctx: Ctx, c: Caller, s: Session): boolean {
  return (
    s.participants.some((p) => p.userId === c.user.id) ||
    interviewData(ctx).candidates.find((x) => x.id === s.candidateId)?.email === c.user.email.toLowerCase()
  );
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => interviewData(ctx);

  const caller = (req: Request, res: Reply, ...wanted: string[]) => interviewCaller(ctx, req, res, ...wanted);
  const sessionMine = (c: Caller, s: Session) => sessionOfCaller(ctx, c, s);
  const visibleSessions = (c: Caller) => D().sessions.filter((s) => s.organisationId === c.orgId && (!c.own || sessionMine(c, s)));
  const visibleJobs = (c: Caller) =>
    D().jobs.filter(
      (j) => j.organisationId === c.orgId && (!c.own || j.recruiterId === c.user.id || j.hiringManagerId === c.user.id || j.createdBy === c.user.id),
    );
  const visibleCandidates = (c: Caller) => {
    const mine = new Set(visibleSessions(c).map((s) => s.candidateId));
    return D().candidates.filter(
      (x) => x.organisationId === c.orgId && (!c.own || mine.has(x.id) || x.createdBy === c.user.id || x.email === c.user.email.toLowerCase()),
    );
  };

  const jobView = (j: Job) => ({
    ...j,
    applicantCount: D().applications.filter((a) => a.jobOpeningId === j.id).length,
    applicants: D()
      .applications.filter((a) => a.jobOpeningId === j.id)
      .map((a) => ({ name: D().candidates.find((c) => c.id === a.candidateId)?.name ?? "" })),
  });
  const decisionOf = (applicationId: string) => [...D().decisions].reverse().find((d) => d.applicationId === applicationId);
  const applicationView = (a: InterviewData["applications"][number]) => {
    const job = D().jobs.find((j) => j.id === a.jobOpeningId);
    const s = D().screenings.get(a.id);
    const d = decisionOf(a.id);
    return {
      ...a,
      jobOpening: job ? { id: job.id, title: job.title } : null,
      screeningResult: s ? { skillsFound: s.skillsFound, matchScore: s.matchScore } : null,
      hiringDecision: d ? { decision: d.decision, rationale: d.rationale, createdAt: d.createdAt } : null,
    };
  };
  const candidateView = (c: Candidate) => ({
    ...c,
    applications: D()
      .applications.filter((a) => a.candidateId === c.id)
      .map(applicationView),
  });
  const sessionView = (s: Session) => {
    const c = D().candidates.find((x) => x.id === s.candidateId);
    const j = s.jobOpeningId ? D().jobs.find((x) => x.id === s.jobOpeningId) : undefined;
    return {
      ...s,
      candidate: c ? { id: c.id, name: c.name, email: c.email } : null,
      jobOpening: j ? { id: j.id, title: j.title } : null,
      // Flat copies read by the home pages.
      candidateName: c?.name ?? null,
      jobTitle: j?.title ?? null,
      participantIds: s.participants.map((p) => p.userId),
    };
  };
  const evaluationView = (e: InterviewData["evaluations"][number]) => {
    const s = D().sessions.find((x) => x.id === e.sessionId);
    const v = s ? sessionView(s) : null;
    return { ...e, session: v, candidateName: v?.candidateName ?? null, jobTitle: v?.jobTitle ?? null };
  };
  const notFound = (res: Reply, what: string) => res.error(404, `${what} not found`, "NOT_FOUND");
  const bad = (res: Reply, message: string) => res.error(400, [message], "VALIDATION");

  r.get("/interview/overview", (req, res) => {
    const c = caller(req, res, "interview.job.view", "interview.candidate.view", "interview.interview.view");
    if (!c) return;
    const candidatesByStage: Record<string, number> = Object.fromEntries(STAGES.map((s) => [s, 0]));
    const mine = new Set(visibleCandidates(c).map((x) => x.id));
    for (const a of D().applications) if (mine.has(a.candidateId)) candidatesByStage[a.stage] = (candidatesByStage[a.stage] ?? 0) + 1;
    const sessions = visibleSessions(c);
    const day = (iso: string | null) => (iso ?? "").slice(0, 10);
    const today = now().slice(0, 10);
    res.json({
      openJobs: visibleJobs(c).filter((j) => j.status === "open").length,
      totalCandidates: mine.size,
      interviewsToday: sessions.filter((s) => day(s.scheduledAt) === today && s.status !== "cancelled").length,
      upcomingInterviews: sessions.filter((s) => s.status === "scheduled" && Date.parse(s.scheduledAt ?? "") > Date.now()).length,
      pendingEvaluations: D().evaluations.filter((e) => e.status === "ai_generated" || e.status === "pending").length,
      candidatesByStage,
    });
  });

  // Jobs.
  r.get("/interview/jobs", (req, res) => {
    const c = caller(req, res, "interview.job.view");
    if (!c) return;
    const status = req.query.get("status");
    res.json(
      visibleJobs(c)
        .filter((j) => !status || j.status === status)
        .map(jobView),
    );
  });
  const JOB_TEXT = [
    "location",
    "workplaceType",
    "employmentType",
    "description",
    "requirements",
    "departmentId",
    "departmentName",
    "closingDate",
    "hiringManagerId",
    "recruiterId",
    "salaryCurrency",
    "salaryPeriod",
    "priority",
  ] as const;
  const JOB_INT = ["minExperienceYears", "maxExperienceYears", "salaryMin", "salaryMax", "vacancies"] as const;
  const JOB_LISTS = ["requiredSkills", "preferredSkills", "qualifications", "certifications", "benefits"] as const;
  const applyJob = (j: Job, b: Record<string, unknown>) => {
    if ("title" in b) j.title = text(b.title) ?? j.title;
    for (const k of JOB_TEXT) if (k in b) (j as unknown as Record<string, unknown>)[k] = text(b[k]);
    for (const k of JOB_INT) if (k in b) (j as unknown as Record<string, unknown>)[k] = int(b[k]);
    for (const k of JOB_LISTS) if (k in b) j[k] = list(b[k]);
    if (typeof b.entryLevel === "boolean") j.entryLevel = b.entryLevel;
    if (typeof b.hideSalary === "boolean") j.hideSalary = b.hideSalary;
    if (typeof b.status === "string") j.status = b.status;
    if (j.status === "open" && !j.slug) j.slug = slugOf(j.title) || null;
  };
  const STATUSES = ["draft", "open", "on_hold", "closed"];
  r.post("/interview/jobs", (req, res) => {
    const c = caller(req, res, "interview.job.create");
    if (!c) return;
    const b = req.body ?? {};
    const title = text(b.title);
    if (!title) return bad(res, "title should not be empty");
    if (b.status !== undefined && !STATUSES.includes(b.status)) return bad(res, "status must be one of draft, open, on_hold, closed");
    const j = blankJob({ id: newId(), title, createdBy: c.user.id, organisationId: c.orgId, createdAt: now() });
    applyJob(j, b);
    D().jobs.push(j);
    res.json(jobView(j), 201);
  });
  r.patch("/interview/jobs/:id", (req, res) => {
    const c = caller(req, res, "interview.job.edit");
    if (!c) return;
    const j = visibleJobs(c).find((x) => x.id === req.params.id);
    if (!j) return notFound(res, "Job opening");
    const b = req.body ?? {};
    if (b.status !== undefined && !STATUSES.includes(b.status)) return bad(res, "status must be one of draft, open, on_hold, closed");
    applyJob(j, b);
    res.json(jobView(j));
  });
  r.post("/ai/interview/job-content", (req, res) => {
    const c = caller(req, res, "interview.job.create", "interview.job.edit");
    if (!c) return;
    const policy = ctx.store.organisations.get(c.orgId)?.aiPolicy;
    if (policy && (policy.aiEnabled === false || policy.externalProcessingAllowed === false || policy.recruitmentAi === false))
      return res.error(403, "AI processing is disabled for this organisation", "FORBIDDEN");
    const b = req.body ?? {};
    if (typeof b.action !== "string") return bad(res, "action should not be empty");
    res.json({ result: jobContent(b.action, (b.job ?? {}) as Record<string, unknown>) });
  });

  // Candidates and applications.
  r.get("/interview/candidates", (req, res) => {
    const c = caller(req, res, "interview.candidate.view");
    if (!c) return;
    const status = req.query.get("status");
    res.json(
      visibleCandidates(c)
        .filter((x) => !status || x.status === status)
        .map(candidateView),
    );
  });
  r.post("/interview/candidates", (req, res) => {
    const c = caller(req, res, "interview.candidate.create");
    if (!c) return;
    const b = req.body ?? {};
    const name = text(b.name);
    const email = text(b.email)?.toLowerCase() ?? null;
    if (!name) return bad(res, "name should not be empty");
    if (!email || !/^[^\s@]+@[^\s@]+$/.test(email)) return bad(res, "email must be an email");
    const jobId = text(b.jobOpeningId);
    if (jobId && !visibleJobs(c).some((j) => j.id === jobId)) return notFound(res, "Job opening");
    // The same e-mail applies the existing candidate to another job.
    let cand = D().candidates.find((x) => x.organisationId === c.orgId && x.email === email);
    if (!cand) {
      cand = {
        id: newId(),
        organisationId: c.orgId,
        name,
        email,
        phone: text(b.phone),
        location: text(b.location),
        source: text(b.source),
        status: "active",
        resumeFileId: null,
        resumeFileName: null,
        resumeText: text(b.resumeText),
        createdBy: c.user.id,
        createdAt: now(),
      };
      D().candidates.push(cand);
    }
    if (jobId && !D().applications.some((a) => a.candidateId === cand!.id && a.jobOpeningId === jobId)) {
      D().applications.push({ id: newId(), candidateId: cand.id, jobOpeningId: jobId, stage: "applied", createdAt: now() });
    }
    res.json(candidateView(cand), 201);
  });
  r.patch("/interview/candidates/:id", (req, res) => {
    const c = caller(req, res, "interview.candidate.edit");
    if (!c) return;
    const cand = visibleCandidates(c).find((x) => x.id === req.params.id);
    if (!cand) return notFound(res, "Candidate");
    const b = req.body ?? {};
    if ("name" in b) {
      const name = text(b.name);
      if (!name) return bad(res, "name should not be empty");
      cand.name = name;
    }
    if ("email" in b) {
      const email = text(b.email)?.toLowerCase();
      if (!email || !/^[^\s@]+@[^\s@]+$/.test(email)) return bad(res, "email must be an email");
      cand.email = email;
    }
    for (const k of ["phone", "location", "source", "resumeFileId", "resumeFileName", "resumeText"] as const) if (k in b) cand[k] = text(b[k]);
    res.json(candidateView(cand));
  });
  const applicationFor = (c: Caller, res: Reply, id: string) => {
    const mine = new Set(visibleCandidates(c).map((x) => x.id));
    const a = D().applications.find((x) => x.id === id && mine.has(x.candidateId));
    if (!a) notFound(res, "Application");
    return a;
  };
  r.post("/interview/applications/:id/screen", (req, res) => {
    const c = caller(req, res, "interview.screening.run");
    if (!c) return;
    const a = applicationFor(c, res, req.params.id!);
    if (!a) return;
    const cand = D().candidates.find((x) => x.id === a.candidateId)!;
    const job = D().jobs.find((j) => j.id === a.jobOpeningId);
    let resume = text(req.body?.resumeText) ?? cand.resumeText;
    if (!resume && cand.resumeFileId) {
      const f = tables(ctx).files.get(cand.resumeFileId);
      const bytes = f ? storageOf(ctx).objects.get(f.key) : undefined;
      resume = bytes ? resumeText(bytes) : null;
    }
    if (!resume) return bad(res, "The candidate has no resume");
    const skills = job?.requiredSkills ?? [];
    const lower = resume.toLowerCase();
    const found = skills.filter((s) => lower.includes(s.toLowerCase()));
    const missing = skills.filter((s) => !found.includes(s));
    const score = skills.length ? (found.length / skills.length) * 100 : 0;
    const s = {
      applicationId: a.id,
      status: "ai_generated",
      matchScore: score,
      skillsFound: found,
      missingRequirements: missing,
      summary: `${found.length} of ${skills.length} required skills found in the resume.`,
      confidence: score >= 66 ? "high" : score >= 33 ? "medium" : "low",
      createdAt: now(),
    };
    D().screenings.set(a.id, s);
    if (a.stage === "applied") a.stage = "screening";
    res.json(s, 201);
  });
  r.get("/interview/applications/:id/screening", (req, res) => {
    const c = caller(req, res, "interview.screening.view", "interview.candidate.view");
    if (!c) return;
    const a = applicationFor(c, res, req.params.id!);
    if (!a) return;
    const s = D().screenings.get(a.id);
    if (!s) return notFound(res, "Screening");
    res.json(s);
  });
  r.post("/interview/applications/:id/screening/review", (req, res) => {
    const c = caller(req, res, "interview.interview.approve");
    if (!c) return;
    const a = applicationFor(c, res, req.params.id!);
    if (!a) return;
    const s = D().screenings.get(a.id);
    if (!s) return notFound(res, "Screening");
    s.status = "reviewed";
    res.json(s);
  });
  const DECISIONS = ["offer", "hire", "reject", "hold"];
  // A hire opens the candidate's preboarding and a pending onboarding in HR.
  const hired = (orgId: string, a: { id: string; candidateId: string; stage: string }) => {
    a.stage = "hired";
    const cand = D().candidates.find((x) => x.id === a.candidateId);
    openHire(ctx, orgId, { name: cand?.name ?? "", email: cand?.email ?? null, applicationId: a.id });
  };
  r.post("/interview/applications/:id/decision", (req, res) => {
    const c = caller(req, res, "interview.decision.make");
    if (!c) return;
    const a = applicationFor(c, res, req.params.id!);
    if (!a) return;
    const b = req.body ?? {};
    if (!DECISIONS.includes(b.decision)) return bad(res, "decision must be one of offer, hire, reject, hold");
    const d = { id: newId(), applicationId: a.id, decision: b.decision as string, rationale: text(b.rationale) ?? "", decidedBy: c.user.id, createdAt: now() };
    D().decisions.push(d);
    if (d.decision === "offer") a.stage = "offer";
    if (d.decision === "hire") hired(c.orgId, a);
    if (d.decision === "reject") a.stage = "rejected";
    res.json(d, 201);
  });
  const decisionView = (d: InterviewData["decisions"][number]) => {
    const a = D().applications.find((x) => x.id === d.applicationId)!;
    const cand = D().candidates.find((x) => x.id === a.candidateId);
    const job = D().jobs.find((x) => x.id === a.jobOpeningId);
    return {
      ...d,
      application: {
        id: a.id,
        candidate: cand ? { id: cand.id, name: cand.name, email: cand.email } : null,
        jobOpening: job ? { id: job.id, title: job.title } : null,
      },
    };
  };
  const visibleApplications = (c: Caller) => {
    const mine = new Set(visibleCandidates(c).map((x) => x.id));
    return new Set(
      D()
        .applications.filter((a) => mine.has(a.candidateId))
        .map((a) => a.id),
    );
  };
  r.get("/interview/decisions", (req, res) => {
    const c = caller(req, res, "interview.decision.view");
    if (!c) return;
    const apps = visibleApplications(c);
    res.json(
      D()
        .decisions.filter((d) => apps.has(d.applicationId))
        .map(decisionView)
        .reverse(),
    );
  });
  r.get("/interview/offers", (req, res) => {
    const c = caller(req, res, "interview.decision.view");
    if (!c) return;
    const apps = visibleApplications(c);
    res.json(
      D()
        .offers.filter((o) => apps.has(o.applicationId))
        .map((o) => ({
          ...o,
          application: decisionView({ id: "", applicationId: o.applicationId, decision: "", rationale: "", decidedBy: "", createdAt: "" }).application,
        })),
    );
  });
  r.post("/interview/offers", (req, res) => {
    const c = caller(req, res, "interview.decision.make");
    if (!c) return;
    const b = req.body ?? {};
    const a = applicationFor(c, res, String(b.applicationId ?? ""));
    if (!a) return;
    const amount = typeof b.compensation?.amount === "number" ? b.compensation.amount : NaN;
    if (!(amount > 0)) return bad(res, "compensation.amount must be a positive number");
    const fields = {
      title: text(b.title) ?? "Employment Offer",
      joiningDate: text(b.joiningDate),
      expiresAt: text(b.expiresAt),
      content: text(b.content),
      compensation: { amount, currency: (text(b.compensation?.currency) ?? "INR").toUpperCase(), period: text(b.compensation?.period) ?? "annual" },
    };
    const existing = D().offers.find((o) => o.applicationId === a.id);
    if (existing) {
      Object.assign(existing, fields);
      return res.json(existing);
    }
    const o = { id: newId(), applicationId: a.id, status: "draft", createdAt: now(), ...fields };
    D().offers.push(o);
    res.json(o, 201);
  });
  const NEXT: Record<string, string[]> = { draft: ["sent", "withdrawn"], sent: ["accepted", "declined", "withdrawn"] };
  r.patch("/interview/offers/:id/status", (req, res) => {
    const c = caller(req, res, "interview.decision.make");
    if (!c) return;
    const apps = visibleApplications(c);
    const o = D().offers.find((x) => x.id === req.params.id && apps.has(x.applicationId));
    if (!o) return notFound(res, "Offer");
    const status = String(req.body?.status ?? "");
    if (!(NEXT[o.status] ?? []).includes(status)) return bad(res, `An offer that is ${o.status} cannot become ${status || "empty"}`);
    o.status = status;
    if (status === "accepted") {
      const a = D().applications.find((x) => x.id === o.applicationId);
      if (a) hired(c.orgId, a);
    }
    res.json(o);
  });

  // Sessions and evaluations.
  r.get("/interview/sessions", (req, res) => {
    const c = caller(req, res, "interview.interview.view");
    if (!c) return;
    const upcoming = req.query.get("upcoming") === "true";
    res.json(
      visibleSessions(c)
        .filter((s) => !upcoming || (s.status === "scheduled" && Date.parse(s.scheduledAt ?? "") > Date.now()))
        .map(sessionView),
    );
  });
  r.post("/interview/sessions", (req, res) => {
    const c = caller(req, res, "interview.interview.schedule");
    if (!c) return;
    const b = req.body ?? {};
    const cand = visibleCandidates(c).find((x) => x.id === b.candidateId);
    if (!cand) return notFound(res, "Candidate");
    const jobId = text(b.jobOpeningId);
    if (jobId && !visibleJobs(c).some((j) => j.id === jobId)) return notFound(res, "Job opening");
    const scheduledAt = text(b.scheduledAt);
    if (scheduledAt && Number.isNaN(Date.parse(scheduledAt))) return bad(res, "scheduledAt must be a date");
    const s: Session = {
      id: newId(),
      organisationId: c.orgId,
      candidateId: cand.id,
      jobOpeningId: jobId,
      interviewType: text(b.interviewType) ?? "video",
      scheduledAt: scheduledAt ? new Date(scheduledAt).toISOString() : null,
      durationMin: int(b.durationMin) ?? 60,
      status: "scheduled",
      result: null,
      resultNotes: null,
      participants: [{ userId: c.user.id }],
      createdAt: now(),
    };
    D().sessions.push(s);
    res.json(sessionView(s), 201);
  });
  const RESULTS = ["pass", "fail", "cancelled", "no_show"];
  r.patch("/interview/sessions/:id", (req, res) => {
    const c = caller(req, res, "interview.interview.schedule", "interview.interview.conduct");
    if (!c) return;
    const s = visibleSessions(c).find((x) => x.id === req.params.id);
    if (!s) return notFound(res, "Interview session");
    const b = req.body ?? {};
    if (b.status !== undefined && !["scheduled", "in_progress", "completed", "cancelled"].includes(b.status)) return bad(res, "status is not a session status");
    if (b.result !== undefined && b.result !== null && !RESULTS.includes(b.result)) return bad(res, "result is not a session result");
    if (b.status !== undefined) s.status = b.status;
    if (b.result !== undefined) s.result = b.result;
    if ("resultNotes" in b) s.resultNotes = text(b.resultNotes);
    res.json(sessionView(s));
  });
  const sessionEvaluations = (c: Caller) => {
    const ids = new Set(visibleSessions(c).map((s) => s.id));
    return D().evaluations.filter((e) => ids.has(e.sessionId) || e.evaluatorId === c.user.id);
  };
  r.get("/interview/evaluations/pending", (req, res) => {
    const c = caller(req, res, "interview.interview.view", "interview.interview.evaluate");
    if (c)
      res.json(
        sessionEvaluations(c)
          .filter((e) => e.status === "ai_generated" || e.status === "pending")
          .map(evaluationView),
      );
  });
  r.get("/interview/evaluations/mine", (req, res) => {
    const c = caller(req, res);
    if (c)
      res.json(
        D()
          .evaluations.filter((e) => e.evaluatorId === c.user.id)
          .map(evaluationView),
      );
  });
  r.get("/interview/sessions/:id/evaluations", (req, res) => {
    const c = caller(req, res, "interview.interview.view", "interview.interview.evaluate");
    if (!c) return;
    if (!visibleSessions(c).some((s) => s.id === req.params.id)) return notFound(res, "Interview session");
    res.json(
      D()
        .evaluations.filter((e) => e.sessionId === req.params.id)
        .map(evaluationView),
    );
  });

  // Templates.
  const templateFields = (b: Record<string, any>) => {
    const questions = (Array.isArray(b.questions) ? b.questions : [])
      .filter((q: any) => typeof q?.question === "string" && q.question.trim())
      .map((q: any, i: number) => ({
        question: q.question.trim(),
        category: text(q.category) ?? "general",
        sortOrder: typeof q.sortOrder === "number" ? q.sortOrder : i,
      }))
      .sort((a: { sortOrder: number }, b: { sortOrder: number }) => a.sortOrder - b.sortOrder);
    const cfg = b.config ?? {};
    return {
      name: text(b.name),
      description: text(b.description),
      questions,
      config: {
        difficulty: ["easy", "medium", "hard"].includes(cfg.difficulty) ? cfg.difficulty : "medium",
        duration: Math.max(5, int(cfg.duration) ?? 60),
        categories: list(cfg.categories),
      },
    };
  };
  r.get("/interview/templates", (req, res) => {
    const c = caller(req, res, "interview.template.view");
    if (c) res.json(D().templates.filter((t) => t.organisationId === c.orgId));
  });
  r.post("/interview/templates", (req, res) => {
    const c = caller(req, res, "interview.template.create");
    if (!c) return;
    const f = templateFields(req.body ?? {});
    if (!f.name) return bad(res, "name should not be empty");
    const t = { id: newId(), organisationId: c.orgId, createdAt: now(), ...f, name: f.name };
    D().templates.push(t);
    res.json(t, 201);
  });
  const templateOf = (c: Caller, res: Reply, id: string) => {
    const t = D().templates.find((x) => x.id === id && x.organisationId === c.orgId);
    if (!t) notFound(res, "Template");
    return t;
  };
  r.patch("/interview/templates/:id", (req, res) => {
    const c = caller(req, res, "interview.template.edit");
    const t = c && templateOf(c, res, req.params.id!);
    if (!t) return;
    const f = templateFields(req.body ?? {});
    if (!f.name) return bad(res, "name should not be empty");
    Object.assign(t, f);
    res.json(t);
  });
  r.delete("/interview/templates/:id", (req, res) => {
    const c = caller(req, res, "interview.template.delete");
    const t = c && templateOf(c, res, req.params.id!);
    if (!t) return;
    D().templates = D().templates.filter((x) => x !== t);
    res.empty(204);
  });

  // Test control: a candidate (optionally applied to a job at a stage) and a session at a given time.
  r.post("/__control/interview/candidates", (req, res) => {
    const b = req.body ?? {};
    const orgId = String(b.organisationId ?? "") || interviewData(ctx).jobs[0]!.organisationId;
    const cand: Candidate = {
      id: String(b.id ?? newId()),
      organisationId: orgId,
      name: String(b.name ?? "Candidate"),
      email: String(b.email ?? `${newId()}@example.com`).toLowerCase(),
      phone: text(b.phone),
      location: text(b.location),
      source: text(b.source),
      status: String(b.status ?? "active"),
      resumeFileId: null,
      resumeFileName: null,
      resumeText: text(b.resumeText),
      createdBy: String(b.createdBy ?? ""),
      createdAt: text(b.createdAt) ?? now(),
    };
    D().candidates.push(cand);
    if (typeof b.jobOpeningId === "string")
      D().applications.push({
        id: newId(),
        candidateId: cand.id,
        jobOpeningId: b.jobOpeningId,
        stage: String(b.stage ?? "applied"),
        createdAt: cand.createdAt,
      });
    res.json(candidateView(cand), 201);
  });
  // The main organisation's AI policy ({aiEnabled?, externalProcessingAllowed?, recruitmentAi?}, or null).
  r.post("/__control/interview/ai-policy", (req, res) => {
    const org = ctx.store.organisations.get(D().jobs[0]!.organisationId)!;
    org.aiPolicy = req.body && typeof req.body === "object" && Object.keys(req.body).length ? (req.body as Record<string, boolean>) : null;
    res.json({ aiPolicy: org.aiPolicy });
  });
  // {count}: that many more candidates, each applied to an open job, for measuring long lists.
  r.post("/__control/interview/bench", (req, res) => {
    const count = Math.min(20_000, Number(req.body?.count ?? 0) || 0);
    const d = D();
    const stages = ["applied", "screening", "shortlisted", "interview", "rejected"];
    for (let i = 0; i < count; i++) {
      const id = `c-bench-${i}`;
      d.candidates.push({
        id,
        organisationId: d.jobs[0]!.organisationId,
        name: `Bench Person ${i}`,
        email: `bench${i}@example.com`,
        phone: null,
        location: ["Berlin, Germany", "Pune, India", "Austin, TX"][i % 3]!,
        source: "bench",
        status: "active",
        resumeFileId: null,
        resumeFileName: null,
        resumeText: null,
        createdBy: "",
        createdAt: new Date(Date.now() - (i % 900) * 86_400_000).toISOString(),
      });
      d.applications.push({
        id: `a-bench-${i}`,
        candidateId: id,
        jobOpeningId: i % 2 ? "j-backend" : "j-support",
        stage: stages[i % stages.length]!,
        createdAt: now(),
      });
    }
    res.json({ candidates: d.candidates.length });
  });
  r.post("/__control/interview/sessions", (req, res) => {
    const b = req.body ?? {};
    const cand = D().candidates.find((x) => x.id === b.candidateId);
    if (!cand) return notFound(res, "Candidate");
    const s: Session = {
      id: String(b.id ?? newId()),
      organisationId: cand.organisationId,
      candidateId: cand.id,
      jobOpeningId: text(b.jobOpeningId),
      interviewType: String(b.interviewType ?? "video"),
      scheduledAt: text(b.scheduledAt),
      durationMin: int(b.durationMin) ?? 60,
      status: String(b.status ?? "scheduled"),
      result: null,
      resultNotes: null,
      participants: list(b.participantIds).map((userId) => ({ userId })),
      createdAt: now(),
    };
    D().sessions.push(s);
    res.json(sessionView(s), 201);
  });
}

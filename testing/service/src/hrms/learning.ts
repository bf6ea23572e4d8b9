// Learning: the course catalogue, training assignments (HR assigns and the assignees are told; anyone
// enrols in an optional, active course not yet theirs), assessments scored here as the percent of
// correct answers, and certifications with their expiry. Takers never receive the answer key: only
// holders of the manage right see `answerIndex`, and scoring stays on this side.
import type { Ctx, Reply } from "../context.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, reaches, reachesId, type HrCaller } from "./access.ts";
import { notifyUsers } from "./automation.ts";
import { orgDay, plusDays } from "./day.ts";
import { hrChanged } from "./events.ts";
import type { HrData } from "./records.ts";
import { hrData } from "./store.ts";

export interface Course {
  id: string;
  organisationId: string;
  title: string;
  description: string | null;
  type: "optional" | "mandatory";
  durationMinutes: number | null;
  contentUrl: string | null;
  isActive: boolean;
  createdAt: string;
}
export interface Assignment {
  id: string;
  organisationId: string;
  courseId: string;
  employeeId: string;
  status: "assigned" | "in_progress" | "completed";
  progress: number;
  dueDate: string | null;
  score: number | null;
  passed: boolean | null;
  startedAt: string | null;
  completedAt: string | null;
  createdAt: string;
}
export interface Question {
  question: string;
  options: string[];
  answerIndex: number;
}
export interface Assessment {
  id: string;
  organisationId: string;
  title: string;
  passScore: number;
  courseId: string | null;
  isActive: boolean;
  questions: Question[];
  createdAt: string;
}
export interface Attempt {
  id: string;
  organisationId: string;
  assessmentId: string;
  employeeId: string;
  answers: number[];
  score: number;
  passed: boolean;
  createdAt: string;
}
export interface Certification {
  id: string;
  organisationId: string;
  employeeId: string;
  name: string;
  issuer: string | null;
  issuedAt: string | null;
  expiresAt: string | null;
  createdAt: string;
}
export interface LearningState {
  courses: Course[];
  assignments: Assignment[];
  assessments: Assessment[];
  attempts: Attempt[];
  certifications: Certification[];
}

const DAY = /^\d{4}-\d{2}-\d{2}$/;
const STATUSES = ["assigned", "in_progress", "completed"] as const;
const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);
const invalid = (res: Reply, message: string) => res.error(400, [message], "VALIDATION_FAILED");
const day = (v: unknown) => (typeof v === "string" && DAY.test(v.slice(0, 10)) ? v.slice(0, 10) : null);
/** A course's material must be a web address: anything else would reach the takers' openers. */
const webUrl = (v: unknown): string | null | undefined => {
  const t = text(v);
  if (!t) return null;
  try {
    const u = new URL(t);
    return u.protocol === "http:" || u.protocol === "https:" ? t : undefined;
  } catch {
    return undefined;
  }
};

export function learningState(ctx: Ctx): LearningState {
  let s = ctx.store.ext.get("hrms-learning") as LearningState | undefined;
  if (!s) {
    s = { courses: [], assignments: [], assessments: [], attempts: [], certifications: [] };
    ctx.store.ext.set("hrms-learning", s);
    seedLearning(ctx, hrData(ctx), s);
  }
  return s;
}

/** The percent of questions answered with their marked option, and whether it reaches the pass score. */
export function scoreAttempt(a: Pick<Assessment, "questions" | "passScore">, answers: readonly unknown[]): { score: number; passed: boolean } {
  const right = a.questions.filter((q, i) => answers[i] === q.answerIndex).length;
  const score = a.questions.length ? Math.round((right / a.questions.length) * 100) : 0;
  return { score, passed: score >= a.passScore };
}

function seedLearning(ctx: Ctx, d: HrData, s: LearningState): void {
  const ago = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();
  for (const org of [...new Set(d.employees.map((e) => e.organisationId))]) {
    const has = (id: string) => d.employees.some((e) => e.organisationId === org && e.id === id);
    if (!["e-sam", "e-member", "e-lena", "e-greta", "e-aisha"].every(has)) continue;
    const today = orgDay(ctx, org);
    const course = (
      title: string,
      type: Course["type"],
      minutes: number | null,
      contentUrl: string | null,
      isActive = true,
      description: string | null = null,
    ) => {
      const c: Course = { id: newId(), organisationId: org, title, description, type, durationMinutes: minutes, contentUrl, isActive, createdAt: ago(200) };
      s.courses.push(c);
      return c;
    };
    const security = course("Security Awareness", "mandatory", 45, "https://learn.corvanta.test/security", true, "Phishing, passwords and safe data handling.");
    const privacy = course("Data Privacy Basics", "mandatory", 60, null, true, "What personal data we keep and why.");
    const talk = course("Effective Communication", "optional", 90, "https://learn.corvanta.test/communication");
    course("Leadership Essentials", "optional", 120, null, true, "First steps in leading a team.");
    course("Legacy Tooling", "optional", 30, null, false);
    const assign = (c: Course, who: string, status: Assignment["status"], due: number | null, more: Partial<Assignment> = {}) =>
      s.assignments.push({
        id: newId(),
        organisationId: org,
        courseId: c.id,
        employeeId: who,
        status,
        progress: status === "completed" ? 100 : status === "in_progress" ? 40 : 0,
        dueDate: due === null ? null : plusDays(today, due),
        score: null,
        passed: null,
        startedAt: status === "assigned" ? null : ago(20),
        completedAt: status === "completed" ? ago(5) : null,
        createdAt: ago(30),
        ...more,
      });
    assign(security, "e-sam", "assigned", 12);
    assign(privacy, "e-sam", "in_progress", 20);
    assign(talk, "e-sam", "completed", -10, { score: 90, passed: true });
    assign(security, "e-member", "in_progress", -1);
    assign(privacy, "e-member", "assigned", -4);
    assign(security, "e-lena", "completed", -20, { score: 100, passed: true, completedAt: ago(100) });
    assign(privacy, "e-greta", "assigned", null);
    assign(talk, "e-aisha", "in_progress", 3);

    const quiz: Assessment = {
      id: newId(),
      organisationId: org,
      title: "Security Awareness Quiz",
      passScore: 70,
      courseId: security.id,
      isActive: true,
      createdAt: ago(60),
      questions: [
        { question: "What should you do with an unexpected attachment?", options: ["Open it", "Report it", "Forward it"], answerIndex: 1 },
        { question: "Which password is strongest?", options: ["password1", "Summer2026", "correct-horse-battery-staple"], answerIndex: 2 },
        { question: "May you share customer data over personal e-mail?", options: ["Yes", "No"], answerIndex: 1 },
      ],
    };
    s.assessments.push(quiz, {
      id: newId(),
      organisationId: org,
      title: "Privacy Check",
      passScore: 50,
      courseId: privacy.id,
      isActive: false,
      createdAt: ago(90),
      questions: [{ question: "Is a work e-mail address personal data?", options: ["Yes", "No"], answerIndex: 0 }],
    });
    const attempt = (who: string, answers: number[], daysAgo: number) =>
      s.attempts.push({
        id: newId(),
        organisationId: org,
        assessmentId: quiz.id,
        employeeId: who,
        answers,
        ...scoreAttempt(quiz, answers),
        createdAt: ago(daysAgo),
      });
    attempt("e-lena", [1, 2, 1], 40);
    attempt("e-member", [0, 2, 0], 8);
    attempt("e-aisha", [1, 0, 1], 3);

    const cert = (who: string, name: string, issuer: string, issued: number, expires: number | null) =>
      s.certifications.push({
        id: newId(),
        organisationId: org,
        employeeId: who,
        name,
        issuer,
        issuedAt: plusDays(today, -issued),
        expiresAt: expires === null ? null : plusDays(today, expires),
        createdAt: ago(issued),
      });
    cert("e-sam", "Cloud Practitioner", "Cloud Academy", 700, 20);
    cert("e-sam", "First Aid at Work", "Red Cross", 30, 700);
    cert("e-lena", "Certified Scrum Master", "Scrum Alliance", 800, -10);
    cert("e-greta", "Professional in Human Resources", "HR Institute", 120, null);
  }
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const S = () => learningState(ctx);
  const D = () => hrData(ctx);
  const manage = (c: HrCaller) => holds(ctx, c, "hrms.learning.manage");
  /** Who reads others' training: the view and manage rights, inside the caller's data scope. */
  const oversees = (c: HrCaller, employeeId: string) =>
    employeeId === c.self?.id || ((manage(c) || holds(ctx, c, "hrms.learning.view")) && reachesId(D(), c, employeeId));
  const caller = (req: Parameters<typeof hrCaller>[1], res: Reply) => hrCaller(ctx, req, res, "hrms.learning.view", "hrms.learning.manage", "hrms.access");
  const denied = (res: Reply) => res.error(403, "Insufficient permissions", "FORBIDDEN");
  const person = (id: string) => {
    const e = D().employees.find((x) => x.id === id);
    return e ? { id: e.id, firstName: e.firstName, lastName: e.lastName } : null;
  };
  const courseView = (c: Course) => ({
    ...c,
    _count: {
      assignments: S().assignments.filter((a) => a.courseId === c.id).length,
      assessments: S().assessments.filter((a) => a.courseId === c.id).length,
    },
  });
  const assignmentView = (a: Assignment) => {
    const c = S().courses.find((x) => x.id === a.courseId);
    return { ...a, course: c ? { id: c.id, title: c.title, type: c.type, contentUrl: c.contentUrl } : null, employee: person(a.employeeId) };
  };
  const assessmentView = (a: Assessment, key: boolean) => ({
    ...a,
    // The answer key stays with those who author assessments; takers get the questions only.
    questions: a.questions.map((q) => (key ? q : { question: q.question, options: q.options })),
    course: a.courseId ? { title: S().courses.find((x) => x.id === a.courseId)?.title ?? null } : null,
    _count: { attempts: S().attempts.filter((x) => x.assessmentId === a.id).length },
  });
  const attemptView = ({ answers: _answers, ...a }: Attempt) => ({ ...a, employee: person(a.employeeId) });
  const certView = (x: Certification) => ({ ...x, employee: person(x.employeeId) });
  const changed = (orgId: string, tag: string, id: string) => hrChanged(ctx, orgId, `learning.${tag}`, id);

  const courseBody = (b: Record<string, unknown>, res: Reply, creating: boolean): Partial<Course> | null => {
    const out: Partial<Course> = {};
    if (creating || "title" in b) {
      const title = text(b.title);
      if (!title) return (invalid(res, "title should not be empty"), null);
      out.title = title;
    }
    if ("description" in b) out.description = text(b.description);
    if (creating || "type" in b) {
      const type = b.type ?? "optional";
      if (type !== "optional" && type !== "mandatory") return (invalid(res, "type must be one of optional, mandatory"), null);
      out.type = type;
    }
    if ("durationMinutes" in b) {
      const m = b.durationMinutes;
      if (m !== null && m !== "" && !(typeof m === "number" && Number.isInteger(m) && m >= 0))
        return (invalid(res, "durationMinutes must be a whole number of 0 or more"), null);
      out.durationMinutes = m === "" || m === null ? null : (m as number);
    }
    if ("contentUrl" in b) {
      const u = webUrl(b.contentUrl);
      if (u === undefined) return (invalid(res, "contentUrl must be an http or https address"), null);
      out.contentUrl = u;
    }
    if (!creating && "isActive" in b) out.isActive = b.isActive === true;
    return out;
  };

  r.get("/hrms/learning/courses", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    res.json(
      S()
        .courses.filter((x) => x.organisationId === c.orgId)
        .sort((a, b) => a.title.localeCompare(b.title))
        .map(courseView),
    );
  });
  r.post("/hrms/learning/courses", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.learning.manage");
    if (!c) return;
    const body = courseBody(req.body ?? {}, res, true);
    if (!body) return;
    const course = {
      id: newId(),
      organisationId: c.orgId,
      description: null,
      durationMinutes: null,
      contentUrl: null,
      isActive: true,
      createdAt: now(),
      ...body,
    } as Course;
    S().courses.push(course);
    changed(c.orgId, "course.created", course.id);
    res.json(courseView(course), 201);
  });
  r.patch("/hrms/learning/courses/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.learning.manage");
    if (!c) return;
    const course = S().courses.find((x) => x.id === req.params.id && x.organisationId === c.orgId);
    if (!course) return res.error(404, "Course not found", "NOT_FOUND");
    const body = courseBody(req.body ?? {}, res, false);
    if (!body) return;
    Object.assign(course, body);
    changed(c.orgId, "course.updated", course.id);
    res.json(courseView(course));
  });
  r.post("/hrms/learning/courses/:id/assign", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.learning.manage");
    if (!c) return;
    const course = S().courses.find((x) => x.id === req.params.id && x.organisationId === c.orgId);
    if (!course) return res.error(404, "Course not found", "NOT_FOUND");
    const b = req.body ?? {};
    const ids = Array.isArray(b.employeeIds) ? [...new Set(b.employeeIds.filter((x: unknown): x is string => typeof x === "string"))] : [];
    if (!ids.length) return invalid(res, "employeeIds should not be empty");
    const due = b.dueDate == null || b.dueDate === "" ? null : day(b.dueDate);
    if (due === null && b.dueDate != null && b.dueDate !== "") return invalid(res, "dueDate must be a day (YYYY-MM-DD)");
    const people = ids.map((id) => D().employees.find((e) => e.id === id));
    if (people.some((e) => !e || !reaches(D(), c, e))) return res.error(404, "Employee not found", "NOT_FOUND");
    const made: Assignment[] = [];
    for (const e of people) {
      // One open assignment per course and person: assigning again only moves the due date.
      const open = S().assignments.find((a) => a.courseId === course.id && a.employeeId === e!.id && a.status !== "completed");
      if (open) {
        open.dueDate = due ?? open.dueDate;
        made.push(open);
        continue;
      }
      const a: Assignment = {
        id: newId(),
        organisationId: c.orgId,
        courseId: course.id,
        employeeId: e!.id,
        status: "assigned",
        progress: 0,
        dueDate: due,
        score: null,
        passed: null,
        startedAt: null,
        completedAt: null,
        createdAt: now(),
      };
      S().assignments.push(a);
      made.push(a);
    }
    notifyUsers(
      ctx,
      c.orgId,
      people.map((e) => e!.userId).filter((u): u is string => !!u),
      {
        type: "training-assignment",
        title: "New training assigned",
        body: due ? `${course.title} · due ${due}` : course.title,
        resourceId: course.id,
        actorId: c.user.id,
      },
    );
    changed(c.orgId, "assigned", course.id);
    res.json(made.map(assignmentView), 201);
  });
  r.post("/hrms/learning/courses/:id/enroll", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    if (!c.self) return res.error(403, "You have no employee record in this organisation", "FORBIDDEN");
    const course = S().courses.find((x) => x.id === req.params.id && x.organisationId === c.orgId);
    if (!course) return res.error(404, "Course not found", "NOT_FOUND");
    if (course.type !== "optional") return res.error(409, "Only optional courses are open for enrolment", "CONFLICT");
    if (!course.isActive) return res.error(409, "This course is archived", "CONFLICT");
    if (S().assignments.some((a) => a.courseId === course.id && a.employeeId === c.self!.id))
      return res.error(409, "You are already enrolled in this course", "CONFLICT");
    const a: Assignment = {
      id: newId(),
      organisationId: c.orgId,
      courseId: course.id,
      employeeId: c.self.id,
      status: "assigned",
      progress: 0,
      dueDate: null,
      score: null,
      passed: null,
      startedAt: null,
      completedAt: null,
      createdAt: now(),
    };
    S().assignments.push(a);
    changed(c.orgId, "enrolled", a.id);
    res.json(assignmentView(a), 201);
  });

  r.get("/hrms/learning/assignments", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const q = req.query;
    res.json(
      S()
        .assignments.filter(
          (a) =>
            a.organisationId === c.orgId &&
            oversees(c, a.employeeId) &&
            (!q.get("courseId") || a.courseId === q.get("courseId")) &&
            (!q.get("employeeId") || a.employeeId === q.get("employeeId")) &&
            (!q.get("status") || a.status === q.get("status")),
        )
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map(assignmentView),
    );
  });
  r.patch("/hrms/learning/assignments/:id", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const a = S().assignments.find((x) => x.id === req.params.id && x.organisationId === c.orgId && oversees(c, x.employeeId));
    if (!a) return res.error(404, "Assignment not found", "NOT_FOUND");
    if (a.employeeId !== c.self?.id && !manage(c)) return denied(res);
    const status = req.body?.status;
    if (!STATUSES.includes(status)) return invalid(res, "status must be one of assigned, in_progress, completed");
    const at = now();
    a.status = status;
    if (status === "completed") {
      a.progress = 100;
      a.completedAt = at;
      a.startedAt ??= at;
    } else {
      a.completedAt = null;
      if (status === "in_progress") a.startedAt ??= at;
      const p = req.body?.progress;
      a.progress = typeof p === "number" && p >= 0 && p < 100 ? Math.round(p) : status === "assigned" ? 0 : Math.min(a.progress, 99);
    }
    changed(c.orgId, "assignment.updated", a.id);
    res.json(assignmentView(a));
  });

  r.get("/hrms/learning/assessments", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const courseId = req.query.get("courseId");
    const key = manage(c);
    res.json(
      S()
        .assessments.filter((a) => a.organisationId === c.orgId && (!courseId || a.courseId === courseId))
        .sort((a, b) => a.title.localeCompare(b.title))
        .map((a) => assessmentView(a, key)),
    );
  });
  r.post("/hrms/learning/assessments", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.learning.manage");
    if (!c) return;
    const b = req.body ?? {};
    const title = text(b.title);
    if (!title) return invalid(res, "title should not be empty");
    const pass = b.passScore ?? 70;
    if (typeof pass !== "number" || !(pass >= 0 && pass <= 100)) return invalid(res, "passScore must be between 0 and 100");
    const courseId = text(b.courseId);
    if (courseId && !S().courses.some((x) => x.id === courseId && x.organisationId === c.orgId)) return res.error(404, "Course not found", "NOT_FOUND");
    const qs = Array.isArray(b.questions) ? b.questions : [];
    if (!qs.length) return invalid(res, "Add at least one question.");
    const questions: Question[] = [];
    for (const q of qs) {
      const question = text(q?.question);
      const options = Array.isArray(q?.options) ? q.options.map((o: unknown) => text(o)) : [];
      if (!question || options.length < 2 || options.some((o: string | null) => !o))
        return invalid(res, "each question needs its text and at least two options");
      if (!Number.isInteger(q.answerIndex) || q.answerIndex < 0 || q.answerIndex >= options.length)
        return invalid(res, "answerIndex must point at one of the options");
      questions.push({ question, options, answerIndex: q.answerIndex });
    }
    const a: Assessment = { id: newId(), organisationId: c.orgId, title, passScore: pass, courseId, isActive: true, questions, createdAt: now() };
    S().assessments.push(a);
    changed(c.orgId, "assessment.created", a.id);
    res.json(assessmentView(a, true), 201);
  });
  r.post("/hrms/learning/assessments/:id/attempts", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    if (!c.self) return res.error(403, "You have no employee record in this organisation", "FORBIDDEN");
    const a = S().assessments.find((x) => x.id === req.params.id && x.organisationId === c.orgId);
    if (!a) return res.error(404, "Assessment not found", "NOT_FOUND");
    if (!a.isActive) return res.error(409, "This assessment is closed", "CONFLICT");
    const answers = req.body?.answers;
    if (!Array.isArray(answers) || answers.length !== a.questions.length || !answers.every((x) => Number.isInteger(x)))
      return invalid(res, "answers must hold one chosen option per question");
    const verdict = scoreAttempt(a, answers);
    const attempt: Attempt = { id: newId(), organisationId: c.orgId, assessmentId: a.id, employeeId: c.self.id, answers, ...verdict, createdAt: now() };
    S().attempts.push(attempt);
    // The course's assignment carries the latest result.
    const open = S().assignments.find((x) => x.courseId === a.courseId && x.employeeId === c.self!.id);
    if (open) Object.assign(open, verdict);
    changed(c.orgId, "attempt.created", attempt.id);
    res.json(attemptView(attempt), 201);
  });
  r.get("/hrms/learning/attempts", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const id = req.query.get("assessmentId");
    res.json(
      S()
        .attempts.filter((x) => x.organisationId === c.orgId && oversees(c, x.employeeId) && (!id || x.assessmentId === id))
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map(attemptView),
    );
  });

  r.get("/hrms/learning/certifications", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const q = req.query;
    const within = q.get("expiringWithinDays");
    const today = orgDay(ctx, c.orgId);
    const until = within !== null && /^\d+$/.test(within) ? plusDays(today, Number(within)) : null;
    res.json(
      S()
        .certifications.filter(
          (x) =>
            x.organisationId === c.orgId &&
            oversees(c, x.employeeId) &&
            (!q.get("employeeId") || x.employeeId === q.get("employeeId")) &&
            (!until || (!!x.expiresAt && x.expiresAt >= today && x.expiresAt <= until)),
        )
        .sort((a, b) => (b.issuedAt ?? "").localeCompare(a.issuedAt ?? ""))
        .map(certView),
    );
  });
  const certBody = (b: Record<string, unknown>, res: Reply, creating: boolean): Partial<Certification> | null => {
    const out: Partial<Certification> = {};
    if (creating || "name" in b) {
      const name = text(b.name);
      if (!name) return (invalid(res, "name should not be empty"), null);
      out.name = name;
    }
    if ("issuer" in b) out.issuer = text(b.issuer);
    for (const k of ["issuedAt", "expiresAt"] as const) {
      if (!(k in b)) continue;
      if (b[k] === null || b[k] === "") out[k] = null;
      else if (!(out[k] = day(b[k]))) return (invalid(res, `${k} must be a day (YYYY-MM-DD)`), null);
    }
    return out;
  };
  r.post("/hrms/learning/certifications", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const b = req.body ?? {};
    const who = text(b.employeeId) ?? c.self?.id;
    if (!who) return res.error(403, "You have no employee record in this organisation", "FORBIDDEN");
    if (who !== c.self?.id && !manage(c)) return denied(res);
    if (!reachesId(D(), c, who) && who !== c.self?.id) return res.error(404, "Employee not found", "NOT_FOUND");
    const body = certBody(b, res, true);
    if (!body) return;
    const x = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: who,
      issuer: null,
      issuedAt: null,
      expiresAt: null,
      createdAt: now(),
      ...body,
    } as Certification;
    S().certifications.push(x);
    changed(c.orgId, "certification.created", x.id);
    res.json(certView(x), 201);
  });
  r.patch("/hrms/learning/certifications/:id", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const x = S().certifications.find((y) => y.id === req.params.id && y.organisationId === c.orgId && oversees(c, y.employeeId));
    if (!x) return res.error(404, "Certification not found", "NOT_FOUND");
    if (x.employeeId !== c.self?.id && !manage(c)) return denied(res);
    const body = certBody(req.body ?? {}, res, false);
    if (!body) return;
    Object.assign(x, body);
    changed(c.orgId, "certification.updated", x.id);
    res.json(certView(x));
  });
}

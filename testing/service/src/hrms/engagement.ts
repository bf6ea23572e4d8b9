// Engagement: surveys (draft → active → closed) with their responses and aggregated results, polls
// with one vote per caller, announcements for everyone or one department, and rewards. An anonymous
// survey's answers are kept apart from who responded: the set of respondents only answers
// `responded`, and the answers carry no person, no time and no order that could lead back to one.
import type { Ctx, Reply, Request } from "../context.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, reachesId, type HrCaller } from "./access.ts";
import { notifyUsers } from "./automation.ts";
import { hrChanged } from "./events.ts";
import type { HrData } from "./records.ts";
import { hrData } from "./store.ts";

export type QuestionType = "rating" | "score" | "choice" | "text";
export interface SurveyQuestion {
  id: string;
  text: string;
  type: QuestionType;
  options: string[] | null;
}
export interface Survey {
  id: string;
  organisationId: string;
  title: string;
  description: string | null;
  type: "survey" | "pulse" | "enps";
  isAnonymous: boolean;
  status: "draft" | "active" | "closed";
  startAt: string | null;
  endAt: string | null;
  questions: SurveyQuestion[];
  createdAt: string;
}
export type Answers = Record<string, number | string>;
/** One response's answers; `userId` is null for an anonymous survey and nothing else names the person. */
export interface AnswerSet {
  surveyId: string;
  userId: string | null;
  answers: Answers;
}
export interface Poll {
  id: string;
  organisationId: string;
  question: string;
  options: Array<{ id: string; text: string }>;
  multipleChoice: boolean;
  status: "open" | "closed";
  closesAt: string | null;
  createdAt: string;
}
export interface Vote {
  pollId: string;
  userId: string;
  optionIds: string[];
}
export interface Announcement {
  id: string;
  organisationId: string;
  title: string;
  body: string;
  audience: "all" | "department";
  departmentId: string | null;
  pinned: boolean;
  publishedAt: string;
}
export interface Reward {
  id: string;
  organisationId: string;
  employeeId: string;
  badge: string | null;
  points: number;
  reason: string;
  givenAt: string;
}
export interface EngagementState {
  surveys: Survey[];
  /** Survey id → the users who responded; read only to tell a caller whether they have. */
  respondents: Map<string, Set<string>>;
  answerSets: AnswerSet[];
  polls: Poll[];
  votes: Vote[];
  announcements: Announcement[];
  rewards: Reward[];
}

const SURVEY_TYPES = ["survey", "pulse", "enps"] as const;
const QUESTION_TYPES = ["rating", "score", "choice", "text"] as const;
const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);
const invalid = (res: Reply, message: string) => res.error(400, [message], "VALIDATION_FAILED");
const instant = (v: unknown): string | null | undefined => {
  if (v == null || v === "") return null;
  if (typeof v !== "string") return undefined;
  const t = Date.parse(v);
  return Number.isNaN(t) ? undefined : new Date(t).toISOString();
};

export function engagementState(ctx: Ctx): EngagementState {
  let s = ctx.store.ext.get("hrms-engagement") as EngagementState | undefined;
  if (!s) {
    s = { surveys: [], respondents: new Map(), answerSets: [], polls: [], votes: [], announcements: [], rewards: [] };
    ctx.store.ext.set("hrms-engagement", s);
    seedEngagement(hrData(ctx), s);
  }
  return s;
}

/** Records a response: the respondent joins the survey's set; the answers go in at a random place, unnamed when anonymous. */
export function recordResponse(s: EngagementState, survey: Survey, userId: string, answers: Answers): void {
  const set = s.respondents.get(survey.id) ?? new Set<string>();
  set.add(userId);
  s.respondents.set(survey.id, set);
  const entry: AnswerSet = { surveyId: survey.id, userId: survey.isAnonymous ? null : userId, answers };
  // Appending would keep the answers in the order people responded, which the respondents' order mirrors.
  s.answerSets.splice(survey.isAnonymous ? Math.floor(Math.random() * (s.answerSets.length + 1)) : s.answerSets.length, 0, entry);
}

/** Promoters (9–10) minus detractors (0–6), in whole percent of the scores given; null without any. */
export function enpsOf(scores: readonly number[]): number | null {
  if (!scores.length) return null;
  const promoters = scores.filter((v) => v >= 9).length;
  const detractors = scores.filter((v) => v <= 6).length;
  return Math.round(((promoters - detractors) / scores.length) * 100);
}

/** The aggregated results: counts, averages, distributions and free texts per question, and the eNPS of the first score question. */
export function surveyResults(survey: Survey, sets: readonly AnswerSet[]) {
  const mine = sets.filter((x) => x.surveyId === survey.id);
  const questions = survey.questions.map((q) => {
    const given = mine.map((x) => x.answers[q.id]).filter((v) => v !== undefined);
    const out: Record<string, unknown> = { questionId: q.id, text: q.text, type: q.type, count: given.length };
    if (q.type === "rating" || q.type === "score") {
      const nums = given.filter((v): v is number => typeof v === "number");
      out.average = nums.length ? Math.round((nums.reduce((a, b) => a + b, 0) / nums.length) * 100) / 100 : null;
    }
    if (q.type === "text") out.answers = given.map(String);
    else {
      const dist: Record<string, number> = {};
      for (const v of given) dist[String(v)] = (dist[String(v)] ?? 0) + 1;
      out.distribution = dist;
    }
    return out;
  });
  const score = survey.questions.find((q) => q.type === "score");
  const enps = score ? enpsOf(mine.map((x) => x.answers[score.id]).filter((v): v is number => typeof v === "number")) : null;
  return { responseCount: mine.length, ...(enps !== null ? { enps } : {}), questions };
}

function seedEngagement(d: HrData, s: EngagementState): void {
  const ago = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();
  for (const org of [...new Set(d.employees.map((e) => e.organisationId))]) {
    const staff = d.employees.filter((e) => e.organisationId === org && e.status === "active");
    if (!["e-sam", "e-member", "e-hr", "dep-eng"].every((id) => staff.some((e) => e.id === id || e.departmentId === id))) continue;
    const q = (t: string, type: QuestionType, options: string[] | null = null): SurveyQuestion => ({ id: newId(), text: t, type, options });
    const survey = (
      title: string,
      type: Survey["type"],
      status: Survey["status"],
      started: number | null,
      questions: SurveyQuestion[],
      more: Partial<Survey> = {},
    ) => {
      const x: Survey = {
        id: newId(),
        organisationId: org,
        title,
        description: null,
        type,
        isAnonymous: true,
        status,
        startAt: started === null ? null : ago(started),
        endAt: null,
        questions,
        createdAt: ago((started ?? 0) + 2),
        ...more,
      };
      s.surveys.push(x);
      return x;
    };
    // Seeded respondents are people other than the signed-in users, so each seeded user can still respond.
    const others = staff.filter((e) => !e.userId).map((e) => `seed:${e.id}`);
    const respond = (x: Survey, n: number, answer: (i: number) => Answers) => {
      for (let i = 0; i < n; i++) recordResponse(s, x, others[i % others.length]! + (i >= others.length ? `:${i}` : ""), answer(i));
    };

    const pulse = survey("Quarterly pulse", "pulse", "active", 12, [
      q("How happy are you at work?", "rating"),
      q("How likely are you to recommend us as a place to work?", "score"),
      q("Do you have the tools you need?", "choice", ["Yes", "No"]),
      q("What should we change?", "text"),
    ]);
    const [happy, recommend, tools, change] = pulse.questions.map((x) => x.id) as [string, string, string, string];
    const texts = ["More focus time.", "Clearer priorities.", "Better coffee."];
    respond(pulse, 6, (i) => ({
      [happy]: [4, 5, 3, 4, 4, 2][i]!,
      [recommend]: [9, 10, 7, 8, 6, 9][i]!,
      [tools]: i % 3 ? "Yes" : "No",
      ...(i < 3 ? { [change]: texts[i]! } : {}),
    }));

    const enps = survey("Employee NPS", "enps", "closed", 70, [q("How likely are you to recommend working here?", "score")], { endAt: ago(40) });
    const enpsQ = enps.questions[0]!.id;
    respond(enps, 8, (i) => ({ [enpsQ]: [10, 9, 8, 6, 9, 7, 3, 10][i]! }));

    const onboarding = survey("Onboarding experience", "survey", "closed", 130, [q("How was your first week?", "rating"), q("Anything we missed?", "text")], {
      isAnonymous: false,
      endAt: ago(100),
    });
    respond(onboarding, 3, (i) => ({ [onboarding.questions[0]!.id]: [5, 4, 4][i]! }));
    const sam = staff.find((e) => e.id === "e-sam")?.userId;
    if (sam) recordResponse(s, onboarding, sam, { [onboarding.questions[0]!.id]: 4, [onboarding.questions[1]!.id]: "A buddy for the first week." });
    survey("Hybrid work preferences", "survey", "draft", null, [q("Which days do you prefer in the office?", "text")]);
    survey("Team offsite ideas", "survey", "active", 3, [q("Where should we go?", "choice", ["Mountains", "Seaside", "City"])], { isAnonymous: false });

    const poll = (question: string, options: string[], multipleChoice: boolean, status: Poll["status"], created: number, closesIn: number | null) => {
      const p: Poll = {
        id: newId(),
        organisationId: org,
        question,
        options: options.map((t) => ({ id: newId(), text: t })),
        multipleChoice,
        status,
        closesAt: closesIn === null ? null : new Date(Date.now() + closesIn * 86_400_000).toISOString(),
        createdAt: ago(created),
      };
      s.polls.push(p);
      return p;
    };
    const vote = (p: Poll, picks: number[][]) =>
      picks.forEach((ix, i) => s.votes.push({ pollId: p.id, userId: others[i % others.length]!, optionIds: ix.map((k) => p.options[k]!.id) }));
    vote(poll("Which day suits the team lunch?", ["Tuesday", "Thursday", "Friday"], false, "open", 4, 5), [[0], [1], [1], [2], [1]]);
    vote(poll("Which perks matter most?", ["Gym", "Learning budget", "Extra leave"], true, "open", 20, null), [[0, 1], [1, 2], [1]]);
    vote(poll("Office plant names", ["Fern Gully", "Leafy"], false, "open", 40, -2), [[0], [1], [0]]);
    vote(poll("Holiday party theme", ["Retro", "Masquerade"], false, "closed", 150, null), [[0], [0], [1]]);

    const announce = (title: string, body: string, audience: Announcement["audience"], departmentId: string | null, pinned: boolean, days: number) =>
      s.announcements.push({ id: newId(), organisationId: org, title, body, audience, departmentId, pinned, publishedAt: ago(days) });
    announce("Welcome to the new intranet", "Everything HR now lives in one place.", "all", null, true, 60);
    announce("Office closed on Friday", "The building is being rewired; work from home.", "all", null, false, 2);
    announce("Engineering all-hands", "Thursday 15:00 in the big room.", "department", "dep-eng", false, 5);
    announce("People team offsite", "Agenda in the shared drive.", "department", "dep-people", true, 10);

    const reward = (who: string, badge: string | null, points: number, reason: string, days: number) =>
      s.rewards.push({ id: newId(), organisationId: org, employeeId: who, badge, points, reason, givenAt: ago(days) });
    reward("e-sam", "star_performer", 100, "Shipped the release a week early.", 5);
    reward("e-sam", "team_player", 50, "Covered the on-call rota.", 45);
    reward("e-member", "mentor", 50, "Onboarded two new engineers.", 20);
    reward("e-lena", "innovator", 75, "Proposed the new review flow.", 80);
    reward("e-aisha", null, 25, "Great customer feedback.", 200);
  }
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const S = () => engagementState(ctx);
  const D = () => hrData(ctx);
  const manage = (c: HrCaller) => holds(ctx, c, "hrms.engagement.manage");
  const caller = (req: Request, res: Reply) => hrCaller(ctx, req, res, "hrms.engagement.view", "hrms.engagement.manage", "hrms.access");
  const managing = (req: Request, res: Reply) => hrCaller(ctx, req, res, "hrms.engagement.manage");
  const changed = (orgId: string, tag: string, id: string) => hrChanged(ctx, orgId, `engagement.${tag}`, id);
  const usersOf = (orgId: string, departmentId: string | null, except: string) =>
    D()
      .employees.filter((e) => e.organisationId === orgId && e.status === "active" && (!departmentId || e.departmentId === departmentId))
      .map((e) => e.userId)
      .filter((u): u is string => !!u && u !== except);
  const person = (id: string) => {
    const e = D().employees.find((x) => x.id === id);
    return e ? { id: e.id, firstName: e.firstName, lastName: e.lastName } : null;
  };
  const isOpen = (x: Survey, at = Date.now()) => x.status === "active" && (!x.startAt || Date.parse(x.startAt) <= at) && (!x.endAt || Date.parse(x.endAt) > at);
  const surveyView = (x: Survey, userId: string) => ({
    ...x,
    responded: !!S().respondents.get(x.id)?.has(userId),
    _count: { responses: S().respondents.get(x.id)?.size ?? 0 },
  });
  const pollClosed = (p: Poll) => p.status !== "open" || (!!p.closesAt && Date.parse(p.closesAt) <= Date.now());
  const pollView = (p: Poll, userId: string) => {
    const votes = S().votes.filter((v) => v.pollId === p.id);
    const options = p.options.map((o) => ({ ...o, votes: votes.filter((v) => v.optionIds.includes(o.id)).length }));
    return {
      ...p,
      options,
      totalVotes: options.reduce((n, o) => n + o.votes, 0),
      voted: votes.some((v) => v.userId === userId),
    };
  };

  r.get("/hrms/engagement/surveys", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const q = req.query;
    const self = q.get("self") === "true";
    const all = manage(c);
    res.json(
      S()
        .surveys.filter(
          (x) =>
            x.organisationId === c.orgId &&
            // Drafts are the authors'; "open to me" is what is running or what I answered.
            (self ? x.status === "active" || (x.status === "closed" && !!S().respondents.get(x.id)?.has(c.user.id)) : all || x.status !== "draft") &&
            (!q.get("status") || x.status === q.get("status")) &&
            (!q.get("type") || x.type === q.get("type")),
        )
        .sort((a, b) => (b.startAt ?? b.createdAt).localeCompare(a.startAt ?? a.createdAt))
        .map((x) => surveyView(x, c.user.id)),
    );
  });
  r.post("/hrms/engagement/surveys", (req, res) => {
    const c = managing(req, res);
    if (!c) return;
    const b = req.body ?? {};
    const title = text(b.title);
    if (!title) return invalid(res, "title should not be empty");
    const type = b.type ?? "survey";
    if (!SURVEY_TYPES.includes(type)) return invalid(res, "type must be one of survey, pulse, enps");
    const startAt = instant(b.startAt);
    const endAt = instant(b.endAt);
    if (startAt === undefined || endAt === undefined) return invalid(res, "startAt and endAt must be dates");
    const questions: SurveyQuestion[] = [];
    for (const raw of Array.isArray(b.questions) ? b.questions : []) {
      const qt = text(raw?.text);
      if (!qt) continue;
      const qtype = raw?.type ?? "rating";
      if (!QUESTION_TYPES.includes(qtype)) return invalid(res, "question type must be one of rating, score, choice, text");
      let options: string[] | null = null;
      if (qtype === "choice") {
        options = (Array.isArray(raw.options) ? raw.options : []).map(text).filter((o: string | null): o is string => !!o);
        if (options!.length < 2) return invalid(res, "a choice question needs at least two options");
      }
      questions.push({ id: newId(), text: qt, type: qtype, options });
    }
    if (!questions.length) return invalid(res, "questions should not be empty");
    const x: Survey = {
      id: newId(),
      organisationId: c.orgId,
      title,
      description: text(b.description),
      type,
      isAnonymous: b.isAnonymous !== false,
      status: "draft",
      startAt,
      endAt,
      questions,
      createdAt: now(),
    };
    S().surveys.push(x);
    changed(c.orgId, "survey.created", x.id);
    res.json(surveyView(x, c.user.id), 201);
  });
  r.patch("/hrms/engagement/surveys/:id/status", (req, res) => {
    const c = managing(req, res);
    if (!c) return;
    const x = S().surveys.find((y) => y.id === req.params.id && y.organisationId === c.orgId);
    if (!x) return res.error(404, "Survey not found", "NOT_FOUND");
    const to = req.body?.status;
    if (to !== "active" && to !== "closed") return invalid(res, "status must be one of active, closed");
    if (to === "active" && x.status !== "draft") return res.error(409, "Only a draft survey can be published", "CONFLICT");
    if (to === "closed" && x.status !== "active") return res.error(409, "Only an active survey can be closed", "CONFLICT");
    x.status = to;
    if (to === "active") {
      // A survey runs from its publication unless it was given a start.
      x.startAt ??= now();
      notifyUsers(ctx, c.orgId, usersOf(c.orgId, null, c.user.id), {
        type: "survey",
        title: "New survey",
        body: x.title,
        resourceId: x.id,
        actorId: c.user.id,
      });
    }
    changed(c.orgId, "survey.updated", x.id);
    res.json(surveyView(x, c.user.id));
  });
  r.post("/hrms/engagement/surveys/:id/responses", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const x = S().surveys.find((y) => y.id === req.params.id && y.organisationId === c.orgId);
    if (!x || (x.status === "draft" && !manage(c))) return res.error(404, "Survey not found", "NOT_FOUND");
    if (!isOpen(x)) return res.error(409, "This survey is not open for responses", "CONFLICT");
    if (S().respondents.get(x.id)?.has(c.user.id)) return res.error(409, "You have already responded to this survey", "CONFLICT");
    const given = req.body?.answers;
    if (!given || typeof given !== "object" || Array.isArray(given)) return invalid(res, "answers must map question ids to answers");
    const answers: Answers = {};
    for (const [id, v] of Object.entries(given as Record<string, unknown>)) {
      const q = x.questions.find((y) => y.id === id);
      if (!q) return invalid(res, "answers name a question this survey does not have");
      if (v === null || v === "") continue;
      const top = q.type === "rating" ? 5 : 10;
      if (q.type === "rating" || q.type === "score") {
        if (!(typeof v === "number" && Number.isInteger(v) && v >= 0 && v <= top))
          return invalid(res, `${q.text}: answer with a whole number from 0 to ${top}`);
        answers[id] = v;
      } else if (q.type === "choice") {
        if (typeof v !== "string" || !q.options?.includes(v)) return invalid(res, `${q.text}: answer with one of its options`);
        answers[id] = v;
      } else {
        const t = text(v);
        if (t) answers[id] = t;
      }
    }
    recordResponse(S(), x, c.user.id, answers);
    // Anonymous or not, the reply and the change notice name the survey only.
    changed(c.orgId, "survey.responded", x.id);
    res.json(surveyView(x, c.user.id), 201);
  });
  r.get("/hrms/engagement/surveys/:id/results", (req, res) => {
    const c = managing(req, res);
    if (!c) return;
    const x = S().surveys.find((y) => y.id === req.params.id && y.organisationId === c.orgId);
    if (!x) return res.error(404, "Survey not found", "NOT_FOUND");
    res.json(surveyResults(x, S().answerSets));
  });

  r.get("/hrms/engagement/polls", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    res.json(
      S()
        .polls.filter((p) => p.organisationId === c.orgId)
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map((p) => pollView(p, c.user.id)),
    );
  });
  r.post("/hrms/engagement/polls", (req, res) => {
    const c = managing(req, res);
    if (!c) return;
    const b = req.body ?? {};
    const question = text(b.question);
    if (!question) return invalid(res, "question should not be empty");
    const options = (Array.isArray(b.options) ? b.options : []).map(text).filter((o: string | null): o is string => !!o);
    if (options.length < 2) return invalid(res, "a poll needs at least two options");
    const closesAt = instant(b.closesAt);
    if (closesAt === undefined) return invalid(res, "closesAt must be a date");
    const p: Poll = {
      id: newId(),
      organisationId: c.orgId,
      question,
      options: options.map((t: string) => ({ id: newId(), text: t })),
      multipleChoice: b.multipleChoice === true,
      status: "open",
      closesAt,
      createdAt: now(),
    };
    S().polls.push(p);
    notifyUsers(ctx, c.orgId, usersOf(c.orgId, null, c.user.id), { type: "poll", title: "New poll", body: question, resourceId: p.id, actorId: c.user.id });
    changed(c.orgId, "poll.created", p.id);
    res.json(pollView(p, c.user.id), 201);
  });
  r.post("/hrms/engagement/polls/:id/votes", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const p = S().polls.find((y) => y.id === req.params.id && y.organisationId === c.orgId);
    if (!p) return res.error(404, "Poll not found", "NOT_FOUND");
    if (pollClosed(p)) return res.error(409, "This poll is closed", "CONFLICT");
    if (S().votes.some((v) => v.pollId === p.id && v.userId === c.user.id)) return res.error(409, "You have already voted in this poll", "CONFLICT");
    const raw = req.body?.optionIds;
    const ids = Array.isArray(raw) ? [...new Set(raw)] : [];
    if (!ids.length || !ids.every((id) => p.options.some((o) => o.id === id))) return invalid(res, "optionIds must name options of this poll");
    if (ids.length > 1 && !p.multipleChoice) return invalid(res, "This poll takes a single option");
    S().votes.push({ pollId: p.id, userId: c.user.id, optionIds: ids as string[] });
    changed(c.orgId, "poll.voted", p.id);
    res.json(pollView(p, c.user.id), 201);
  });
  r.post("/hrms/engagement/polls/:id/close", (req, res) => {
    const c = managing(req, res);
    if (!c) return;
    const p = S().polls.find((y) => y.id === req.params.id && y.organisationId === c.orgId);
    if (!p) return res.error(404, "Poll not found", "NOT_FOUND");
    p.status = "closed";
    changed(c.orgId, "poll.closed", p.id);
    res.json(pollView(p, c.user.id));
  });

  r.get("/hrms/engagement/announcements", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const all = manage(c);
    res.json(
      S()
        .announcements.filter(
          (a) => a.organisationId === c.orgId && (a.audience === "all" || all || (!!c.self?.departmentId && a.departmentId === c.self.departmentId)),
        )
        .sort((a, b) => Number(b.pinned) - Number(a.pinned) || b.publishedAt.localeCompare(a.publishedAt)),
    );
  });
  r.post("/hrms/engagement/announcements", (req, res) => {
    const c = managing(req, res);
    if (!c) return;
    const b = req.body ?? {};
    const title = text(b.title);
    const body = text(b.body);
    if (!title) return invalid(res, "title should not be empty");
    if (!body) return invalid(res, "body should not be empty");
    const audience = b.audience ?? "all";
    if (audience !== "all" && audience !== "department") return invalid(res, "audience must be one of all, department");
    let departmentId: string | null = null;
    if (audience === "department") {
      departmentId = text(b.departmentId);
      if (!departmentId) return invalid(res, "departmentId should not be empty");
      if (!D().departments.some((x) => x.id === departmentId && x.organisationId === c.orgId)) return res.error(404, "Department not found", "NOT_FOUND");
    }
    const a: Announcement = {
      id: newId(),
      organisationId: c.orgId,
      title,
      body,
      audience,
      departmentId,
      pinned: b.pinned === true,
      publishedAt: now(),
    };
    S().announcements.push(a);
    notifyUsers(ctx, c.orgId, usersOf(c.orgId, departmentId, c.user.id), { type: "announcement", title, body, resourceId: a.id, actorId: c.user.id });
    changed(c.orgId, "announcement.created", a.id);
    res.json(a, 201);
  });

  r.get("/hrms/engagement/rewards", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const who = req.query.get("employeeId");
    res.json(
      S()
        .rewards.filter((x) => x.organisationId === c.orgId && (!who || x.employeeId === who))
        .sort((a, b) => b.givenAt.localeCompare(a.givenAt))
        .map(({ employeeId, ...x }) => ({ ...x, employee: person(employeeId) })),
    );
  });
  r.post("/hrms/engagement/rewards", (req, res) => {
    const c = managing(req, res);
    if (!c) return;
    const b = req.body ?? {};
    const who = text(b.employeeId);
    if (!who) return invalid(res, "employeeId should not be empty");
    if (!reachesId(D(), c, who)) return res.error(404, "Employee not found", "NOT_FOUND");
    const reason = text(b.reason);
    if (!reason) return invalid(res, "reason should not be empty");
    const points = b.points ?? 50;
    if (!(typeof points === "number" && Number.isInteger(points) && points >= 0)) return invalid(res, "points must be a whole number of 0 or more");
    const x: Reward = { id: newId(), organisationId: c.orgId, employeeId: who, badge: text(b.badge), points, reason, givenAt: now() };
    S().rewards.push(x);
    const userId = D().employees.find((e) => e.id === who)?.userId;
    if (userId && userId !== c.user.id)
      notifyUsers(ctx, c.orgId, [userId], { type: "employee-reward", title: "You received a reward", body: reason, resourceId: x.id, actorId: c.user.id });
    changed(c.orgId, "reward.created", x.id);
    const { employeeId, ...shown } = x;
    res.json({ ...shown, employee: person(employeeId) }, 201);
  });
}

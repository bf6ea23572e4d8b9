// The AI interviewer of a session: its questions and the candidate's answers, its state, the media
// room it runs in, the evaluation it writes from the answers, the integrity signals captured on the
// candidate's side, and the voice it speaks with (a WAV whose loudness follows the letters). Test
// controls stand in for the candidate and the AI.
import type { Ctx, Reply, Request } from "../context.ts";
import type { Evaluation, Session } from "../interview-seed.ts";
import { newId, now } from "../store.ts";
import { signMediaToken } from "../media/token.ts";
import { tables } from "./files.ts";
import { storageOf } from "./storage.ts";
import { interviewCaller, interviewData, sessionOfCaller, type Caller } from "./interview.ts";

export interface AiItem {
  question: string;
  answer: string | null;
  sortOrder: number;
}
export interface IntegrityEvent {
  id: string;
  type: string;
  offsetMs: number;
  durationMs: number | null;
  severity: string;
  confidence: number | null;
  metadata: { direction: string | null; faceCount: number | null };
}
interface AiSession {
  state: string;
  transcript: AiItem[];
  integrity: { events: IntegrityEvent[]; monitoringStatus: string } | null;
}

export const DEFAULT_QUESTIONS = [
  "Tell me about yourself and the work you are proudest of.",
  "Describe a hard problem you solved and how you approached it.",
  "Why does this role interest you?",
];

const SEVERITIES = ["low", "medium", "high"];

/** AI interview records by session id; a completed seeded session carries integrity signals. */
export function aiInterviews(ctx: Ctx): Map<string, AiSession> {
  let m = ctx.store.ext.get("ai-interview") as Map<string, AiSession> | undefined;
  if (!m) {
    m = new Map();
    const ev = (
      type: string,
      offsetMs: number,
      durationMs: number | null,
      severity: string,
      confidence: number,
      direction: string | null = null,
      faceCount: number | null = null,
    ): IntegrityEvent => ({ id: newId(), type, offsetMs, durationMs, severity, confidence, metadata: { direction, faceCount } });
    m.set("s-done", {
      state: "ended",
      transcript: [{ question: DEFAULT_QUESTIONS[0]!, answer: "I design tools for product teams.", sortOrder: 0 }],
      integrity: {
        monitoringStatus: "active",
        events: [
          ev("GAZE_DEVIATION", 65_000, 2_400, "low", 0.72, "left"),
          ev("MULTIPLE_FACES", 185_000, 4_000, "high", 0.91, null, 2),
          ev("FACE_NOT_DETECTED", 3_725_000, 12_500, "medium", 0.8),
        ],
      },
    });
    ctx.store.ext.set("ai-interview", m);
  }
  return m;
}

const isAnswered = (i: AiItem) => typeof i.answer === "string" && i.answer.trim() !== "";

export function currentItem(a: AiSession): AiItem | undefined {
  return [...a.transcript].sort((x, y) => x.sortOrder - y.sortOrder).find((i) => !isAnswered(i));
}

export function integritySummary(events: IntegrityEvent[], monitoringStatus: string) {
  const n = (...types: string[]) => events.filter((e) => types.includes(e.type)).length;
  return {
    totalEvents: events.length,
    faceMissingEvents: n("FACE_NOT_DETECTED"),
    multipleFaceEvents: n("MULTIPLE_FACES"),
    gazeDeviationEvents: n("GAZE_DEVIATION", "REPEATED_GAZE_DEVIATION"),
    extendedOffscreenEvents: n("EXTENDED_OFFSCREEN_ATTENTION"),
    deviceEvents: n("DEVICE_DETECTION"),
    personEvents: n("PERSON_DETECTION"),
    reviewRecommended: events.some((e) => e.severity === "high"),
    monitoringStatus,
  };
}

/** Scores that follow from the answers alone: coverage of the questions and how much was said. */
export function scoreAnswers(items: AiItem[]): Pick<
  Evaluation,
  "technicalScore" | "communicationScore" | "problemSolvingScore" | "cultureFitScore" | "overallScore" | "recommendation" | "comments"
> & {
  followUps: string[];
} {
  const answered = items.filter(isAnswered);
  const coverage = items.length ? answered.length / items.length : 0;
  const words = answered.reduce((n, i) => n + i.answer!.trim().split(/\s+/).length, 0);
  const cap = (x: number) => Math.max(0, Math.min(100, Math.round(x)));
  const technicalScore = cap(40 + 40 * coverage + Math.min(20, words / 5));
  const communicationScore = cap(50 + Math.min(40, words / 2));
  const problemSolvingScore = cap(45 + 45 * coverage);
  const cultureFitScore = cap(60 + Math.min(30, answered.length * 5));
  const overallScore = cap((technicalScore + communicationScore + problemSolvingScore + cultureFitScore) / 4);
  return {
    technicalScore,
    communicationScore,
    problemSolvingScore,
    cultureFitScore,
    overallScore,
    recommendation: overallScore >= 75 ? "Strong hire" : overallScore >= 60 ? "Hire" : "No hire",
    comments: `The candidate answered ${answered.length} of ${items.length} questions in ${words} words.`,
    followUps: items
      .filter((i) => !isAnswered(i))
      .map((i) => i.question)
      .concat(answered.length ? ["Ask for a concrete example from the first answer."] : []),
  };
}

const RATE = 16_000;
export const MS_PER_CHAR = 60;

/** 16-bit mono WAV, 60 ms a character: a voiced burst for each letter or digit, silence for blanks. */
export function speechWav(text: string): Buffer {
  const per = (RATE * MS_PER_CHAR) / 1000;
  const samples = new Int16Array(per * text.length);
  for (let c = 0; c < text.length; c++) {
    const ch = text[c]!;
    if (/\s/.test(ch)) continue;
    // Vowels louder than consonants, each letter its own pitch, so the level moves as it would.
    const loud = /[aeiou]/i.test(ch) ? 0.6 : /[a-z0-9]/i.test(ch) ? 0.35 : 0.1;
    const f0 = 110 + (ch.toLowerCase().charCodeAt(0) % 26) * 6;
    for (let i = 0; i < per; i++) {
      const t = i / RATE;
      const env = Math.sin((Math.PI * i) / per);
      const v = Math.sin(2 * Math.PI * f0 * t) + 0.5 * Math.sin(4 * Math.PI * f0 * t) + 0.25 * Math.sin(6 * Math.PI * f0 * t);
      samples[c * per + i] = Math.round(env * loud * (v / 1.75) * 32767);
    }
  }
  const data = Buffer.from(samples.buffer);
  const h = Buffer.alloc(44);
  h.write("RIFF", 0);
  h.writeUInt32LE(36 + data.length, 4);
  h.write("WAVEfmt ", 8);
  h.writeUInt32LE(16, 16);
  h.writeUInt16LE(1, 20);
  h.writeUInt16LE(1, 22);
  h.writeUInt32LE(RATE, 24);
  h.writeUInt32LE(RATE * 2, 28);
  h.writeUInt16LE(2, 32);
  h.writeUInt16LE(16, 34);
  h.write("data", 36);
  h.writeUInt32LE(data.length, 40);
  return Buffer.concat([h, data]);
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => interviewData(ctx);
  const A = () => aiInterviews(ctx);
  const notFound = (res: Reply) => res.error(404, "Interview session not found", "NOT_FOUND");
  const notStarted = (res: Reply) => res.error(409, "The AI interview has not started", "CONFLICT");

  /** The visible session of the path, with the caller holding one of `wanted`. */
  const sessionFor = (req: Request, res: Reply, ...wanted: string[]): { c: Caller; s: Session } | undefined => {
    const c = interviewCaller(ctx, req, res, ...wanted);
    if (!c) return undefined;
    const s = D().sessions.find((x) => x.id === req.params.id && x.organisationId === c.orgId && (!c.own || sessionOfCaller(ctx, c, x)));
    if (!s) {
      notFound(res);
      return undefined;
    }
    return { c, s };
  };
  const stateView = (a: AiSession) => {
    const q = currentItem(a);
    return { state: a.state, currentQuestion: q ? { question: q.question } : null };
  };
  const evaluate = (s: Session, a: AiSession): Evaluation => {
    const sc = scoreAnswers(a.transcript);
    const { followUps, ...scores } = sc;
    const old = D().evaluations.find((e) => e.sessionId === s.id && e.source === "ai");
    const e: Evaluation = {
      id: old?.id ?? newId(),
      sessionId: s.id,
      evaluatorId: null,
      source: "ai",
      status: "ai_generated",
      ...scores,
      aiMetadata: { suggestedFollowUps: followUps },
      createdAt: now(),
    };
    D().evaluations = D().evaluations.filter((x) => x !== old);
    D().evaluations.push(e);
    return e;
  };

  r.post("/interview/sessions/:id/ai/start", (req, res) => {
    const f = sessionFor(req, res, "interview.interview.conduct");
    if (!f) return;
    const a = A().get(f.s.id);
    if (a?.transcript.length && f.s.status === "in_progress") return res.json(stateView(a));
    const template = D().templates.find((t) => t.id === (f.s as Session & { templateId?: string }).templateId && t.organisationId === f.c.orgId);
    const questions = template?.questions.length ? template.questions.map((q) => q.question) : DEFAULT_QUESTIONS;
    const fresh: AiSession = {
      state: "in_progress",
      transcript: questions.map((question, sortOrder) => ({ question, answer: null, sortOrder })),
      integrity: a?.integrity ?? null,
    };
    A().set(f.s.id, fresh);
    f.s.status = "in_progress";
    res.json(stateView(fresh));
  });
  r.post("/interview/sessions/:id/ai/join", (req, res) => {
    const f = sessionFor(req, res, "interview.interview.conduct", "interview.interview.view");
    if (!f) return;
    const name = `${f.c.user.firstName} ${f.c.user.lastName}`.trim();
    res.json({
      roomId: f.s.id,
      userId: f.c.user.id,
      token: signMediaToken({ room: f.s.id, user: f.c.user.id, name, iat: Date.now(), exp: Date.now() + 3_600_000 }),
    });
  });
  r.get("/interview/sessions/:id/ai/transcript", (req, res) => {
    const f = sessionFor(req, res, "interview.interview.view", "interview.interview.conduct");
    if (f) res.json(A().get(f.s.id)?.transcript ?? []);
  });
  r.get("/interview/sessions/:id/ai/state", (req, res) => {
    const f = sessionFor(req, res, "interview.interview.view", "interview.interview.conduct");
    if (!f) return;
    const a = A().get(f.s.id);
    res.json(a ? stateView(a) : { state: "not_started", currentQuestion: null });
  });
  const ACTIONS: Record<string, string> = { pause: "paused", resume: "in_progress", end: "ended" };
  r.post("/interview/sessions/:id/ai/action", (req, res) => {
    const f = sessionFor(req, res, "interview.interview.conduct");
    if (!f) return;
    const action = String(req.body?.action ?? "");
    if (!ACTIONS[action]) return res.error(400, ["action must be one of pause, resume, end"], "VALIDATION");
    const a = A().get(f.s.id);
    if (!a) return notStarted(res);
    if (a.state === "ended") return res.error(409, "The AI interview has ended", "CONFLICT");
    a.state = ACTIONS[action]!;
    if (action === "end") {
      f.s.status = "completed";
      // The service evaluates what was captured as soon as the interview ends, unless an AI
      // evaluation exists already (it may carry a reviewer's overrides).
      if (a.transcript.some(isAnswered) && !D().evaluations.some((e) => e.sessionId === f.s.id && e.source === "ai")) evaluate(f.s, a);
    }
    res.json(stateView(a));
  });
  r.post("/interview/sessions/:id/ai/evaluate", (req, res) => {
    const f = sessionFor(req, res, "interview.interview.evaluate");
    if (!f) return;
    const a = A().get(f.s.id);
    if (!a?.transcript.some(isAnswered)) return res.error(400, ["No answers have been captured yet"], "VALIDATION");
    res.json(evaluate(f.s, a), 201);
  });
  r.post("/interview/evaluations/:id/review", (req, res) => {
    const c = interviewCaller(ctx, req, res, "interview.interview.edit-evaluation");
    if (!c) return;
    const e = D().evaluations.find((x) => x.id === req.params.id);
    const s = e && D().sessions.find((x) => x.id === e.sessionId && x.organisationId === c.orgId && (!c.own || sessionOfCaller(ctx, c, x)));
    if (!e || !s) return res.error(404, "Evaluation not found", "NOT_FOUND");
    const b = req.body ?? {};
    const keys = ["technicalScore", "communicationScore", "problemSolvingScore", "cultureFitScore", "overallScore"] as const;
    for (const k of keys) {
      if (b[k] === undefined || b[k] === null) continue;
      if (typeof b[k] !== "number" || !(b[k] >= 0 && b[k] <= 100)) return res.error(400, [`${k} must be between 0 and 100`], "VALIDATION");
    }
    for (const k of keys) if (typeof b[k] === "number") e[k] = b[k];
    if (typeof b.recommendation === "string") e.recommendation = b.recommendation;
    if (typeof b.comments === "string") e.comments = b.comments;
    e.status = "reviewed";
    e.evaluatorId = c.user.id;
    res.json(e);
  });
  const integrityView = (a: AiSession | undefined) =>
    a?.integrity
      ? { summary: integritySummary(a.integrity.events, a.integrity.monitoringStatus), events: [...a.integrity.events].sort((x, y) => x.offsetMs - y.offsetMs) }
      : { summary: null, events: [] };
  r.get("/interview/sessions/:id/integrity", (req, res) => {
    const f = sessionFor(req, res, "interview.interview.view", "interview.candidate.view");
    if (f) res.json(integrityView(A().get(f.s.id)));
  });
  r.delete("/interview/sessions/:id/integrity", (req, res) => {
    const f = sessionFor(req, res, "interview.candidate.delete");
    if (!f) return;
    const a = A().get(f.s.id);
    if (a) a.integrity = null;
    res.json(integrityView(a));
  });
  r.post("/ai/interview/speak", (req, res) => {
    if (!ctx.auth.require(req, res)) return;
    const text = typeof req.body?.text === "string" ? req.body.text.trim() : "";
    if (!text) return res.error(400, ["text should not be empty"], "VALIDATION");
    if (text.length > 4000) return res.error(400, ["text must be at most 4000 characters"], "VALIDATION");
    res.json({ audioBase64: speechWav(text).toString("base64"), mimeType: "audio/wav" });
  });

  // Test controls: the candidate's answers, the AI's state, integrity signals and the candidate's media token.
  const controlled = (res: Reply, sessionId: unknown): [Session, AiSession] | undefined => {
    const s = D().sessions.find((x) => x.id === String(sessionId ?? ""));
    if (!s) return void notFound(res);
    let a = A().get(s.id);
    if (!a) A().set(s.id, (a = { state: "not_started", transcript: [], integrity: null }));
    return [s, a];
  };
  // {sessionId, answer}: answers the current question.
  r.post("/__control/ai-interview/answer", (req, res) => {
    const f = controlled(res, req.body?.sessionId);
    if (!f) return;
    const q = currentItem(f[1]);
    if (!q) return notStarted(res);
    q.answer = String(req.body?.answer ?? "I would start from the requirements.");
    res.json(f[1].transcript);
  });
  // {sessionId, questions}: replaces the questions (all unanswered).
  r.post("/__control/ai-interview/questions", (req, res) => {
    const f = controlled(res, req.body?.sessionId);
    if (!f) return;
    const qs: unknown[] = Array.isArray(req.body?.questions) ? req.body.questions : [];
    f[1].transcript = qs.map((q, sortOrder) => ({ question: String(q), answer: null, sortOrder }));
    res.json(f[1].transcript);
  });
  // {sessionId, name, mimeType?, contentBase64}: a file of the organisation's meeting files for the session (its recording).
  r.post("/__control/ai-interview/recording", (req, res) => {
    const f = controlled(res, req.body?.sessionId);
    if (!f) return;
    const b = req.body ?? {};
    const bytes = Buffer.from(String(b.contentBase64 ?? ""), "base64");
    const id = newId();
    tables(ctx).files.set(id, {
      id,
      originalName: String(b.name ?? "meeting-recording.webm"),
      mimeType: typeof b.mimeType === "string" ? b.mimeType : "video/webm",
      size: bytes.length,
      sha256: "",
      category: "recording",
      resourceType: "meeting",
      resourceId: f[0].id,
      folderId: null,
      driveId: null,
      organisationId: f[0].organisationId,
      uploadedBy: "",
      key: "obj-" + id,
      status: "ready",
      createdAt: now(),
      updatedAt: now(),
      version: 1,
      metadata: {},
      trashedAt: null,
    });
    storageOf(ctx).objects.set("obj-" + id, bytes);
    res.json({ id }, 201);
  });
  // {sessionId, state}
  r.post("/__control/ai-interview/state", (req, res) => {
    const f = controlled(res, req.body?.sessionId);
    if (!f) return;
    f[1].state = String(req.body?.state ?? "in_progress");
    res.json(stateView(f[1]));
  });
  // {sessionId, events: [{type, offsetMs, durationMs?, severity?, confidence?, direction?, faceCount?}], monitoringStatus?}
  r.post("/__control/ai-interview/integrity", (req, res) => {
    const f = controlled(res, req.body?.sessionId);
    if (!f) return;
    const a = f[1];
    a.integrity ??= { events: [], monitoringStatus: "active" };
    if (typeof req.body?.monitoringStatus === "string") a.integrity.monitoringStatus = req.body.monitoringStatus;
    for (const e of Array.isArray(req.body?.events) ? req.body.events : []) {
      a.integrity.events.push({
        id: newId(),
        type: String(e?.type ?? "GAZE_DEVIATION"),
        offsetMs: Number(e?.offsetMs ?? 0),
        durationMs: typeof e?.durationMs === "number" ? e.durationMs : null,
        severity: SEVERITIES.includes(e?.severity) ? e.severity : "low",
        confidence: typeof e?.confidence === "number" ? e.confidence : null,
        metadata: { direction: typeof e?.direction === "string" ? e.direction : null, faceCount: typeof e?.faceCount === "number" ? e.faceCount : null },
      });
    }
    res.json(integrityView(a));
  });
  // {sessionId}: the room, user id (the session's candidate) and token the candidate joins with.
  r.post("/__control/ai-interview/candidate-token", (req, res) => {
    const f = controlled(res, req.body?.sessionId);
    if (!f) return;
    const [s] = f;
    const cand = D().candidates.find((x) => x.id === s.candidateId);
    res.json({
      roomId: s.id,
      userId: s.candidateId,
      token: signMediaToken({ room: s.id, user: s.candidateId, name: cand?.name ?? "Candidate", iat: Date.now(), exp: Date.now() + 3_600_000 }),
    });
  });
}

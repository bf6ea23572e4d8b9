import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { checkMediaToken } from "../src/media/token.ts";
import { interviewData } from "../src/routes/interview.ts";
import { DEFAULT_QUESTIONS } from "../src/routes/ai-interview.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());

const U = IDS.users;
const org = IDS.orgMain;
const as = (userId: string) => ({ token: d.ctx.auth.issue(userId).accessToken, org });
const api = (method: string, path: string, body?: unknown, userId: string = U.recruiter) => call(method, path, { ...as(userId), body });
const ctl = (path: string, body: unknown) => call("POST", `/__control/ai-interview/${path}`, { body });

/** A session of the recruiter's with Lena Park as the candidate. */
async function session(over: Record<string, unknown> = {}): Promise<string> {
  return (
    await call("POST", "/__control/interview/sessions", {
      body: { candidateId: "c-lena", jobOpeningId: "j-backend", interviewType: "ai_video", participantIds: [U.recruiter], ...over },
    })
  ).json.id;
}

describe("AI interview", () => {
  it("starts with the default questions, then advances and completes as the candidate answers", async () => {
    const id = await session();
    assert.deepEqual((await api("GET", `/interview/sessions/${id}/ai/state`)).json, { state: "not_started", currentQuestion: null });
    assert.equal((await api("POST", `/interview/sessions/${id}/ai/start`, { interviewType: "ai_video" })).status, 200);
    const t = (await api("GET", `/interview/sessions/${id}/ai/transcript`)).json;
    assert.deepEqual(
      t.map((x: any) => [x.question, x.answer, x.sortOrder]),
      DEFAULT_QUESTIONS.map((q, i) => [q, null, i]),
    );
    assert.equal((await api("GET", "/interview/sessions")).json.find((s: any) => s.id === id).status, "in_progress");

    await ctl("answer", { sessionId: id, answer: "I build services in Go." });
    assert.deepEqual((await api("GET", `/interview/sessions/${id}/ai/state`)).json, {
      state: "in_progress",
      currentQuestion: { question: DEFAULT_QUESTIONS[1] },
    });
    // Starting again while in progress keeps the answers.
    await api("POST", `/interview/sessions/${id}/ai/start`, { interviewType: "ai_video" });
    assert.equal((await api("GET", `/interview/sessions/${id}/ai/transcript`)).json[0].answer, "I build services in Go.");

    for (const _ of DEFAULT_QUESTIONS.slice(1)) await ctl("answer", { sessionId: id });
    assert.equal((await api("GET", `/interview/sessions/${id}/ai/state`)).json.currentQuestion, null);
    assert.equal((await ctl("answer", { sessionId: id })).status, 409);
  });

  it("asks the questions of the session's template", async () => {
    const id = await session();
    Object.assign(
      interviewData(d.ctx).sessions.find((s) => s.id === id)!,
      { templateId: "t-backend" },
    );
    await api("POST", `/interview/sessions/${id}/ai/start`, {});
    assert.deepEqual(
      (await api("GET", `/interview/sessions/${id}/ai/transcript`)).json.map((x: any) => x.question),
      ["How would you shard a table?", "Describe a service you designed."],
    );
  });

  it("pauses, resumes and ends, evaluating the answers at the end", async () => {
    const id = await session();
    assert.equal((await api("POST", `/interview/sessions/${id}/ai/action`, { action: "pause", reason: "observer_intervention" })).status, 409);
    await api("POST", `/interview/sessions/${id}/ai/start`, {});
    assert.equal((await api("POST", `/interview/sessions/${id}/ai/action`, { action: "stop" })).status, 400);
    assert.equal((await api("POST", `/interview/sessions/${id}/ai/action`, { action: "pause", reason: "observer_intervention" })).json.state, "paused");
    assert.equal((await api("POST", `/interview/sessions/${id}/ai/action`, { action: "resume", reason: "observer_intervention" })).json.state, "in_progress");
    assert.equal((await api("POST", `/interview/sessions/${id}/ai/evaluate`, {})).status, 400, "nothing to evaluate without answers");
    await ctl("answer", { sessionId: id, answer: "Sharding by tenant keeps each customer's rows together." });
    assert.equal((await api("POST", `/interview/sessions/${id}/ai/action`, { action: "end", reason: "observer_terminated" })).json.state, "ended");
    assert.equal((await api("POST", `/interview/sessions/${id}/ai/action`, { action: "resume" })).status, 409);
    const evals = (await api("GET", `/interview/sessions/${id}/evaluations`)).json;
    assert.equal(evals.length, 1);
    assert.equal(evals[0].source, "ai");
    // The same answers give the same scores; a re-run replaces the AI evaluation.
    const again = (await api("POST", `/interview/sessions/${id}/ai/evaluate`, {})).json;
    const scores = (e: any) => [e.technicalScore, e.communicationScore, e.problemSolvingScore, e.cultureFitScore, e.overallScore];
    assert.deepEqual(scores(again), scores(evals[0]));
    assert.equal((await api("GET", `/interview/sessions/${id}/evaluations`)).json.length, 1);
    // A reviewer's override stands when the interview ends.
    const kept = await session();
    await api("POST", `/interview/sessions/${kept}/ai/start`, {});
    await ctl("answer", { sessionId: kept });
    const ai = (await api("POST", `/interview/sessions/${kept}/ai/evaluate`, {})).json;
    await api("POST", `/interview/evaluations/${ai.id}/review`, { overallScore: 99 });
    await api("POST", `/interview/sessions/${kept}/ai/action`, { action: "end" });
    assert.deepEqual(
      (await api("GET", `/interview/sessions/${kept}/evaluations`)).json.map((e: any) => e.overallScore),
      [99],
    );
    // More answers score higher.
    const other = await session();
    await api("POST", `/interview/sessions/${other}/ai/start`, {});
    for (const _ of DEFAULT_QUESTIONS) await ctl("answer", { sessionId: other, answer: "Sharding by tenant keeps each customer's rows together." });
    assert.ok((await api("POST", `/interview/sessions/${other}/ai/evaluate`, {})).json.overallScore > again.overallScore);
  });

  it("lets a reviewer override an evaluation within 0 to 100", async () => {
    assert.equal((await api("POST", "/interview/evaluations/ev-ai/review", { overallScore: 101 }, U.admin)).status, 400);
    const r = await api("POST", "/interview/evaluations/ev-ai/review", { overallScore: 90, recommendation: "Strong hire", comments: "Checked" }, U.admin);
    assert.deepEqual([r.status, r.json.overallScore, r.json.recommendation, r.json.status], [200, 90, "Strong hire", "reviewed"]);
  });

  it("refuses members without the interview rights; an unknown session is not found", async () => {
    const id = await session();
    for (const [method, path] of [
      ["POST", `/interview/sessions/${id}/ai/start`],
      ["POST", `/interview/sessions/${id}/ai/evaluate`],
      ["DELETE", "/interview/sessions/s-done/integrity"],
      ["POST", "/interview/evaluations/ev-ai/review"],
    ] as const) {
      const res = await api(method, path, {}, U.member);
      assert.equal(res.status, 403, path);
    }
    assert.equal((await api("POST", "/interview/sessions/nope/ai/start", {})).status, 404);
  });

  it("gives the interviewer and the candidate media tokens for the session's room", async () => {
    const id = await session();
    const j = (await api("POST", `/interview/sessions/${id}/ai/join`, {})).json;
    assert.deepEqual([j.roomId, j.userId], [id, U.recruiter]);
    const mine = checkMediaToken(j.token, id);
    assert.ok(mine.ok && mine.token.user === U.recruiter);
    const c = (await ctl("candidate-token", { sessionId: id })).json;
    const theirs = checkMediaToken(c.token, id);
    assert.deepEqual([c.roomId, c.userId, theirs.ok && theirs.token.user], [id, "c-lena", "c-lena"]);
  });

  it("serves integrity signals with their summary, adds and deletes them", async () => {
    const seeded = (await api("GET", "/interview/sessions/s-done/integrity")).json;
    assert.deepEqual([seeded.summary.totalEvents, seeded.summary.multipleFaceEvents, seeded.summary.reviewRecommended], [3, 1, true]);
    assert.deepEqual(
      seeded.events.map((e: any) => e.offsetMs),
      [65_000, 185_000, 3_725_000],
    );

    const id = await session();
    assert.deepEqual((await api("GET", `/interview/sessions/${id}/integrity`)).json, { summary: null, events: [] });
    await ctl("integrity", {
      sessionId: id,
      monitoringStatus: "unavailable",
      events: [
        { type: "DEVICE_DETECTION", offsetMs: 5000, severity: "medium" },
        { type: "REPEATED_GAZE_DEVIATION", offsetMs: 1000, severity: "bogus" },
      ],
    });
    const got = (await api("GET", `/interview/sessions/${id}/integrity`)).json;
    assert.deepEqual(
      [got.summary.deviceEvents, got.summary.gazeDeviationEvents, got.summary.reviewRecommended, got.summary.monitoringStatus],
      [1, 1, false, "unavailable"],
    );
    assert.deepEqual(
      got.events.map((e: any) => [e.type, e.severity]),
      [
        ["REPEATED_GAZE_DEVIATION", "low"],
        ["DEVICE_DETECTION", "medium"],
      ],
    );

    assert.deepEqual((await api("DELETE", "/interview/sessions/s-done/integrity", undefined, U.admin)).json, { summary: null, events: [] });
    assert.deepEqual((await api("GET", "/interview/sessions/s-done/integrity")).json, { summary: null, events: [] });
  });

  it("speaks a WAV of 60 ms a character, voiced at letters and silent at blanks", async () => {
    const res = await api("POST", "/ai/interview/speak", { text: "Hi there" });
    assert.equal(res.json.mimeType, "audio/wav");
    const wav = Buffer.from(res.json.audioBase64, "base64");
    assert.equal(wav.toString("latin1", 0, 4), "RIFF");
    const rate = wav.readUInt32LE(24);
    const pcm = new Int16Array(wav.buffer.slice(wav.byteOffset + 44, wav.byteOffset + wav.length));
    assert.equal(pcm.length, Math.round(rate * 0.06 * 8));
    const rms = (c: number) => {
      const per = rate * 0.06;
      let s = 0;
      for (let i = c * per; i < (c + 1) * per; i++) s += pcm[i]! ** 2;
      return Math.sqrt(s / per) / 32768;
    };
    assert.equal(rms(2), 0, "the blank is silent");
    assert.ok(rms(1) > 0.1 && rms(0) > 0.05, "letters are voiced");
    assert.ok(rms(1) > rms(0), "a vowel is louder than a consonant");
    assert.equal((await api("POST", "/ai/interview/speak", { text: "  " })).status, 400);
    assert.equal((await call("POST", "/ai/interview/speak", { body: { text: "Hi" } })).status, 401);
  });

  it("takes transcript lines under the session's id", async () => {
    const id = await session();
    const res = await api("POST", `/meetings/${id}/transcript-lines`, { lines: [{ text: "Hello", speaker: "Rhea Das" }] });
    assert.deepEqual([res.status, res.json], [200, { added: 1 }]);
    assert.deepEqual(
      (await call("GET", `/__control/speech/transcripts/${id}`)).json.map((l: any) => l.text),
      ["Hello"],
    );
    assert.equal((await api("POST", "/meetings/unknown/transcript-lines", { lines: [] })).status, 404);
  });
});

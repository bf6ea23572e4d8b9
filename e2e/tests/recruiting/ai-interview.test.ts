// The AI interview panel in the real app: a recruiter starts an AI session, Zav speaks the question
// from a blob URL with the avatar's mouth moving, the call peer joins as the candidate, answers from
// the double advance the progress, the last sends "complete" to the candidate and ending shows the
// score. A model that cannot be loaded leaves the flat face; the integrity tab shows and deletes
// the signals.
import { afterEach, test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { startCallPeer, type CallPeer } from "../../lib/call-peer.js";
import { openPage, RECRUITER } from "./support.js";
import { recordWebm } from "../drive/helpers.js";

useServiceDouble();
const signedIn = useSignedInApp(RECRUITER);
let peer: CallPeer | undefined;
afterEach(async () => {
  await peer?.close();
  peer = undefined;
});

const SESSION = "s-live";

interface AvatarState {
  mode: string;
  influences: Record<string, number>;
  speaking: boolean;
  audioSrc: string | null;
  audioPlaying: boolean;
}
type Hooks = { __corvantaTest: { aiAvatarState(): Promise<AvatarState | null> } };
const avatar = (page: Page) => page.evaluate(() => (window as unknown as Hooks).__corvantaTest.aiAvatarState()) as Promise<AvatarState | null>;

/** The strongest mouth shape other than rest. */
const moving = (s: AvatarState) =>
  Math.max(
    0,
    ...Object.entries(s.influences)
      .filter(([k]) => k.startsWith("viseme_") && k !== "viseme_sil")
      .map(([, v]) => v),
  );

async function startInterview(page: Page, live = true): Promise<void> {
  await openPage(page, "Interviews", "interviews-page");
  await page.getByTestId("session-row").filter({ hasText: "Lena Park" }).getByRole("button", { name: "AI interview" }).click();
  await page.getByText("AI Interview with Lena Park").waitFor();
  await page.getByText("Starting generates the interview questions and opens the interview room. Nothing happens until you press Start.").waitFor();
  await page.getByRole("button", { name: "Start interview" }).click();
  if (live) await page.getByTestId("ai-interview-live").waitFor({ timeout: 20_000 });
}

test("Zav speaks each question with lip sync while the candidate answers, and ending shows the score", async () => {
  const { page } = await signedIn();
  await startInterview(page);
  const panel = page.getByTestId("ai-interview-live");
  await panel.getByTestId("progress-label").filter({ hasText: "Question 1 of 3" }).waitFor();

  // The question is spoken from a blob URL, the mouth moves with it and comes back to rest after.
  const speaking = await until("Zav speaking with a moving mouth", async () => {
    const s = await avatar(page);
    return s && s.mode === "3d" && s.speaking && s.audioPlaying && moving(s) > 0.2 ? s : undefined;
  });
  assert.match(speaking.audioSrc ?? "", /^blob:/);
  await panel.getByTestId("zav-status").filter({ hasText: "Speaking…" }).waitFor();
  await until(
    "the mouth at rest after the question",
    async () => {
      const s = await avatar(page);
      return s && !s.speaking && (s.influences.viseme_sil ?? 0) > 0.9 && moving(s) < 0.05;
    },
    30_000,
  );

  // The candidate joins with the session's candidate id and fills the candidate's tile.
  const cand = await control("POST", "/__control/ai-interview/candidate-token", { sessionId: SESSION });
  peer = await startCallPeer(cand.roomId, { userId: cand.userId, name: "Lena Park", silent: true });
  await panel.getByLabel("Candidate video").waitFor({ timeout: 30_000 });
  const kinds = (r: Awaited<ReturnType<CallPeer["report"]>>) => r.events.map((e) => e.data as { kind: string; index?: number; total?: number; state?: string });
  await peer.until("the first question", (r) => kinds(r).some((d) => d.kind === "ai_interview_question" && d.index === 0 && d.total === 3));

  // Only the session's candidate finishing counts: a forged note from someone else comes first.
  await control("POST", "/__control/media/room-event", {
    room: SESSION,
    from: "x",
    display_name: "Someone",
    user_id: "someone-else",
    data: { kind: "candidate_answer_done" },
  });
  await peer.page.evaluate(() =>
    (window as unknown as { peer: { send(m: unknown): void } }).peer.send({ type: "room_event", data: { kind: "candidate_answer_done" } }),
  );
  await panel.getByTestId("ai-notes").getByText("Candidate finished answering").waitFor();
  assert.equal(await panel.getByTestId("ai-notes").getByText("Candidate finished answering").count(), 1);

  await control("POST", "/__control/ai-interview/answer", { sessionId: SESSION, answer: "I split the table by tenant." });
  await panel.getByTestId("progress-label").filter({ hasText: "Question 2 of 3" }).waitFor();
  await peer.until("the second question", (r) => kinds(r).some((d) => d.kind === "ai_interview_question" && d.index === 1));
  await panel.getByText("I split the table by tenant.").waitFor();
  for (let i = 0; i < 2; i++) await control("POST", "/__control/ai-interview/answer", { sessionId: SESSION, answer: "With care and measurements." });
  await panel.getByTestId("progress-label").filter({ hasText: "Question 3 of 3" }).waitFor();
  await panel.getByTestId("current-question").filter({ hasText: "Preparing the next question…" }).waitFor();
  const done = await peer.until("the interview complete", (r) => kinds(r).some((d) => d.kind === "ai_interview_state" && d.state === "complete"));
  assert.deepEqual(kinds(done).at(-1), { kind: "ai_interview_state", state: "complete" });

  // The interviewer's microphone is transcribed under the session's id.
  await until(
    "transcript lines under the session",
    async () => ((await control("GET", `/__control/speech/transcripts/${SESSION}`)) as Array<{ speaker: string }>).some((l) => l.speaker === "Rhea Das"),
    30_000,
  );

  // The evaluation: generated on demand, then overridden by a human review.
  await panel.getByRole("tab", { name: "Evaluation" }).click();
  await panel.getByText("Run the AI evaluation on the captured answers.").waitFor();
  await panel.getByRole("button", { name: "Generate AI evaluation" }).click();
  await panel.getByTestId("evaluation").getByText("Technical depth and correctness inferred from the transcript.").waitFor();
  await panel.getByLabel("Overall score").fill("88");
  await panel.getByLabel("Recommendation").fill("Strong hire");
  await panel.getByRole("button", { name: "Submit review" }).click();
  await panel.getByText("Saved", { exact: true }).waitFor();
  await panel.getByTestId("evaluation").getByText("88 / 100").waitFor();
  await panel.getByRole("tab", { name: "Summary" }).click();
  await panel.getByText("AI Interview Summary").waitFor();
  await panel.getByText("The candidate answered 3 of 3 questions", { exact: false }).waitFor();

  // Pause and resume go through the AI state.
  await panel.getByRole("button", { name: "Pause" }).click();
  await panel.getByTestId("ai-state").filter({ hasText: "paused" }).waitFor();
  await panel.getByRole("button", { name: "Resume" }).click();
  await panel.getByTestId("ai-state").filter({ hasText: "in progress" }).waitFor();

  await panel.getByRole("button", { name: "End Interview" }).click();
  const ended = page.getByTestId("ai-interview-ended");
  await ended.getByText("Interview Ended").waitFor();
  await ended.getByText("The AI analysis and interview transcript have been saved.").waitFor();
  await ended
    .getByTestId("ai-score")
    .filter({ hasText: /^88 \/ 100$/ })
    .waitFor();
  await peer.until("the interviewer gone", (r) => r.participants.length === 1);
});

test("a model that cannot be loaded leaves the flat face; integrity signals show, seek the recording and delete", async () => {
  const { page } = await signedIn();
  await page.route("**/assets/ai-interviewer.glb*", (r) => r.fulfill({ status: 404, body: "" }));
  try {
    const line = page.waitForEvent("console", { predicate: (m) => m.text().includes("[AiAvatar3D] model failed to load; using fallback"), timeout: 30_000 });
    await startInterview(page);
    await line;
    await until("the flat face", async () => (await avatar(page))?.mode === "flat");
  } finally {
    await page.unroute("**/assets/ai-interviewer.glb*");
  }

  const panel = page.getByTestId("ai-interview-live");
  await panel.getByRole("tab", { name: "Integrity" }).click();
  await panel
    .getByText("Integrity monitoring was not active for this interview — either the candidate did not enable it or the session predates the feature.")
    .waitFor();
  // The session's recording among the meeting files, beside a video that is not its recording.
  const webm = (await recordWebm(page)).toString("base64");
  await control("POST", "/__control/ai-interview/recording", {
    sessionId: SESSION,
    name: "clip.webm",
    mimeType: "video/webm",
    contentBase64: Buffer.from("not this one").toString("base64"),
  });
  await control("POST", "/__control/ai-interview/recording", {
    sessionId: SESSION,
    name: "meeting-recording-1.WEBM",
    mimeType: "video/webm",
    contentBase64: webm,
  });
  await control("POST", "/__control/ai-interview/integrity", {
    sessionId: SESSION,
    events: [
      { type: "FACE_NOT_DETECTED", offsetMs: 1_000, durationMs: 500, severity: "medium", confidence: 0.5 },
      { type: "GAZE_DEVIATION", offsetMs: 65_000, durationMs: 2_400, severity: "low", confidence: 0.72, direction: "left" },
      { type: "MULTIPLE_FACES", offsetMs: 3_725_000, durationMs: 4_000, severity: "high", confidence: 0.91, faceCount: 2 },
    ],
  });
  // Refreshed by the tab's own poll, or at once when the tab is opened again.
  await panel.getByRole("tab", { name: "Conversation" }).click();
  await panel.getByRole("tab", { name: "Integrity" }).click();
  const tab = panel.getByTestId("integrity");
  await tab.getByText("Integrity review recommended").waitFor({ timeout: 20_000 });
  await tab.getByText("Updating live").waitFor();
  await tab.getByRole("button", { name: /01:05\s*Approximate gaze deviation\s*2\.4 sec · left · 72%\s*Signal/ }).waitFor();
  await tab.getByRole("button", { name: /01:02:05\s*Additional face detected\s*4\.0 sec · 2 faces · 91%\s*Review recommended/ }).waitFor();

  // An event seeks the recording to its offset and plays it.
  const video = tab.getByLabel("Recording");
  await until("the recording loaded", () => video.evaluate((v: HTMLVideoElement) => v.readyState >= 1 && v.src.startsWith("blob:")));
  await tab.getByText("Timeline positions are approximate — they are measured from when monitoring started, not from the recording clock.").waitFor();
  await tab.getByRole("button", { name: /00:01\s*Face not detected/ }).click();
  // The clip is 1.6 s long, so it may already have ended when looked at: what it played tells.
  await until("the recording played from the event", () =>
    video.evaluate((v: HTMLVideoElement) =>
      Array.from({ length: v.played.length }, (_, i) => [v.played.start(i), v.played.end(i)]).some(([from, to]) => from >= 0.9 && to > from),
    ),
  );

  await tab.getByRole("button", { name: "Delete data" }).click();
  const dialog = page.getByRole("dialog", { name: "Delete integrity data?" });
  await dialog.getByText("This permanently removes all integrity signals and the summary for this interview. The interview itself is unaffected.").waitFor();
  await dialog.getByRole("button", { name: "Delete" }).click();
  await panel
    .getByText("Integrity monitoring was not active for this interview — either the candidate did not enable it or the session predates the feature.")
    .waitFor();

  // Leaving the panel leaves the media room.
  const inRoom = async () =>
    ((await control("GET", `/__control/media/rooms/${SESSION}`).catch(() => null)) as { participants?: unknown[] } | null)?.participants?.length ?? 0;
  await until("the interviewer in the room", async () => (await inRoom()) === 1);
  await openPage(page, "Interviews", "interviews-page");
  await until("the room left", async () => (await inRoom()) === 0);
});

test("a failed start shows its page; a failed voice join keeps the panel in text mode", async () => {
  const { page } = await signedIn();
  await double.fault({
    method: "POST",
    path: `/interview/sessions/${SESSION}/ai/start`,
    kind: "status",
    status: 503,
    body: { message: "The interviewer is busy" },
    times: 1,
  });
  await startInterview(page, false);
  await page.getByText("Could not start the interview", { exact: true }).waitFor();
  await page.getByText("The interviewer is busy").waitFor();

  await page.reload();
  await page.getByTestId("layout").waitFor({ timeout: 20_000 });
  await double.fault({
    method: "POST",
    path: `/interview/sessions/${SESSION}/ai/join`,
    kind: "status",
    status: 403,
    body: { message: "No media for this session" },
    times: 1,
  });
  await startInterview(page);
  await page.getByText("Couldn't join the interview audio — continuing in text mode.").waitFor();
  const panel = page.getByTestId("ai-interview-live");
  await panel.getByText(/^Voice channel unavailable \(.+\) — continuing in text mode\.$/).waitFor();
  await panel.getByTestId("progress-label").filter({ hasText: "Question 1 of 3" }).waitFor();
});

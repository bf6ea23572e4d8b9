import { describe, expect, it } from "vitest";
import { boundaryMarks, charIndexAt, ease, levelOf, lipSyncStep, targetWeights, visemeAt } from "./lipsync";
import { clock, progressEvent, progressLabel, progressOf, type TranscriptItem } from "./progress";
import { eventDetail, pickRecording, type StoredFile } from "./integrity";

describe("lip sync", () => {
  it.each([
    ["The plan", 0, "TH"],
    ["dog", 0, "DD"],
    ["shop", 0, "CH"],
    ["sing", 2, "nn"],
    ["chat", 0, "CH"],
    ["xylophone", 0, "sil"],
    ["hat", 0, "sil"],
    ["Way", 0, "U"],
    ["a 1", 1, "sil"],
    ["Quiz", 0, "kk"],
  ])("%j at %i speaks %s", (text, index, viseme) => expect(visemeAt(text, index)).toBe(viseme));

  it("times a text of unknown length at 60 ms a character up to its last character", () => {
    const text = "x".repeat(50);
    const marks = boundaryMarks(text, null);
    expect(marks).toEqual([
      { charIndex: 0, timeMs: 0 },
      { charIndex: 50, timeMs: 3000 },
    ]);
    expect(charIndexAt(2939, marks, 50)).toBe(48);
    expect(charIndexAt(2940, marks, 50)).toBe(49);
    expect(charIndexAt(10_000, marks, 50)).toBe(49);
    expect(boundaryMarks(text, 5000)[1]!.timeMs).toBe(5000);
  });

  it("runs at 12 characters a second past the last mark and without marks", () => {
    const marks = [
      { charIndex: 0, timeMs: 0 },
      { charIndex: 10, timeMs: 1000 },
    ];
    expect(charIndexAt(1500, marks, 100)).toBe(16);
    expect(charIndexAt(1000, [], 100)).toBe(12);
  });

  it("opens the jaw with the audio level", () => {
    expect(targetWeights("plan", 0, 0.5)).toEqual({ viseme_PP: 1, jawOpen: 0.175 });
    expect(targetWeights("plan", 0, 0)).toEqual({ viseme_PP: 1 });
    expect(targetWeights("plan", 0, 5).jawOpen).toBe(1);
  });

  it("eases toward the viseme while speaking and back to rest after", () => {
    const speaking = lipSyncStep({ viseme_sil: 1 }, { speaking: true, text: "open", elapsedMs: 0, marks: boundaryMarks("open", null), level: 0 });
    expect(speaking.viseme_O).toBeCloseTo(0.25);
    expect(speaking.viseme_sil).toBeCloseTo(0.75);
    const resting = lipSyncStep(speaking, { speaking: false, text: "open", elapsedMs: 0, marks: [], level: 0 });
    expect(resting.viseme_sil).toBeCloseTo(0.75 + 0.25 * 0.08);
    expect(resting.viseme_O).toBeCloseTo(0.25 * 0.92);
    expect(ease({ a: 1 }, { b: 1 }, 0.5)).toEqual({ a: 0.5, b: 0.5 });
  });

  it("measures the level as the mean bin over 255", () => {
    expect(levelOf(new Uint8Array([255, 0, 255, 0]))).toBe(0.5);
    expect(levelOf(new Uint8Array(0))).toBe(0);
  });
});

describe("interview progress", () => {
  const q = (question: string, answer: string | null, sortOrder: number): TranscriptItem => ({ question, answer, sortOrder });

  it.each([
    ["no questions yet", [], "Question 0 of 1", null],
    [
      "the first unanswered in sort order",
      [q("B", null, 1), q("A", "yes", 0), q("C", null, 2)],
      "Question 2 of 3",
      { kind: "ai_interview_question", index: 1, total: 3, question: "B" },
    ],
    [
      "a blank answer is no answer",
      [q("A", "  ", 0), q("B", null, 1)],
      "Question 1 of 2",
      { kind: "ai_interview_question", index: 0, total: 2, question: "A" },
    ],
    ["every question answered", [q("A", "yes", 0), q("B", "no", 1)], "Question 2 of 2", { kind: "ai_interview_state", state: "complete" }],
  ])("%s", (_name, list, label, event) => {
    const p = progressOf(list as TranscriptItem[]);
    expect(progressLabel(p)).toBe(label);
    expect(progressEvent(p)).toEqual(event);
  });
});

describe("integrity", () => {
  const f = (id: string, originalName: string, mimeType: string, resourceId = "s1"): StoredFile => ({ id, originalName, mimeType, resourceId });

  it.each([
    [
      "the meeting recording first, any case",
      [f("v", "clip.webm", "video/webm"), f("c", "x-composited.mp4", "video/mp4"), f("r", "meeting-recording-1.WEBM", "video/webm")],
      "r",
    ],
    ["a composited mp4 next", [f("v", "clip.webm", "video/webm"), f("c", "x-composited.mp4", "video/mp4")], "c"],
    ["any mp4 or webm video last", [f("a", "notes.txt", "text/plain"), f("v", "clip.bin", "video/webm")], "v"],
    ["only the session's files", [f("r", "meeting-recording-1.mp4", "video/mp4", "other")], null],
    ["a composited file must be mp4", [f("c", "composited.webm", "audio/webm")], null],
  ])("%s", (_name, files, id) => expect(pickRecording(files, "s1")?.id ?? null).toBe(id));

  it.each([
    [0, "00:00"],
    [65_432, "01:05"],
    [3_599_999, "59:59"],
    [3_600_000, "01:00:00"],
    [3_723_000, "01:02:03"],
  ])("offset %i ms reads %s", (ms, text) => expect(clock(ms)).toBe(text));

  it("joins the event's details", () => {
    expect(
      eventDetail({
        id: "1",
        type: "GAZE_DEVIATION",
        offsetMs: 0,
        durationMs: 2345,
        severity: "low",
        confidence: 0.876,
        metadata: { direction: "left", faceCount: 2 },
      }),
    ).toBe("2.3 sec · left · 2 faces · 88%");
    expect(eventDetail({ id: "1", type: "FACE_NOT_DETECTED", offsetMs: 0, durationMs: null, severity: "high", confidence: null })).toBe("");
  });
});

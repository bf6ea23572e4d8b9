import { describe, expect, it } from "vitest";
import { confirmEdits, readSaved, regenerateTarget, revealStep, taskTitle, toggleSaved, type ChatMessage } from "./rules";

describe("reveal step", () => {
  it.each([
    [8000, 100],
    [50, 2],
    [1, 2],
    [161, 3],
  ])("%i characters → %i at a time", (len, step) => expect(revealStep(len)).toBe(step));
});

describe("regenerate target", () => {
  const m = (role: ChatMessage["role"], content: string): ChatMessage => ({ id: content, role, content });
  const list = [m("assistant", "hello"), m("user", "q1"), m("assistant", "a1"), m("user", "q2"), m("assistant", "a2")];
  it.each([
    [2, "q1"],
    [4, "q2"],
    [0, null],
  ])("message %i → %s", (i, want) => expect(regenerateTarget(list, i)).toBe(want));
});

describe("saved responses", () => {
  it("saving twice removes", () => expect(toggleSaved(toggleSaved([], "a"), "a")).toEqual([]));
  it("keeps others", () => expect(toggleSaved(["a"], "b")).toEqual(["a", "b"]));
  it.each([[null], ["x"], [[1]], [{}]])("unreadable %j reads empty", (v) => expect(readSaved(v)).toEqual([]));
});

describe("task title", () => {
  it.each([
    ["\n\n## Summary\nbody", "Summary"],
    ["- item one", "item one"],
    ["  * # deep", "deep"],
    ["   \n\n", "AI-generated task"],
    ["x".repeat(400), "x".repeat(300)],
  ])("%j", (text, want) => expect(taskTitle(text)).toBe(want));
});

describe("confirm edits", () => {
  const p = [{ id: "u1" }, { id: "u2" }, { id: "u3" }];
  it.each([
    ["no participants", [], null, "S", "S", { summary: "B", to: [], cc: [] }],
    ["first is default, others CC", p, null, "S", "S", { summary: "B", to: ["u1"], cc: ["u2", "u3"] }],
    ["chosen recipient", p, "u2", "S", "S", { summary: "B", to: ["u2"], cc: ["u1", "u3"] }],
    ["edited subject sent", p.slice(0, 1), null, "New", "S", { summary: "B", subject: "New", to: ["u1"], cc: [] }],
  ])("%s", (_n, participants, to, subject, original, want) =>
    expect(
      confirmEdits({
        participants: participants as Array<{ id: string }>,
        to: to as string | null,
        summary: "B",
        subject: subject as string,
        originalSubject: original as string,
      }),
    ).toEqual(want),
  );
});

import { describe, expect, it } from "vitest";
import { blockersText, prActions, readinessLabel, splitFindings, type Finding, type PullRequest } from "./pr-rules";

const pr = (over: Partial<PullRequest> = {}): PullRequest => ({
  id: "p",
  number: 1,
  title: "T",
  state: "open",
  sourceBranch: "f",
  targetBranch: "main",
  authorId: "author",
  reviewers: [],
  readiness: { mergeable: true },
  aiReviewedAt: null,
  externalId: "",
  createdAt: "",
  ...over,
});

describe("pull request buttons", () => {
  const cases: Array<[string, PullRequest, string | null, boolean, Partial<ReturnType<typeof prActions>>]> = [
    ["the author may close but not review", pr(), "author", false, { review: false, close: true, merge: false }],
    ["another member reviews, neither merges nor closes", pr(), "bob", false, { review: true, close: false, merge: false }],
    ["a manager merges a mergeable open request", pr(), "boss", true, { review: true, merge: true, close: true }],
    ["not mergeable: no merge", pr({ readiness: { mergeable: false } }), "boss", true, { merge: false }],
    ["a draft neither merges nor takes reviews", pr({ state: "draft" }), "boss", true, { merge: false, review: false, close: true }],
    ["merged: nothing but looking", pr({ state: "merged" }), "boss", true, { merge: false, review: false, close: false }],
    ["closed: nothing", pr({ state: "closed" }), "author", false, { close: false, review: false }],
    [
      "my approval disables Approve only",
      pr({ reviewers: [{ id: "r", userId: "bob", state: "approved" }] }),
      "bob",
      false,
      { approveDisabled: true, changesDisabled: false },
    ],
    [
      "my change request disables Request changes only",
      pr({ reviewers: [{ id: "r", userId: "bob", state: "changes_requested" }] }),
      "bob",
      false,
      { approveDisabled: false, changesDisabled: true },
    ],
    [
      "someone else's approval disables nothing of mine",
      pr({ reviewers: [{ id: "r", userId: "eve", state: "approved" }] }),
      "bob",
      false,
      { approveDisabled: false },
    ],
    ["signed out: no review", pr(), null, false, { review: false, close: false }],
  ];
  it.each(cases)("%s", (_, p, me, manage, want) => expect(prActions(p, me, manage)).toMatchObject(want));
});

describe("readiness texts", () => {
  it.each([
    ["ready", "READY"],
    ["blocked", "BLOCKED"],
    ["pending", "PENDING"],
  ])("%s reads %s", (s, want) => expect(readinessLabel(s)).toBe(want));
  it("joins blockers with a middle dot", () => expect(blockersText(["Approval required", "CI: test running"])).toBe("Approval required · CI: test running"));
});

it("keeps open findings apart from decided ones", () => {
  const f = (id: string, status: Finding["status"]) => ({ id, status }) as Finding;
  const { open, decided } = splitFindings([f("a", "open"), f("b", "dismissed"), f("c", "open"), f("d", "false_positive"), f("e", "resolved")]);
  expect(open.map((x) => x.id)).toEqual(["a", "c"]);
  expect(decided.map((x) => x.id)).toEqual(["b", "d", "e"]);
});

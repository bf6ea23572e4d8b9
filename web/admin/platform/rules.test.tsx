// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import {
  invitationTotal,
  memberLines,
  memberMarks,
  membersShownLine,
  noMatchText,
  ownerLines,
  pendingText,
  platformDate,
  useSettledSearch,
  type PlatformMember,
} from "./rules";

describe("member rows", () => {
  const m = (over: Partial<PlatformMember>): PlatformMember => ({ membershipId: "m", userId: "user-7", ...over });
  it.each<[string, Partial<PlatformMember>, { name: string; second: string }, string[]]>([
    [
      "full name and e-mail",
      { firstName: "Ada", lastName: "L", email: "ada@x.test", active: true, isOwner: true },
      { name: "Ada L", second: "ada@x.test" },
      ["Owner", "Active"],
    ],
    ["e-mail only", { email: "g@x.test", isGuest: true, active: false }, { name: "g@x.test", second: "g@x.test" }, ["Guest", "Deactivated"]],
    ["nothing but the id", {}, { name: "user-7", second: "user-7" }, []],
  ])("%s", (_, over, lines, marks) => {
    expect(memberLines(m(over))).toEqual(lines);
    expect(memberMarks(m(over))).toEqual(marks);
  });
});

describe("texts", () => {
  it.each<[string, unknown, unknown]>([
    ["owner with both", ownerLines({ name: "Ada", email: "a@x.test" }), { main: "Ada", below: "a@x.test" }],
    ["owner e-mail only", ownerLines({ email: "a@x.test" }), { main: "a@x.test", below: null }],
    ["no owner", ownerLines(null), { main: "—", below: null }],
    ["date", platformDate("2026-03-05T10:00:00Z"), "5 Mar 2026"],
    ["missing date", platformDate(null), "—"],
    ["pending", pendingText(3), "3 pending"],
    ["none pending", pendingText(0), "—"],
    ["invitations summed over statuses", invitationTotal({ pending: 2, accepted: 5, revoked: 1 }), 8],
    ["250 members, 100 shown", membersShownLine(100, 250), "Showing first 100 of 250 members."],
    ["all shown", membersShownLine(12, 12), null],
    ["no match while searching", noMatchText("acme"), 'No organisations match "acme".'],
    ["nothing registered", noMatchText(""), "No organisations have registered yet."],
  ])("%s", (_, got, want) => expect(got).toEqual(want));
});

describe("settled search", () => {
  afterEach(() => vi.useRealTimers());
  it("changes once, 300 ms after the last key, trimmed", () => {
    vi.useFakeTimers();
    const { result, rerender } = renderHook(({ text }) => useSettledSearch(text), { initialProps: { text: "" } });
    for (const text of ["a", "ac", "acm", "acme "]) {
      rerender({ text });
      act(() => void vi.advanceTimersByTime(200));
    }
    expect(result.current).toBe("");
    act(() => void vi.advanceTimersByTime(99));
    expect(result.current).toBe("");
    act(() => void vi.advanceTimersByTime(1));
    expect(result.current).toBe("acme");
  });
});

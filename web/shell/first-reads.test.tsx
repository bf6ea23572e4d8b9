// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { useEffect } from "react";
import { act, cleanup, render } from "@testing-library/react";
import { FIRST_READS_HOLD_MS, useFirstReadsTogether } from "./view-reads";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

/** A page with three reads: what it shows, and every commit it made, in order. */
function mount(answered: boolean[]) {
  const commits: string[] = [];
  function Page({ answers }: { answers: boolean[] }) {
    const shown = useFirstReadsTogether(answers.some((a) => !a));
    const text = shown ? answers.map((a) => (a ? "x" : ".")).join("") : "…";
    useEffect(() => void commits.push(text));
    return <p>{text}</p>;
  }
  const view = render(<Page answers={answered} />);
  return { commits, answer: (next: boolean[]) => view.rerender(<Page answers={next} />) };
}

describe("a page's first reads drawn together", () => {
  it("holds the answers that arrive one by one and draws them all in the commit of the last one", () => {
    const page = mount([false, false, false]);
    page.answer([true, false, false]);
    page.answer([true, false, true]);
    page.answer([true, true, true]);
    // Opened from an effect instead, the last answer would cost one more commit still showing "…".
    expect(page.commits).toEqual(["…", "…", "…", "xxx"]);
  });

  it.each<[string, boolean[]]>([
    ["everything already read", [true, true, true]],
    ["nothing to read", []],
  ])("shows at once with %s", (_, answered) => {
    const page = mount(answered);
    expect(page.commits).toEqual([answered.map(() => "x").join("")]);
  });

  it("shows what has arrived once the hold is over, and never holds again (a retry shows as pending, not as the whole page)", () => {
    vi.useFakeTimers();
    const page = mount([false, false]);
    page.answer([true, false]);
    act(() => void vi.advanceTimersByTime(FIRST_READS_HOLD_MS - 1));
    expect(page.commits.at(-1)).toBe("…");
    act(() => void vi.advanceTimersByTime(1));
    expect(page.commits.at(-1)).toBe("x.");
    page.answer([true, true]);
    page.answer([false, true]);
    expect(page.commits.slice(-2)).toEqual(["xx", ".x"]);
  });

  it("leaves no timer behind when the page goes before its answers", () => {
    vi.useFakeTimers();
    mount([false]);
    cleanup();
    expect(vi.getTimerCount()).toBe(0);
  });
});

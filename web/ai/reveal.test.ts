import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { reveal } from "./useReveal";

describe("reveal", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());
  it.each([
    [8000, 100, 80],
    [50, 2, 25],
  ])("%i characters, %i at a time, %i ticks", (len, step, ticks) => {
    const seen: number[] = [];
    let finished = false;
    reveal("x".repeat(len), (s, done) => {
      seen.push(s.length);
      finished = done;
    });
    vi.advanceTimersByTime(24);
    expect(seen).toEqual([step]);
    vi.advanceTimersByTime(24 * (ticks - 2));
    expect(finished).toBe(false);
    vi.advanceTimersByTime(24);
    expect(finished).toBe(true);
    expect(seen.at(-1)).toBe(len);
    vi.advanceTimersByTime(240);
    expect(seen).toHaveLength(ticks);
  });
});

describe("reveal on a busy page", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());
  it("a late tick shows what is due by the clock, so the whole answer takes no longer", () => {
    const seen: number[] = [];
    reveal("x".repeat(8000), (s) => seen.push(s.length));
    vi.advanceTimersByTime(24);
    // The page is blocked for 10 ticks: the clock moves on, no timer runs meanwhile.
    vi.setSystemTime(Date.now() + 240);
    vi.advanceTimersByTime(24);
    // Whatever checks ran (ticks or frames), the text shown is what the clock says is due.
    expect(seen.at(-1)).toBe(1200);
    expect(seen).toEqual([...seen].sort((a, b) => a - b));
    vi.advanceTimersByTime(24 * 68);
    expect(seen.at(-1)).toBe(8000);
  });
});

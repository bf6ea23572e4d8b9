import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { reveal } from "./useReveal";

describe("reveal", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());
  it.each([[8000, 100, 80], [50, 2, 25]])("%i characters, %i at a time, %i ticks", (len, step, ticks) => {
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

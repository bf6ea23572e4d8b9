// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render } from "@testing-library/react";
import { TICK_MS, useSessionTick, type TickSource } from "./session-tick";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

/** A session whose news and document updates the test sends. */
function fakeSession() {
  const listeners = new Set<() => void>();
  const updates = new Set<() => void>();
  const s: TickSource & { news(): void; update(): void } = {
    onChange: (fn) => (listeners.add(fn), () => listeners.delete(fn)),
    doc: { on: (_e, fn) => updates.add(fn), off: (_e, fn) => updates.delete(fn) },
    news: () => listeners.forEach((f) => f()),
    update: () => updates.forEach((f) => f()),
  };
  return s;
}

describe("the workspace view follows its session", () => {
  it.each([
    { what: "keys that move nothing shown leave the view alone", changes: false, renders: 1 },
    { what: "a change to what is shown renders once per burst", changes: true, renders: 2 },
  ])("$what", ({ changes, renders }) => {
    vi.useFakeTimers();
    const session = fakeSession();
    let shown = "line 3";
    let count = 0;
    function View() {
      count++;
      useSessionTick(session, () => shown);
      return null;
    }
    render(<View />);
    act(() => {
      if (changes) shown = "line 4";
      for (let i = 0; i < 20; i++) session.update();
      session.news();
      vi.advanceTimersByTime(TICK_MS);
    });
    expect(count).toBe(renders);
  });

  it("stops listening when the session goes", () => {
    vi.useFakeTimers();
    const session = fakeSession();
    let shown = "a";
    let count = 0;
    function View({ on }: { on: boolean }) {
      count++;
      useSessionTick(on ? session : null, () => shown);
      return null;
    }
    const r = render(<View on />);
    r.rerender(<View on={false} />);
    act(() => {
      shown = "b";
      session.update();
      vi.advanceTimersByTime(TICK_MS);
    });
    expect(count).toBe(2);
  });
});

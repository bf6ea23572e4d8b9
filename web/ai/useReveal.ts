// Reveals an answer progressively: every 24 ms a step of max(2, ceil(length / 80)) characters.
import { REVEAL_TICK_MS, revealStep } from "./rules";

/** Calls `show(prefix)` until the whole text is shown; returns a cancel function. */
export function reveal(text: string, show: (shown: string, done: boolean) => void): () => void {
  const step = revealStep(text.length);
  let at = 0;
  const timer = setInterval(() => {
    at = Math.min(text.length, at + step);
    const done = at >= text.length;
    show(text.slice(0, at), done);
    if (done) clearInterval(timer);
  }, REVEAL_TICK_MS);
  return () => clearInterval(timer);
}

// Reveals an answer progressively: every 24 ms a step of max(2, ceil(length / 80)) characters. The
// length follows the clock, so a tick that a busy page runs late catches up instead of stretching
// the whole reveal.
import { REVEAL_TICK_MS, revealStep } from "./rules";

/** Calls `show(prefix)` until the whole text is shown; returns a cancel function. */
export function reveal(text: string, show: (shown: string, done: boolean) => void): () => void {
  const step = revealStep(text.length);
  const start = Date.now();
  let at = 0;
  const timer = setInterval(() => {
    const due = Math.max(1, Math.floor((Date.now() - start) / REVEAL_TICK_MS));
    const next = Math.min(text.length, Math.max(at + step, due * step));
    if (next === at) return;
    at = next;
    const done = at >= text.length;
    show(text.slice(0, at), done);
    if (done) clearInterval(timer);
  }, REVEAL_TICK_MS);
  return () => clearInterval(timer);
}

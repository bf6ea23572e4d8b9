// Reveals an answer progressively: every 24 ms a step of max(2, ceil(length / 80)) characters. What
// is shown follows the clock, checked at each tick and at each frame: a page busy with other work
// runs its timers late, but still gets frames, and a late check shows what is due by then instead of
// stretching the whole reveal.
import { REVEAL_TICK_MS, revealStep } from "./rules";

/** Calls `show(prefix)` until the whole text is shown; returns a cancel function. */
export function reveal(text: string, show: (shown: string, done: boolean) => void): () => void {
  const step = revealStep(text.length);
  const start = Date.now();
  let at = 0;
  let frame = 0;
  let stopped = false;
  const stop = () => {
    stopped = true;
    clearInterval(timer);
    if (frame) cancelAnimationFrame(frame);
  };
  const check = () => {
    const due = Math.min(text.length, Math.floor((Date.now() - start) / REVEAL_TICK_MS) * step);
    if (due <= at) return;
    at = due;
    const done = at >= text.length;
    show(text.slice(0, at), done);
    if (done) stop();
  };
  const timer = setInterval(check, REVEAL_TICK_MS);
  const onFrame = () => {
    frame = 0;
    check();
    if (!stopped) frame = requestAnimationFrame(onFrame);
  };
  if (typeof requestAnimationFrame === "function") frame = requestAnimationFrame(onFrame);
  return stop;
}

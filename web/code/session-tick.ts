// Keeps the workspace view in step with a file's shared text and room without re-rendering it
// for every burst of keys.
import { useEffect, useRef, useState } from "react";

/** What the hook needs of a collaboration session: its change news and its document's updates. */
export interface TickSource {
  onChange(fn: () => void): () => void;
  doc: { on(event: "update", fn: () => void): void; off(event: "update", fn: () => void): void };
}

/** How long news waits before the view is looked at again. */
export const TICK_MS = 150;

/** Re-renders when a session's awareness or shared text changes what the view shows (`shown()`:
 * the anchored lines, the people editing, the sync state), looked at most every 150 ms. Typing
 * moves none of these on most keys: re-rendering the whole workspace for it sat in the keys' frames
 * (the editor itself follows the text at once). */
export function useSessionTick(session: TickSource | null, shown: () => string) {
  const [, setTick] = useState(0);
  const latest = useRef({ shown, drawn: "" });
  latest.current.shown = shown;
  const drawn = shown();
  latest.current.drawn = drawn;
  useEffect(() => {
    if (!session) return;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const bump = () => {
      if (!timer)
        timer = setTimeout(() => {
          timer = null;
          if (latest.current.shown() !== latest.current.drawn) setTick((t) => t + 1);
        }, TICK_MS);
    };
    const off = session.onChange(bump);
    session.doc.on("update", bump);
    return () => {
      off();
      session.doc.off("update", bump);
      if (timer) clearTimeout(timer);
    };
  }, [session]);
}

// A small menu that drops below its button opens above it instead when the scrolling area around
// it would cut it off below and there is more room above (a row's menu at the bottom of a list).
import { useLayoutEffect, useState, type RefObject } from "react";

/** The top and bottom of the nearest ancestor that clips its content, else of the window. */
function clipBox(el: HTMLElement): { top: number; bottom: number } {
  for (let p = el.parentElement; p; p = p.parentElement) {
    const s = getComputedStyle(p);
    if (s.overflowY !== "visible" || s.overflowX !== "visible") {
      const r = p.getBoundingClientRect();
      return { top: r.top, bottom: r.bottom };
    }
  }
  return { top: 0, bottom: window.innerHeight };
}

/** Which side the menu should open on, given its own box while it is placed below. */
export function dropSide(
  menu: { top: number; bottom: number },
  anchor: { top: number; bottom: number },
  clip: { top: number; bottom: number },
): "below" | "above" {
  if (menu.bottom <= clip.bottom) return "below";
  return anchor.top - clip.top > clip.bottom - anchor.bottom ? "above" : "below";
}

/** Measures the open menu once, placed below, and answers whether it should open above. */
export function useOpensAbove(menu: RefObject<HTMLElement | null>, open: boolean): boolean {
  const [above, setAbove] = useState(false);
  useLayoutEffect(() => {
    const el = menu.current;
    if (!open || !el) return setAbove(false);
    const anchor = el.parentElement ?? el;
    setAbove(dropSide(el.getBoundingClientRect(), anchor.getBoundingClientRect(), clipBox(el)) === "above");
  }, [open, menu]);
  return above;
}

// The walkthrough's own small store (the active tour and its step), its pure geometry (the card's
// place next to the highlighted element) and the search for a step's marked element.
import { create } from "zustand";
import type { Placement, TutorialStep } from "./api";

export interface Tour {
  id: string;
  slug: string;
  title: string;
  steps: TutorialStep[];
}

interface WalkthroughState {
  tour: Tour | null;
  index: number;
  open(tour: Tour): void;
  close(): void;
  setStep(index: number): void;
}

export const useWalkthrough = create<WalkthroughState>()((set) => ({
  tour: null,
  index: 0,
  open: (tour) => set({ tour, index: 0 }),
  close: () => set({ tour: null, index: 0 }),
  setStep: (index) => set({ index }),
}));

export const CARD_WIDTH = 340;
export const CARD_GAP = 16;
export const HOLE_PAD = 6;
const EDGE = 12;
const CARD_RESERVED_HEIGHT = 220;

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The window left open around the element: enlarged on every side. */
export const holeOf = (r: Box): Box => ({ left: r.left - HOLE_PAD, top: r.top - HOLE_PAD, width: r.width + 2 * HOLE_PAD, height: r.height + 2 * HOLE_PAD });

/** The card's top-left corner for the element's box (null: none highlighted). */
export function cardPosition(
  target: Box | null,
  placement: Placement | null | undefined,
  win: { width: number; height: number },
  cardHeight: number,
): { left: number; top: number } {
  const where = placement ?? "bottom";
  if (!target || where === "center") return { left: (win.width - CARD_WIDTH) / 2, top: (win.height - cardHeight) / 2 };
  const cx = target.left + target.width / 2;
  const cy = target.top + target.height / 2;
  let left: number;
  let top: number;
  switch (where) {
    case "top":
      left = cx - CARD_WIDTH / 2;
      top = target.top - CARD_GAP - cardHeight;
      break;
    case "left":
      left = target.left - CARD_GAP - CARD_WIDTH;
      top = cy - cardHeight / 2;
      break;
    case "right":
      left = target.left + target.width + CARD_GAP;
      top = cy - cardHeight / 2;
      break;
    default:
      left = cx - CARD_WIDTH / 2;
      top = target.top + target.height + CARD_GAP;
  }
  // Kept on screen; on a window too small for both bounds the near edge wins.
  left = Math.max(EDGE, Math.min(left, win.width - CARD_WIDTH - EDGE));
  top = Math.max(EDGE, Math.min(top, win.height - CARD_RESERVED_HEIGHT));
  return { left, top };
}

/** A string as the value of a double-quoted attribute selector. */
export function quotedAttribute(value: string): string {
  return '"' + value.replace(/[\\"]/g, "\\$&").replace(/[\0-\x1f\x7f]/g, (c) => (c === "\0" ? "\ufffd" : "\\" + c.charCodeAt(0).toString(16) + " ")) + '"';
}

/** The element carrying the tour mark; the mark comes from the service, so it is quoted, never pasted. */
export function findMarked(targetId: string, root: ParentNode = document): HTMLElement | null {
  return root.querySelector<HTMLElement>(`[data-tour-id=${quotedAttribute(targetId)}]`);
}

export const FIRST_LOOK_MS = 80;
export const LOOK_EVERY_MS = 250;
export const MAX_LOOKS = 12;

/**
 * Looks for a step's element: first after 80 ms, then every 250 ms, 12 looks in all. Calls `found`
 * with an element of non-zero size, or `missing` after the last miss (at once without a mark).
 * Returns a cancel function.
 */
export function lookForTarget(
  targetId: string | null | undefined,
  find: (id: string) => HTMLElement | null,
  found: (el: HTMLElement) => void,
  missing: () => void,
): () => void {
  if (!targetId) {
    missing();
    return () => undefined;
  }
  let looks = 0;
  let timer: ReturnType<typeof setTimeout>;
  const look = () => {
    looks++;
    const el = find(targetId);
    const r = el?.getBoundingClientRect();
    if (el && r && r.width > 0 && r.height > 0) return found(el);
    if (looks >= MAX_LOOKS) return missing();
    timer = setTimeout(look, LOOK_EVERY_MS);
  };
  timer = setTimeout(look, FIRST_LOOK_MS);
  return () => clearTimeout(timer);
}

export type KeyAction = "next" | "back" | "dismiss" | null;
export function keyAction(key: string): KeyAction {
  if (key === "ArrowRight" || key === "Enter") return "next";
  if (key === "ArrowLeft") return "back";
  if (key === "Escape") return "dismiss";
  return null;
}

/** The note for a step whose element was not found. */
export function missingNote(view: string | null | undefined): string {
  return "The highlighted element isn't on screen right now — you'll find it after opening" + " " + (view ? `the “${view}” view` : "the relevant view") + ".";
}

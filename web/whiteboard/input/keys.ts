// The board's keyboard map (not while typing in a field).
export type KeyAction =
  | { kind: "undo" }
  | { kind: "redo" }
  | { kind: "copy" }
  | { kind: "paste" }
  | { kind: "duplicate" }
  | { kind: "selectAll" }
  | { kind: "delete" }
  | { kind: "escape" }
  | { kind: "nudge"; dx: number; dy: number }
  | { kind: "zoomIn" }
  | { kind: "zoomOut" }
  | { kind: "zoomReset" }
  | { kind: "fit" };

export interface KeyPress {
  key: string;
  ctrl: boolean;
  shift: boolean;
}

const ARROWS: Record<string, [number, number]> = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

export function keyAction(k: KeyPress): KeyAction | null {
  const key = k.key.length === 1 ? k.key.toLowerCase() : k.key;
  if (k.ctrl) {
    if (key === "z") return k.shift ? { kind: "redo" } : { kind: "undo" };
    if (key === "y") return { kind: "redo" };
    if (key === "c") return { kind: "copy" };
    if (key === "v") return { kind: "paste" };
    if (key === "d") return { kind: "duplicate" };
    if (key === "a") return { kind: "selectAll" };
    return null;
  }
  if (key === "Delete" || key === "Backspace") return { kind: "delete" };
  if (key === "Escape") return { kind: "escape" };
  const arrow = ARROWS[key];
  if (arrow) {
    const step = k.shift ? 24 : 4;
    return { kind: "nudge", dx: arrow[0] * step, dy: arrow[1] * step };
  }
  if (key === "+" || key === "=") return { kind: "zoomIn" };
  if (key === "-") return { kind: "zoomOut" };
  if (key === "0") return { kind: "zoomReset" };
  if (key === "1") return { kind: "fit" };
  return null;
}

// One drawn cell. Its props are plain values, so cells that only stay in view while scrolling are
// not drawn again.
import { memo } from "react";

export interface CellViewProps {
  name: string;
  r: number;
  c: number;
  left: number;
  top: number;
  width: number;
  height: number;
  text: string;
  bold?: boolean;
  italic?: boolean;
  color?: string;
  bg?: string;
  align: "left" | "center" | "right";
  error: boolean;
  barFraction?: number;
  barColor?: string;
  /** A checkbox rule: whether it is ticked. */
  checked?: boolean;
  canWrite: boolean;
  onToggle(r: number, c: number): void;
}

export const CellView = memo(function CellView(p: CellViewProps) {
  return (
    <div
      data-cell={p.name}
      className={`absolute overflow-hidden whitespace-nowrap border-r border-b border-border px-1 text-sm leading-[26px] ${p.error ? "text-red-600" : ""}`}
      style={{
        left: p.left,
        top: p.top,
        width: p.width,
        height: p.height,
        fontWeight: p.bold ? 700 : undefined,
        fontStyle: p.italic ? "italic" : undefined,
        color: p.error ? undefined : p.color,
        background: p.bg,
        textAlign: p.align,
      }}
    >
      {p.barFraction !== undefined ? (
        <div aria-hidden className="absolute bottom-0 left-0 top-0" style={{ width: `${p.barFraction * 100}%`, background: p.barColor, opacity: 0.28 }} />
      ) : null}
      {p.checked !== undefined ? (
        <input
          type="checkbox"
          aria-label={p.name}
          checked={p.checked}
          readOnly
          disabled={!p.canWrite}
          onPointerDown={(e) => e.stopPropagation()}
          onClick={() => p.onToggle(p.r, p.c)}
        />
      ) : (
        <span className="relative">{p.text}</span>
      )}
    </div>
  );
});

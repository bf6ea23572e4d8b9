// The item menu (right click or "⋯"): opens below its anchor or above it near the window's
// bottom, 216 px wide, closed by a click elsewhere or Escape.
import { useEffect } from "react";
import { MENU_WIDTH, menuPosition } from "./rules";

export interface MenuEntry {
  label: string;
  /** A second line under the label (the "New" menu). */
  hint?: string;
  onSelect(): void;
  danger?: boolean;
}

export interface MenuAnchor {
  left: number;
  top: number;
  bottom: number;
}

export function ItemMenu({ anchor, entries, onClose, label = "Item actions" }: { anchor: MenuAnchor; entries: MenuEntry[]; onClose(): void; label?: string }) {
  useEffect(() => {
    const close = () => onClose();
    const key = (e: KeyboardEvent) => e.key === "Escape" && onClose();
    const t = setTimeout(() => window.addEventListener("pointerdown", close), 0);
    window.addEventListener("keydown", key);
    window.addEventListener("resize", close);
    return () => {
      clearTimeout(t);
      window.removeEventListener("pointerdown", close);
      window.removeEventListener("keydown", key);
      window.removeEventListener("resize", close);
    };
  }, [onClose]);
  // Entries with a hint take two rows of the placement rule.
  const rows = entries.reduce((n, e) => n + (e.hint ? 2 : 1), 0);
  const pos = menuPosition(anchor, rows, { width: window.innerWidth, height: window.innerHeight });
  return (
    <div
      role="menu"
      aria-label={label}
      ref={(el) => {
        // Placement goes through the element's style object: the policy refuses style attributes in markup.
        if (el) Object.assign(el.style, { left: pos.left + "px", top: pos.top + "px", width: MENU_WIDTH + "px" });
      }}
      className="fixed z-50 rounded-md border border-border bg-surface py-1.5 text-sm text-text shadow-lg"
      onPointerDown={(e) => e.stopPropagation()}
    >
      {entries.map((e) => (
        <button
          key={e.label}
          role="menuitem"
          type="button"
          className={`flex w-full flex-col justify-center px-3 text-left hover:bg-surface-elevated ${e.hint ? "h-[72px]" : "h-9"} ${e.danger ? "text-error-text" : ""}`}
          onClick={() => {
            onClose();
            e.onSelect();
          }}
        >
          <span>{e.label}</span>
          {e.hint ? <span className="text-xs text-text-muted">{e.hint}</span> : null}
        </button>
      ))}
    </div>
  );
}

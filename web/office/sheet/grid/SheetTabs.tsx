// Sheet tabs: switch on click, rename on double-click, add and delete.
import { useState } from "react";
import type { SheetRecord } from "../model/structures";

export function SheetTabs(p: {
  sheets: SheetRecord[];
  active: string;
  canWrite: boolean;
  onPick(id: string): void;
  onRename(id: string, name: string): void;
  onAdd(): void;
  onDelete(id: string): void;
}) {
  const [renaming, setRenaming] = useState<{ id: string; text: string } | null>(null);
  return (
    <div role="tablist" aria-label="Sheets" className="flex items-center gap-1 border-t border-border bg-surface-elevated px-2 py-1 text-sm">
      {p.sheets.map((s) =>
        renaming?.id === s.id ? (
          <input
            key={s.id}
            autoFocus
            aria-label="Sheet name"
            className="h-7 w-32 rounded border border-primary bg-background px-2"
            value={renaming.text}
            onChange={(e) => setRenaming({ id: s.id, text: e.target.value })}
            onKeyDown={(e) => {
              if (e.key === "Enter") {
                p.onRename(s.id, renaming.text);
                setRenaming(null);
              } else if (e.key === "Escape") setRenaming(null);
            }}
            onBlur={() => setRenaming(null)}
          />
        ) : (
          <button
            key={s.id}
            type="button"
            role="tab"
            aria-selected={s.id === p.active}
            className={`h-7 rounded px-3 ${s.id === p.active ? "bg-background font-semibold shadow-sm" : "hover:bg-background/60"}`}
            onClick={() => p.onPick(s.id)}
            onDoubleClick={() => p.canWrite && setRenaming({ id: s.id, text: s.name })}
          >
            {s.name}
          </button>
        ),
      )}
      {p.canWrite ? (
        <>
          <button type="button" aria-label="Add sheet" title="Add sheet" className="h-7 w-7 rounded hover:bg-background" onClick={p.onAdd}>
            +
          </button>
          {p.sheets.length > 1 ? (
            <button type="button" className="ml-2 h-7 rounded px-2 text-text-muted hover:bg-background" onClick={() => p.onDelete(p.active)}>
              Delete sheet
            </button>
          ) : null}
        </>
      ) : null}
    </div>
  );
}

// A file compared between two refs, side by side and read-only; a side where the file is missing
// is empty.
import { X } from "lucide-react";
import { useEffect, useRef } from "react";
import { createDiff } from "./editor/diff";
import { loadLanguage } from "./editor/languages";
import { languageOf } from "./language";
import { useFileAt } from "./pr-api";

export interface DiffTarget {
  path: string;
  base: string;
  head: string;
}

export function DiffView({ workspaceId, target, onClose }: { workspaceId: string; target: DiffTarget; onClose(): void }) {
  const a = useFileAt(workspaceId, target.base, target.path);
  const b = useFileAt(workspaceId, target.head, target.path);
  const host = useRef<HTMLDivElement>(null);
  const ready = a.data !== undefined && b.data !== undefined;

  useEffect(() => {
    if (!ready || !host.current) return;
    let gone = false;
    let view: { destroy(): void } | null = null;
    void loadLanguage(languageOf(target.path))
      .catch(() => [])
      .then((lang) => {
        if (!gone && host.current) view = createDiff(host.current, a.data!, b.data!, lang);
      });
    return () => {
      gone = true;
      view?.destroy();
    };
  }, [ready, a.data, b.data, target.path]);

  return (
    <section aria-label="Diff view" data-testid="diff-view" className="flex h-full min-h-0 flex-col">
      <div className="flex shrink-0 items-center gap-2 border-b border-border px-3 py-1.5 text-sm">
        <span className="font-mono">{target.path}</span>
        <span className="text-xs text-text-muted">
          {target.base} → {target.head}
        </span>
        <button aria-label="Close diff" className="ml-auto text-text-muted hover:text-text" onClick={onClose}>
          <X size={14} />
        </button>
      </div>
      {a.isError || b.isError ? (
        <p className="p-4 text-sm text-text-muted">{(a.error ?? b.error)?.message}</p>
      ) : !ready ? (
        <p className="p-4 text-sm text-text-muted">Loading…</p>
      ) : null}
      <div ref={host} className="min-h-0 flex-1 overflow-auto" />
    </section>
  );
}

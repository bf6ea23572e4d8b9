// Find and replace over the displayed values of the active sheet.
import { useMemo, useState } from "react";
import { findMatches, replacedText, type Match } from "../edit/find";
import { toast } from "@/store/toasts";
import type { SheetController } from "./controller";

export function FindPanel({
  ctrl,
  version,
  canWrite,
  onGo,
  onClose,
}: {
  ctrl: SheetController;
  version: number;
  canWrite: boolean;
  onGo(m: Match): void;
  onClose(): void;
}) {
  const [text, setText] = useState("");
  const [replace, setReplace] = useState("");
  const [pos, setPos] = useState(-1);
  const collect = () => {
    const cells: [number, number, string][] = [];
    ctrl.book.index.forEach(ctrl.active, (r, c) => cells.push([r, c, ctrl.shown(r, c)]));
    return findMatches(text, cells);
  };
  // The shown values catch up with edits at the next frame; the list follows them.
  const matches = useMemo(collect, [ctrl, text, version]); // eslint-disable-line react-hooks/exhaustive-deps
  // A replacement reads the cells as they are now: an edit or sort in this very frame must not send
  // it to the cells that matched before.
  const currentMatches = () => {
    ctrl.fresh();
    return collect();
  };

  const go = (step: number) => {
    if (!matches.length) return;
    const next = ((((pos < 0 ? (step > 0 ? -1 : 0) : pos) + step) % matches.length) + matches.length) % matches.length;
    setPos(next);
    onGo(matches[next]);
  };

  const writable = (m: Match) => !(ctrl.book.cell(ctrl.active, m.r, m.c)?.v ?? "").startsWith("=");
  const replaceCells = (list: Match[]) => {
    const targets = list.filter(writable);
    ctrl.book.setCells(
      ctrl.active,
      targets.map((m) => ({ r: m.r, c: m.c, v: replace })),
    );
    toast.success(replacedText(targets.length));
  };

  return (
    <div className="flex items-center gap-2 border-b border-border px-2 py-1 text-sm" role="search">
      <input
        autoFocus
        className="h-7 w-48 rounded border border-border bg-background px-2"
        placeholder="Find in sheet…"
        aria-label="Find in sheet…"
        value={text}
        onChange={(e) => {
          setText(e.target.value);
          setPos(-1);
        }}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            go(e.shiftKey ? -1 : 1);
          } else if (e.key === "Escape") onClose();
        }}
      />
      <span aria-label="Match position" className="min-w-12 text-xs text-text-muted">
        {matches.length ? `${pos < 0 ? 0 : pos + 1}/${matches.length}` : "0/0"}
      </span>
      {canWrite ? (
        <>
          <input
            className="h-7 w-40 rounded border border-border bg-background px-2"
            placeholder="Replace with…"
            aria-label="Replace with…"
            value={replace}
            onChange={(e) => setReplace(e.target.value)}
          />
          <button
            type="button"
            className="rounded border border-border px-2"
            onClick={() => {
              const m = pos >= 0 ? matches[pos] : undefined;
              if (m) replaceCells(currentMatches().filter((x) => x.r === m.r && x.c === m.c));
            }}
          >
            Replace
          </button>
          <button type="button" className="rounded border border-border px-2" onClick={() => replaceCells(currentMatches())}>
            All
          </button>
        </>
      ) : null}
      <button type="button" className="ml-auto text-text-muted" aria-label="Close find" onClick={onClose}>
        ×
      </button>
    </div>
  );
}

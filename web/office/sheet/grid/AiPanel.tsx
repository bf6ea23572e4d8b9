// AI assistance for the selected range: explain, suggest a formula, or a free instruction.
import { useState } from "react";
import { apiRequest, errorMessage } from "@/api";
import { toast } from "@/store/toasts";
import { cellName } from "../formula/refs";
import { EXPLAIN_PROMPT, extractFormula, SHEET_AI_SYSTEM, sourceText, suggestPrompt } from "../edit/ai";
import type { SheetController } from "./controller";
import { selectionRows } from "./commands";
import type { Selection } from "./selection";

export function AiPanel({ ctrl, sel, canWrite }: { ctrl: SheetController; sel: Selection; canWrite: boolean }) {
  const [answer, setAnswer] = useState("");
  const [busy, setBusy] = useState(false);
  const [instruction, setInstruction] = useState("");
  const cell = cellName(sel.active.r, sel.active.c);
  const ask = async (prompt: string) => {
    const { range, rows } = selectionRows(ctrl, sel);
    setBusy(true);
    try {
      const res = await apiRequest<{ result: string }>("/ai/office", {
        method: "POST",
        body: { prompt, sourceText: sourceText(cell, range, rows), system: SHEET_AI_SYSTEM },
      });
      setAnswer(res.result ?? "");
    } catch (e) {
      toast.error(errorMessage(e));
    } finally {
      setBusy(false);
    }
  };
  const useFormula = () => {
    const f = extractFormula(answer);
    if (!f) {
      toast.error("No formula found in the AI response");
      return;
    }
    ctrl.book.setCells(ctrl.active, [{ r: sel.active.r, c: sel.active.c, v: f }]);
    toast.success(`Wrote ${f} to ${cell}`);
  };
  return (
    <div className="flex flex-col gap-2 border-b border-border px-2 py-2 text-sm">
      <div className="flex flex-wrap items-center gap-2">
        <button type="button" className="rounded border border-border px-2" disabled={busy} onClick={() => ask(EXPLAIN_PROMPT)}>
          Explain
        </button>
        <button type="button" className="rounded border border-border px-2" disabled={busy} onClick={() => ask(suggestPrompt(cell))}>
          Suggest formula
        </button>
        <input
          className="h-7 flex-1 rounded border border-border bg-background px-2"
          placeholder={`Instruction for ${cell}…`}
          aria-label={`Instruction for ${cell}…`}
          value={instruction}
          onChange={(e) => setInstruction(e.target.value)}
          onKeyDown={(e) => e.key === "Enter" && instruction.trim() && ask(instruction.trim())}
        />
        <button type="button" className="rounded border border-border px-2" disabled={busy || !instruction.trim()} onClick={() => ask(instruction.trim())}>
          Go
        </button>
      </div>
      {busy ? <p className="text-text-muted">Thinking…</p> : null}
      {answer && !busy ? (
        <div className="flex flex-col gap-1">
          <p className="whitespace-pre-wrap" aria-label="AI answer">
            {answer}
          </p>
          {canWrite ? (
            <button type="button" className="self-start rounded border border-border px-2" onClick={useFormula}>
              {`Use as formula in ${cell}`}
            </button>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}

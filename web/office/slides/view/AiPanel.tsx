// AI help for the copy of one selected text element.
import { useState } from "react";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askAi } from "../../api";
import { AI_ACTIONS, AI_SYSTEM } from "./ai";

export function AiPanel({ source, enabled, apply }: { source: () => string; enabled: boolean; apply(text: string): void }) {
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<string | null>(null);
  const [instruction, setInstruction] = useState("");
  const run = async (prompt: string) => {
    setBusy(true);
    setResult(null);
    try {
      setResult((await askAi(prompt, source(), AI_SYSTEM)).result);
    } catch (e) {
      errorToast(e);
    } finally {
      setBusy(false);
    }
  };
  return (
    <aside aria-label="AI Assist" className="flex w-72 shrink-0 flex-col gap-2 overflow-auto border-l border-border p-3 text-sm">
      <h2 className="font-semibold">AI Assist</h2>
      {!enabled && <p className="text-xs text-text-muted">Select one text box to use the assistant.</p>}
      <div className="flex flex-wrap gap-1">
        {AI_ACTIONS.map((a) => (
          <Button key={a.label} size="sm" variant="secondary" title={a.title} disabled={busy || !enabled} onClick={() => void run(a.prompt)}>
            {a.label}
          </Button>
        ))}
      </div>
      <div className="flex gap-1">
        <input
          aria-label="Instruction"
          placeholder="Instruction for selected text…"
          value={instruction}
          onChange={(e) => setInstruction(e.target.value)}
          className="h-8 min-w-0 flex-1 rounded-md border border-border bg-background px-2"
        />
        <Button size="sm" disabled={busy || !enabled || !instruction.trim()} onClick={() => void run(instruction.trim())}>
          Go
        </Button>
      </div>
      {busy && <p className="text-text-muted">Thinking…</p>}
      {result !== null && (
        <div className="flex flex-col gap-2">
          <p data-testid="ai-result" className="whitespace-pre-wrap rounded-md bg-surface-elevated p-2">
            {result.trim()}
          </p>
          <Button
            size="sm"
            disabled={!enabled}
            onClick={() => {
              apply(result.trim());
              setResult(null);
              toast.success("Text updated");
            }}
          >
            Apply to selected text
          </Button>
        </div>
      )}
    </aside>
  );
}

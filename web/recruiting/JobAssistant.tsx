// The AI job assistant beside the job form: one action at a time, its answer shown with a copy
// button and the way to put it into the form.
import { useState } from "react";
import { Copy, Sparkles } from "lucide-react";
import { copyText } from "@/native/clipboard";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { generateJobContent } from "./api";
import { ASSISTANT_ACTIONS, generatingText, type AssistantAction } from "./assistant";

const APPLY_LABEL: Record<string, string> = { skills: "Add skills", interview_questions: "Insert questions" };

export function JobAssistant({ job, existing, onApply }: { job: () => unknown; existing: () => string; onApply(action: AssistantAction, text: string): void }) {
  const [running, setRunning] = useState<AssistantAction | null>(null);
  const [answer, setAnswer] = useState<{ action: AssistantAction; text: string } | null>(null);
  const [copied, setCopied] = useState(false);
  const run = async (a: AssistantAction) => {
    if (running) return;
    setRunning(a);
    setAnswer(null);
    try {
      const r = await generateJobContent({ action: a.action, job: job(), ...(a.improve ? { existing: existing() } : {}) });
      setAnswer({ action: a, text: r?.result ?? "" });
    } catch {
      toast.error("AI assistant is unavailable");
    } finally {
      setRunning(null);
    }
  };
  return (
    <section aria-label="AI Job Assistant" className="space-y-2 rounded-lg border border-border p-3" data-testid="job-assistant">
      <h3 className="flex items-center gap-1 text-sm font-semibold">
        <Sparkles size={14} /> AI Job Assistant
      </h3>
      <div className="grid grid-cols-2 gap-1">
        {ASSISTANT_ACTIONS.map((a) => (
          <button
            key={a.label}
            type="button"
            disabled={!!running}
            onClick={() => void run(a)}
            className="rounded-md border border-border p-2 text-left text-xs disabled:opacity-50"
          >
            <span className="block font-medium">{a.label}</span>
            <span className="text-text-muted">{a.hint}</span>
          </button>
        ))}
      </div>
      {running ? (
        <p role="status" className="text-xs text-text-muted">
          {generatingText(running.action)}
        </p>
      ) : null}
      {answer ? (
        <div className="space-y-2">
          <pre data-testid="assistant-result" className="max-h-48 overflow-auto whitespace-pre-wrap rounded bg-surface-elevated p-2 text-xs">
            {answer.text}
          </pre>
          <div className="flex gap-2">
            <Button size="sm" onClick={() => (onApply(answer.action, answer.text), setAnswer(null))}>
              {APPLY_LABEL[answer.action.action] ?? "Use in editor"}
            </Button>
            <Button size="sm" variant="secondary" aria-label="Copy" onClick={() => void copyText(answer.text).then(() => setCopied(true))}>
              <Copy size={12} /> {copied ? "Copied" : "Copy"}
            </Button>
          </div>
        </div>
      ) : null}
    </section>
  );
}

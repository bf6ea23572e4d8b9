// "Ask Corvanta": a how-to question to the assistant, its answer (as text) and the cited tutorials.
import { useState } from "react";
import { useMutation } from "@tanstack/react-query";
import { Sparkles } from "lucide-react";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { askTutorialAssistant } from "./api";

const SAMPLES = ["How do I apply for leave?", "How do I schedule a meeting?", "Where can I find my payslip?", "How do I assign a task?"];
const FAILED = "The assistant couldn't answer right now. Try rephrasing or pick a guide below.";

export function AssistantBox({ moduleId, onCitation, compact }: { moduleId: string | null; onCitation: (slug: string) => void; compact?: boolean }) {
  const [question, setQuestion] = useState("");
  const ask = useMutation({ mutationFn: (q: string) => askTutorialAssistant(q, moduleId), meta: { suppressErrorToast: true } });
  const send = (q = question) => {
    if (q.trim().length >= 3 && !ask.isPending) ask.mutate(q.trim());
  };
  const citations = (ask.data?.citations ?? []).slice(0, compact ? 3 : undefined);
  return (
    <div data-testid="assistant-box" className={compact ? "" : "rounded-lg border border-border bg-surface p-4"}>
      {compact ? null : (
        <h2 className="mb-2 flex items-center gap-2 text-sm font-semibold">
          <Sparkles size={14} /> Ask Corvanta
        </h2>
      )}
      <form
        className="flex gap-2"
        onSubmit={(e) => {
          e.preventDefault();
          send();
        }}
      >
        <Input
          aria-label={compact ? "Ask Corvanta…" : "How do I…"}
          placeholder={compact ? "Ask Corvanta…" : "How do I…"}
          value={question}
          onChange={(e) => setQuestion(e.target.value)}
        />
        <Button type="submit" disabled={question.trim().length < 3 || ask.isPending}>
          Ask
        </Button>
      </form>
      {!compact && !ask.data && !ask.isError ? (
        <div className="mt-2 flex flex-wrap gap-1.5">
          {SAMPLES.map((s) => (
            <button
              key={s}
              type="button"
              className="rounded-full border border-border px-2.5 py-1 text-xs text-text-secondary hover:bg-surface-elevated"
              onClick={() => {
                setQuestion(s);
                send(s);
              }}
            >
              {s}
            </button>
          ))}
        </div>
      ) : null}
      {ask.isError ? <p className="mt-2 text-sm text-red-500">{FAILED}</p> : null}
      {ask.data ? (
        <div className="mt-3" data-testid="assistant-answer">
          <p className="whitespace-pre-line text-sm">{ask.data.answer}</p>
          {citations.length ? (
            <div className="mt-2 flex flex-wrap gap-1.5">
              {citations.map((c) => (
                <Button key={c.slug} variant="secondary" size="sm" onClick={() => onCitation(c.slug)}>
                  {c.title}
                </Button>
              ))}
            </div>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}

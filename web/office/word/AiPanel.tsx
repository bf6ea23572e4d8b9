// AI assistance beside the editor: improve, continue, summarise or a free instruction; the answer is
// applied as paragraphs at the end, over the selection or at the cursor.
import { useState } from "react";
import type { Editor } from "@tiptap/react";
import { errorToast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askAi } from "../api";
import { aiParagraphs } from "../rules";

export const PROMPTS = {
  improve: "Rewrite the following text to improve clarity, grammar and flow. Return only the rewritten text with no commentary.",
  continue:
    "Continue writing this document naturally from where it ends. Return only the continuation text — no commentary, no repetition of what is already written.",
  summarize: "Summarize the following document text as a few concise bullet points. Return only the summary.",
};

export function AiPanel({ editor }: { editor: Editor }) {
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<string | null>(null);
  const [instruction, setInstruction] = useState("");
  const selected = () => {
    const { from, to } = editor.state.selection;
    return editor.state.doc.textBetween(from, to, "\n");
  };
  const all = () => editor.state.doc.textBetween(0, editor.state.doc.content.size, "\n");
  const run = async (prompt: string, source: string) => {
    setBusy(true);
    setResult(null);
    try {
      setResult((await askAi(prompt, source)).result);
    } catch (e) {
      errorToast(e);
    } finally {
      setBusy(false);
    }
  };
  const hasSelection = !editor.state.selection.empty;
  const apply = (where: "end" | "replace" | "insert") => {
    if (!result) return;
    const html = aiParagraphs(result);
    const chain = editor.chain().focus();
    if (where === "end") chain.insertContentAt(editor.state.doc.content.size, html).run();
    else chain.insertContent(html).run();
    setResult(null);
  };
  return (
    <aside aria-label="AI Assist" className="flex w-72 shrink-0 flex-col gap-2 overflow-auto border-l border-border p-3 text-sm">
      <h2 className="font-semibold">AI Assist</h2>
      <div className="flex flex-wrap gap-1">
        <Button size="sm" variant="secondary" disabled={busy || !hasSelection} onClick={() => void run(PROMPTS.improve, selected())}>
          Improve
        </Button>
        <Button size="sm" variant="secondary" disabled={busy} onClick={() => void run(PROMPTS.continue, hasSelection ? selected() : all().slice(-8000))}>
          Continue
        </Button>
        <Button size="sm" variant="secondary" disabled={busy} onClick={() => void run(PROMPTS.summarize, hasSelection ? selected() : all().slice(0, 12000))}>
          Summarize
        </Button>
      </div>
      <div className="flex gap-1">
        <input
          aria-label="Instruction"
          placeholder={hasSelection ? "Instruction for selection…" : "Instruction for document…"}
          value={instruction}
          onChange={(e) => setInstruction(e.target.value)}
          className="h-8 min-w-0 flex-1 rounded-md border border-border bg-background px-2"
        />
        <Button
          size="sm"
          disabled={busy || !instruction.trim()}
          onClick={() => void run(instruction.trim(), hasSelection ? selected() : all().slice(0, 12000))}
        >
          Go
        </Button>
      </div>
      {busy && <p className="text-text-muted">Thinking…</p>}
      {result !== null && (
        <div className="flex flex-col gap-2">
          <p data-testid="ai-result" className="whitespace-pre-wrap rounded-md bg-surface-elevated p-2">
            {result}
          </p>
          <div className="flex flex-wrap gap-1">
            <Button size="sm" onClick={() => apply("end")}>
              Append
            </Button>
            {hasSelection && (
              <Button size="sm" variant="secondary" onClick={() => apply("replace")}>
                Replace selection
              </Button>
            )}
            <Button size="sm" variant="secondary" onClick={() => apply("insert")}>
              Insert
            </Button>
          </div>
        </div>
      )}
    </aside>
  );
}

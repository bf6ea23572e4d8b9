// AI Insights: the code index, actions on the open file, questions, the impact check, and answers
// split into text paragraphs and read-only code (never HTML).
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { apiRequest } from "@/api/client";
import { copyText } from "@/native/clipboard";
import { errorToast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { ROOT } from "./api";
import { fenceLanguage, impactQuery, splitAnswer } from "./ai-rules";
import { createCodeBlock } from "./editor/code-block";

const FIELD = "min-w-0 rounded border border-border bg-surface px-1.5 py-0.5 text-xs";
const H = "text-xs font-semibold uppercase text-text-muted";
export const AI_ACTIONS: Array<[string, string]> = [
  ["explain", "Explain"],
  ["fix", "Fix"],
  ["refactor", "Refactor"],
  ["tests", "Tests"],
  ["bugs", "Find bugs"],
  ["optimize", "Optimize"],
  ["document", "Document"],
];

export interface Answer {
  action: string;
  model?: string;
  result: string;
  contextFiles: string[];
}
interface Impact {
  roots: string[];
  symbols: Array<{ kind: string; name: string; startLine: number }>;
  dependents: Array<{ path: string; depth: number }>;
  truncated: boolean;
  tests: string[];
}
const W = (id: string) => `/code/workspaces/${encodeURIComponent(id)}`;

export const useAsk = (id: string) =>
  useMutation({
    mutationFn: (v: { action: string; path?: string | null; prompt?: string }) => apiRequest<Answer>(`${W(id)}/ai`, { method: "POST", body: v }),
    onError: (e) => errorToast(e),
  });

function CodeBlock({ code, lang }: { code: string; lang: string }) {
  const host = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!host.current) return;
    const b = createCodeBlock(host.current, code, fenceLanguage(lang));
    return () => b.destroy();
  }, [code, lang]);
  return <div ref={host} data-testid="answer-code" className="overflow-hidden rounded" />;
}

export function AnswerView({ answer, onOpen, onDismiss }: { answer: Answer; onOpen(p: string): void; onDismiss?: () => void }) {
  return (
    <article aria-label="AI answer" className="flex flex-col gap-2 rounded border border-border p-2 text-xs">
      <div className="flex items-center gap-2">
        <span className="mr-auto font-semibold">
          {answer.action} · {answer.model || "ai"}
        </span>
        <Button size="sm" variant="ghost" onClick={() => void copyText(answer.result)}>
          Copy
        </Button>
        {onDismiss && (
          <Button size="sm" variant="ghost" onClick={onDismiss}>
            Dismiss answer
          </Button>
        )}
      </div>
      {splitAnswer(answer.result).map((p, i) =>
        p.kind === "text" ? (
          <p key={i} className="whitespace-pre-wrap">
            {p.text}
          </p>
        ) : (
          <CodeBlock key={i} code={p.code} lang={p.lang} />
        ),
      )}
      {answer.contextFiles.length > 0 && (
        <div className="flex flex-wrap items-center gap-1">
          <span className="text-text-muted">Context</span>
          {answer.contextFiles.map((f) => (
            <button key={f} className="font-mono text-primary hover:underline" onClick={() => onOpen(f)}>
              {f}
            </button>
          ))}
        </div>
      )}
    </article>
  );
}

export function AiInsights({ workspaceId, activePath, onOpen }: { workspaceId: string; activePath: string | null; onOpen(p: string): void }) {
  const qc = useQueryClient();
  const index = useQuery({
    queryKey: [ROOT, "index", workspaceId],
    queryFn: () => apiRequest<{ fileCount: number; symbolCount: number; indexedAt: string | null }>(`${W(workspaceId)}/index`),
  });
  const reindex = useMutation({
    mutationFn: () => apiRequest(`${W(workspaceId)}/index`, { method: "POST" }),
    onSuccess: () => qc.invalidateQueries({ queryKey: [ROOT, "index", workspaceId] }),
    onError: (e) => errorToast(e),
  });
  const ask = useAsk(workspaceId);
  const [question, setQuestion] = useState("");
  const [target, setTarget] = useState("");
  const impact = useMutation({
    mutationFn: (input: string) => {
      const q = impactQuery(input);
      const qs = "path" in q ? `path=${encodeURIComponent(q.path)}` : `symbol=${encodeURIComponent(q.symbol)}`;
      return apiRequest<Impact>(`${W(workspaceId)}/impact?${qs}`);
    },
    onError: (e) => errorToast(e),
  });
  const check = () => {
    const v = target.trim() || activePath;
    if (v) impact.mutate(v);
  };
  return (
    <div className="flex flex-col gap-3 p-3 text-sm">
      <div className="flex items-center gap-2 text-xs">
        <span className="mr-auto text-text-muted">
          {index.data?.indexedAt ? `Indexed ${index.data.fileCount} files · ${index.data.symbolCount} symbols` : "Not indexed yet"}
        </span>
        <Button size="sm" variant="secondary" disabled={reindex.isPending} onClick={() => reindex.mutate()}>
          Index
        </Button>
      </div>
      <section aria-label="Actions" className="flex flex-col gap-1">
        <h3 className={H}>Actions</h3>
        <div className="flex flex-wrap gap-1">
          {AI_ACTIONS.map(([a, label]) => (
            <Button key={a} size="sm" variant="secondary" disabled={!activePath || ask.isPending} onClick={() => ask.mutate({ action: a, path: activePath })}>
              {label}
            </Button>
          ))}
        </div>
      </section>
      <section aria-label="Ask" className="flex flex-col gap-1">
        <h3 className={H}>Ask</h3>
        <textarea
          value={question}
          onChange={(e) => setQuestion(e.target.value)}
          rows={2}
          aria-label="Question"
          placeholder="How does retry work here? Where is auth enforced?"
          className={FIELD}
        />
        <Button size="sm" disabled={!question.trim() || ask.isPending} onClick={() => ask.mutate({ action: "ask", path: activePath, prompt: question.trim() })}>
          Ask AI
        </Button>
      </section>
      <section aria-label="Impact check" className="flex flex-col gap-1">
        <h3 className={H}>What breaks if I change…</h3>
        <form
          className="flex gap-1"
          onSubmit={(e) => {
            e.preventDefault();
            check();
          }}
        >
          <input
            value={target}
            onChange={(e) => setTarget(e.target.value)}
            aria-label="Path or symbol"
            placeholder={activePath ?? "path or symbol"}
            className={`${FIELD} flex-1 font-mono`}
          />
          <Button size="sm" type="submit" disabled={!target.trim() && !activePath}>
            Check
          </Button>
        </form>
        {impact.data && <ImpactView r={impact.data} onOpen={onOpen} />}
      </section>
      {ask.isPending && <p className="text-xs text-text-muted">Thinking…</p>}
      {ask.data && <AnswerView answer={ask.data} onOpen={onOpen} />}
    </div>
  );
}

function ImpactView({ r, onOpen }: { r: Impact; onOpen(p: string): void }) {
  return (
    <div aria-label="Impact" className="flex flex-col gap-1 text-xs">
      <div>
        <span className="text-text-muted">Changing</span>{" "}
        {r.roots.map((p) => (
          <span key={p} className="font-mono">
            {" "}
            {p}
          </span>
        ))}
      </div>
      {r.symbols.slice(0, 8).map((s, i) => (
        <div key={i} className="font-mono">
          {s.kind} {s.name} · L{s.startLine}
        </div>
      ))}
      <div className="font-medium">
        Dependents ({r.dependents.length}
        {r.truncated ? "+" : ""})
      </div>
      {r.dependents.length === 0 ? (
        <p className="text-green-600">Nothing imports this — safe to change.</p>
      ) : (
        r.dependents.slice(0, 30).map((d) => (
          <button
            key={d.path}
            className="text-left font-mono text-primary hover:underline"
            style={{ paddingLeft: (d.depth - 1) * 12 }}
            onClick={() => onOpen(d.path)}
          >
            {d.path}
          </button>
        ))
      )}
      {r.tests.length > 0 && (
        <div>
          <span className="font-medium">Tests at risk</span>{" "}
          {r.tests.map((t) => (
            <span key={t} className="font-mono">
              {" "}
              {t}
            </span>
          ))}
        </div>
      )}
    </div>
  );
}

/** The assistant below the right panel's tabs: a question about the codebase or the open file. */
export function AiAssistant({ workspaceId, activePath, onOpen }: { workspaceId: string; activePath: string | null; onOpen(p: string): void }) {
  const ask = useAsk(workspaceId);
  const [scope, setScope] = useState<"codebase" | "file">("codebase");
  const [text, setText] = useState("");
  const path = scope === "file" ? activePath : null;
  const send = (action: string, prompt?: string) => ask.mutate({ action, path, prompt }, { onSuccess: () => setText("") });
  return (
    <section aria-label="AI Assistant" className="flex max-h-[50%] shrink-0 flex-col gap-1 overflow-y-auto border-t border-border p-2 text-xs">
      <div className="flex items-center gap-1">
        <h3 className={`${H} mr-auto`}>AI Assistant</h3>
        {(["codebase", "file"] as const).map((s) => (
          <button
            key={s}
            aria-pressed={scope === s}
            onClick={() => setScope(s)}
            className="rounded px-1.5 py-0.5 aria-pressed:bg-surface-elevated aria-pressed:font-medium"
          >
            {s === "codebase" ? "Codebase" : "File"}
          </button>
        ))}
      </div>
      <form
        className="flex gap-1"
        onSubmit={(e) => {
          e.preventDefault();
          if (text.trim()) send("ask", text.trim());
        }}
      >
        <input
          value={text}
          onChange={(e) => setText(e.target.value)}
          aria-label="Ask the assistant"
          placeholder="Ask about this codebase…"
          className={`${FIELD} flex-1`}
        />
      </form>
      <div className="flex flex-wrap gap-1">
        {(
          [
            ["explain", "Explain"],
            ["fix", "Fix"],
            ["refactor", "Refactor"],
            ["tests", "Generate tests"],
          ] as const
        ).map(([a, label]) => (
          <Button key={a} size="sm" variant="ghost" disabled={ask.isPending} onClick={() => send(a)}>
            {label}
          </Button>
        ))}
      </div>
      {ask.isPending && <p className="text-text-muted">Thinking…</p>}
      {ask.data && <AnswerView answer={ask.data} onOpen={onOpen} onDismiss={() => ask.reset()} />}
    </section>
  );
}

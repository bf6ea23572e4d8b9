// The assistant's chat: questions answered with their sources, revealed progressively. The
// conversation lives only while this page is shown.
import { memo, useEffect, useRef, useState, type RefObject } from "react";
import { useQuery } from "@tanstack/react-query";
import { Check, Copy, RefreshCw, Bookmark, BookmarkCheck, ThumbsUp, ListPlus, Sparkles, Send } from "lucide-react";
import { apiRequest } from "@/api/client";
import { friendlyAuthMessage } from "@/api/errors";
import { orgKey, queryKeys } from "@/api/query";
import { copyText } from "@/native/clipboard";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { getMe } from "@/api/auth";
import { usePendingActions } from "@/desktop/ai-pending";
import { regenerateTarget, taskTitle, type ChatMessage } from "./rules";
import { useSavedResponses } from "./saved";
import { reveal } from "./useReveal";
import { TaskConfirmDialog } from "./TaskConfirmDialog";

export const SUGGESTIONS = [
  "Summarize what changed today.",
  "What decisions were made in this project?",
  "Which tasks are overdue?",
  "Find unanswered questions.",
  "Summarize this channel.",
  "Create tasks from this discussion.",
];

export default function AiPage() {
  const O = useMainStore((s) => s.organisationId);
  const me = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 });
  const { saved, toggle } = useSavedResponses(me.data?.id);
  const pending = usePendingActions();
  const projects = useQuery({
    queryKey: queryKeys.projects(O),
    queryFn: () => apiRequest<Array<{ id: string; name: string }>>("/projects"),
    enabled: !!O,
    meta: { suppressErrorToast: true },
  });
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [input, setInput] = useState("");
  const [busy, setBusy] = useState(false);
  const [helpful, setHelpful] = useState<Set<string>>(new Set());
  const [copied, setCopied] = useState<string | null>(null);
  const [task, setTask] = useState<{ title: string; description: string } | null>(null);
  const end = useRef<HTMLDivElement>(null);
  const [revealing, setRevealing] = useState<string | null>(null);
  const live = useRef<HTMLParagraphElement | null>(null);
  const cancels = useRef<Array<() => void>>([]);

  useEffect(() => () => cancels.current.forEach((c) => c()), []);
  // A block body: the browser's scrollIntoView may return a promise, which must not become the cleanup.
  useEffect(() => {
    end.current?.scrollIntoView?.({ behavior: "smooth" });
  }, [messages]);

  const ask = async (q: string) => {
    if (!q.trim() || busy) return;
    const t = Date.now();
    setMessages((m) => [...m, { id: String(t), role: "user", content: q }]);
    setInput("");
    setBusy(true);
    try {
      const a = await apiRequest<{ answer: string; sources?: ChatMessage["sources"] }>("/ai/ask", { method: "POST", body: { question: q } });
      const id = String(t + 1);
      const answer = String(a?.answer ?? "");
      // The whole answer is the message from the start (copy, save and task act on all of it); the
      // reveal writes its growing prefix straight into the row, so a tick costs no render of the
      // page however busy the page is, and the row hands back to its text once done.
      setMessages((m) => [...m, { id, role: "assistant", content: answer, sources: a?.sources ?? [] }]);
      // An answer still being revealed shows whole once the next one starts.
      cancels.current.forEach((c) => c());
      cancels.current = [];
      setRevealing(id);
      cancels.current.push(
        reveal(answer, (shown, done) => {
          if (live.current) live.current.textContent = shown;
          if (done) setRevealing((r) => (r === id ? null : r));
          end.current?.scrollIntoView?.({ behavior: "smooth" });
        }),
      );
    } catch (e) {
      setMessages((m) => [
        ...m,
        { id: String(t + 1), role: "assistant", content: "Sorry — " + friendlyAuthMessage(e, "I couldn't process that. Please try again.") },
      ]);
    } finally {
      setBusy(false);
    }
  };

  // The rows' actions read the latest state through one stable object, so a row re-renders only
  // when its own message changes.
  const act = useRef<RowActions>(null as unknown as RowActions);
  act.current = {
    helpful: (id) =>
      setHelpful((h) => {
        const n = new Set(h);
        if (n.has(id)) n.delete(id);
        else n.add(id);
        return n;
      }),
    copy: (m) =>
      void copyText(m.content).then(() => {
        setCopied(m.id);
        setTimeout(() => setCopied((c) => (c === m.id ? null : c)), 2000);
      }),
    regenerate: (index) => {
      const q = regenerateTarget(messages, index);
      if (q) void ask(q);
    },
    save: (text) => toggle(text),
    task: (text) => setTask({ title: taskTitle(text), description: text }),
  };

  const pendingCount = (pending.data ?? []).length;
  return (
    <div data-testid="page" data-view="ai" className="flex h-full flex-col">
      <header className="flex items-center justify-between border-b border-border px-6 py-3">
        <h1 className="flex items-center gap-2 text-lg font-semibold">
          <Sparkles size={18} className="text-primary" /> AI Assistant
        </h1>
        {pendingCount > 0 ? (
          <Button size="sm" variant="secondary" data-testid="pending-actions-button" onClick={() => useMainStore.getState().setAiActionsOpen(true)}>
            {pendingCount} pending {pendingCount === 1 ? "action" : "actions"}
          </Button>
        ) : null}
      </header>
      <div className="min-h-0 flex-1 space-y-4 overflow-y-auto px-6 py-4" data-testid="ai-messages">
        {messages.length === 0 ? (
          <div className="grid gap-2 sm:grid-cols-2">
            {SUGGESTIONS.map((s) => (
              <button
                key={s}
                type="button"
                onClick={() => void ask(s)}
                className="rounded-lg border border-border bg-surface p-3 text-left text-sm hover:border-primary"
              >
                {s}
              </button>
            ))}
          </div>
        ) : null}
        {messages.map((m, i) => (
          <MessageRow
            key={m.id}
            m={m}
            index={i}
            act={act}
            live={revealing === m.id ? live : null}
            busy={busy}
            helpful={helpful.has(m.id)}
            copied={copied === m.id}
            saved={saved.includes(m.content)}
            canTask={!!(projects.data ?? []).length}
          />
        ))}
        {busy ? <p className="text-sm text-text-muted">AI is thinking...</p> : null}
        <div ref={end} />
      </div>
      <form
        className="flex gap-2 border-t border-border px-6 py-3"
        onSubmit={(e) => {
          e.preventDefault();
          void ask(input);
        }}
      >
        <textarea
          aria-label="Ask the assistant"
          data-testid="ai-input"
          value={input}
          rows={1}
          onChange={(e) => setInput(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.shiftKey) {
              e.preventDefault();
              void ask(input);
            }
          }}
          placeholder="Ask about your workspace…"
          className="min-h-9 flex-1 resize-none rounded-md border border-border bg-surface px-3 py-2 text-sm text-text"
        />
        <Button type="submit" aria-label="Send" disabled={busy}>
          <Send size={16} />
        </Button>
      </form>
      {task ? (
        <TaskConfirmDialog key={orgKey(O)} projects={projects.data ?? []} title={task.title} description={task.description} onClose={() => setTask(null)} />
      ) : null}
    </div>
  );
}

interface RowActions {
  helpful(id: string): void;
  copy(m: ChatMessage): void;
  regenerate(index: number): void;
  save(text: string): void;
  task(text: string): void;
}

const MessageRow = memo(function MessageRow({
  m,
  index,
  act,
  live,
  busy,
  helpful,
  copied,
  saved,
  canTask,
}: {
  m: ChatMessage;
  index: number;
  act: RefObject<RowActions>;
  live: RefObject<HTMLParagraphElement | null> | null;
  busy: boolean;
  helpful: boolean;
  copied: boolean;
  saved: boolean;
  canTask: boolean;
}) {
  return (
    <div
      data-testid={`ai-${m.role}`}
      className={
        m.role === "user"
          ? "ml-auto max-w-[80%] rounded-lg bg-primary px-3 py-2 text-sm text-on-primary"
          : "max-w-[85%] rounded-lg border border-border bg-surface px-3 py-2 text-sm"
      }
    >
      {live ? (
        <p ref={live} className="whitespace-pre-wrap break-words" data-testid="ai-answer" />
      ) : (
        <p className="whitespace-pre-wrap break-words" data-testid={m.role === "assistant" ? "ai-answer" : undefined}>
          {m.content}
        </p>
      )}
      {m.role === "assistant" && m.sources?.length ? (
        <ul className="mt-2 flex flex-wrap gap-1" data-testid="ai-sources">
          {m.sources.map((s) => (
            <li key={`${s.resourceType}:${s.resourceId}`} className="rounded bg-surface-elevated px-2 py-0.5 text-xs">
              {s.title}
            </li>
          ))}
        </ul>
      ) : null}
      {m.role === "assistant" ? (
        <div className="mt-2 flex gap-1 text-text-muted">
          <IconButton label="Mark response helpful" pressed={helpful} onClick={() => act.current.helpful(m.id)}>
            <ThumbsUp size={14} />
          </IconButton>
          <IconButton label="Copy response" onClick={() => act.current.copy(m)}>
            {copied ? <Check size={14} /> : <Copy size={14} />}
          </IconButton>
          <IconButton label="Regenerate response" disabled={busy} onClick={() => act.current.regenerate(index)}>
            <RefreshCw size={14} />
          </IconButton>
          <IconButton label="Save response" pressed={saved} onClick={() => act.current.save(m.content)}>
            {saved ? <BookmarkCheck size={14} /> : <Bookmark size={14} />}
          </IconButton>
          <IconButton label="Create task from response" disabled={!canTask} onClick={() => act.current.task(m.content)}>
            <ListPlus size={14} />
          </IconButton>
        </div>
      ) : null}
    </div>
  );
});

function IconButton({
  label,
  onClick,
  children,
  pressed,
  disabled,
}: {
  label: string;
  onClick: () => void;
  children: React.ReactNode;
  pressed?: boolean;
  disabled?: boolean;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      aria-pressed={pressed}
      disabled={disabled}
      onClick={onClick}
      className={`rounded p-1 hover:bg-surface-elevated disabled:opacity-40 ${pressed ? "text-primary" : ""}`}
    >
      {children}
    </button>
  );
}

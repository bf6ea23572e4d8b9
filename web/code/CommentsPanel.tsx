// Comments: the pending composer, the filter, suggestions with Accept/Reject and threads.
import { useState } from "react";
import { Button } from "@/ui/button";
import type { Comment, Suggestion, useCodeMutations } from "./api";

export interface Pending {
  kind: "comment" | "suggest";
  path: string;
  startLine: number;
  endLine: number;
  originalText: string;
  anchorStart?: string;
  anchorEnd?: string;
}

interface Props {
  comments: Comment[];
  suggestions: Suggestion[];
  activePath: string | null;
  meId: string | null;
  canDecide: boolean;
  pending: Pending | null;
  onPendingDone(): void;
  linesOf(c: Comment): { startLine: number; endLine: number };
  name(id: string): string;
  onOpen(path: string): void;
  m: ReturnType<typeof useCodeMutations>;
}

const range = (s: number, e: number) => (e !== s ? `${s}-${e}` : `${s}`);
const activeFirst = <T extends { path: string }>(xs: T[], active: string | null) =>
  [...xs].sort((a, b) => Number(b.path === active) - Number(a.path === active));

export function CommentsPanel(p: Props) {
  const [filter, setFilter] = useState<"open" | "resolved" | "all">("open");
  const [text, setText] = useState("");
  const tops = activeFirst(
    p.comments.filter((c) => !c.parentId && (filter === "all" || c.status === filter)),
    p.activePath,
  );
  const suggestions = activeFirst(
    p.suggestions.filter((s) => s.status === "open"),
    p.activePath,
  );
  const submit = () => {
    const x = p.pending;
    if (!x || !text.trim()) return;
    const done = {
      onSuccess: () => {
        setText("");
        p.onPendingDone();
      },
    };
    if (x.kind === "comment")
      p.m.comment.mutate({ path: x.path, startLine: x.startLine, endLine: x.endLine, body: text, anchorStart: x.anchorStart, anchorEnd: x.anchorEnd }, done);
    else p.m.suggest.mutate({ path: x.path, startLine: x.startLine, endLine: x.endLine, originalText: x.originalText, proposedText: text }, done);
  };
  return (
    <div className="flex flex-col gap-3 p-3 text-sm">
      {p.pending && (
        <section aria-label="Composer" className="flex flex-col gap-2 rounded-md border border-border p-2">
          <p className="text-xs text-text-muted">
            {p.pending.kind === "comment" ? "Comment on" : "Suggest change to"} {p.pending.path}:{range(p.pending.startLine, p.pending.endLine)}
          </p>
          <textarea
            autoFocus
            value={text}
            onChange={(e) => setText(e.target.value)}
            rows={p.pending.kind === "suggest" ? 4 : 3}
            placeholder={p.pending.kind === "comment" ? "Leave a comment…" : "Proposed replacement…"}
            className="rounded border border-border bg-surface px-2 py-1 font-mono text-xs"
          />
          <div className="flex justify-end gap-2">
            <Button
              size="sm"
              variant="ghost"
              onClick={() => {
                setText("");
                p.onPendingDone();
              }}
            >
              Cancel
            </Button>
            <Button size="sm" onClick={submit} disabled={!text.trim()}>
              {p.pending.kind === "comment" ? "Comment" : "Suggest"}
            </Button>
          </div>
        </section>
      )}
      <div role="radiogroup" aria-label="Filter" className="flex gap-1">
        {(["open", "resolved", "all"] as const).map((f) => (
          <button
            key={f}
            role="radio"
            aria-checked={filter === f}
            onClick={() => setFilter(f)}
            className={`rounded px-2 py-0.5 text-xs ${filter === f ? "bg-surface-elevated font-medium" : "text-text-muted"}`}
          >
            {f}
          </button>
        ))}
      </div>
      {suggestions.length > 0 && (
        <section aria-label="Suggestions" className="flex flex-col gap-2">
          <h3 className="text-xs font-semibold uppercase text-text-muted">Suggestions</h3>
          {suggestions.map((s) => (
            <article
              key={s.id}
              aria-label={`Suggestion on ${s.path}:${range(s.startLine, s.endLine)}`}
              className="flex flex-col gap-1 rounded-md border border-border p-2"
            >
              <button className="text-left text-xs text-text-muted" onClick={() => p.onOpen(s.path)}>
                {s.path}:{range(s.startLine, s.endLine)} · {p.name(s.createdBy)}
              </button>
              <pre className="overflow-x-auto rounded bg-red-500/10 p-1 text-xs line-through">{s.originalText}</pre>
              <pre className="overflow-x-auto rounded bg-green-500/10 p-1 text-xs">{s.proposedText}</pre>
              {p.canDecide && (
                <div className="flex gap-2">
                  <Button size="sm" onClick={() => p.m.decide.mutate({ id: s.id, accept: true })}>
                    Accept
                  </Button>
                  <Button size="sm" variant="ghost" onClick={() => p.m.decide.mutate({ id: s.id, accept: false })}>
                    Reject
                  </Button>
                </div>
              )}
            </article>
          ))}
        </section>
      )}
      {tops.length === 0 ? (
        <p className="text-xs text-text-muted">{filter === "open" ? "No open threads. Select lines in the editor to comment." : "Nothing here."}</p>
      ) : (
        tops.map((c) => <Thread key={c.id} c={c} replies={p.comments.filter((r) => r.parentId === c.id)} {...p} />)
      )}
    </div>
  );
}

function Thread({ c, replies, ...p }: Props & { c: Comment; replies: Comment[] }) {
  const [reply, setReply] = useState("");
  const lines = p.linesOf(c);
  return (
    <article aria-label={`Thread on ${c.path}:${range(lines.startLine, lines.endLine)}`} className="flex flex-col gap-1 rounded-md border border-border p-2">
      <button className="text-left text-xs text-text-muted" onClick={() => p.onOpen(c.path)}>
        {c.path}:{range(lines.startLine, lines.endLine)}
      </button>
      {[c, ...replies].map((x) => (
        <div key={x.id} className="flex flex-col">
          <span className="text-xs font-medium">{p.name(x.createdBy)}</span>
          <p className="whitespace-pre-wrap">{x.body}</p>
          {x.createdBy === p.meId && (
            <button className="self-start text-xs text-text-muted hover:text-text" onClick={() => p.m.deleteComment.mutate(x.id)}>
              Delete
            </button>
          )}
        </div>
      ))}
      <div className="flex gap-1">
        <input
          value={reply}
          onChange={(e) => setReply(e.target.value)}
          placeholder="Reply"
          aria-label="Reply"
          className="min-w-0 flex-1 rounded border border-border bg-surface px-1 py-0.5 text-xs"
        />
        <Button
          size="sm"
          variant="ghost"
          disabled={!reply.trim()}
          onClick={() =>
            p.m.comment.mutate({ path: c.path, startLine: c.startLine, endLine: c.endLine, body: reply, parentId: c.id }, { onSuccess: () => setReply("") })
          }
        >
          Reply
        </Button>
        <Button size="sm" variant="secondary" onClick={() => p.m.patchComment.mutate({ id: c.id, status: c.status === "open" ? "resolved" : "open" })}>
          {c.status === "open" ? "Resolve" : "Reopen"}
        </Button>
      </div>
    </article>
  );
}

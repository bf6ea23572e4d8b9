// One message of the list with every display rule and its actions. Thread, pin, forward and task
// actions appear when the page hands their callbacks in.
import { AttachmentCard } from "@/files";
import { memo, useRef, useState, type ReactNode } from "react";
import { Bookmark, BookmarkCheck, Copy, MoreHorizontal, Pencil, Quote, SmilePlus, Trash2, MessageSquare, Pin, Forward, ListTodo } from "lucide-react";
import { Avatar } from "@/ui/misc";
import { useOpensAbove } from "@/ui/drop-side";
import { Markup } from "./markup/Markup";
import { decodeMentions, encodeMentions, type Candidate } from "./markup/mentions";
import { firstUrl, groupReactions, QUICK_REACTIONS, timeOfDay, type Rights } from "./rules";
import { LinkPreviewCard } from "./preview/LinkPreviewCard";
import type { Message } from "./types";

export function callText(meta: Record<string, unknown> | null | undefined): string {
  const kind = meta?.kind === "video" ? "Video" : "Voice";
  switch (meta?.status) {
    case "declined":
      return "Call declined";
    case "unavailable":
      return `${kind} call unavailable`;
    case "ended":
      return `${kind} call ended`;
    default:
      return `Missed ${kind.toLowerCase()} call`;
  }
}

/** Where the attachment card of the shared file area goes; a plain row until it is wired in. */

export interface RowProps {
  msg: Message;
  myId: string | null;
  myName: string;
  nameOf(id: string): string | undefined;
  members: Candidate[];
  rights: Rights;
  saved: boolean;
  highlighted: boolean;
  onReact(emoji: string): void;
  onQuote(): void;
  onEdit(content: string): void;
  onDelete(): void;
  onToggleSave(): void;
  onCopy(text: string): void;
  onJump(id: string): void;
  onDiscard?: () => void;
  onReplyInThread?: () => void;
  onPin?: () => void;
  onForward?: () => void;
  onCreateTask?: () => void;
  onCallBack?: () => void;
  /** Selection mode for forwarding. */
  selecting?: boolean;
  selected?: boolean;
  onSelect?: () => void;
}

function Action({ label, onClick, children, expanded }: { label: string; onClick(): void; children: ReactNode; expanded?: boolean }) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={onClick}
      aria-haspopup={expanded === undefined ? undefined : "menu"}
      aria-expanded={expanded}
      className="inline-flex h-7 w-7 items-center justify-center rounded hover:bg-surface-elevated"
    >
      {children}
    </button>
  );
}

/**
 * Rows re-render only when what they show changes. The list hands in fresh callbacks on every
 * render, but each depends only on its message (compared here) and on things that never change
 * while the list is shown, so a callback's identity is not compared, only whether it is given.
 */
export function sameRow(a: RowProps, b: RowProps): boolean {
  for (const k of Object.keys({ ...a, ...b }) as Array<keyof RowProps>) {
    const x = a[k];
    const y = b[k];
    if (typeof x === "function" || typeof y === "function") {
      if (typeof x !== typeof y) return false;
    } else if (k === "rights") {
      if (a.rights.edit !== b.rights.edit || a.rights.delete !== b.rights.delete) return false;
    } else if (x !== y) return false;
  }
  return true;
}

export const MessageRow = memo(function MessageRow(p: RowProps) {
  const { msg } = p;
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState("");
  const [picker, setPicker] = useState(false);
  const [more, setMore] = useState(false);
  // The actions bar shows only under the pointer or the keyboard's focus: a list of rows builds it
  // when a row is first reached, not for every row it draws.
  const [reached, setReached] = useState(false);
  const reach = () => setReached(true);
  const pickerBox = useRef<HTMLDivElement>(null);
  const moreBox = useRef<HTMLDivElement>(null);
  const pickerAbove = useOpensAbove(pickerBox, picker);
  const moreAbove = useOpensAbove(moreBox, more);
  const own = msg.senderId === p.myId;
  const sender = own ? "You" : (p.nameOf(msg.senderId) ?? "Unknown");
  const decoded = decodeMentions(msg.content, p.nameOf);

  if (msg.type === "system") {
    return (
      <div data-message-id={msg.id} className="py-1 text-center text-xs text-text-muted">
        {sender} {decoded}
      </div>
    );
  }

  const forwarded = msg.metadata?.forwarded;
  const forwardedFrom = forwarded ? (forwarded.senderId && p.nameOf(forwarded.senderId)) || forwarded.senderName : undefined;
  const replyTo = msg.metadata?.replyTo;
  const actionable = !msg.deletedAt && !msg.pending;
  const isCall = msg.type === "call";

  const save = () => {
    const next = encodeMentions(draft.trim(), p.members);
    if (next && next !== msg.content) p.onEdit(next);
    setEditing(false);
  };

  return (
    <div
      data-testid="message"
      data-message-id={msg.id}
      data-pending={msg.pending ? "true" : undefined}
      onPointerEnter={reach}
      onFocus={reach}
      className={`group relative flex gap-3 px-4 py-1.5 hover:bg-surface-elevated/60 ${p.highlighted ? "bg-warning/20 transition-colors" : ""}`}
    >
      {p.selecting && (
        <input
          type="checkbox"
          aria-label="Select message"
          className="mt-2 shrink-0"
          checked={!!p.selected}
          disabled={!p.onSelect}
          onChange={() => p.onSelect?.()}
        />
      )}
      <Avatar name={sender === "You" ? p.myName || "You" : sender} size={32} />
      <div className="min-w-0 flex-1">
        <div className="flex items-baseline gap-2 text-sm">
          <span className="font-semibold" data-testid="sender">
            {sender}
          </span>
          <span className="text-xs text-text-muted">{timeOfDay(msg.createdAt)}</span>
          {msg.pending && !msg.refused && <span className="text-xs text-warning-text">Sending when online…</span>}
          {msg.refused && (
            <span className="text-xs text-error-text" role="status">
              Not sent: {msg.refused}
              {p.onDiscard && (
                <button type="button" className="ml-2 underline" onClick={p.onDiscard}>
                  Discard
                </button>
              )}
            </span>
          )}
          {p.saved && <BookmarkCheck size={12} aria-label="Saved" className="text-primary" />}
          {msg.pinnedAt &&
            (p.onPin ? (
              <button type="button" className="text-xs text-primary" onClick={p.onPin}>
                Unpin message
              </button>
            ) : (
              <span className="text-xs text-text-muted">Pinned</span>
            ))}
        </div>
        {forwarded && <div className="text-xs text-text-muted">Forwarded{forwardedFrom ? " from " + forwardedFrom : ""}</div>}
        {replyTo && (
          <button
            type="button"
            data-testid="quoted"
            onClick={() => p.onJump(replyTo.id)}
            className="my-1 block max-w-full rounded border-l-2 border-primary bg-surface-elevated px-2 py-1 text-left text-xs"
          >
            <div className="font-medium">{replyTo.senderId === p.myId ? "You" : (p.nameOf(replyTo.senderId) ?? "Unknown")}</div>
            <div className="truncate text-text-muted">{decodeMentions(replyTo.content, p.nameOf) || "Attachment"}</div>
          </button>
        )}
        {msg.deletedAt ? (
          <div className="text-sm italic text-text-muted">Message deleted</div>
        ) : isCall ? (
          <div className="flex items-center gap-3 text-sm text-text-secondary">
            {callText(msg.metadata as Record<string, unknown>)}
            {p.onCallBack && (
              <button type="button" className="rounded border border-border px-2 py-0.5 text-xs text-text hover:bg-surface-elevated" onClick={p.onCallBack}>
                Call back
              </button>
            )}
          </div>
        ) : editing ? (
          <div>
            <textarea
              aria-label="Edit message"
              autoFocus
              value={draft}
              onChange={(e) => setDraft(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === "Enter" && !e.shiftKey) {
                  e.preventDefault();
                  save();
                } else if (e.key === "Escape") {
                  e.preventDefault();
                  setDraft(decoded);
                  setEditing(false);
                }
              }}
              className="w-full rounded border border-border bg-background p-2 text-sm"
            />
            <div className="flex gap-2 text-xs">
              <button type="button" className="text-primary" onClick={save}>
                Save message
              </button>
              <button type="button" onClick={() => setEditing(false)}>
                Cancel edit
              </button>
            </div>
          </div>
        ) : (
          <div className="text-sm">
            <Markup content={msg.content} myName={p.myName} myId={p.myId} nameOf={p.nameOf} own={own} />
            {msg.editedAt && <span className="text-xs text-text-muted"> (edited)</span>}
          </div>
        )}
        {!msg.deletedAt && !isCall && !editing && !msg.pending && firstUrl(msg.content) && <LinkPreviewCard url={firstUrl(msg.content)!} />}
        {(msg.attachments ?? []).map((a) => (
          <AttachmentCard key={a.id} fileId={a.fileId} />
        ))}
        {(msg.reactions?.length ?? 0) > 0 && (
          <div className="mt-1 flex flex-wrap gap-1">
            {groupReactions(msg.reactions ?? [], p.myId).map((g) => (
              <button
                key={g.emoji}
                type="button"
                data-testid="reaction"
                aria-pressed={g.mine}
                disabled={!actionable}
                onClick={() => p.onReact(g.emoji)}
                className={`rounded-full border px-2 text-xs ${g.mine ? "border-primary bg-primary-subtle" : "border-border"}`}
              >
                {g.emoji} {g.count}
              </button>
            ))}
          </div>
        )}
        {(msg._count?.replies ?? 0) > 0 && p.onReplyInThread && (
          <button type="button" className="text-xs text-primary" onClick={p.onReplyInThread}>
            {msg._count!.replies} {msg._count!.replies === 1 ? "reply" : "replies"}
          </button>
        )}
      </div>
      {reached && actionable && !editing && !p.selecting && (
        <div
          className="absolute -top-3 right-4 hidden items-center rounded-md border border-border bg-surface shadow-sm group-hover:flex group-focus-within:flex"
          data-testid="message-actions"
        >
          <div className="relative">
            <Action label="Add reaction" onClick={() => setPicker((v) => !v)}>
              <SmilePlus size={15} />
            </Action>
            {picker && (
              <div
                ref={pickerBox}
                className={`absolute right-0 z-10 flex gap-1 rounded-md border border-border bg-surface p-1 shadow-lg ${pickerAbove ? "bottom-full mb-1" : "top-full mt-1"}`}
              >
                {QUICK_REACTIONS.map((e) => (
                  <button
                    key={e}
                    type="button"
                    aria-label={"React " + e}
                    className="rounded px-1 text-lg hover:bg-surface-elevated"
                    onClick={() => (p.onReact(e), setPicker(false))}
                  >
                    {e}
                  </button>
                ))}
              </div>
            )}
          </div>
          <Action label="Quote reply" onClick={p.onQuote}>
            <Quote size={15} />
          </Action>
          {p.onReplyInThread && (
            <Action label="Reply in thread" onClick={p.onReplyInThread}>
              <MessageSquare size={15} />
            </Action>
          )}
          {p.onCreateTask && !isCall && msg.content.trim() && (
            <Action label="Create task" onClick={p.onCreateTask}>
              <ListTodo size={15} />
            </Action>
          )}
          {p.rights.edit && (
            <Action label="Edit message" onClick={() => (setDraft(decoded), setEditing(true))}>
              <Pencil size={15} />
            </Action>
          )}
          {p.rights.delete && (
            <Action label="Delete message" onClick={p.onDelete}>
              <Trash2 size={15} />
            </Action>
          )}
          <Action label={p.saved ? "Remove from saved items" : "Save message"} onClick={p.onToggleSave}>
            {p.saved ? <BookmarkCheck size={15} /> : <Bookmark size={15} />}
          </Action>
          <div className="relative">
            <Action label="More options" expanded={more} onClick={() => setMore((v) => !v)}>
              <MoreHorizontal size={15} />
            </Action>
            {more && (
              <div
                ref={moreBox}
                role="menu"
                className={`absolute right-0 z-10 w-44 rounded-md border border-border bg-surface p-1 text-sm shadow-lg ${moreAbove ? "bottom-full mb-1" : "top-full mt-1"}`}
              >
                <button
                  type="button"
                  role="menuitem"
                  className="flex w-full items-center gap-2 rounded px-2 py-1 hover:bg-surface-elevated"
                  onClick={() => (p.onCopy(decoded), setMore(false))}
                >
                  <Copy size={14} /> Copy message
                </button>
                {p.onPin && (
                  <button
                    type="button"
                    role="menuitem"
                    className="flex w-full items-center gap-2 rounded px-2 py-1 hover:bg-surface-elevated"
                    onClick={() => (p.onPin!(), setMore(false))}
                  >
                    <Pin size={14} /> {msg.pinnedAt ? "Unpin message" : "Pin message"}
                  </button>
                )}
                {p.onForward && !isCall && (
                  <button
                    type="button"
                    role="menuitem"
                    className="flex w-full items-center gap-2 rounded px-2 py-1 hover:bg-surface-elevated"
                    onClick={() => (p.onForward!(), setMore(false))}
                  >
                    <Forward size={14} /> Forward
                  </button>
                )}
              </div>
            )}
          </div>
        </div>
      )}
    </div>
  );
}, sameRow);

// The thread card beside a comment pin: resolve switch, pin colours, follow, a "more" menu,
// reactions per message and the reply box. Comment text is other users' input: shown as text.
import { useEffect, useRef, useState } from "react";
import { X } from "lucide-react";
import { copyText } from "@/native/clipboard";
import { isNativeHost } from "@/native/ipc";
import { toast } from "@/store/toasts";
import { COMMENT_REACTIONS, PIN_COLORS, commentLink, hasUser, withPinColor, withUser } from "../comment-rules";
import { deleteComment, patchComment, replyTo, useMentionable } from "../comments-api";
import { mentionsIn } from "../mentions";
import { MentionBox } from "../MentionBox";
import { canComment, type Comment } from "../store/board-store";
import { boardStore, useBoard } from "../store/instance";
import { toggleReaction } from "./reactions";

export function useAuthorName() {
  const members = useMentionable();
  return (id: string) => members.find((m) => m.userId === id)?.name ?? id.slice(0, 6);
}

function Message({ canvasId, c, me, can, author }: { canvasId: string; c: Comment; me: string | null; can: boolean; author(id: string): string }) {
  const lists = (c.metadata?.reactions ?? {}) as Record<string, string[]>;
  return (
    <div className="flex flex-col gap-1" data-comment-id={c.id}>
      <p className="text-xs font-medium">{author(c.authorId)}</p>
      <p className="whitespace-pre-wrap break-words">{c.body}</p>
      <div role="group" aria-label="Reactions" className="flex flex-wrap gap-1">
        {COMMENT_REACTIONS.map((e) => {
          const users = lists[e] ?? [];
          const mine = !!me && users.includes(me);
          if (!can && !users.length) return null;
          return (
            <button
              key={e}
              aria-label={`React ${e}`}
              aria-pressed={mine}
              disabled={!can || !me}
              onClick={() => void patchComment(canvasId, c.id, { metadata: toggleReaction(c.metadata ?? {}, e, me!) })}
              className={`rounded-full border px-1 text-xs ${mine ? "border-primary bg-primary-subtle" : "border-border"}`}
            >
              {e}
              {users.length ? ` ${users.length}` : ""}
            </button>
          );
        })}
      </div>
    </div>
  );
}

export function CommentCard({ c }: { c: Comment }) {
  const canvasId = useBoard((s) => s.canvasId)!;
  const me = useBoard((s) => s.meId);
  const role = useBoard((s) => s.role);
  const comments = useBoard((s) => s.comments);
  const members = useMentionable();
  const author = useAuthorName();
  const [reply, setReply] = useState("");
  const [more, setMore] = useState(false);
  const m = c.metadata ?? {};
  const can = canComment(role);
  const following = hasUser(m, "followers", me);
  const close = () => boardStore.getState().set({ openThreadId: null });
  const setMeta = (next: Record<string, unknown>) => void patchComment(canvasId, c.id, { metadata: next });

  // Opening a thread reads it. Only on opening, so the metadata is read as it is then, not followed:
  // "Mark as unread" while the card is open must stick.
  const metadata = useRef(c.metadata);
  metadata.current = c.metadata;
  const id = c.id;
  useEffect(() => {
    const meta = metadata.current;
    if (me && hasUser(meta, "unreadBy", me)) void patchComment(canvasId, id, { metadata: withUser(meta ?? {}, "unreadBy", me, false) });
  }, [id, me, canvasId]);

  const copyLink = async () => {
    setMore(false);
    try {
      await copyText(commentLink(canvasId, c.id, isNativeHost(), location.origin));
      toast.success("Comment link copied");
    } catch {
      toast.error("Couldn't copy the link.");
    }
  };
  const menu: Array<[string, () => void]> = [];
  if (can && me) {
    menu.push([
      "Mark as unread",
      () => {
        setMeta(withUser(m, "unreadBy", me, true));
        close();
      },
    ]);
    menu.push([following ? "Unfollow thread" : "Follow thread", () => setMeta(withUser(m, "followers", me, !following))]);
    menu.push([m.pinned ? "Unpin" : "Pin", () => setMeta({ ...m, pinned: !m.pinned })]);
  }
  menu.push(["Copy link", () => void copyLink()]);
  if (can && (c.authorId === me || role === "owner")) menu.push(["Delete", () => void deleteComment(canvasId, c)]);

  const send = async () => {
    if (!reply.trim()) return;
    if (await replyTo(canvasId, c, reply, mentionsIn(reply, members), me)) setReply("");
  };
  return (
    <section
      role="dialog"
      aria-label="Comment thread"
      data-no-board
      className="flex w-72 flex-col gap-2 rounded-lg border border-border bg-surface p-3 text-sm text-text shadow-xl"
    >
      <div className="flex items-center gap-1">
        {can ? (
          <label className="flex items-center gap-1 text-xs">
            <button
              role="switch"
              aria-label="Resolved"
              aria-checked={c.status === "resolved"}
              onClick={() => void patchComment(canvasId, c.id, { status: c.status === "resolved" ? "open" : "resolved" })}
              className={`h-4 w-7 rounded-full p-0.5 ${c.status === "resolved" ? "bg-green-500" : "bg-gray-300"}`}
            >
              <span className={`block h-3 w-3 rounded-full bg-white transition-transform ${c.status === "resolved" ? "translate-x-3" : ""}`} />
            </button>
            Resolve
          </label>
        ) : (
          <span className="text-xs">{c.status === "resolved" ? "Resolved" : "Open"}</span>
        )}
        {can && (
          <div className="ml-2 flex gap-0.5">
            {PIN_COLORS.map((col) => (
              <button
                key={col}
                aria-label={`Pin colour ${col}`}
                aria-pressed={m.color === col}
                onClick={() => setMeta(withPinColor(m, col))}
                className={`h-4 w-4 rounded-full ${m.color === col ? "ring-2 ring-primary" : ""}`}
                style={{ background: col }}
              />
            ))}
          </div>
        )}
        {can && me && (
          <button className="ml-auto text-xs" aria-pressed={following} onClick={() => setMeta(withUser(m, "followers", me, !following))}>
            {following ? "Following" : "Follow"}
          </button>
        )}
        <div className={`relative ${can && me ? "" : "ml-auto"}`}>
          <button aria-label="More" aria-expanded={more} onClick={() => setMore(!more)} className="px-1">
            ⋯
          </button>
          {more && (
            <div
              role="menu"
              aria-label="Thread actions"
              className="absolute right-0 top-full z-10 mt-1 w-40 rounded-md border border-border bg-surface p-1 shadow-lg"
            >
              {menu.map(([label, run]) => (
                <button
                  key={label}
                  role="menuitem"
                  className="block w-full rounded px-2 py-1 text-left hover:bg-surface-elevated"
                  onClick={() => {
                    setMore(false);
                    run();
                  }}
                >
                  {label}
                </button>
              ))}
            </div>
          )}
        </div>
        <button aria-label="Close thread" onClick={close}>
          <X size={14} />
        </button>
      </div>
      <div className="flex max-h-72 flex-col gap-2 overflow-y-auto">
        <Message canvasId={canvasId} c={c} me={me} can={can} author={author} />
        {comments
          .filter((r) => r.parentId === c.id)
          .map((r) => (
            <div key={r.id} className="border-l-2 border-border pl-2">
              <Message canvasId={canvasId} c={r} me={me} can={can} author={author} />
            </div>
          ))}
      </div>
      {can && (
        <div>
          <MentionBox label="Reply to thread" placeholder="Leave a reply. Use @ to mention." value={reply} onChange={setReply} />
          <button
            className="mt-1 rounded bg-primary px-2 py-1 text-xs text-on-primary disabled:opacity-50"
            disabled={!reply.trim()}
            onClick={() => void send()}
          >
            Reply
          </button>
        </div>
      )}
    </section>
  );
}

// A pin per top-level comment: at its object (centre, 45 % down) or its board point, with the
// open thread's card beside it.
import { DEFAULT_PIN, hasUser } from "../comment-rules";
import { boardStore, useBoard } from "../store/instance";
import { CommentCard, useAuthorName } from "./CommentCard";

export function CommentPins({ z }: { z: number }) {
  const comments = useBoard((s) => s.comments);
  const objects = useBoard((s) => s.objects);
  const openId = useBoard((s) => s.openThreadId);
  const me = useBoard((s) => s.meId);
  const author = useAuthorName();
  return (
    <>
      {comments
        .filter((c) => !c.parentId)
        .map((c) => {
          const o = c.objectId ? objects.get(c.objectId) : undefined;
          const at = o ? { x: o.x + o.width / 2, y: o.y + o.height * 0.45 } : c.x != null && c.y != null ? { x: c.x, y: c.y } : null;
          if (!at) return null;
          const replies = comments.filter((r) => r.parentId === c.id).length;
          const unread = hasUser(c.metadata, "unreadBy", me);
          return (
            <div
              key={c.id}
              className="absolute left-0 top-0"
              style={{ transform: `translate(${at.x}px, ${at.y}px) scale(${1 / z})`, transformOrigin: "0 0", zIndex: openId === c.id ? 6 : 4 }}
            >
              <button
                data-no-board
                aria-label="Comment pin"
                title={c.body}
                data-unread={unread}
                data-pinned={!!c.metadata?.pinned}
                className={`absolute bottom-0 left-0 flex h-7 min-w-7 items-center justify-center gap-0.5 rounded-full rounded-bl-none px-1.5 text-xs font-semibold text-[#273248] shadow ${c.status === "resolved" ? "opacity-50" : ""}`}
                style={{ background: c.metadata?.color ?? DEFAULT_PIN }}
                onPointerDown={(e) => e.stopPropagation()}
                onClick={() => boardStore.getState().set({ openThreadId: openId === c.id ? null : c.id })}
              >
                {author(c.authorId).slice(0, 1).toUpperCase()}
                {replies > 0 && <span>{replies}</span>}
                {c.metadata?.pinned && <span aria-label="Pinned">📌</span>}
                {unread && <span aria-label="Unread" className="absolute -right-0.5 -top-0.5 h-2.5 w-2.5 rounded-full bg-red-500" />}
              </button>
              {openId === c.id && (
                <div className="absolute left-9 top-0 -translate-y-1/2" onPointerDown={(e) => e.stopPropagation()}>
                  <CommentCard c={c} />
                </div>
              )}
            </div>
          );
        })}
    </>
  );
}

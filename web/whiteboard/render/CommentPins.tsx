// A pin per top-level comment: at its object (centre, 45 % down) or its board point.
import { boardStore, useBoard } from "../store/instance";

export function CommentPins({ z }: { z: number }) {
  const comments = useBoard((s) => s.comments);
  const objects = useBoard((s) => s.objects);
  return (
    <>
      {comments.filter((c) => !c.parentId).map((c) => {
        const o = c.objectId ? objects.get(c.objectId) : undefined;
        const at = o ? { x: o.x + o.width / 2, y: o.y + o.height * 0.45 } : c.x != null && c.y != null ? { x: c.x, y: c.y } : null;
        if (!at) return null;
        const replies = comments.filter((r) => r.parentId === c.id).length;
        return (
          <button key={c.id} data-no-board aria-label="Comment pin" title={c.body}
            className={`absolute left-0 top-0 flex h-7 min-w-7 items-center justify-center gap-0.5 rounded-full rounded-bl-none px-1.5 text-xs font-semibold text-[#273248] shadow ${c.status === "resolved" ? "opacity-50" : ""}`}
            style={{ transform: `translate(${at.x}px, ${at.y}px) scale(${1 / z}) translateY(-100%)`, transformOrigin: "0 0", background: c.metadata?.color ?? "#fbbf24", zIndex: 4 }}
            onPointerDown={(e) => e.stopPropagation()}
            onClick={() => boardStore.getState().set({ rightPanelOpen: true, rightPanelTab: "comments" })}>
            {c.authorId.slice(0, 1).toUpperCase()}{replies > 0 && <span>{replies}</span>}
          </button>
        );
      })}
    </>
  );
}

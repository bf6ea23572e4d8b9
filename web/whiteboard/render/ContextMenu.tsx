// The board's context menu: actions on the clicked object (or the selection it belongs to), or on
// empty space.
import type { Point } from "../geometry/types";
import { fitView } from "../geometry/viewport";
import { isLine } from "../geometry/types";
import { canComment, canEdit } from "../store/board-store";
import { boardStore } from "../store/instance";
import { presentedFrames } from "../Presentation";

export interface MenuState {
  screen: Point;
  world: Point;
  targetId: string | null;
}

export interface MenuActions {
  onComment(at: Point, objectId: string | null): void;
  onConvert(ids: string[]): void;
}

export function ContextMenu({
  menu,
  onClose,
  size,
  actions,
}: {
  menu: MenuState;
  onClose(): void;
  size: { width: number; height: number };
  actions: MenuActions;
}) {
  const st = boardStore.getState();
  const edit = canEdit(st.role);
  const target = menu.targetId ? st.objects.get(menu.targetId) : undefined;
  const chosen = target ? (st.selection.includes(target.id) ? st.selection : [target.id]) : [];
  const items: Array<[string, () => void]> = [];
  const z = [...st.objects.values()].map((o) => o.zIndex);
  if (target) {
    if (edit)
      items.push([
        chosen.length > 1 ? `Duplicate (${chosen.length})` : "Duplicate",
        () => {
          st.setSelection(chosen);
          boardStore.getState().duplicateSelection();
        },
      ]);
    items.push([
      "Copy",
      () => {
        st.setSelection(chosen);
        boardStore.getState().copySelection();
      },
    ]);
    if (edit && chosen.length === 1) {
      items.push(["Bring to front", () => st.applyBatch({ update: [{ id: target.id, zIndex: Math.max(1, Math.max(...z) + 1) }] }, "bring to front")]);
      items.push(["Send to back", () => st.applyBatch({ update: [{ id: target.id, zIndex: Math.min(-1, Math.min(...z) - 1) }] }, "send to back")]);
      items.push([target.locked ? "Unlock" : "Lock", () => st.applyBatch({ update: [{ id: target.id, locked: !target.locked }] }, "lock")]);
      items.push([target.hidden ? "Show" : "Hide", () => st.applyBatch({ update: [{ id: target.id, hidden: !target.hidden }] }, "hide")]);
    }
    if (chosen.length === 1 && target.type === "FRAME") {
      items.push([
        "Present frame",
        () =>
          st.set({
            presenting: {
              frameIndex: Math.max(
                0,
                presentedFrames(st.objects).findIndex((f) => f.id === target.id),
              ),
            },
          }),
      ]);
    }
    if (canComment(st.role) && chosen.length === 1)
      items.push(["Add comment", () => actions.onComment({ x: target.x + target.width / 2, y: target.y - 60 }, target.id)]);
    if (edit) items.push([chosen.length > 1 ? `Convert ${chosen.length} objects to tasks` : "Convert to task", () => actions.onConvert(chosen)]);
    if (edit && !isLine(target)) {
      items.push([
        "Vote",
        () => {
          const me = st.meId ?? "";
          for (const id of chosen) {
            const o = boardStore.getState().objects.get(id);
            if (!o) continue;
            const votes = { ...(o.metadata?.votes ?? {}) };
            votes[me] = (votes[me] ?? 0) + 1;
            boardStore.getState().applyBatch({ update: [{ id, metadata: { ...o.metadata, votes } }] }, "vote");
          }
        },
      ]);
    }
    if (edit)
      items.push([
        "Delete",
        () => {
          st.setSelection(chosen);
          boardStore.getState().deleteSelection();
        },
      ]);
  } else {
    if (edit) items.push(["Paste here", () => st.pasteClipboard(menu.world)]);
    if (edit) items.push(["Add sticky", () => st.setTool("sticky")]);
    items.push([
      "Zoom to fit",
      () =>
        st.setViewport(
          fitView(
            [...st.objects.values()].filter((o) => !o.hidden && !isLine(o)),
            size,
          ),
        ),
    ]);
  }
  return (
    <div
      role="menu"
      data-no-board
      aria-label="Board menu"
      className="absolute z-20 min-w-44 rounded-lg border border-border bg-surface p-1 text-sm text-text shadow-lg"
      style={{ left: menu.screen.x, top: menu.screen.y }}
      onPointerDown={(e) => e.stopPropagation()}
    >
      {items.map(([label, run]) => (
        <button
          key={label}
          role="menuitem"
          className="block w-full rounded-md px-2 py-1.5 text-left hover:bg-surface-elevated"
          onClick={() => {
            onClose();
            run();
          }}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

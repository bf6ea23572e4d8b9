// The row of reaction chips under an object, in world units so it moves and zooms with the object.
import { useState } from "react";
import type { BoardObject } from "../geometry/types";
import { boardStore, useBoard } from "../store/instance";
import { REACTIONS, reactionChips, toggleReaction } from "./reactions";

const toggle = (o: BoardObject, emoji: string, me: string) =>
  boardStore.getState().applyBatch({ update: [{ id: o.id, metadata: toggleReaction(o.metadata ?? {}, emoji, me) }] }, "reaction");

export function ReactionChips({ o, editable, selected }: { o: BoardObject; editable: boolean; selected: boolean }) {
  const me = useBoard((s) => s.meId);
  const [picking, setPicking] = useState(false);
  const chips = reactionChips(o.metadata ?? {}, me);
  const can = editable && !!me && !o.locked;
  if (!chips.length && !(selected && can)) return null;
  return (
    <div data-no-board role="group" aria-label="Reactions" className="absolute flex items-center gap-1 text-xs" style={{ left: o.x, top: o.y + o.height + 6 }}>
      {chips.map((c) => (
        <button
          key={c.emoji}
          title="Toggle your reaction"
          aria-pressed={c.mine}
          disabled={!can}
          onClick={() => toggle(o, c.emoji, me!)}
          className={`rounded-full border px-1.5 py-0.5 ${c.mine ? "border-primary bg-primary-subtle" : "border-border bg-surface"}`}
        >
          {c.emoji} {c.count}
        </button>
      ))}
      {can && (
        <div className="relative">
          <button
            aria-label="Add reaction"
            title="Add reaction"
            aria-expanded={picking}
            onClick={() => setPicking(!picking)}
            className="rounded-full border border-border bg-surface px-1.5 py-0.5"
          >
            ＋
          </button>
          {/* It opens upwards, over the object: below the row sits the object toolbar. */}
          {picking && (
            <div
              role="group"
              aria-label="Choose a reaction"
              className="absolute bottom-full left-0 z-30 mb-1 flex gap-1 rounded-lg border border-border bg-surface p-1 shadow-lg"
            >
              {REACTIONS.map((e) => (
                <button
                  key={e}
                  aria-label={`React ${e}`}
                  onClick={() => {
                    setPicking(false);
                    toggle(o, e, me!);
                  }}
                >
                  {e}
                </button>
              ))}
            </div>
          )}
        </div>
      )}
    </div>
  );
}

import { describe, expect, it } from "vitest";
import { reactionChips, removeMyReactions, toggleReaction } from "./reactions";

describe("object reactions", () => {
  it("counts each emoji's users, marks mine, skips empty lists and counts the older single reaction", () => {
    const m = { reactions: { "👍": ["a", "b"], "🔥": [] as string[], "🎉": ["b"] }, emoji: "🎉" };
    expect(reactionChips(m, "a")).toEqual([
      { emoji: "👍", count: 2, mine: true },
      { emoji: "🎉", count: 2, mine: false },
    ]);
    expect(reactionChips({ emoji: "👀" }, null)).toEqual([{ emoji: "👀", count: 1, mine: false }]);
    expect(reactionChips({}, "a")).toEqual([]);
  });

  it("toggles the user in one list and removes all of the user's reactions with the older one", () => {
    const on = toggleReaction({ text: "x" }, "👍", "a");
    expect(on).toEqual({ text: "x", reactions: { "👍": ["a"] } });
    expect(toggleReaction(on, "👍", "a").reactions).toEqual({ "👍": [] });
    expect(removeMyReactions({ text: "x", emoji: "🔥", reactions: { "👍": ["a", "b"], "✅": ["a"] } }, "a")).toEqual({
      text: "x",
      reactions: { "👍": ["b"], "✅": [] },
    });
  });
});

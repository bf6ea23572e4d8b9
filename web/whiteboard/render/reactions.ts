// Reactions on a board object: `reactions` maps an emoji to its users; an older single `emoji`
// counts as a reaction nobody can take back but "Remove my reactions".
export const REACTIONS = ["👍", "❤️", "🎉", "😄", "😕", "👀", "🔥", "✅"];

type Meta = Record<string, unknown>;
const listsOf = (m: Meta) => (m.reactions ?? {}) as Record<string, string[]>;

/** The chips to show, in first-use order: emoji, count, and whether the user is among them. */
export function reactionChips(m: Meta, me: string | null): Array<{ emoji: string; count: number; mine: boolean }> {
  const out = Object.entries(listsOf(m))
    .filter(([, users]) => users.length > 0)
    .map(([emoji, users]) => ({ emoji, count: users.length, mine: !!me && users.includes(me) }));
  if (typeof m.emoji === "string" && m.emoji) {
    const had = out.find((c) => c.emoji === m.emoji);
    if (had) had.count += 1;
    else out.push({ emoji: m.emoji, count: 1, mine: false });
  }
  return out;
}

/** The metadata with the user added to or taken out of one emoji's list. */
export function toggleReaction(m: Meta, emoji: string, me: string): Meta {
  const lists = listsOf(m);
  const users = lists[emoji] ?? [];
  return { ...m, reactions: { ...lists, [emoji]: users.includes(me) ? users.filter((x) => x !== me) : [...users, me] } };
}

/** The metadata without the user in any list and without the older single reaction. */
export function removeMyReactions(m: Meta, me: string): Meta {
  const { emoji: _older, ...rest } = m;
  return { ...rest, reactions: Object.fromEntries(Object.entries(listsOf(m)).map(([k, v]) => [k, v.filter((x) => x !== me)])) };
}

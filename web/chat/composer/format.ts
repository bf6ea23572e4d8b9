// Formatting toggles of the composer and the mention and slash lists' triggers.
export interface Edit {
  text: string;
  start: number;
  end: number;
}

// A single-character marker counts only when it is not doubled.
function wrappedBy(s: string, m: string): boolean {
  if (s.length < 2 * m.length || !s.startsWith(m) || !s.endsWith(m)) return false;
  if (m.length === 1) return s[1] !== m && s[s.length - 2] !== m;
  return true;
}

/** Bold ("**"), Italic ("*") or Strikethrough ("~~") on the selection [start, end). */
export function toggleFormat(text: string, start: number, end: number, m: string): Edit {
  const sel = text.slice(start, end);
  if (wrappedBy(sel, m)) {
    const inner = sel.slice(m.length, sel.length - m.length);
    return { text: text.slice(0, start) + inner + text.slice(end), start, end: start + inner.length };
  }
  const before = text.slice(0, start);
  const after = text.slice(end);
  const aroundSingleOk = m.length > 1 || (before[before.length - 2] !== m && after[1] !== m);
  if (before.endsWith(m) && after.startsWith(m) && aroundSingleOk) {
    return { text: before.slice(0, -m.length) + sel + after.slice(m.length), start: start - m.length, end: end - m.length };
  }
  return { text: before + m + sel + m + after, start: start + m.length, end: end + m.length };
}

/** The typed part of a mention being written before the caret, or null. */
export function mentionQuery(beforeCaret: string): string | null {
  const m = /(?:^|\s)@([A-Za-z0-9_.-]*)$/.exec(beforeCaret);
  return m ? m[1]! : null;
}

export const SLASH_COMMANDS = [
  { name: "/task", description: "Create a task from this message" },
  { name: "/remind", description: "Set a reminder" },
  { name: "/meeting", description: "Schedule a meeting" },
  { name: "/poll", description: "Create a poll" },
] as const;

/** Commands offered while the text is "/" + a word with no blank. */
export function slashMatches(text: string): Array<(typeof SLASH_COMMANDS)[number]> | null {
  const m = /^\/(\S*)$/.exec(text);
  if (!m) return null;
  return SLASH_COMMANDS.filter((c) => c.name.slice(1).startsWith(m[1]!));
}

/** Up to 6 members whose name holds the typed part, ignoring case. */
export function mentionMatches<T extends { name: string }>(members: T[], query: string): T[] {
  const q = query.toLowerCase();
  return members.filter((c) => c.name.toLowerCase().includes(q)).slice(0, 6);
}

export const EMOJI_PALETTE = [
  "😀",
  "😂",
  "😊",
  "😍",
  "🤔",
  "😅",
  "😢",
  "😡",
  "👍",
  "👎",
  "👏",
  "🙌",
  "🎉",
  "🔥",
  "❤️",
  "💯",
  "✅",
  "❌",
  "⚠️",
  "🚀",
  "👀",
  "🙏",
  "💡",
  "📌",
];

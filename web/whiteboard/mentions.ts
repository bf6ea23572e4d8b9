// Mentions in comments: who a text mentions, and the members offered while typing after "@".
export interface Mentionable {
  userId: string;
  name: string;
  email: string;
}

/** Every member whose full name or e-mail stands right after an "@" (any case). */
export function mentionsIn(text: string, members: readonly Mentionable[]): string[] {
  const lower = text.toLowerCase();
  const out: string[] = [];
  for (const m of members) {
    const names = [m.name, m.email].filter(Boolean).map((s) => "@" + s.toLowerCase());
    if (names.some((n) => lower.includes(n)) && !out.includes(m.userId)) out.push(m.userId);
  }
  return out;
}

/** The word being typed after "@" at the caret, or null. */
export function mentionQuery(text: string, caret: number): string | null {
  const m = /(?:^|\s)@([^\s@]*)$/.exec(text.slice(0, caret));
  return m ? m[1]! : null;
}

export function mentionChoices(query: string, members: readonly Mentionable[]): Mentionable[] {
  const q = query.toLowerCase();
  return members.filter((m) => m.name.toLowerCase().includes(q) || m.email.toLowerCase().includes(q)).slice(0, 6);
}

/** Replaces the "@word" at the caret with "@Name ". */
export function insertMention(text: string, caret: number, m: Mentionable): { text: string; caret: number } {
  const before = text.slice(0, caret).replace(/@([^\s@]*)$/, `@${m.name} `);
  return { text: before + text.slice(caret), caret: before.length };
}

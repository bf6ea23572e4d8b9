// Mentions are stored as "<@userId>" tokens and shown as "@" + display name.
export interface Candidate {
  id: string;
  name: string;
}

const NAME_CHAR = /[A-Za-z0-9_.-]/;

/** Encodes "@Name" of a candidate as its token; the longest name wins, e-mail addresses stay text. */
export function encodeMentions(text: string, candidates: Candidate[]): string {
  const list = candidates.filter((c) => c.name.trim()).sort((a, b) => b.name.length - a.name.length);
  let out = "";
  let i = 0;
  while (i < text.length) {
    const ch = text[i]!;
    if (ch === "@" && (i === 0 || !NAME_CHAR.test(text[i - 1]!))) {
      const rest = text.slice(i + 1);
      const hit = list.find((c) => rest.startsWith(c.name) && (rest.length === c.name.length || !NAME_CHAR.test(rest[c.name.length]!)));
      if (hit) {
        out += "<@" + hit.id + ">";
        i += 1 + hit.name.length;
        continue;
      }
    }
    out += ch;
    i++;
  }
  return out;
}

export const MENTION_TOKEN = /<@([A-Za-z0-9_-]+)>/g;

/** Every token becomes "@" + name (the id itself when the user is unknown). */
export function decodeMentions(text: string, nameOf: (id: string) => string | undefined): string {
  return text.replace(MENTION_TOKEN, (_m, id: string) => "@" + (nameOf(id) ?? id));
}

/** Ids named by the tokens of a text, for fetching their user records. */
export function mentionedIds(text: string): string[] {
  return [...text.matchAll(MENTION_TOKEN)].map((m) => m[1]!);
}

// Links in chat text: http(s) addresses and "www." texts (opened as https).
export type Part = { text: string; href?: string };

const LINK = /\b(https?:\/\/[^\s<>"]+|www\.[^\s<>"]+)/gi;

export function linkParts(text: string): Part[] {
  const out: Part[] = [];
  let last = 0;
  for (const m of text.matchAll(LINK)) {
    const raw = m[0].replace(/[.,;:!?)]+$/, "");
    const at = m.index ?? 0;
    if (at > last) out.push({ text: text.slice(last, at) });
    out.push({ text: raw, href: raw.toLowerCase().startsWith("www.") ? `https://${raw}` : raw });
    last = at + raw.length;
  }
  if (last < text.length) out.push({ text: text.slice(last) });
  return out;
}

/** First `n` characters, with an ellipsis when cut. */
export const clip = (s: string, n: number) => (s.length > n ? s.slice(0, n) + "…" : s);

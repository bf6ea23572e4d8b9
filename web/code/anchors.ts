// Comment anchors in a shared text: the relative position of the first line's start and of the
// last line's end (its newline included unless it is the last line), encoded and Base64-coded.
// Shown at the lines they resolve to now; a broken anchor falls back to the stored lines.
import * as Y from "yjs";

const toB64 = (u: Uint8Array) => btoa(String.fromCharCode(...u));
const fromB64 = (s: string) => Uint8Array.from(atob(s), (c) => c.charCodeAt(0));

/** Offsets of the start of line `n` (1-based) and of the end of line `m`, newline included unless last. */
export function lineSpan(text: string, startLine: number, endLine: number): { from: number; to: number } {
  const starts = [0];
  for (let i = 0; i < text.length; i++) if (text[i] === "\n") starts.push(i + 1);
  const s = Math.min(Math.max(1, startLine), starts.length);
  const e = Math.min(Math.max(s, endLine), starts.length);
  const to = e < starts.length ? starts[e]! : text.length;
  return { from: starts[s - 1]!, to };
}

export function lineAt(text: string, offset: number): number {
  let n = 1;
  for (let i = 0; i < offset && i < text.length; i++) if (text[i] === "\n") n++;
  return n;
}

export function makeAnchors(ytext: Y.Text, startLine: number, endLine: number): { anchorStart: string; anchorEnd: string } {
  const { from, to } = lineSpan(ytext.toString(), startLine, endLine);
  // The end sticks to the character before it, so text typed right after the range stays outside.
  const start = Y.createRelativePositionFromTypeIndex(ytext, from, 0);
  const end = Y.createRelativePositionFromTypeIndex(ytext, to, -1);
  return { anchorStart: toB64(Y.encodeRelativePosition(start)), anchorEnd: toB64(Y.encodeRelativePosition(end)) };
}

/** The lines a comment covers now: from its anchors when they resolve in `doc`, else its stored lines. */
export function resolveLines(
  c: { startLine: number; endLine: number; anchorStart?: string | null; anchorEnd?: string | null },
  doc: Y.Doc | null,
  ytext: Y.Text | null,
): { startLine: number; endLine: number } {
  const stored = { startLine: c.startLine, endLine: c.endLine };
  if (!doc || !ytext || !c.anchorStart || !c.anchorEnd) return stored;
  try {
    const a = Y.createAbsolutePositionFromRelativePosition(Y.decodeRelativePosition(fromB64(c.anchorStart)), doc);
    const b = Y.createAbsolutePositionFromRelativePosition(Y.decodeRelativePosition(fromB64(c.anchorEnd)), doc);
    if (!a || !b || a.type !== ytext || b.type !== ytext) return stored;
    const text = ytext.toString();
    const startLine = lineAt(text, a.index);
    // The end sits after the last line's newline: the line it covers is the one before.
    const endOffset = b.index > a.index && text[b.index - 1] === "\n" ? b.index - 1 : b.index;
    return { startLine, endLine: Math.max(startLine, lineAt(text, endOffset)) };
  } catch {
    return stored;
  }
}

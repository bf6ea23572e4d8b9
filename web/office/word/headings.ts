// Heading numbers ("1.2", "0.1", "1.0.1") and the footer's statistics.

/** Numbers for headings of the given levels, in document order (levels clamped to 1–6). */
export function headingNumbers(levels: number[]): string[] {
  const counters = [0, 0, 0, 0, 0, 0];
  return levels.map((raw) => {
    const l = Math.min(6, Math.max(1, Math.trunc(raw) || 1));
    counters[l - 1]! += 1;
    for (let i = l; i < 6; i++) counters[i] = 0;
    return counters.slice(0, l).join(".");
  });
}

/** Words, characters and paragraphs over the text blocks' texts. */
export function statistics(blocks: string[]): { words: number; characters: number; paragraphs: number } {
  let words = 0;
  let characters = 0;
  for (const b of blocks) {
    const t = b.trim();
    if (t) words += t.split(/\s+/).length;
    characters += b.length;
  }
  return { words, characters, paragraphs: blocks.length };
}

// Find and replace over displayed values.
export interface Match {
  r: number;
  c: number;
}

/** Cells whose displayed value contains the text (any case), ordered by row and column. */
export function findMatches(text: string, cells: Iterable<[number, number, string]>): Match[] {
  const needle = text.toLowerCase();
  if (!needle) return [];
  const out: Match[] = [];
  for (const [r, c, shown] of cells) if (shown.toLowerCase().includes(needle)) out.push({ r, c });
  return out.sort((a, b) => a.r - b.r || a.c - b.c);
}

export const replacedText = (n: number) => `Replaced ${n} cell${n === 1 ? "" : "s"}`;

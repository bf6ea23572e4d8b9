// Merged ranges: toggling from the selection, and the cell a merged range shows.
import { areasOverlap, inArea, normArea, type Area } from "../formula/refs";
import type { MergeRange } from "../model/structures";

const byPosition = (a: MergeRange, b: MergeRange) => a.r1 - b.r1 || a.c1 - b.c1;

/**
 * With a single cell selected inside a merged range, that range is unmerged; otherwise every
 * multi-cell area becomes a merged range, replacing those it overlaps. Null when nothing changes.
 */
export function toggleMerge(merges: MergeRange[], areas: Area[], active: { r: number; c: number }): MergeRange[] | null {
  const single = areas.length === 1 && areas[0].r1 === areas[0].r2 && areas[0].c1 === areas[0].c2;
  const hit = merges.find((m) => inArea(m, active.r, active.c));
  if (
    hit &&
    (single ||
      areas.every((a) => {
        const n = normArea(a);
        return n.r1 === hit.r1 && n.c1 === hit.c1 && n.r2 === hit.r2 && n.c2 === hit.c2;
      }))
  ) {
    return merges.filter((m) => m !== hit);
  }
  const adds = areas.map(normArea).filter((a) => a.r1 !== a.r2 || a.c1 !== a.c2);
  if (!adds.length) return null;
  const kept = merges.filter((m) => !adds.some((a) => areasOverlap(a, m)));
  return [...kept, ...adds.map(({ r1, c1, r2, c2 }) => ({ r1, c1, r2, c2 }))].sort(byPosition);
}

export function mergeAt(merges: MergeRange[], r: number, c: number): MergeRange | undefined {
  return merges.find((m) => inArea(m, r, c));
}

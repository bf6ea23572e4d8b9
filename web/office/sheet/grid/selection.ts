// The selection: a list of areas, the active cell and the anchor that Shift extends from.
import { GRID_COLS, GRID_ROWS, normArea, type Area, type CellAddr } from "../formula/refs";

export interface Selection {
  areas: Area[];
  active: CellAddr;
  anchor: CellAddr;
}

const clampCell = (r: number, c: number): CellAddr => ({ r: Math.min(GRID_ROWS - 1, Math.max(0, r)), c: Math.min(GRID_COLS - 1, Math.max(0, c)) });
const one = (a: CellAddr): Area => ({ r1: a.r, c1: a.c, r2: a.r, c2: a.c });

export function selectCell(r: number, c: number): Selection {
  const a = clampCell(r, c);
  return { areas: [one(a)], active: a, anchor: a };
}

export function selectArea(area: Area): Selection {
  const n = normArea(area);
  const a = { r: n.r1, c: n.c1 };
  return { areas: [n], active: a, anchor: a };
}

/** Shift+click or a drag: the last area runs from the anchor to the cell. */
export function extendTo(sel: Selection, r: number, c: number): Selection {
  const to = clampCell(r, c);
  const areas = sel.areas.slice(0, -1);
  areas.push(normArea({ r1: sel.anchor.r, c1: sel.anchor.c, r2: to.r, c2: to.c }));
  return { ...sel, areas };
}

/** Ctrl/Cmd+click: adds a single-cell area, or removes it (the last area never goes). */
export function toggleCell(sel: Selection, r: number, c: number): Selection {
  const a = clampCell(r, c);
  const i = sel.areas.findIndex((x) => x.r1 === a.r && x.r2 === a.r && x.c1 === a.c && x.c2 === a.c);
  if (i >= 0 && sel.areas.length > 1) {
    const areas = sel.areas.filter((_, j) => j !== i);
    const last = areas[areas.length - 1];
    const act = { r: last.r1, c: last.c1 };
    return { areas, active: act, anchor: act };
  }
  if (i >= 0) return sel;
  return { areas: [...sel.areas, one(a)], active: a, anchor: a };
}

/** Arrow keys: move the active cell, or with Shift extend from the anchor. */
export function moveBy(sel: Selection, dr: number, dc: number, extend: boolean): Selection {
  if (!extend) return selectCell(sel.active.r + dr, sel.active.c + dc);
  const last = sel.areas[sel.areas.length - 1];
  // The moving corner is the one opposite the anchor.
  const far = { r: last.r1 === sel.anchor.r ? last.r2 : last.r1, c: last.c1 === sel.anchor.c ? last.c2 : last.c1 };
  return extendTo(sel, far.r + dr, far.c + dc);
}

export function collapse(sel: Selection): Selection {
  return selectCell(sel.active.r, sel.active.c);
}

export function lastArea(sel: Selection): Area {
  return sel.areas[sel.areas.length - 1];
}

export function* selectedCells(sel: Selection): Generator<CellAddr> {
  const seen = new Set<number>();
  for (const a of sel.areas) {
    for (let r = a.r1; r <= a.r2; r++) {
      for (let c = a.c1; c <= a.c2; c++) {
        const k = r * GRID_COLS + c;
        if (seen.has(k)) continue;
        seen.add(k);
        yield { r, c };
      }
    }
  }
}

// Editing commands over the active sheet, shared by the keyboard, the toolbar and the menus.
import { areaName, GRID_COLS, normArea, type Area } from "../formula/refs";
import { copyAreas, pasteEdits, type InternalCopy, type PasteMode } from "../edit/clipboard";
import { fillCells } from "../edit/fill";
import { toggleMerge } from "../edit/merges";
import { sortRows } from "../edit/sort";
import { checkEntry } from "../edit/validation";
import { inArea } from "../formula/refs";
import type { CellStyle } from "../model/cell";
import type { MergeRange } from "../model/structures";
import type { SheetController } from "./controller";
import { lastArea, selectedCells, type Selection } from "./selection";

/** Writes typed text when it changed; a number-range rule may refuse it (the message is returned). */
export function commitText(ctrl: SheetController, r: number, c: number, text: string): string | null {
  const old = ctrl.book.cell(ctrl.active, r, c)?.v ?? "";
  if (old === text) return null;
  const rule = ctrl.validations().find((v) => inArea(v, r, c));
  const refusal = checkEntry(rule, text);
  if (refusal) return refusal;
  ctrl.book.setCells(ctrl.active, [{ r, c, v: text }]);
  return null;
}

export function clearSelected(ctrl: SheetController, sel: Selection) {
  ctrl.book.setCells(
    ctrl.active,
    [...selectedCells(sel)].map(({ r, c }) => ({ r, c, v: "" })),
  );
}

/** Sets style fields on every selected cell; null clears the formatting. */
export function styleSelected(ctrl: SheetController, sel: Selection, patch: Partial<CellStyle> | null) {
  const edits = [...selectedCells(sel)].map(({ r, c }) => {
    const old = ctrl.book.cell(ctrl.active, r, c)?.s ?? {};
    return { r, c, s: patch === null ? null : { ...old, ...patch } };
  });
  ctrl.book.setCells(ctrl.active, edits);
}

export function mergeSelected(ctrl: SheetController, sel: Selection) {
  const next = toggleMerge(ctrl.merges(), sel.areas, sel.active);
  if (next) ctrl.book.setList<MergeRange>("merges", ctrl.active, next);
}

export function isMergedActive(ctrl: SheetController, sel: Selection): boolean {
  return ctrl.merges().some((m) => inArea(m, sel.active.r, sel.active.c));
}

export function toggleFreeze(ctrl: SheetController, sel: Selection) {
  const cur = ctrl.book.view(ctrl.active).freezeAt;
  const same = cur && cur.r === sel.active.r && cur.c === sel.active.c;
  ctrl.book.setView(ctrl.active, { freezeAt: same ? null : { r: sel.active.r, c: sel.active.c } });
}

export function sortByActiveColumn(ctrl: SheetController, sel: Selection) {
  ctrl.fresh();
  const { rows } = ctrl.book.index.extent(ctrl.active);
  const edits = sortRows(
    rows,
    sel.active.c,
    (r, c) => ctrl.book.cell(ctrl.active, r, c),
    (r, c) => ctrl.shown(r, c),
  );
  ctrl.book.setCells(ctrl.active, edits);
}

export function fillFrom(ctrl: SheetController, area: Area, r: number, c: number) {
  const cells = fillCells(normArea(area), r, c, (rr, cc) => ctrl.book.cell(ctrl.active, rr, cc));
  ctrl.book.setCells(ctrl.active, cells);
}

export function copySelection(ctrl: SheetController, sel: Selection): InternalCopy {
  ctrl.fresh();
  const sheet = ctrl.active;
  return copyAreas(sel.areas, {
    raw: (r, c) => ctrl.book.cell(sheet, r, c)?.v ?? "",
    shown: (r, c) => ctrl.shown(r, c),
    style: (r, c) => ctrl.book.cell(sheet, r, c)?.s,
  });
}

export function pasteAt(ctrl: SheetController, sel: Selection, text: string, copy: InternalCopy | null, mode: PasteMode) {
  ctrl.book.setCells(ctrl.active, pasteEdits(text, copy, mode, sel.active.r, sel.active.c));
}

/** Needs two columns: labels and values. */
export function insertChart(ctrl: SheetController, sel: Selection): boolean {
  const a = normArea(lastArea(sel));
  if (a.c2 - a.c1 < 1) return false;
  ctrl.book.addChart({ sheetId: ctrl.active, r1: a.r1, r2: a.r2, c1: a.c1, c2: a.c2 });
  return true;
}

export function toggleCheck(ctrl: SheetController, r: number, c: number) {
  const v = ctrl.book.cell(ctrl.active, r, c)?.v ?? "";
  ctrl.book.setCells(ctrl.active, [{ r, c, v: v.trim().toUpperCase() === "TRUE" ? "FALSE" : "TRUE" }]);
}

/** Displayed values of the selection for the AI request, at most 30 rows × 15 columns. */
export function selectionRows(ctrl: SheetController, sel: Selection): { range: string; rows: string[][] } {
  ctrl.fresh();
  const a = normArea(lastArea(sel));
  const rows: string[][] = [];
  for (let r = a.r1; r <= Math.min(a.r2, a.r1 + 29); r++) {
    const row: string[] = [];
    for (let c = a.c1; c <= Math.min(a.c2, a.c1 + 14, GRID_COLS - 1); c++) row.push(ctrl.shown(r, c));
    rows.push(row);
  }
  return { range: areaName(a), rows };
}

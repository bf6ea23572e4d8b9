// Copy and paste: the copied text, the internal copy, and what each paste mode writes.
import { GRID_COLS, GRID_ROWS, normArea, type Area } from "../formula/refs";
import type { CellStyle } from "../model/cell";
import type { CellEdit } from "../model/workbook";
import { shiftFormula } from "./shift";

export type PasteMode = "all" | "values" | "formats" | "transpose";

export interface InternalCopy {
  text: string;
  raw: string[][];
  shown: string[][];
  styles: (CellStyle | undefined)[][];
  top: number;
  left: number;
}

export interface CellReader {
  raw(r: number, c: number): string;
  shown(r: number, c: number): string;
  style(r: number, c: number): CellStyle | undefined;
}

/** Every selected area side by side (missing rows empty), as tab-separated displayed values. */
export function copyAreas(areas: Area[], cells: CellReader): InternalCopy {
  const n = areas.map(normArea);
  const height = Math.max(...n.map((a) => a.r2 - a.r1 + 1));
  const raw: string[][] = [];
  const shown: string[][] = [];
  const styles: (CellStyle | undefined)[][] = [];
  for (let i = 0; i < height; i++) {
    const rr: string[] = [];
    const rs: string[] = [];
    const st: (CellStyle | undefined)[] = [];
    for (const a of n) {
      for (let c = a.c1; c <= a.c2; c++) {
        const r = a.r1 + i;
        const inside = r <= a.r2;
        rr.push(inside ? cells.raw(r, c) : "");
        rs.push(inside ? cells.shown(r, c) : "");
        st.push(inside ? cells.style(r, c) : undefined);
      }
    }
    raw.push(rr);
    shown.push(rs);
    styles.push(st);
  }
  return { text: shown.map((r) => r.join("\t")).join("\n"), raw, shown, styles, top: n[0].r1, left: n[0].c1 };
}

export function splitText(text: string): string[][] {
  const lines = text.replace(/\r\n?/g, "\n").split("\n");
  if (lines.length > 1 && lines[lines.length - 1] === "") lines.pop();
  return lines.map((l) => l.split("\t"));
}

/** The edits of a paste at (r, c); the internal copy is used when the pasted text is its text. */
export function pasteEdits(text: string, copy: InternalCopy | null, mode: PasteMode, r: number, c: number): CellEdit[] {
  const internal = copy && copy.text === text ? copy : null;
  const grid = internal ? (mode === "values" ? internal.shown : internal.raw) : splitText(text);
  const edits: CellEdit[] = [];
  grid.forEach((row, i) => {
    row.forEach((value, j) => {
      const tr = mode === "transpose" ? r + j : r + i;
      const tc = mode === "transpose" ? c + i : c + j;
      if (tr >= GRID_ROWS || tc >= GRID_COLS) return;
      const style = internal?.styles[i]?.[j];
      if (mode === "formats") {
        if (internal) edits.push({ r: tr, c: tc, s: style ?? null });
        return;
      }
      const v = internal && mode !== "values" ? shiftFormula(value, tr - (internal.top + i), tc - (internal.left + j)) : value;
      edits.push(internal && mode !== "values" ? { r: tr, c: tc, v, s: style ?? null } : { r: tr, c: tc, v });
    });
  });
  return edits;
}

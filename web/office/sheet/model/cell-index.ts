// A local index of the shared cells per sheet, kept up to date from the map's change events, so a
// change never re-reads every key. Legacy keys without a sheet prefix are read as the main sheet's
// cells where the main sheet has none of its own.
import type * as Y from "yjs";
import { cellKey, keyCol, keyRow } from "../formula/refs";
import { parseCellKey, readCell, type CellData } from "./cell";
import { readInput, type CellInput } from "../formula/evaluate";

export const MAIN_SHEET = "main";

export class CellIndex {
  private readonly bySheet = new Map<string, Map<number, CellData>>();
  // What each cell's text reads as (a value or a parsed formula), made on first use and dropped when
  // the cell changes: every pass after the first reads it without parsing, however many formulas
  // the sheet holds.
  private readonly readAs = new Map<string, Map<number, CellInput>>();
  private readonly legacy = new Map<number, CellData>();
  private readonly listeners = new Set<(sheets: Set<string>) => void>();
  private readonly observer: (e: Y.YMapEvent<string>) => void;
  version = 0;

  constructor(private readonly map: Y.Map<string>) {
    map.forEach((value, key) => this.apply(key, value));
    this.observer = (e) => {
      const touched = new Set<string>();
      // The changed keys and the map as it is now: the event's per-key change records cost a walk
      // of each key's history, which a large import pays once per cell.
      e.keysChanged.forEach((key) => {
        const sheet = this.apply(key, map.get(key));
        if (sheet !== undefined) touched.add(sheet);
      });
      if (!touched.size) return;
      this.version++;
      for (const l of this.listeners) l(touched);
    };
    map.observe(this.observer);
  }

  dispose() {
    this.map.unobserve(this.observer);
    this.listeners.clear();
  }

  /** Called with the ids of the sheets whose cells changed. */
  onChange(l: (sheets: Set<string>) => void): () => void {
    this.listeners.add(l);
    return () => this.listeners.delete(l);
  }

  private apply(key: string, value: string | undefined): string | undefined {
    const k = parseCellKey(key);
    if (!k) return undefined;
    let target: Map<number, CellData>;
    if (k.sheet === null) target = this.legacy;
    else {
      let m = this.bySheet.get(k.sheet);
      if (!m) this.bySheet.set(k.sheet, (m = new Map()));
      target = m;
    }
    const ck = cellKey(k.r, k.c);
    if (value === undefined) target.delete(ck);
    else target.set(ck, readCell(value));
    this.readAs.get(k.sheet ?? MAIN_SHEET)?.delete(ck);
    return k.sheet ?? MAIN_SHEET;
  }

  /** The cell's text as the evaluation reads it; undefined when the cell is empty. */
  input(sheet: string, k: number): CellInput | undefined {
    let m = this.readAs.get(sheet);
    if (!m) this.readAs.set(sheet, (m = new Map()));
    const known = m.get(k);
    if (known !== undefined) return known;
    const raw = (this.bySheet.get(sheet)?.get(k) ?? (sheet === MAIN_SHEET ? this.legacy.get(k) : undefined))?.v;
    if (raw === undefined || raw === "") return undefined;
    const v = readInput(raw);
    m.set(k, v);
    return v;
  }

  get(sheet: string, r: number, c: number): CellData | undefined {
    const k = cellKey(r, c);
    const own = this.bySheet.get(sheet)?.get(k);
    if (own || sheet !== MAIN_SHEET) return own;
    return this.legacy.get(k);
  }

  hasLegacy(r: number, c: number): boolean {
    return this.legacy.has(cellKey(r, c));
  }

  legacyKeys(): number[] {
    return [...this.legacy.keys()];
  }

  /** Every stored cell of a sheet. */
  forEach(sheet: string, fn: (r: number, c: number, cell: CellData) => void) {
    const own = this.bySheet.get(sheet);
    own?.forEach((cell, k) => fn(keyRow(k), keyCol(k), cell));
    if (sheet !== MAIN_SHEET) return;
    this.legacy.forEach((cell, k) => {
      if (!own?.has(k)) fn(keyRow(k), keyCol(k), cell);
    });
  }

  /** The last used row and column of a sheet (-1 when empty). */
  extent(sheet: string): { rows: number; cols: number } {
    let rows = -1;
    let cols = -1;
    this.forEach(sheet, (r, c, cell) => {
      if (cell.v === "") return;
      if (r > rows) rows = r;
      if (c > cols) cols = c;
    });
    return { rows, cols };
  }
}

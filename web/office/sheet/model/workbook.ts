// The workbook over a collaboration document: reads through the local cell index, writes in local
// transactions, and one undo manager over every sheet structure (changes of the view and lists less than
// 300 ms apart, such as a filter typed letter by letter, undo together; cell writes one by one).
import * as Y from "yjs";
import type { CellSource } from "../formula/evaluate";
import { GRID_COLS, GRID_ROWS } from "../formula/refs";
import { cellMapKey, writeCell, type CellData, type CellStyle } from "./cell";
import { CellIndex, MAIN_SHEET } from "./cell-index";
import { uniqueSheetName } from "./sheet-names";
import {
  LOCAL_ORIGIN,
  newId,
  readList,
  readView,
  sheetList,
  structures,
  viewKey,
  type ChartRecord,
  type SheetRecord,
  type Structures,
  type ViewRecord,
} from "./structures";

export interface CellEdit {
  r: number;
  c: number;
  /** The new raw text; left out keeps the value. */
  v?: string;
  /** The new style; null clears it; left out keeps it. */
  s?: CellStyle | null;
}

export class Workbook {
  readonly s: Structures;
  readonly index: CellIndex;
  readonly undo: Y.UndoManager;

  constructor(readonly doc: Y.Doc) {
    this.s = structures(doc);
    this.index = new CellIndex(this.s.cells);
    const s = this.s;
    this.undo = new Y.UndoManager([s.sheets, s.cells, s.merges, s.validations, s.cf, s.charts, s.view], {
      trackedOrigins: new Set([LOCAL_ORIGIN]),
      captureTimeout: 300,
    });
  }

  dispose() {
    this.undo.destroy();
    this.index.dispose();
  }

  transact(fn: () => void) {
    this.doc.transact(fn, LOCAL_ORIGIN);
  }

  sheets(): SheetRecord[] {
    return sheetList(this.s);
  }

  /** A formula's sheet name: an id, then a name in any case. */
  sheetId(name: string): string | null {
    const list = this.sheets();
    if (list.some((r) => r.id === name)) return name;
    const lower = name.toLowerCase();
    return list.find((r) => r.name.toLowerCase() === lower)?.id ?? null;
  }

  source(): CellSource {
    return {
      sheetId: (name) => this.sheetId(name),
      raw: (sheet, r, c) => this.index.get(sheet, r, c)?.v,
      input: (sheet, k) => this.index.input(sheet, k),
    };
  }

  cell(sheet: string, r: number, c: number): CellData | undefined {
    return this.index.get(sheet, r, c);
  }

  /**
   * Writes cells of one sheet in one step, an undo step of its own however soon it follows or is
   * followed by another (a value typed and the next one a moment later are two entries, not one);
   * cells outside the grid are skipped.
   */
  setCells(sheet: string, edits: CellEdit[]) {
    if (!edits.length) return;
    this.undo.stopCapturing();
    this.transact(() => {
      for (const e of edits) {
        if (e.r < 0 || e.c < 0 || e.r >= GRID_ROWS || e.c >= GRID_COLS) continue;
        const old = this.index.get(sheet, e.r, e.c);
        const v = e.v ?? old?.v ?? "";
        const s = e.s === null ? undefined : (e.s ?? old?.s);
        const key = cellMapKey(sheet, e.r, e.c);
        const stored = writeCell({ v, s });
        if (stored === null) {
          if (this.s.cells.has(key)) this.s.cells.delete(key);
        } else if (this.s.cells.get(key) !== stored) this.s.cells.set(key, stored);
        // A legacy key of the main sheet would show through again once the prefixed key is gone.
        if (sheet === MAIN_SHEET && this.index.hasLegacy(e.r, e.c)) this.s.cells.delete(`${e.r},${e.c}`);
      }
    });
    this.undo.stopCapturing();
  }

  /**
   * Creates the first sheet and moves legacy keys under "main:". Only after the first sync with the
   * room: before it, an existing workbook looks empty and would gain a second "main" record.
   */
  ensureSheets() {
    if (this.sheets().length) return;
    this.doc.transact(() => {
      this.s.sheets.push([{ id: MAIN_SHEET, name: "Sheet1" }]);
      const moves: [string, string][] = [];
      this.s.cells.forEach((value, key) => {
        if (/^\d+,\d+$/.test(key)) moves.push([key, value]);
      });
      for (const [key, value] of moves) {
        const target = `${MAIN_SHEET}:${key}`;
        if (!this.s.cells.has(target)) this.s.cells.set(target, value);
        this.s.cells.delete(key);
      }
    }, "sheet-setup");
  }

  addSheet(): SheetRecord {
    const list = this.sheets();
    const rec = {
      id: newId("s"),
      name: uniqueSheetName(
        `Sheet${list.length + 1}`,
        list.map((r) => r.name),
      ),
    };
    this.transact(() => this.s.sheets.push([rec]));
    return rec;
  }

  renameSheet(id: string, name: string) {
    const list = this.sheets();
    const others = list.filter((r) => r.id !== id).map((r) => r.name);
    const clean = uniqueSheetName(name, others);
    this.transact(() => {
      const arr = this.s.sheets.toArray();
      const i = arr.findIndex((r) => r?.id === id);
      if (i < 0) return;
      this.s.sheets.delete(i, 1);
      this.s.sheets.insert(i, [{ id, name: clean }]);
    });
  }

  /** Removes a sheet with its cells and merged ranges; the last sheet stays. */
  deleteSheet(id: string) {
    if (this.sheets().length <= 1) return;
    this.transact(() => {
      const arr = this.s.sheets.toArray();
      for (let i = arr.length - 1; i >= 0; i--) if (arr[i]?.id === id) this.s.sheets.delete(i, 1);
      const prefix = `${id}:`;
      const doomed: string[] = [];
      this.s.cells.forEach((_v, key) => {
        if (key.startsWith(prefix) || (id === MAIN_SHEET && /^\d+,\d+$/.test(key))) doomed.push(key);
      });
      for (const k of doomed) this.s.cells.delete(k);
      this.s.merges.delete(id);
    });
  }

  list<T>(which: "merges" | "validations" | "cf", sheet: string): T[] {
    return readList<T>(this.s[which], sheet);
  }

  setList<T>(which: "merges" | "validations" | "cf", sheet: string, items: T[]) {
    this.transact(() => this.s[which].set(sheet, JSON.stringify(items)));
  }

  charts(sheet: string): ChartRecord[] {
    return this.s.charts.toArray().filter((c) => c && c.sheetId === sheet);
  }

  addChart(rec: Omit<ChartRecord, "id">) {
    this.transact(() => this.s.charts.push([{ id: newId("c"), ...rec }]));
  }

  removeChart(id: string) {
    this.transact(() => {
      const arr = this.s.charts.toArray();
      for (let i = arr.length - 1; i >= 0; i--) if (arr[i]?.id === id) this.s.charts.delete(i, 1);
    });
  }

  view(sheet: string): ViewRecord {
    return readView(this.s, sheet);
  }

  setView(sheet: string, patch: Partial<ViewRecord>) {
    const next = { ...this.view(sheet), ...patch };
    this.transact(() => this.s.view.set(viewKey(sheet), JSON.stringify(next)));
  }
}

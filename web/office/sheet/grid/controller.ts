// The editor's state outside React: the workbook, the active sheet, its computed values (recomputed
// at most once per frame after a change of the shared cells), and change notifications.
import type * as Y from "yjs";
import { cellKey } from "../formula/refs";
import type { CellValue } from "../formula/values";
import { formatValue } from "../format/number-format";
import { MAIN_SHEET } from "../model/cell-index";
import { openWorkbook } from "../model/open";
import { sheetValues } from "../model/recalc";
import type { CfRule, MergeRange, ValidationRule } from "../model/structures";
import type { Workbook } from "../model/workbook";

export interface AwarenessLike {
  clientID: number;
  getStates(): Map<number, Record<string, unknown>>;
  setLocalStateField(field: string, value: unknown): void;
  on(event: "change", fn: () => void): void;
  off(event: "change", fn: () => void): void;
}

export interface SheetEditorSession {
  doc: Y.Doc;
  awareness?: AwarenessLike;
  /** The first sync with the room: a promise, or (for sessions that expose it) true once done. */
  synced?: Promise<void> | boolean;
  firstSync?: Promise<void>;
  status?: () => "connected" | "syncing" | "offline";
  onChange?: (fn: () => void) => () => void;
}

const frame: (fn: () => void) => unknown = typeof requestAnimationFrame === "function" ? (fn) => requestAnimationFrame(() => fn()) : (fn) => setTimeout(fn, 16);

function firstSyncOf(s: SheetEditorSession): Promise<void> {
  if (s.firstSync) return s.firstSync;
  if (s.synced instanceof Promise) return s.synced;
  return Promise.resolve();
}

export class SheetController {
  readonly book: Workbook;
  readonly ready: Promise<void>;
  active = MAIN_SHEET;
  values = new Map<number, CellValue>();
  version = 0;
  private readonly listeners = new Set<() => void>();
  private pending = false;
  private dirty = false;
  private readonly offs: (() => void)[] = [];
  private disposed = false;

  constructor(readonly session: SheetEditorSession) {
    const { book, ready } = openWorkbook({ doc: session.doc, synced: firstSyncOf(session) });
    this.book = book;
    this.ready = ready.then(() => {
      if (!this.disposed) this.pickSheet(this.active);
    });
    this.offs.push(book.index.onChange(() => this.schedule()));
    const s = book.s;
    const bump = () => this.emit();
    const onSheets = () => {
      this.pickSheet(this.active);
      this.schedule();
    };
    s.sheets.observe(onSheets);
    this.offs.push(() => s.sheets.unobserve(onSheets));
    for (const m of [s.merges, s.validations, s.cf, s.view]) {
      m.observe(bump);
      this.offs.push(() => m.unobserve(bump));
    }
    s.charts.observe(bump);
    this.offs.push(() => s.charts.unobserve(bump));
    this.recalc();
  }

  dispose() {
    this.disposed = true;
    for (const off of this.offs) off();
    this.book.dispose();
    this.listeners.clear();
  }

  subscribe = (fn: () => void) => {
    this.listeners.add(fn);
    return () => this.listeners.delete(fn);
  };
  getVersion = () => this.version;

  emit() {
    this.version++;
    for (const l of this.listeners) l();
  }

  /** Keeps the active sheet valid when sheets come and go. */
  private pickSheet(want: string) {
    const list = this.book.sheets();
    const next = list.some((s) => s.id === want) ? want : (list[0]?.id ?? MAIN_SHEET);
    if (next !== this.active) {
      this.active = next;
      this.recalc();
    }
    this.emit();
  }

  setActive(id: string) {
    this.active = id;
    this.recalc();
  }

  private schedule() {
    this.dirty = true;
    if (this.pending) return;
    this.pending = true;
    frame(() => {
      this.pending = false;
      if (!this.disposed && this.dirty) this.recalc();
    });
  }

  /** Brings the shown values up to date at once (for commands that read them right after an edit). */
  fresh(): this {
    if (this.dirty) this.recalc();
    return this;
  }

  /** One evaluation pass over the whole active sheet. */
  recalc() {
    this.dirty = false;
    this.values = sheetValues(this.book, this.active);
    this.emit();
  }

  value(r: number, c: number): CellValue {
    return this.values.get(cellKey(r, c)) ?? null;
  }

  /** The text a cell shows in its number format. */
  shown(r: number, c: number): string {
    const v = this.value(r, c);
    if (v === null) return "";
    const cell = this.book.cell(this.active, r, c);
    return formatValue(v, cell?.s?.fmt, cell?.v);
  }

  merges(): MergeRange[] {
    return this.book.list<MergeRange>("merges", this.active);
  }
  validations(): ValidationRule[] {
    return this.book.list<ValidationRule>("validations", this.active);
  }
  cfRules(): CfRule[] {
    return this.book.list<CfRule>("cf", this.active);
  }
}

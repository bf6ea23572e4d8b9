// One evaluation pass over a workbook: every cell is computed at most once (a memo keyed by sheet and
// cell), formulas read other cells through the memo, and a cell reached again while it is being computed
// is #CYCLE!. Long reference chains are computed from their far end first, so the stack stays shallow.
import { cachedFormula, type Node } from "./ast";
import { FUNCTIONS, LAZY_FUNCTIONS } from "./functions";
import { cellKey, GRID_COLS, GRID_ROWS } from "./refs";
import {
  cellScalar,
  ERR,
  FErr,
  inputValue,
  isNumericText,
  RangeVal,
  resultValue,
  single,
  toNum,
  toText,
  type CellValue,
  type Scalar,
  type Val,
} from "./values";

export interface CellSource {
  /** A sheet's id from a formula's sheet name: by id, then by name in any case; null when unknown. */
  sheetId(name: string): string | null;
  /** The raw text typed into a cell, or undefined when it is empty. */
  raw(sheetId: string, r: number, c: number): string | undefined;
  /** The same cell as read by readInput, kept by the source between passes (by cell key). */
  input?(sheetId: string, k: number): CellInput | undefined;
}

/** A cell's text as the evaluation reads it: a typed value, or a formula's parse. */
export type CellInput = Exclude<CellValue, null> | { formula: Node };

export function readInput(raw: string): CellInput {
  return raw.charCodeAt(0) === 61 /* = */ ? { formula: cachedFormula(raw) } : (inputValue(raw) as Exclude<CellValue, null>);
}

const MAX_DEPTH = 400;
// The memo's mark of a cell being computed (never a value a cell can hold).
const BUSY = {} as unknown as CellValue;

class TooDeep {
  constructor(
    readonly sheet: string,
    readonly r: number,
    readonly c: number,
  ) {}
}

export class Evaluation {
  private readonly memo = new Map<string, Map<number, CellValue>>();
  private depth = 0;
  private readonly restarts = new Set<string>();
  private readonly ranges = new Map<string, RangeVal>();
  private cycleHits = 0;

  constructor(private readonly src: CellSource) {}

  /** Every value computed so far on a sheet, by cell key. */
  sheetMemo(sheet: string): Map<number, CellValue> {
    let m = this.memo.get(sheet);
    if (!m) this.memo.set(sheet, (m = new Map()));
    return m;
  }

  /** The value a cell shows. */
  value(sheet: string, r: number, c: number): CellValue {
    for (;;) {
      try {
        return this.cell(sheet, r, c);
      } catch (e) {
        if (!(e instanceof TooDeep)) throw e;
        // Compute the far end first, then try again; a chain that comes back to a cell waiting
        // here is a cycle longer than the stack allows.
        const id = `${e.sheet}:${e.r},${e.c}`;
        if (this.restarts.has(id)) {
          this.sheetMemo(e.sheet).set(cellKey(e.r, e.c), ERR.cycle.code);
          continue;
        }
        this.restarts.add(id);
        try {
          this.value(e.sheet, e.r, e.c);
        } finally {
          this.restarts.delete(id);
        }
      }
    }
  }

  private cell(sheet: string, r: number, c: number): CellValue {
    const memo = this.sheetMemo(sheet);
    const k = cellKey(r, c);
    const known = memo.get(k);
    if (known !== undefined) {
      if (known !== BUSY) return known;
      // Reached again while being computed.
      this.cycleHits++;
      return ERR.cycle.code;
    }
    let input: CellInput | undefined;
    if (this.src.input) input = this.src.input(sheet, k);
    else {
      const raw = this.src.raw(sheet, r, c);
      input = raw === undefined || raw === "" ? undefined : readInput(raw);
    }
    if (input === undefined) return null;
    if (typeof input !== "object") {
      memo.set(k, input);
      return input;
    }
    if (this.depth >= MAX_DEPTH) throw new TooDeep(sheet, r, c);
    memo.set(k, BUSY);
    this.depth++;
    let v: CellValue | undefined;
    try {
      v = resultValue(this.node(input.formula, sheet));
    } finally {
      this.depth--;
      // An unwinding pass leaves the cell to be computed again.
      if (v === undefined) memo.delete(k);
      else memo.set(k, v);
    }
    return v;
  }

  private resolve(name: string | null, sheet: string): string | null {
    return name === null ? sheet : this.src.sheetId(name);
  }

  private range(n: Extract<Node, { t: "range" }>, sheet: string): RangeVal {
    const id = this.resolve(n.sheet, sheet);
    // Larger ranges (lookup tables) are read once per pass, unless a cell in them was still being
    // computed (its #CYCLE! holds only for that reader).
    const size = (n.r2 - n.r1 + 1) * (n.c2 - n.c1 + 1);
    if (size <= 16) return this.readRange(n, id);
    const key = `${id}:${n.r1},${n.c1},${n.r2},${n.c2}`;
    const known = this.ranges.get(key);
    if (known) return known;
    const hits = this.cycleHits;
    const v = this.readRange(n, id);
    if (hits === this.cycleHits) this.ranges.set(key, v);
    return v;
  }

  private readRange(n: Extract<Node, { t: "range" }>, id: string | null): RangeVal {
    // Cells beyond the grid never hold anything; the range is read within it.
    const r2 = Math.min(n.r2, GRID_ROWS - 1);
    const c2 = Math.min(n.c2, GRID_COLS - 1);
    if (n.r1 > r2 || n.c1 > c2) return new RangeVal(1, 1, [null]);
    const rows = r2 - n.r1 + 1;
    const cols = c2 - n.c1 + 1;
    const cells: Scalar[] = new Array(rows * cols);
    let i = 0;
    for (let r = n.r1; r <= r2; r++) {
      for (let c = n.c1; c <= c2; c++) {
        let v: Scalar = id === null ? null : cellScalar(this.cell(id, r, c));
        if (typeof v === "string" && v.trim() !== "" && isNumericText(v)) v = Number(v.trim());
        cells[i++] = v;
      }
    }
    return new RangeVal(rows, cols, cells);
  }

  /** Evaluates a node; errors are values, never exceptions. */
  node(n: Node, sheet: string): Val {
    switch (n.t) {
      case "num":
        return n.v;
      case "str":
        return n.v;
      case "empty":
        return null;
      case "fail":
        return ERR.value;
      case "name":
        return ERR.name;
      case "ref": {
        const id = this.resolve(n.sheet, sheet);
        return id === null ? null : cellScalar(this.cell(id, n.r, n.c));
      }
      case "range":
        return this.range(n, sheet);
      case "un": {
        const v = toNum(this.node(n.e, sheet));
        if (v instanceof FErr) return v;
        return n.op === "-" ? -v : v;
      }
      case "bin":
        return this.binary(n.op, this.node(n.l, sheet), this.node(n.r, sheet));
      case "call":
        return this.call(n.name, n.args, sheet);
    }
  }

  private binary(op: string, lv: Val, rv: Val): Val {
    if (op === "=" || op === "<>" || op === "<" || op === ">" || op === "<=" || op === ">=") {
      const a = single(lv);
      const b = single(rv);
      if (a instanceof FErr) return a;
      if (b instanceof FErr) return b;
      let cmp: number;
      if (typeof a === "string" || typeof b === "string") {
        const x = (toText(a) as string).toLowerCase();
        const y = (toText(b) as string).toLowerCase();
        cmp = x < y ? -1 : x > y ? 1 : 0;
      } else {
        const x = toNum(a) as number;
        const y = toNum(b) as number;
        cmp = x < y ? -1 : x > y ? 1 : 0;
      }
      const ok = op === "=" ? cmp === 0 : op === "<>" ? cmp !== 0 : op === "<" ? cmp < 0 : op === ">" ? cmp > 0 : op === "<=" ? cmp <= 0 : cmp >= 0;
      return ok ? 1 : 0;
    }
    const a = toNum(lv);
    if (a instanceof FErr) return a;
    const b = toNum(rv);
    if (b instanceof FErr) return b;
    switch (op) {
      case "+":
        return a + b;
      case "-":
        return a - b;
      case "*":
        return a * b;
      case "/":
        return b === 0 ? ERR.div0 : a / b;
      case "%":
        return b === 0 ? ERR.div0 : a % b;
      case "^":
        return Math.pow(a, b);
    }
    return ERR.value;
  }

  private call(name: string, args: Node[], sheet: string): Val {
    const lazy = LAZY_FUNCTIONS[name];
    const fn = FUNCTIONS[name];
    if (!lazy && !fn) return ERR.name;
    try {
      if (lazy) return lazy(args.length, (i) => (i < args.length ? this.node(args[i], sheet) : null));
      // Each argument on its own: an error in one becomes that argument's value.
      const vals = args.map((a) => this.node(a, sheet));
      return fn!(vals);
    } catch (e) {
      if (e instanceof TooDeep) throw e;
      return ERR.value;
    }
  }
}

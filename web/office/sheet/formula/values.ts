// Runtime values of the formula language and their conversions.
export class FErr {
  constructor(readonly code: string) {}
}
export const ERR = {
  value: new FErr("#VALUE!"),
  name: new FErr("#NAME?"),
  div0: new FErr("#DIV/0!"),
  num: new FErr("#NUM!"),
  na: new FErr("#N/A"),
  ref: new FErr("#REF!"),
  cycle: new FErr("#CYCLE!"),
};

/** A range argument: its cells read row by row. */
export class RangeVal {
  constructor(
    readonly rows: number,
    readonly cols: number,
    readonly cells: Scalar[],
  ) {}
  at(i: number, j: number): Scalar {
    return this.cells[i * this.cols + j];
  }
  first(): Scalar {
    return this.cells[0] ?? null;
  }
}

export type Scalar = number | string | boolean | null | FErr;
export type Val = Scalar | RangeVal;

/** What a cell holds for other formulas and for display: a number, a text, or nothing. */
export type CellValue = number | string | null;

const NUMBER_RE = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

export function isNumericText(s: string): boolean {
  return NUMBER_RE.test(s.trim());
}

const inputs = new Map<string, CellValue>();

/** A typed value that is not a formula: numeric text is a number, blank is empty. */
export function inputValue(raw: string): CellValue {
  if (raw === "") return null;
  let v = inputs.get(raw);
  if (v === undefined) {
    const t = raw.trim();
    v = t !== "" && NUMBER_RE.test(t) ? Number(t) : raw;
    // Each distinct text is read once; the same texts recur on every pass.
    if (inputs.size >= 100_000) inputs.clear();
    inputs.set(raw, v);
  }
  return v;
}

/** A cell's value as another formula reads it: text beginning with "#" is an error. */
export function cellScalar(v: CellValue): Scalar {
  if (typeof v === "string" && v.startsWith("#")) return new FErr(v);
  return v;
}

export function single(v: Val): Scalar {
  return v instanceof RangeVal ? v.first() : v;
}

export function isErrorLike(v: Scalar): boolean {
  return v instanceof FErr || (typeof v === "string" && v.startsWith("#"));
}

export function toNum(v: Val): number | FErr {
  const s = single(v);
  if (s === null) return 0;
  if (typeof s === "number") return s;
  if (typeof s === "boolean") return s ? 1 : 0;
  if (s instanceof FErr) return s;
  if (s.trim() === "") return 0;
  return isNumericText(s) ? Number(s.trim()) : ERR.value;
}

export function toText(v: Val): string | FErr {
  const s = single(v);
  if (s === null) return "";
  if (typeof s === "boolean") return s ? "TRUE" : "FALSE";
  if (s instanceof FErr) return s;
  return String(s);
}

/** The value a formula cell shows: errors by code, booleans as 1/0, empty as 0. */
export function resultValue(v: Val): CellValue {
  const s = single(v);
  if (s instanceof FErr) return s.code;
  if (s === null) return 0;
  if (typeof s === "boolean") return s ? 1 : 0;
  if (typeof s === "number") return Number.isFinite(s) ? s : ERR.num.code;
  return s;
}

export function isEmptyVal(v: Scalar): boolean {
  return v === null || v === "";
}

// Parsed formulas. Each distinct formula text is parsed once and kept.
import { tokenize, TokenError, type Token } from "./tokens";

export interface RefNode {
  t: "ref";
  sheet: string | null;
  r: number;
  c: number;
}
export type Node =
  | { t: "num"; v: number }
  | { t: "str"; v: string }
  | RefNode
  | { t: "range"; sheet: string | null; r1: number; c1: number; r2: number; c2: number }
  | { t: "call"; name: string; args: Node[] }
  | { t: "name"; name: string }
  | { t: "empty" }
  | { t: "un"; op: "+" | "-"; e: Node }
  | { t: "bin"; op: string; l: Node; r: Node }
  | { t: "fail" };

class ParseError extends Error {}

const COMPARE = new Set(["=", "<>", "<", ">", "<=", ">="]);

class Parser {
  i = 0;
  constructor(private readonly toks: Token[]) {}

  peek(): Token | undefined {
    return this.toks[this.i];
  }
  isOp(v: string): boolean {
    const t = this.peek();
    return !!t && t.t === "op" && t.v === v;
  }
  isPunct(v: string): boolean {
    const t = this.peek();
    return !!t && t.t === "punct" && t.v === v;
  }
  expectPunct(v: string) {
    if (!this.isPunct(v)) throw new ParseError(v);
    this.i++;
  }

  formula(): Node {
    const n = this.compare();
    if (this.i !== this.toks.length) throw new ParseError("trailing");
    return n;
  }

  compare(): Node {
    let l = this.additive();
    for (let t = this.peek(); t && t.t === "op" && COMPARE.has(t.v); t = this.peek()) {
      this.i++;
      l = { t: "bin", op: t.v, l, r: this.additive() };
    }
    return l;
  }

  additive(): Node {
    let l = this.multiplicative();
    while (this.isOp("+") || this.isOp("-")) {
      const op = (this.toks[this.i++] as { v: string }).v;
      l = { t: "bin", op, l, r: this.multiplicative() };
    }
    return l;
  }

  multiplicative(): Node {
    let l = this.unary();
    while (this.isOp("*") || this.isOp("/") || this.isOp("%")) {
      const op = (this.toks[this.i++] as { v: string }).v;
      l = { t: "bin", op, l, r: this.unary() };
    }
    return l;
  }

  // Unary signs bind looser than "^": -2^2 is -(2^2).
  unary(): Node {
    if (this.isOp("+") || this.isOp("-")) {
      const op = (this.toks[this.i++] as { v: string }).v as "+" | "-";
      return { t: "un", op, e: this.unary() };
    }
    return this.power();
  }

  // The exponent is read as a unary expression, so "^" groups from the right.
  power(): Node {
    const base = this.primary();
    if (this.isOp("^")) {
      this.i++;
      return { t: "bin", op: "^", l: base, r: this.unary() };
    }
    return base;
  }

  primary(): Node {
    const t = this.toks[this.i++];
    if (!t) throw new ParseError("end");
    switch (t.t) {
      case "num":
        return { t: "num", v: t.v };
      case "str":
        return { t: "str", v: t.v };
      case "ref":
        return { t: "ref", sheet: t.sheet, r: t.r, c: t.c };
      case "name":
        if (this.isPunct("(")) {
          this.i++;
          return { t: "call", name: t.v, args: this.args() };
        }
        return { t: "name", name: t.v };
      case "punct":
        if (t.v === "(") {
          const e = this.compare();
          this.expectPunct(")");
          return e;
        }
        throw new ParseError(t.v);
      default:
        throw new ParseError(t.v);
    }
  }

  args(): Node[] {
    const out: Node[] = [];
    if (this.isPunct(")")) {
      this.i++;
      return out;
    }
    for (;;) {
      out.push(this.arg());
      if (this.isPunct(",")) {
        this.i++;
        continue;
      }
      this.expectPunct(")");
      return out;
    }
  }

  // Ranges exist only as whole arguments.
  arg(): Node {
    if (this.isPunct(",") || this.isPunct(")")) return { t: "empty" };
    const a = this.toks[this.i];
    const colon = this.toks[this.i + 1];
    const b = this.toks[this.i + 2];
    if (a?.t === "ref" && colon?.t === "punct" && colon.v === ":" && b?.t === "ref") {
      this.i += 3;
      return {
        t: "range",
        sheet: a.sheet ?? b.sheet,
        r1: Math.min(a.r, b.r),
        c1: Math.min(a.c, b.c),
        r2: Math.max(a.r, b.r),
        c2: Math.max(a.c, b.c),
      };
    }
    return this.compare();
  }
}

/** Parses the text after "="; a formula the language cannot read becomes a "fail" node (#VALUE!). */
export function parseFormula(src: string): Node {
  try {
    return new Parser(tokenize(src)).formula();
  } catch (e) {
    if (e instanceof ParseError || e instanceof TokenError) return { t: "fail" };
    throw e;
  }
}

const CACHE_LIMIT = 50_000;
const cache = new Map<string, Node>();

/** The parse of a formula text, shared by every cell that holds the same text. */
export function cachedParse(src: string): Node {
  return cachedFormula("=" + src);
}

/** The parse of a cell's raw text "=…", keyed by that text itself (no copy of it per read). */
export function cachedFormula(raw: string): Node {
  let n = cache.get(raw);
  if (!n) {
    if (cache.size >= CACHE_LIMIT) cache.clear();
    n = parseFormula(raw.slice(1));
    cache.set(raw, n);
  }
  return n;
}

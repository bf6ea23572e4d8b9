// Arithmetic and rounding functions.
import { ERR, RangeVal, type Val } from "../values";
import { finite, num, numbers, type Fn } from "./args";

/** Moves the decimal point without binary drift (1.005 → 100.5 exactly). */
function shift(x: number, digits: number): number {
  const [m, e] = String(x).split("e");
  return Number(`${m}e${Number(e ?? 0) + digits}`);
}

function roundWith(x: number, digits: number, how: (a: number) => number): number {
  const d = Math.trunc(digits);
  const sign = x < 0 ? -1 : 1;
  return sign * shift(how(shift(Math.abs(x), d)), -d);
}

export const roundHalfAway = (x: number, digits: number) => roundWith(x, digits, Math.round);

/** Rounds to a multiple of the absolute significance; quotients a hair from whole count as whole. */
function toMultiple(x: number, sig: number, how: (q: number) => number): number | Val {
  const s = Math.abs(sig);
  if (s === 0) return x === 0 ? 0 : ERR.div0;
  const q = x / s;
  const whole = Math.abs(q - Math.round(q)) < 1e-9 ? Math.round(q) : how(q);
  return roundHalfAway(whole * s, 10);
}

const one =
  (f: (x: number) => number | Val): Fn =>
  (a) =>
    f(num(a[0]));

export const MATH: Record<string, Fn> = {
  SUM: (a) => {
    let s = 0;
    for (const v of a) {
      if (v instanceof RangeVal) {
        for (const x of v.cells) if (typeof x === "number") s += x;
      } else if (typeof v === "number") s += v;
    }
    return s;
  },
  PRODUCT: (a) => {
    const ns = numbers(a);
    return ns.length ? ns.reduce((s, x) => s * x, 1) : 0;
  },
  SUMSQ: (a) => numbers(a).reduce((s, x) => s + x * x, 0),
  INT: one(Math.floor),
  ABS: one(Math.abs),
  SQRT: one((x) => (x < 0 ? ERR.num : Math.sqrt(x))),
  POWER: (a) => finite(Math.pow(num(a[0]), num(a[1]))),
  MOD: (a) => {
    const x = num(a[0]);
    const d = num(a[1]);
    // The remainder keeps the dividend's sign.
    return d === 0 ? ERR.div0 : x % d;
  },
  QUOTIENT: (a) => {
    const d = num(a[1]);
    return d === 0 ? ERR.div0 : Math.trunc(num(a[0]) / d);
  },
  SIGN: one(Math.sign),
  FLOOR: (a) => toMultiple(num(a[0]), num(a[1], 1), Math.floor),
  CEILING: (a) => toMultiple(num(a[0]), num(a[1], 1), Math.ceil),
  EXP: one((x) => finite(Math.exp(x))),
  LN: one((x) => (x <= 0 ? ERR.num : Math.log(x))),
  LOG: (a) => {
    const x = num(a[0]);
    const b = num(a[1], 10);
    if (x <= 0 || b <= 0) return ERR.num;
    return b === 1 ? ERR.div0 : Math.log(x) / Math.log(b);
  },
  LOG10: one((x) => (x <= 0 ? ERR.num : Math.log10(x))),
  PI: () => Math.PI,
  ROUND: (a) => roundWith(num(a[0]), num(a[1], 0), Math.round),
  ROUNDUP: (a) => roundWith(num(a[0]), num(a[1], 0), Math.ceil),
  ROUNDDOWN: (a) => roundWith(num(a[0]), num(a[1], 0), Math.floor),
  MROUND: (a) => {
    const x = num(a[0]);
    const m = num(a[1]);
    if (m === 0) return ERR.div0;
    const q = roundHalfAway(x / m, 0);
    return roundHalfAway(q * m, 10);
  },
  RAND: () => Math.random(),
  RANDBETWEEN: (a) => {
    const lo = Math.ceil(num(a[0]));
    const hi = Math.floor(num(a[1]));
    if (lo > hi) return ERR.num;
    return lo + Math.floor(Math.random() * (hi - lo + 1));
  },
};

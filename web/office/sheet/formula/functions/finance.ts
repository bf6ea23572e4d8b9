// Loan and investment functions. PMT, FV and PV take an annual rate in percent (12 = 12 % a year)
// and work per month.
import { ERR, type Val } from "../values";
import { finite, num, numbers, type Fn } from "./args";

const monthly = (v: Val) => num(v) / 12 / 100;

function npv(rate: number, values: number[], from: number): number {
  return values.reduce((s, v, i) => s + v / Math.pow(1 + rate, i + from), 0);
}

export function irr(values: number[]): number | null {
  if (values.length < 2) return null;
  let lo = -0.99;
  let hi = 10;
  let flo = npv(lo, values, 0);
  const fhi = npv(hi, values, 0);
  if (!Number.isFinite(flo) || !Number.isFinite(fhi) || Math.sign(flo) === Math.sign(fhi)) return null;
  for (let step = 0; step < 100; step++) {
    const mid = (lo + hi) / 2;
    const f = npv(mid, values, 0);
    // Large cash flows never get within an absolute 1e-7; a bracket this narrow is the answer.
    if (Math.abs(f) < 1e-7 || hi - lo < 1e-10) return mid;
    if (Math.sign(f) === Math.sign(flo)) {
      lo = mid;
      flo = f;
    } else hi = mid;
  }
  return null;
}

export const FINANCE: Record<string, Fn> = {
  PMT: (a) => {
    const r = monthly(a[0]);
    const n = num(a[1]);
    const pv = num(a[2]);
    const fv = num(a[3], 0);
    const type = num(a[4], 0) ? 1 : 0;
    if (r === 0) return n === 0 ? ERR.div0 : -(pv + fv) / n;
    const g = Math.pow(1 + r, n);
    return finite(-(r * (pv * g + fv)) / ((1 + r * type) * (g - 1)));
  },
  FV: (a) => {
    const r = monthly(a[0]);
    const n = num(a[1]);
    const pmt = num(a[2]);
    const pv = num(a[3], 0);
    const type = num(a[4], 0) ? 1 : 0;
    if (r === 0) return -(pv + pmt * n);
    const g = Math.pow(1 + r, n);
    return finite(-(pv * g + (pmt * (1 + r * type) * (g - 1)) / r));
  },
  PV: (a) => {
    const r = monthly(a[0]);
    const n = num(a[1]);
    const pmt = num(a[2]);
    const fv = num(a[3], 0);
    const type = num(a[4], 0) ? 1 : 0;
    if (r === 0) return -(fv + pmt * n);
    const g = Math.pow(1 + r, n);
    return finite(-(fv + (pmt * (1 + r * type) * (g - 1)) / r) / g);
  },
  NPV: (a) => finite(npv(num(a[0]), numbers([a[1] ?? null]), 1)),
  IRR: (a) => irr(numbers(a.slice(0, 1))) ?? ERR.num,
};

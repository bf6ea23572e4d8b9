// Date functions; every conversion between serials and calendar days is in UTC.
import { dateOfSerial, parseDateText, serialFromUTC, serialOfDate, todaySerial, weekday } from "../dates";
import { ERR, FErr, type Scalar, type Val } from "../values";
import { cellsOf, num, text, type Fn } from "./args";

const MAX_STEPS = 1_000_000;

function holidays(v: Val | undefined): Set<number> | FErr {
  const out = new Set<number>();
  if (v === undefined || v === null) return out;
  for (const h of cellsOf(v) as Scalar[]) {
    if (h === null || h === "") continue;
    if (h instanceof FErr) return h;
    if (typeof h === "number") out.add(Math.floor(h));
    else {
      const s = parseDateText(String(h));
      if (s === null) return ERR.value;
      out.add(s);
    }
  }
  return out;
}

const field =
  (get: (d: Date) => number): Fn =>
  (a) =>
    get(dateOfSerial(Math.floor(num(a[0]))));

export const DATES: Record<string, Fn> = {
  TODAY: () => todaySerial(),
  NOW: () => serialFromUTC(Date.now()),
  DATE: (a) => serialOfDate(Math.trunc(num(a[0])), Math.trunc(num(a[1])) - 1, Math.trunc(num(a[2]))),
  YEAR: field((d) => d.getUTCFullYear()),
  MONTH: field((d) => d.getUTCMonth() + 1),
  DAY: field((d) => d.getUTCDate()),
  DATEVALUE: (a) => parseDateText(text(a[0])) ?? ERR.value,
  NETWORKDAYS: (a) => {
    let s = Math.floor(num(a[0]));
    let e = Math.floor(num(a[1]));
    if (s > e) [s, e] = [e, s];
    if (e - s > MAX_STEPS) return ERR.num;
    const off = holidays(a[2]);
    if (off instanceof FErr) return off;
    let n = 0;
    for (let d = s; d <= e; d++) {
      const w = weekday(d);
      if (w !== 0 && w !== 6 && !off.has(d)) n++;
    }
    return n;
  },
  WORKDAY: (a) => {
    let d = Math.floor(num(a[0]));
    const days = Math.trunc(num(a[1]));
    if (Math.abs(days) > MAX_STEPS) return ERR.num;
    const off = holidays(a[2]);
    if (off instanceof FErr) return off;
    const step = days < 0 ? -1 : 1;
    for (let left = Math.abs(days); left > 0;) {
      d += step;
      const w = weekday(d);
      if (w !== 0 && w !== 6 && !off.has(d)) left--;
    }
    return d;
  },
};

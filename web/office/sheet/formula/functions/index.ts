// The function table: every name the formula language knows.
import { guard, guardLazy, type Fn, type LazyFn } from "./args";
import { DATES } from "./dates";
import { FINANCE } from "./finance";
import { LAZY, LOGIC } from "./logic";
import { LOOKUP } from "./lookup";
import { MATH } from "./math";
import { STATS } from "./stats";
import { TEXT_FNS } from "./text";

export const FUNCTIONS: Record<string, Fn> = {};
for (const table of [MATH, STATS, LOGIC, LOOKUP, TEXT_FNS, DATES, FINANCE]) {
  for (const [name, fn] of Object.entries(table)) FUNCTIONS[name] = guard(fn);
}

export const LAZY_FUNCTIONS: Record<string, LazyFn> = {};
for (const [name, fn] of Object.entries(LAZY)) LAZY_FUNCTIONS[name] = guardLazy(fn);

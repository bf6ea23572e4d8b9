// The HR tables of the double, seeded on first use after every reset.
import type { Ctx } from "../context.ts";
import type { HrData } from "./records.ts";
import { hrSeed } from "./seed.ts";

// Route modules that keep what the seed points to (stored files) add theirs here at start-up.
const seeded = new WeakMap<Ctx, Array<(d: HrData) => void>>();

export function onHrSeeded(ctx: Ctx, hook: (d: HrData) => void): void {
  seeded.set(ctx, [...(seeded.get(ctx) ?? []), hook]);
}

export function hrData(ctx: Ctx): HrData {
  let d = ctx.store.ext.get("hrms") as HrData | undefined;
  if (!d) {
    ctx.store.ext.set("hrms", (d = hrSeed(ctx)));
    for (const hook of seeded.get(ctx) ?? []) hook(d);
  }
  return d;
}

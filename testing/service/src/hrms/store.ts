// The HR tables of the double, seeded on first use after every reset.
import type { Ctx } from "../context.ts";
import type { HrData } from "./records.ts";
import { hrSeed } from "./seed.ts";

export function hrData(ctx: Ctx): HrData {
  let d = ctx.store.ext.get("hrms") as HrData | undefined;
  if (!d) ctx.store.ext.set("hrms", (d = hrSeed(ctx)));
  return d;
}

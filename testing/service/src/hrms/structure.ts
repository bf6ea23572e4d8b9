// The named structure entries employees are assigned to: work locations (also offered by the
// recruiting job form), job grades and business units.
import type { Ctx } from "../context.ts";
import { hrCaller } from "./access.ts";
import { JOB_FORM } from "./catalogue.ts";
import type { NamedEntry } from "./records.ts";
import { hrData } from "./store.ts";

const view = (x: NamedEntry) => ({ ...x, active: x.isActive });

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const lists: Array<[string, "locations" | "grades" | "businessUnits", string[]]> = [
    ["/hrms/locations", "locations", ["hrms.structure.view", ...JOB_FORM]],
    ["/hrms/job-grades", "grades", ["hrms.structure.view"]],
    ["/hrms/business-units", "businessUnits", ["hrms.structure.view"]],
  ];
  for (const [path, key, wanted] of lists) {
    r.get(path, (req, res) => {
      const c = hrCaller(ctx, req, res, ...wanted);
      const list = hrData(ctx)[key];
      if (c) res.json(list.filter((x) => x.organisationId === c.orgId).map(view));
    });
  }
}

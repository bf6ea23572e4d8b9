// The alumni register: separated employees with their rehire eligibility (changed only while the
// record is `active`) and notes (at any time).
import type { Ctx } from "../context.ts";
import { hrCaller } from "./access.ts";
import { hrChanged } from "./events.ts";
import { invalid, text } from "./lifecycle.ts";
import { hrData } from "./store.ts";

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => hrData(ctx);

  r.get("/hrms/alumni", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.alumni.view");
    if (c) res.json(D().alumni.filter((a) => a.organisationId === c.orgId));
  });

  r.patch("/hrms/alumni/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.alumni.manage");
    if (!c) return;
    const a = D().alumni.find((x) => x.id === req.params.id && x.organisationId === c.orgId);
    if (!a) return res.error(404, "Alumni record not found", "NOT_FOUND");
    const b = req.body ?? {};
    if ("eligibleForRehire" in b) {
      if (typeof b.eligibleForRehire !== "boolean") return invalid(res, "eligibleForRehire must be a boolean");
      if (a.status !== "active") return res.error(409, `Eligibility of a ${a.status} record cannot change`, "CONFLICT");
      a.eligibleForRehire = b.eligibleForRehire;
    }
    if ("notes" in b) {
      if (b.notes !== null && typeof b.notes !== "string") return invalid(res, "notes must be a string");
      a.notes = text(b.notes);
    }
    hrChanged(ctx, c.orgId, "alumni.updated", a.id);
    res.json(a);
  });
}

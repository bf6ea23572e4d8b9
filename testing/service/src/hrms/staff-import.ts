// The quick import of existing staff: every row checked and created as the employee form would, each
// failure reported by its file row (the header is row 1), and, when asked, each new employee invited
// through the usual invitation (a control makes one address's invitation fail).
import type { Ctx } from "../context.ts";
import { newId, now } from "../store.ts";
import { hrCaller, reaches } from "./access.ts";
import { apply } from "./employees.ts";
import { employeeEvent } from "./events.ts";
import { defaultRole, inviteEmployee } from "./invite.ts";
import { blankEmployee } from "./records.ts";
import { hrData } from "./store.ts";

const MAX_ROWS = 5_000;
const failures = new WeakMap<Ctx, Set<string>>();

type Line = { row: number; name?: string; error: string };

export function register(ctx: Ctx): void {
  ctx.router.post("/hrms/employees/import", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.employee.create");
    if (!c) return;
    const b = req.body ?? {};
    if (!Array.isArray(b.rows) || !b.rows.length) return res.error(400, ["rows should not be empty"], "VALIDATION_FAILED");
    if (b.rows.length > MAX_ROWS) return res.error(400, [`At most ${MAX_ROWS} rows per import`], "VALIDATION_FAILED");
    const d = hrData(ctx);
    const invite = b.invite === true;
    const role = invite ? defaultRole(ctx, c.orgId) : undefined;
    const created: Line[] = [];
    const failed: Line[] = [];
    const inviteFailed: Line[] = [];
    let invited = 0;
    (b.rows as unknown[]).forEach((raw, i) => {
      const row = i + 2;
      const body = raw && typeof raw === "object" ? ({ ...raw } as Record<string, unknown>) : {};
      const name = [body.firstName, body.lastName].filter((x) => typeof x === "string" && x.trim()).join(" ") || undefined;
      const line = (error: string): Line => ({ row, ...(name ? { name } : {}), error });
      for (const k of ["userId", "membershipId", "salary", "status"]) delete body[k];
      if (!(typeof body.firstName === "string" && body.firstName.trim() && typeof body.lastName === "string" && body.lastName.trim()))
        return failed.push(line("firstName and lastName are required"));
      const e = blankEmployee(newId(), c.orgId, "", "", now());
      const no = apply(ctx, c, d, e, body);
      if (no) return failed.push(line(Array.isArray(no.message) ? no.message.join("; ") : no.message));
      const email = (e.workEmail ?? "").toLowerCase();
      if (email && d.employees.some((x) => x.organisationId === c.orgId && (x.workEmail ?? "").toLowerCase() === email))
        return failed.push(line("An employee with this work email already exists"));
      if (!reaches(d, c, e)) return failed.push(line("Insufficient permissions"));
      d.employees.push(e);
      employeeEvent(ctx, {
        type: "employee.created",
        orgId: c.orgId,
        employee: e,
        actorId: c.user.id,
        suppressLifecycleAutomation: b.suppressLifecycleAutomation !== false,
      });
      created.push({ row, name: `${e.firstName} ${e.lastName}`, error: "" });
      if (!invite) return;
      const to = e.workEmail ?? e.personalEmail;
      if (!to) return inviteFailed.push(line("No email address to invite"));
      if (!role) return inviteFailed.push(line("The organisation has no default role"));
      if (failures.get(ctx)?.has(to.toLowerCase())) return inviteFailed.push(line("Mail delivery failed"));
      const done = inviteEmployee(ctx, c, e, to, role);
      if ("error" in done) return inviteFailed.push(line(done.error));
      invited++;
      employeeEvent(ctx, { type: "employee.invited", orgId: c.orgId, employee: e, actorId: c.user.id });
    });
    res.json({ created: created.length, invited, createdRows: created.map(({ row, name }) => ({ row, name })), failed, inviteFailed });
  });

  // The invitation to these addresses fails (until the next reset).
  ctx.router.post("/__control/hrms/import/fail-invite", (req, res) => {
    const list = Array.isArray(req.body?.emails) ? (req.body.emails as unknown[]).filter((x): x is string => typeof x === "string") : [];
    failures.set(ctx, new Set(list.map((x) => x.toLowerCase())));
    res.json({ emails: list });
  });
  ctx.onReset(() => failures.delete(ctx));
}

// Test control: a record open today for a user; a large directory for the benches, many employees without a login and members
// without a record (drafts) in the main organisation, added to the seed until the next reset.
import type { Ctx } from "../context.ts";
import { IDS } from "../seed.ts";
import { newUser } from "../invitations.ts";
import { newId, now } from "../store.ts";
import { blankEmployee } from "./records.ts";
import { openRecord } from "./attendance.ts";
import { orgDay } from "./day.ts";
import { hrData } from "./store.ts";

export function register(ctx: Ctx): void {
  ctx.router.post("/__control/hrms/generate", (req, res) => {
    const count = (v: unknown) => (typeof v === "number" && Number.isInteger(v) && v >= 0 && v <= 20_000 ? v : 0);
    const employees = count(req.body?.employees);
    const drafts = count(req.body?.drafts);
    const O = IDS.orgMain;
    const d = hrData(ctx);
    const deps = d.departments.filter((x) => x.organisationId === O && x.isActive);
    const stamp = now();
    for (let i = 0; i < employees; i++) {
      const dep = deps[i % deps.length];
      const e = blankEmployee(newId(), O, `Staff${i}`, `Member${i % 97}`, stamp);
      e.workEmail = `staff${i}@bulk.corvanta.test`;
      e.employeeNumber = String(100_000 + i);
      e.departmentId = dep?.id ?? null;
      e.designationId = d.designations.find((x) => x.departmentId === dep?.id && x.isActive)?.id ?? null;
      d.employees.push(e);
    }
    const role = [...ctx.store.roles.values()].find((r) => r.organisationId === O && r.isDefault);
    // One account made once and copied: these are never signed in with.
    const template = { ...newUser("draft@bulk.corvanta.test", "", "", newId(), false), mustChangePassword: false, createdAt: stamp };
    for (let i = 0; i < drafts && role; i++) {
      const id = newId();
      ctx.store.users.set(id, { ...template, id, email: `draft${i}@bulk.corvanta.test`, firstName: `Draft${i}`, lastName: "Member" });
      const m = { id: newId(), organisationId: O, userId: id, roleId: role.id, createdAt: stamp };
      ctx.store.memberships.set(m.id, m);
    }
    res.json({ employees, drafts: role ? drafts : 0 });
  });

  // Today's record of a user, open since `minutesAgo` (replacing any record of today).
  ctx.router.post("/__control/hrms/attendance/open", (req, res) => {
    const user = [...ctx.store.users.values()].find((u) => u.email === req.body?.email);
    const d = hrData(ctx);
    const e = user && d.employees.find((x) => x.organisationId === IDS.orgMain && x.userId === user.id);
    if (!e) return res.error(404, "No employee record for that user", "NOT_FOUND");
    const minutes = typeof req.body?.minutesAgo === "number" && req.body.minutesAgo >= 0 ? req.body.minutesAgo : 0;
    const today = orgDay(ctx, IDS.orgMain);
    d.attendance = d.attendance.filter((a) => !(a.employeeId === e.id && a.date === today));
    res.json(openRecord(ctx, d, IDS.orgMain, e.id, new Date(Date.now() - minutes * 60_000).toISOString()), 201);
  });
}

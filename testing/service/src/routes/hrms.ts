// HR: the employee records and their invitations, catalogues and structure entries, attendance,
// leave, the lifecycle cases, the overview and a test control for a large directory (src/hrms/,
// one module each).
import type { Ctx } from "../context.ts";
import { register as attendance } from "../hrms/attendance.ts";
import { register as catalogue } from "../hrms/catalogue.ts";
import { register as control } from "../hrms/control.ts";
import { register as employees } from "../hrms/employees.ts";
import { register as invite } from "../hrms/invite.ts";
import { register as leave } from "../hrms/leave.ts";
import { register as lifecycle } from "../hrms/lifecycle.ts";
import { register as overview } from "../hrms/overview.ts";
import { register as structure } from "../hrms/structure.ts";

export function register(ctx: Ctx): void {
  for (const module of [employees, invite, catalogue, structure, attendance, leave, lifecycle, overview, control]) module(ctx);
}

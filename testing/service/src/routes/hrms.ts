// HR: the employee records, their profiles and invitations, catalogues and structure entries, attendance,
// the HR calendar, leave, the lifecycle (preboarding, onboarding, probation, offboarding, alumni), the
// overview, organisation design (cost centres, skills, org chart, workforce plans, requisitions),
// approvals, automation and the copilot, shifts and timesheets, pay (payroll, compensation, benefits, expenses,
// loans), travel and employee relations, performance and development, and a test control for a large directory (src/hrms/, one module each).
import type { Ctx } from "../context.ts";
import { register as alumni } from "../hrms/alumni.ts";
import { register as analytics } from "../hrms/analytics.ts";
import { register as approvals } from "../hrms/approvals.ts";
import { register as benefits } from "../hrms/benefits.ts";
import { register as compensation } from "../hrms/compensation.ts";
import { register as payroll } from "../hrms/payroll.ts";
import { plugSignatureFiles, register as policies } from "../hrms/policies.ts";
import { scanOutcome, tables as fileTables } from "./files.ts";
import { storageOf } from "./storage.ts";
import { register as attendance } from "../hrms/attendance.ts";
import { register as automation } from "../hrms/automation.ts";
import { register as calendar } from "../hrms/calendar.ts";
import { register as catalogue } from "../hrms/catalogue.ts";
import { register as control } from "../hrms/control.ts";
import { register as design } from "../hrms/design.ts";
import { register as employees } from "../hrms/employees.ts";
import { register as expenses } from "../hrms/expenses.ts";
import { register as invite } from "../hrms/invite.ts";
import { register as integrations } from "../hrms/integrations.ts";
import { register as leave } from "../hrms/leave.ts";
import { register as migrations } from "../hrms/migrations.ts";
import { register as loans } from "../hrms/loans.ts";
import { register as offboarding } from "../hrms/offboarding.ts";
import { register as onboarding } from "../hrms/onboarding.ts";
import { register as overview } from "../hrms/overview.ts";
import { register as profile } from "../hrms/profile.ts";
import { register as preboarding } from "../hrms/preboarding.ts";
import { register as probation } from "../hrms/probation.ts";
import { register as relations } from "../hrms/relations.ts";
import { register as requisitions } from "../hrms/requisitions.ts";
import { register as shifts } from "../hrms/shifts.ts";
import { register as staffImport } from "../hrms/staff-import.ts";
import { register as structure } from "../hrms/structure.ts";
import { register as timesheets } from "../hrms/timesheets.ts";
import { register as travel } from "../hrms/travel.ts";
import { register as performance } from "../hrms/performance.ts";
import { register as development } from "../hrms/development.ts";
import { register as learning } from "../hrms/learning.ts";
import { register as career } from "../hrms/career.ts";
import { register as engagement } from "../hrms/engagement.ts";

export function register(ctx: Ctx): void {
  for (const module of [
    employees,
    profile,
    invite,
    catalogue,
    structure,
    design,
    approvals,
    requisitions,
    automation,
    attendance,
    calendar,
    leave,
    shifts,
    timesheets,
    preboarding,
    onboarding,
    probation,
    offboarding,
    alumni,
    payroll,
    compensation,
    benefits,
    policies,
    analytics,
    expenses,
    loans,
    travel,
    relations,
    overview,
    integrations,
    migrations,
    staffImport,
    performance,
    development,
    learning,
    career,
    engagement,
    control,
  ])
    module(ctx);
  // Signing reads the signature image and its scan from the file routes' store.
  plugSignatureFiles(ctx, (id) => {
    const f = fileTables(ctx).files.get(id);
    if (!f || f.status !== "ready") return undefined;
    return { uploadedBy: f.uploadedBy, bytes: storageOf(ctx).objects.get(f.key), ...scanOutcome(f) };
  });
}

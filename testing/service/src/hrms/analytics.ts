// HR analytics: the organisation's people figures computed from the HR modules present (records,
// leave, attendance, the lifecycle cases, payroll), and per-domain drill-downs narrowed by department,
// employment type and dates. Modules not built yet count as empty.
import type { Ctx } from "../context.ts";
import { hrCaller, reachable } from "./access.ts";
import { addDays, orgDay } from "./day.ts";
import { payState } from "./payroll.ts";
import { policyData } from "./policies.ts";
import { effectiveStatus, openExits, type Employee, type HrData } from "./records.ts";
import { hrData } from "./store.ts";

const DOMAINS = [
  "workforce",
  "attendance",
  "leave",
  "timesheet",
  "payroll",
  "expenses",
  "performance",
  "learning",
  "engagement",
  "attrition",
  "offboarding",
  "recruitment",
] as const;

const netOf = (s: { net?: number; netPay?: number }) => s.net ?? s.netPay ?? 0;
const done = (status: string) => ["completed", "cancelled", "converted"].includes(status);

export interface AnalyticsFilter {
  departmentId?: string | null;
  employmentType?: string | null;
  from?: string | null;
  to?: string | null;
}

function countBy<T>(items: T[], key: (t: T) => string): Record<string, number> {
  const out: Record<string, number> = {};
  for (const t of items) out[key(t)] = (out[key(t)] ?? 0) + 1;
  return out;
}

/** The headline figures over the staff given (the caller's reach). */
export function analyticsOf(ctx: Ctx, orgId: string, staff: Employee[]) {
  const d = hrData(ctx);
  const today = orgDay(ctx, orgId);
  const ids = new Set(staff.map((e) => e.id));
  const active = staff.filter((e) => effectiveStatus(d, e) !== "terminated");
  const since30 = addDays(today, -30);
  const month = today.slice(0, 7);
  const year = today.slice(0, 4);
  const leave = d.leaveRequests.filter((l) => ids.has(l.employeeId));
  const records = d.attendance.filter((a) => ids.has(a.employeeId));
  const worked = records.filter((a) => a.date >= since30 && a.date <= today && typeof a.workMinutes === "number");
  const pay = payState(ctx);
  const periods = pay.periods.filter((p) => p.organisationId === orgId && pay.payslips.some((s) => s.payrollPeriodId === p.id));
  const last = [...periods].sort((a, b) => b.endDate.localeCompare(a.endDate))[0];
  const slips = last ? pay.payslips.filter((s) => s.payrollPeriodId === last.id && ids.has(s.employeeId)) : [];
  return {
    headcount: active.length,
    recentHires: active.filter((e) => e.joiningDate && e.joiningDate >= since30 && e.joiningDate <= today).length,
    terminations: staff.length - active.length,
    byDepartment: d.departments
      .filter((x) => x.organisationId === orgId)
      .map((x) => ({ id: x.id, name: x.name, count: active.filter((e) => e.departmentId === x.id).length }))
      .filter((x) => x.count > 0),
    byStatus: countBy(staff, (e) => effectiveStatus(d, e)),
    leave: {
      pendingRequests: leave.filter((l) => l.status === "pending" || l.status === "manager_approved").length,
      approvedThisMonth: leave.filter((l) => l.status === "approved" && l.startDate.startsWith(month)).length,
      usageByType: d.leaveTypes
        .filter((t) => t.organisationId === orgId && t.isActive)
        .map((t) => ({
          name: t.name,
          used: leave.filter((l) => l.leaveTypeId === t.id && l.status === "approved" && l.startDate.startsWith(year)).reduce((n, l) => n + l.days, 0),
          entitled: d.leaveBalances.filter((b) => b.leaveTypeId === t.id && ids.has(b.employeeId)).reduce((n, b) => n + b.entitled, 0),
        })),
    },
    lifecycle: {
      activeOnboarding: d.onboarding.filter((x) => x.organisationId === orgId && !done(x.status)).length,
      activeOffboarding: staff.filter((e) => openExits(d, e.id).length > 0).length,
      // No review cycles are kept yet: nothing is upcoming.
      upcomingReviews: 0,
      pendingOnboarding: d.preboarding.filter((x) => x.organisationId === orgId && !done(x.status)).length,
    },
    goals: { onTrack: 0, atRisk: 0 },
    attendance: {
      presentToday: new Set(records.filter((a) => a.date === today && a.checkInAt).map((a) => a.employeeId)).size,
      avgWorkMinutes30d: worked.length ? Math.round(worked.reduce((n, a) => n + (a.workMinutes ?? 0), 0) / worked.length) : 0,
      pendingCorrections: d.corrections.filter((x) => ids.has(x.employeeId) && x.status === "pending").length,
    },
    ...(last
      ? {
          payroll: {
            lastPeriodStatus: last.status,
            totalNetLastPeriod: slips.reduce((n, s) => n + netOf(s), 0),
            // Payroll runs under the Indian policy: its totals are rupees.
            currency: "INR",
          },
        }
      : {}),
  };
}

const inRange = (day: string | null | undefined, f: AnalyticsFilter) => !!day && (!f.from || day.slice(0, 10) >= f.from) && (!f.to || day.slice(0, 10) <= f.to);

/** One domain's figures, maps and lists over the filtered staff; undefined for an unknown domain. */
export function domainOf(ctx: Ctx, orgId: string, staff: Employee[], domain: string, f: AnalyticsFilter): Record<string, unknown> | undefined {
  if (!(DOMAINS as readonly string[]).includes(domain)) return undefined;
  const d: HrData = hrData(ctx);
  const chosen = staff.filter((e) => (!f.departmentId || e.departmentId === f.departmentId) && (!f.employmentType || e.employmentType === f.employmentType));
  const ids = new Set(chosen.map((e) => e.id));
  const name = (id: string) => {
    const e = d.employees.find((x) => x.id === id);
    return e ? `${e.firstName} ${e.lastName}` : "Unknown";
  };
  const base = analyticsOf(ctx, orgId, chosen);
  switch (domain) {
    case "workforce":
      return {
        domain,
        headcount: base.headcount,
        recentHires: base.recentHires,
        terminations: base.terminations,
        byEmploymentType: countBy(chosen, (e) => e.employmentType),
        byStatus: base.byStatus,
        joiners: chosen
          .filter((e) => inRange(e.joiningDate, f))
          .map((e) => ({ name: `${e.firstName} ${e.lastName}`, joiningDate: e.joiningDate, employmentType: e.employmentType })),
      };
    case "attendance": {
      const recs = d.attendance.filter((a) => ids.has(a.employeeId) && inRange(a.date, f));
      return {
        domain,
        records: recs.length,
        presentToday: base.attendance.presentToday,
        avgWorkMinutes: recs.length ? Math.round(recs.reduce((n, a) => n + (a.workMinutes ?? 0), 0) / recs.length) : 0,
        byStatus: countBy(recs, (a) => a.status),
        pendingCorrections: base.attendance.pendingCorrections,
      };
    }
    case "leave": {
      const reqs = d.leaveRequests.filter((l) => ids.has(l.employeeId) && (!f.from || l.endDate >= f.from) && (!f.to || l.startDate <= f.to));
      return {
        domain,
        requests: reqs.length,
        daysTaken: reqs.filter((l) => l.status === "approved").reduce((n, l) => n + l.days, 0),
        byStatus: countBy(reqs, (l) => l.status),
        requestsList: reqs.map((l) => ({ employee: name(l.employeeId), startDate: l.startDate, endDate: l.endDate, status: l.status })),
      };
    }
    case "payroll": {
      const pay = payState(ctx);
      const periods = pay.periods.filter((p) => p.organisationId === orgId && (!f.from || p.endDate >= f.from) && (!f.to || p.startDate <= f.to));
      const slips = pay.payslips.filter((s) => ids.has(s.employeeId) && periods.some((p) => p.id === s.payrollPeriodId));
      return {
        domain,
        periods: periods.length,
        payslips: slips.length,
        totalNet: slips.reduce((n, s) => n + netOf(s), 0),
        byStatus: countBy(periods, (p) => p.status),
        hasLockedPeriod: periods.some((p) => p.status === "locked"),
      };
    }
    case "offboarding":
    case "attrition": {
      const exits = d.offboarding.filter((x) => x.employeeId && ids.has(x.employeeId) && inRange(x.createdAt, f));
      return {
        domain,
        exits: exits.length,
        active: base.lifecycle.activeOffboarding,
        terminations: base.terminations,
        attritionRate: chosen.length ? Math.round((base.terminations / chosen.length) * 1000) / 10 : 0,
        byStatus: countBy(exits, (x) => x.status),
      };
    }
    case "engagement": {
      const pol = policyData(ctx).assignments.filter((a) => ids.has(a.employeeId) && inRange(a.assignedAt, f));
      return { domain, policyAssignments: pol.length, policiesSigned: pol.filter((a) => a.status === "signed" || a.status === "completed").length };
    }
    default:
      // Modules not kept by this service yet: the domain answers with its scope and nothing in it.
      return { domain, employees: chosen.length, records: 0 };
  }
}

export function register(ctx: Ctx): void {
  ctx.router.get("/hrms/analytics", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.analytics.view");
    if (!c) return;
    res.json(analyticsOf(ctx, c.orgId, reachable(hrData(ctx), c)));
  });

  ctx.router.get("/hrms/analytics/domain/:domain", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.analytics.view");
    if (!c) return;
    const day = (k: string) => {
      const v = req.query.get(k);
      return v && /^\d{4}-\d{2}-\d{2}$/.test(v) ? v : null;
    };
    const f: AnalyticsFilter = {
      departmentId: req.query.get("departmentId"),
      employmentType: req.query.get("employmentType"),
      from: day("from"),
      to: day("to"),
    };
    const out = domainOf(ctx, c.orgId, reachable(hrData(ctx), c), req.params.domain, f);
    if (!out) return res.error(404, `Unknown analytics domain ${req.params.domain}`, "NOT_FOUND");
    res.json(out);
  });
}

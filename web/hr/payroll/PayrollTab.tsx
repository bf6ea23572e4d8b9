// The HR hub's payroll tab: the lifecycle note and, for managers, the approved expense claims the next
// run will reimburse; each period with its summary, the actions its status offers (all disabled while
// any period call runs), its payslips and audit trail; then adjustments, reimbursements and the policy.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { formatDate } from "@/ui/dates";
import { saveFile } from "@/desktop/save-file";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { formatMoney } from "../kit/money";
import { useOrg } from "../kit/time-api";
import { HrError, StatusBadge } from "../kit/ui";
import {
  createPayrollPeriod,
  exportPayrollBankAdvice,
  exportPayrollPeriodCsv,
  getApprovedExpenseClaims,
  getPayrollAudit,
  getPayrollPeriods,
  getPayrollSummary,
  getPayslips,
  PAY_STALE_MS,
  payKeys,
  type PeriodMove,
} from "./api";
import { useActiveEmployees, usePayrollRights, usePeriodCalls } from "./actions";
import { amounts } from "./figures";
import { AdjustmentDialog, Adjustments, Reimbursements } from "./HubLists";
import { PolicySection } from "./PolicySection";
import { bankAdviceName, hubActions, hubCsvName, periodLabel, type HubAction, type Period } from "./rules";

const MOVES: Partial<Record<HubAction, PeriodMove>> = {
  "HR review": "hr-review",
  "Finance review": "finance-review",
  Approve: "approve",
  "Mark paid": "mark-paid",
  Lock: "lock",
};
const inr = (v: number | null | undefined, currency?: string | null) => (v === null || v === undefined ? "—" : formatMoney(v, currency));

export default function PayrollTab() {
  const org = useOrg();
  const rights = usePayrollRights();
  const manage = rights.manage;
  const periods = useQuery({ queryKey: payKeys.periods(org), queryFn: getPayrollPeriods, staleTime: PAY_STALE_MS.periods });
  const summary = useQuery({ queryKey: payKeys.summary(org), queryFn: getPayrollSummary, staleTime: PAY_STALE_MS.summary });
  // The expenses area's approved claims; a service without them simply shows no banner.
  const claims = useQuery({ queryKey: payKeys.approvedClaims(org), queryFn: getApprovedExpenseClaims, enabled: manage, meta: { suppressErrorToast: true } });
  const viaPayroll = (claims.data ?? []).filter((c) => c.reimbursementMethod === "payroll").length;
  const calls = usePeriodCalls();
  const { nameOf } = useActiveEmployees(manage);
  const [creating, setCreating] = useState(false);
  const [open, setOpen] = useState<string | null>(null);
  const [adjustFor, setAdjustFor] = useState<Period | null | undefined>(undefined);

  const act = (p: Period, a: HubAction) =>
    calls.run(`${p.id}:${a}`, async () => {
      if (a === "CSV") return void (await saveFile(await exportPayrollPeriodCsv(p.id), hubCsvName(p.id)));
      if (a === "Bank advice") return void (await saveFile(await exportPayrollBankAdvice(p.id), bankAdviceName(p.id)));
      if (a === "Process") return calls.process(p.id, nameOf);
      await calls.move(p.id, MOVES[a]!);
    });

  if (periods.isError) return <HrError error={periods.error} onRetry={() => void periods.refetch()} />;
  return (
    <div className="space-y-6 text-text" data-testid="payroll-tab">
      <div className="flex flex-wrap items-center gap-3">
        <p className="text-sm text-text-secondary">Lifecycle: draft → process → review → approve → pay → lock. Locked periods are immutable.</p>
        {manage && (
          <Button size="sm" className="ml-auto" onClick={() => setCreating(true)}>
            New period
          </Button>
        )}
      </div>
      {manage && viaPayroll > 0 && (
        <p role="note" className="rounded border border-border bg-surface-elevated px-3 py-2 text-sm" data-testid="claims-banner">
          {viaPayroll} approved expense claim(s) will be reimbursed in the next payroll run.
        </p>
      )}
      {(periods.data ?? []).length === 0 && !periods.isLoading && (
        <div className="py-6 text-center">
          <p className="font-medium">No payroll periods</p>
          <p className="text-sm text-text-secondary">{manage ? "Create a period to start running payroll." : "Payroll periods will appear here."}</p>
        </div>
      )}
      <div className="space-y-2">
        {(periods.data ?? []).map((p) => {
          const row = summary.data?.find((s) => s.periodId === p.id);
          const expanded = open === p.id;
          return (
            <div key={p.id} data-testid="payroll-period" data-status={p.status} className="rounded border border-border bg-surface p-3 text-sm">
              <div className="flex flex-wrap items-center gap-3">
                <button className="w-40 text-left font-medium hover:underline" aria-expanded={expanded} onClick={() => setOpen(expanded ? null : p.id)}>
                  {periodLabel(p)}
                </button>
                <StatusBadge status={p.status} />
                <span className="text-text-secondary">
                  {row?.headcount ?? 0} · Gross {inr(row?.grossTotal ?? 0)} · Net {inr(row?.netTotal ?? 0)}
                </span>
                <span className="ml-auto flex flex-wrap gap-1" data-testid="period-actions">
                  {hubActions(p.status, manage).map((a) => (
                    <Button key={a} size="sm" variant="secondary" disabled={!!calls.pending} onClick={() => void act(p, a)}>
                      {a}
                    </Button>
                  ))}
                </span>
              </div>
              {expanded && <PeriodDetail period={p} manage={manage} onAdjust={() => setAdjustFor(p)} />}
            </div>
          );
        })}
      </div>
      <Adjustments manage={manage} onNew={() => setAdjustFor(null)} />
      <Reimbursements manage={manage} />
      <PolicySection manage={manage} org={org} />
      <NewPeriodDialog open={creating} onClose={() => setCreating(false)} onCreated={() => void calls.refresh()} />
      <AdjustmentDialog open={adjustFor !== undefined} period={adjustFor ?? null} onClose={() => setAdjustFor(undefined)} />
    </div>
  );
}

function PeriodDetail({ period, manage, onAdjust }: { period: Period; manage: boolean; onAdjust(): void }) {
  const org = useOrg();
  const slips = useQuery({
    queryKey: payKeys.payslips(org, { periodId: period.id }),
    queryFn: () => getPayslips({ periodId: period.id }),
    staleTime: PAY_STALE_MS.payslips,
  });
  const audit = useQuery({ queryKey: payKeys.audit(org, period.id), queryFn: () => getPayrollAudit(period.id) });
  return (
    <div className="mt-3 grid gap-4 border-t border-border pt-3 lg:grid-cols-2" data-testid="period-detail">
      <section>
        <div className="mb-2 flex items-center justify-between">
          <h4 className="font-medium">Payslips</h4>
          {manage && !["paid", "locked"].includes(period.status) && (
            <Button size="sm" variant="ghost" onClick={onAdjust}>
              Add adjustment
            </Button>
          )}
        </div>
        {slips.isError ? (
          <HrError error={slips.error} onRetry={() => void slips.refetch()} />
        ) : slips.data && slips.data.length === 0 ? (
          <p className="text-text-secondary">No payslips yet — process the period first.</p>
        ) : (
          <table className="w-full">
            <thead className="text-left text-xs text-text-secondary">
              <tr>
                <th>Employee</th>
                <th>Gross</th>
                <th>Net</th>
                <th>Status</th>
              </tr>
            </thead>
            <tbody>
              {(slips.data ?? []).map((s) => (
                <tr key={s.id} className="border-t border-border">
                  <td className="py-1">{s.employeeName || s.employeeId}</td>
                  <td className="tabular-nums">{inr(amounts(s).gross, s.currency)}</td>
                  <td className="tabular-nums">{inr(amounts(s).net, s.currency)}</td>
                  <td>
                    <StatusBadge status={s.status} />
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </section>
      <section data-testid="audit-trail">
        <h4 className="mb-2 font-medium">Audit trail</h4>
        {audit.isError ? (
          <p className="text-error-text">Couldn't load the audit trail.</p>
        ) : audit.data && audit.data.length === 0 ? (
          <p className="text-text-secondary">No audit entries for this period.</p>
        ) : (
          <ul className="space-y-1">
            {(audit.data ?? []).map((a) => (
              <li key={a.id} className="flex gap-3" data-testid="audit-entry">
                <span className="w-28 shrink-0 text-text-secondary">{formatDate(a.createdAt)}</span>
                <span className="w-28 shrink-0 font-medium">{a.action}</span>
                <span className="text-text-secondary">{a.note || a.actorId || ""}</span>
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}

function NewPeriodDialog({ open, onClose, onCreated }: { open: boolean; onClose(): void; onCreated(): void }) {
  const [name, setName] = useState("");
  const [startDate, setStart] = useState("");
  const [endDate, setEnd] = useState("");
  const action = useDialogAction(open, "Couldn't create the period.");
  const ready = !!name.trim() && !!startDate && !!endDate;
  const submit = () =>
    action.run(async () => {
      await createPayrollPeriod({ name: name.trim(), startDate, endDate });
      onCreated();
      setName("");
      setStart("");
      setEnd("");
      onClose();
    });
  const field = "w-full rounded border border-border bg-surface px-2 py-1";
  return (
    <Dialog
      open={open}
      onOpenChange={(o) => !o && onClose()}
      title="New payroll period"
      description="Payroll is processed per period — you can reprocess until it is paid."
    >
      <form
        className="space-y-3 text-sm"
        onSubmit={(e) => {
          e.preventDefault();
          if (ready) void submit();
        }}
      >
        <label className="block">
          Name
          <input required className={field} placeholder="October 2026" value={name} onChange={(e) => setName(e.target.value)} />
        </label>
        <div className="grid grid-cols-2 gap-2">
          <label className="block">
            Start date
            <input required type="date" className={field} value={startDate} onChange={(e) => setStart(e.target.value)} />
          </label>
          <label className="block">
            End date
            <input required type="date" className={field} value={endDate} onChange={(e) => setEnd(e.target.value)} />
          </label>
        </div>
        <ActionError text={action.error} />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={!ready || action.busy}>
            Create period
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

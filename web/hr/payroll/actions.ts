// The calls behind the payroll buttons: one period call at a time with what it makes stale, the page's
// row actions with their confirmations and toasts, the skip toast and the files saved under their names.
import { useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { saveFile } from "@/desktop/save-file";
import { usePermission } from "@/shell/member-context";
import { toast } from "@/store/toasts";
import { askConfirm } from "@/ui/confirm";
import { getEmployees, hrKeys, STALE_MS } from "../kit/api";
import { fullName } from "../kit/records";
import { useOrg } from "../kit/time-api";
import { exportPayrollPeriodCsv, movePayrollPeriod, notifyPayrollPeriod, processPayrollPeriod, refreshAfterPeriodAction, type PeriodMove } from "./api";
import { csvFileName, emailedText, periodLabel, skipToast, type PageAction, type Period, type Rights } from "./rules";

export const ACTION_FAILED = "The payroll action failed — please try again.";

export function usePayrollRights(): Rights {
  return {
    view: usePermission("hrms.payroll.view"),
    process: usePermission("hrms.payroll.process"),
    manage: usePermission("hrms.payroll.manage"),
    export: usePermission("hrms.payroll.export"),
  };
}

/** The active employees (the Run Payroll list) and a name for an id, for the skip toast. */
export function useActiveEmployees(enabled = true) {
  const org = useOrg();
  const list = useQuery({
    queryKey: hrKeys.employees(org, { status: "active" }),
    queryFn: () => getEmployees({ status: "active" }),
    staleTime: STALE_MS.employees,
    enabled,
  });
  const nameOf = (id: string) => {
    const e = list.data?.find((x) => x.id === id);
    return (e && fullName(e)) || id;
  };
  return { list, nameOf };
}

/** The toast after a process call that skipped someone. */
export function showSkipped(skipped: ReadonlyArray<{ employeeId: string }> | undefined, nameOf: (id: string) => string): void {
  const t = skipToast((skipped ?? []).map((s) => nameOf(s.employeeId)));
  if (t) toast.info(`${t.title}\n${t.body}`);
}

/** Saves the period's CSV export under the page's name for it. */
export async function savePeriodCsv(period: Period): Promise<void> {
  try {
    await saveFile(await exportPayrollPeriodCsv(period.id), csvFileName(periodLabel(period)));
  } catch {
    toast.error("Export failed — please try again.");
  }
}

/**
 * One period call at a time: `pending` names the running one (every period button is disabled
 * meanwhile); a failure shows the call's text, else the fallback.
 */
export function usePeriodCalls() {
  const qc = useQueryClient();
  const [pending, setPending] = useState<string | null>(null);
  const run = async (key: string, call: () => Promise<void>, failure = ACTION_FAILED) => {
    if (pending) return;
    setPending(key);
    try {
      await call();
    } catch (e) {
      toast.error(errorMessage(e, failure));
    } finally {
      setPending(null);
    }
  };
  const refresh = () => refreshAfterPeriodAction(qc);
  const move = async (id: string, m: PeriodMove) => {
    await movePayrollPeriod(id, m);
    await refresh();
  };
  const process = async (id: string, nameOf: (id: string) => string, employeeIds?: string[]) => {
    const res = await processPayrollPeriod(id, employeeIds);
    showSkipped(res?.skipped, nameOf);
    await refresh();
  };
  return { pending, run, move, process, refresh };
}

/** The administrator's page: runs a row action, asking first where the page asks. */
export function usePageActions(nameOf: (id: string) => string) {
  const calls = usePeriodCalls();
  const act = async (p: Period, a: PageAction) => {
    const label = periodLabel(p);
    const key = `${p.id}:${a}`;
    switch (a) {
      case "Process":
        return calls.run(key, () => calls.process(p.id, nameOf));
      case "Approve":
        return calls.run(key, () => calls.move(p.id, "approve"));
      case "Mark paid":
        if (!(await askConfirm({ title: `Mark "${label}" as paid?`, confirmLabel: "Mark paid" }))) return;
        return calls.run(key, () => calls.move(p.id, "mark-paid"));
      case "Email payslips":
        if (
          !(await askConfirm({
            title: "Email payslips",
            text: `Email payslip notifications for "${label}" to every employee's work email?`,
            confirmLabel: "Email payslips",
          }))
        )
          return;
        return calls.run(key, async () => {
          try {
            const { notified } = await notifyPayrollPeriod(p.id);
            toast.success(`Payslip emails queued\n${emailedText(notified)}`);
          } catch {
            toast.error("Couldn't queue payslip emails — please try again.");
          }
        });
      case "Export CSV":
        return calls.run(key, () => savePeriodCsv(p));
    }
  };
  return { pending: calls.pending, act, calls };
}

// "Run Payroll": pick a month, then create its period, process it with the ticked employees, approve it
// or mark it paid, as the period's status and the user's rights allow. The reasons an employee may be
// skipped are shown beside the tick, but the tick stays: the service decides.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { fullName } from "../kit/records";
import { useOrg } from "../kit/time-api";
import { StatusBadge } from "../kit/ui";
import { createPayrollPeriod, getPayrollEligibility, movePayrollPeriod, PAY_STALE_MS, payKeys, processPayrollPeriod } from "./api";
import { showSkipped, useActiveEmployees, usePeriodCalls } from "./actions";
import { listsEmployees, mainButton, monthRange, monthTitle, periodOfMonth, reasonText, runHint, type Period, type Rights } from "./rules";

const MONTHS = Array.from({ length: 12 }, (_, i) => monthTitle(2000, i + 1).slice(0, -5));

export function RunPayrollDialog({ open, onClose, periods, rights }: { open: boolean; onClose(): void; periods: readonly Period[]; rights: Rights }) {
  const now = new Date();
  const [year, setYear] = useState(now.getFullYear());
  const [month, setMonth] = useState(now.getMonth() + 1);
  return (
    <Dialog
      open={open}
      onOpenChange={(o) => !o && onClose()}
      title="Run Payroll"
      description="Pick a month, then run or continue its payroll period."
      className="w-[min(92vw,40rem)]"
    >
      {open && <RunBody year={year} month={month} setYear={setYear} setMonth={setMonth} periods={periods} rights={rights} onClose={onClose} />}
    </Dialog>
  );
}

function RunBody({
  year,
  month,
  setYear,
  setMonth,
  periods,
  rights,
  onClose,
}: {
  year: number;
  month: number;
  setYear(y: number): void;
  setMonth(m: number): void;
  periods: readonly Period[];
  rights: Rights;
  onClose(): void;
}) {
  const org = useOrg();
  const thisYear = new Date().getFullYear();
  const period = periodOfMonth(periods, year, month);
  const range = monthRange(year, month);
  const listing = listsEmployees(period, rights);
  const { list: employees, nameOf } = useActiveEmployees(listing);
  const eligibility = useQuery({
    queryKey: payKeys.eligibility(org, range),
    queryFn: () => getPayrollEligibility(range),
    staleTime: PAY_STALE_MS.eligibility,
    enabled: listing,
  });
  // Unticked rather than ticked: everyone listed starts ticked, however late the list arrives.
  const [unticked, setUnticked] = useState<Set<string>>(new Set());
  const all = employees.data ?? [];
  const ticked = all.filter((e) => !unticked.has(e.id)).map((e) => e.id);
  const calls = usePeriodCalls();
  const button = mainButton(period, rights, ticked.length);
  const hint = runHint(period, rights);
  const creating = useDialogAction(true, "Couldn't create the payroll period — please try again.");
  const running = useDialogAction(true, "The payroll action failed — please try again.");
  const busy = creating.busy || running.busy;
  const process = rights.process || rights.manage;
  const processTicked = (id: string) =>
    running.run(async () => {
      const res = await processPayrollPeriod(id, ticked);
      showSkipped(res?.skipped, nameOf);
      await calls.refresh();
    });
  const moveTo = (move: "approve" | "mark-paid") =>
    running.run(async () => {
      await movePayrollPeriod(period!.id, move);
      await calls.refresh();
    });

  const go = async () => {
    switch (button?.action) {
      case "create": {
        let created: Period | null = null;
        await creating.run(async () => {
          created = await createPayrollPeriod({ name: monthTitle(year, month), ...range });
          await calls.refresh();
        });
        // Without the process right the period is only created.
        if (created && process) await processTicked((created as Period).id);
        return;
      }
      case "process":
        return processTicked(period!.id);
      case "approve":
        return moveTo("approve");
      case "mark-paid":
        return moveTo("mark-paid");
    }
  };
  const reasons = new Map((eligibility.data ?? []).map((x) => [x.employeeId, x.reasons]));
  const select = "rounded border border-border bg-surface px-2 py-1 text-sm";
  return (
    <div className="space-y-4 text-sm" data-testid="run-payroll">
      <div className="flex items-center gap-2">
        <select aria-label="Month" className={select} value={month} onChange={(e) => setMonth(Number(e.target.value))}>
          {MONTHS.map((m, i) => (
            <option key={m} value={i + 1}>
              {m}
            </option>
          ))}
        </select>
        <select aria-label="Year" className={select} value={year} onChange={(e) => setYear(Number(e.target.value))}>
          {[thisYear - 1, thisYear, thisYear + 1].map((y) => (
            <option key={y} value={y}>
              {y}
            </option>
          ))}
        </select>
        <span className="ml-auto flex items-center gap-2" data-testid="run-period">
          {period ? (
            <>
              {period.name || monthTitle(year, month)} <StatusBadge status={period.status} />
            </>
          ) : (
            <span className="font-medium">No payroll period</span>
          )}
        </span>
      </div>
      {!period && <p className="text-sm text-text-secondary">Run payroll to create a period and generate payslips.</p>}
      {listing && (
        <div className="space-y-2">
          <div className="flex items-center justify-between">
            <label className="flex items-center gap-2">
              <input
                type="checkbox"
                checked={all.length > 0 && ticked.length === all.length}
                onChange={(e) => setUnticked(e.target.checked ? new Set() : new Set(all.map((x) => x.id)))}
              />
              Select all employees
            </label>
            <span data-testid="run-selected">
              {ticked.length}/{all.length} selected
            </span>
          </div>
          <ul className="max-h-72 space-y-1 overflow-auto rounded border border-border p-2" aria-label="Employees to run">
            {all.map((e) => {
              const why = reasons.get(e.id);
              return (
                <li key={e.id} data-testid="run-employee">
                  <label className="flex items-start gap-2">
                    <input
                      type="checkbox"
                      aria-label={fullName(e)}
                      checked={!unticked.has(e.id)}
                      onChange={(ev) => {
                        const next = new Set(unticked);
                        if (ev.target.checked) next.delete(e.id);
                        else next.add(e.id);
                        setUnticked(next);
                      }}
                    />
                    <span className="flex-1">
                      {fullName(e)}
                      {why?.length ? <span className="block text-xs text-warning-text">{reasonText(why, month)}</span> : null}
                    </span>
                  </label>
                </li>
              );
            })}
          </ul>
        </div>
      )}
      {hint && <p className="text-text-secondary">{hint}</p>}
      <ActionError text={creating.error || running.error} />
      <div className="flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Close
        </Button>
        {button && (
          <Button disabled={button.disabled || busy} onClick={() => void go()}>
            {button.label}
          </Button>
        )}
      </div>
    </div>
  );
}

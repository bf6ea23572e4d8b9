// The hub's "Offboarding": the cases table with a row expanding to the case, "Initiate offboarding"
// for managers (preselected when "Terminate" on an employee card sent the user here) and "Submit
// resignation" for a member without a case of his own.
import { Fragment, useEffect, useState } from "react";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { formatDate } from "@/ui/dates";
import { Spinner } from "@/ui/misc";
import { useEmployees, useMe } from "../employees/queries";
import { useOffboarding } from "../kit/lifecycle";
import { HrError, StatusBadge } from "../kit/ui";
import { CaseDetail, InitiateDialog, ResignDialog } from "./parts";
import { caseName, isOpen, taskProgress, typeLabel } from "./rules";

/** Takes the employee "Terminate" left in the store, once, and clears it. */
export function usePreselected(manage: boolean): [string | null, () => void] {
  const active = useMainStore((s) => s.activeEmployeeId);
  const [picked, setPicked] = useState<string | null>(null);
  useEffect(() => {
    if (!active) return;
    if (manage) setPicked(active);
    useMainStore.setState({ activeEmployeeId: null });
  }, [active, manage]);
  return [picked, () => setPicked(null)];
}

export default function OffboardingTab() {
  const view = usePermission("hrms.offboarding.view");
  const manage = usePermission("hrms.offboarding.manage");
  const cases = useOffboarding(view);
  const employees = useEmployees({}, manage);
  const me = useMe();
  const [expanded, setExpanded] = useState<string | null>(null);
  const [initiate, setInitiate] = useState(false);
  const [resign, setResign] = useState(false);
  const [preselected, clearPreselected] = usePreselected(manage);
  if (!view)
    return (
      <div className="py-10 text-center">
        <h2 className="text-base font-semibold">You don&apos;t have access to offboarding</h2>
        <p className="mt-1 text-sm text-text-muted">Offboarding requires the hrms.offboarding.view permission.</p>
      </div>
    );
  if (cases.isPending) return <Spinner />;
  if (cases.isError) return <HrError error={cases.error} onRetry={() => void cases.refetch()} />;
  const list = cases.data;
  const mine = list.some((c) => isOpen(c) && !!me && c.employee?.userId === me.id);
  return (
    <div className="space-y-3">
      <div className="flex items-center justify-between">
        <h2 className="text-base font-semibold">Offboarding cases</h2>
        <div className="flex gap-2">
          {!manage && !mine ? <Button onClick={() => setResign(true)}>Submit resignation</Button> : null}
          {manage ? <Button onClick={() => setInitiate(true)}>Initiate offboarding</Button> : null}
        </div>
      </div>
      <table className="w-full text-sm" data-testid="offboarding-table">
        <thead>
          <tr className="border-b border-border text-left text-xs uppercase tracking-wide text-text-muted">
            <th className="px-3 py-2 font-medium">Employee</th>
            <th className="px-3 py-2 font-medium">Type</th>
            <th className="px-3 py-2 font-medium">Last working day</th>
            <th className="px-3 py-2 font-medium">Tasks</th>
            <th className="px-3 py-2 font-medium">Status</th>
          </tr>
        </thead>
        <tbody>
          {list.map((c) => {
            const p = taskProgress(c.tasks);
            return (
              <Fragment key={c.id}>
                <tr
                  data-testid="offboarding-row"
                  data-id={c.id}
                  className="cursor-pointer border-b border-border hover:bg-surface-elevated"
                  onClick={() => setExpanded(expanded === c.id ? null : c.id)}
                >
                  <td className="px-3 py-2 font-medium">{caseName(c)}</td>
                  <td className="px-3 py-2">{typeLabel(c.type)}</td>
                  <td className="px-3 py-2">{c.lastWorkingDate ? formatDate(c.lastWorkingDate) : "—"}</td>
                  <td className="px-3 py-2 tabular-nums">{`${p.done}/${p.total}`}</td>
                  <td className="px-3 py-2">
                    <StatusBadge status={c.status} />
                  </td>
                </tr>
                {expanded === c.id ? (
                  <tr>
                    <td colSpan={5}>
                      <CaseDetail key={`${c.id}-${c.status}`} x={c} manage={manage} employees={employees.data ?? []} cases={list} />
                    </td>
                  </tr>
                ) : null}
              </Fragment>
            );
          })}
        </tbody>
      </table>
      {initiate || preselected ? (
        <InitiateDialog
          employees={employees.data ?? []}
          cases={list}
          preselected={preselected}
          onClose={() => {
            setInitiate(false);
            clearPreselected();
          }}
        />
      ) : null}
      {resign ? <ResignDialog onClose={() => setResign(false)} /> : null}
    </div>
  );
}

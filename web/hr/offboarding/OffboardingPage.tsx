// "Employee Offboarding": cards, the case list with its tabs, search and type menu, and the chosen
// case with its stepper, task tabs, settlement and documents, notes and activity; "Export" saves
// offboarding-cases.csv through the core writer.
import { useMemo, useState } from "react";
import { errorMessage } from "@/api/errors";
import { getDisplayTimeZone } from "@/api/timezone";
import { saveCsv } from "@/files/csv";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { formatDate, dayKey } from "@/ui/dates";
import { Spinner } from "@/ui/misc";
import { useEmployees, useMe, useMembersWithUsers } from "../employees/queries";
import { orgToday, setOffboardingTaskStatus, useOffboarding } from "../kit/lifecycle";
import { initials } from "../kit/records";
import { HrError, LifecycleCards } from "../kit/ui";
import { closeCase, ExitDocuments, InitiateDialog, NotesForm, SettlementView, useCaseCall } from "./parts";
import { usePreselected } from "./OffboardingTab";
import {
  activity,
  canToggle,
  caseName,
  casesCsv,
  displayState,
  exitStepper,
  filterCases,
  isOpen,
  lastDayText,
  LIST_TABS,
  markAllTargets,
  ownerText,
  pageCards,
  TASK_TABS,
  tabTasks,
  taskProgress,
  typeLabel,
  type DisplayState,
  type ExitCase,
  type TaskTab,
} from "./rules";

type DetailTab = TaskTab | "settlement" | "notes" | "activity";

export default function OffboardingPage() {
  const view = usePermission("hrms.offboarding.view");
  const manage = usePermission("hrms.offboarding.manage");
  const cases = useOffboarding(view);
  const employees = useEmployees({}, manage);
  const [tab, setTab] = useState<DisplayState>("In Progress");
  const [search, setSearch] = useState("");
  const [type, setType] = useState("");
  const [picked, setPicked] = useState<string | null>(null);
  const [initiate, setInitiate] = useState(false);
  const [preselected, clearPreselected] = usePreselected(manage);
  const list = useMemo(() => cases.data ?? [], [cases.data]);
  const shown = useMemo(() => filterCases(list, tab, search, type), [list, tab, search, type]);
  if (!view)
    return (
      <div data-testid="page" data-view="offboarding" className="p-6 text-center">
        <h2 className="text-base font-semibold">You don&apos;t have access to offboarding</h2>
        <p className="mt-1 text-sm text-text-muted">Offboarding requires the hrms.offboarding.view permission.</p>
      </div>
    );
  const today = orgToday();
  const cards = pageCards(list, today, (v) => (v ? dayKey(v, getDisplayTimeZone()) : null));
  const selected = shown.find((x) => x.id === picked) ?? shown[0] ?? null;
  const exportCsv = async () => {
    try {
      await saveCsv(casesCsv(list), "offboarding-cases.csv");
    } catch (e) {
      toast.error(errorMessage(e, "Couldn't save the export"));
    }
  };
  return (
    <div data-testid="page" data-view="offboarding" className="flex h-full min-h-0 flex-col gap-4 overflow-auto p-6">
      <div className="flex items-start justify-between gap-3">
        <div>
          <h1 className="text-xl font-semibold">Employee Offboarding</h1>
          <p className="text-sm text-text-muted">Manage and track the complete exit process for a smooth and secure transition.</p>
        </div>
        <div className="flex gap-2">
          <Button variant="secondary" disabled={!list.length} onClick={() => void exportCsv()}>
            Export
          </Button>
          {manage ? <Button onClick={() => setInitiate(true)}>Start Offboarding</Button> : null}
        </div>
      </div>
      {cases.isPending ? (
        <Spinner />
      ) : cases.isError ? (
        <HrError error={cases.error} onRetry={() => void cases.refetch()} />
      ) : (
        <>
          <LifecycleCards cards={cards} />
          {!list.length ? (
            <div className="py-10 text-center">
              <h2 className="text-base font-semibold">No offboarding cases</h2>
              <p className="mt-1 text-sm text-text-muted">Offboarding cases appear when an employee exit is initiated.</p>
            </div>
          ) : (
            <div className="grid min-h-0 gap-4 lg:grid-cols-[20rem_1fr]">
              <div className="space-y-2" data-testid="case-list">
                <div className="flex flex-wrap gap-1" role="tablist">
                  {LIST_TABS.map((t) => (
                    <button
                      key={t}
                      role="tab"
                      aria-selected={t === tab}
                      onClick={() => setTab(t)}
                      className={`rounded-md px-2 py-1 text-xs ${t === tab ? "bg-primary-subtle font-medium text-on-primary-subtle" : "text-text-secondary hover:bg-surface-elevated"}`}
                    >
                      {`${t} (${list.filter((x) => displayState(x) === t).length})`}
                    </button>
                  ))}
                </div>
                <div className="flex gap-2">
                  <input
                    aria-label="Search employee"
                    placeholder="Search employee..."
                    className="h-9 min-w-0 flex-1 rounded-md border border-border bg-background px-2 text-sm"
                    value={search}
                    onChange={(e) => setSearch(e.target.value)}
                  />
                  <select
                    aria-label="Type"
                    className="h-9 rounded-md border border-border bg-background px-2 text-sm"
                    value={type}
                    onChange={(e) => setType(e.target.value)}
                  >
                    <option value="">All types</option>
                    {["resignation", "termination", "retirement", "contract_end"].map((t) => (
                      <option key={t} value={t}>
                        {typeLabel(t)}
                      </option>
                    ))}
                  </select>
                </div>
                {shown.length ? (
                  <ul className="space-y-1">
                    {shown.map((x) => (
                      <li key={x.id}>
                        <button
                          data-testid="case-entry"
                          aria-current={selected?.id === x.id ? "true" : undefined}
                          onClick={() => setPicked(x.id)}
                          className={`flex w-full items-center gap-2 rounded-md border p-2 text-left text-sm ${selected?.id === x.id ? "border-primary bg-primary-subtle" : "border-border"}`}
                        >
                          <span
                            aria-hidden
                            className="inline-flex size-8 shrink-0 items-center justify-center rounded-full bg-surface-elevated text-xs font-semibold"
                          >
                            {initials(caseName(x))}
                          </span>
                          <span className="min-w-0 flex-1">
                            <span className="block truncate font-medium">{caseName(x)}</span>
                            <span className="block truncate text-xs text-text-muted">{x.employee?.designationName || typeLabel(x.type)}</span>
                            <span className="block text-xs text-text-muted">
                              Last working day{" "}
                              {x.lastWorkingDate
                                ? new Date(`${x.lastWorkingDate.slice(0, 10)}T12:00:00Z`).toLocaleDateString("en-GB", {
                                    day: "numeric",
                                    month: "short",
                                    timeZone: "UTC",
                                  })
                                : "—"}
                            </span>
                          </span>
                          <span className="text-xs tabular-nums">{`${taskProgress(x.tasks).pct}%`}</span>
                        </button>
                      </li>
                    ))}
                  </ul>
                ) : (
                  <p className="py-6 text-center text-sm text-text-muted">
                    {search || type ? "No offboarding cases match your filters." : "No cases in this state."}
                  </p>
                )}
              </div>
              {selected ? <CasePane key={selected.id} x={selected} manage={manage} today={today} /> : null}
            </div>
          )}
        </>
      )}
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
    </div>
  );
}

function CasePane({ x, manage, today }: { x: ExitCase; manage: boolean; today: string }) {
  const run = useCaseCall();
  const me = useMe();
  const users = useMembersWithUsers().users.data;
  const userName = (id: string) => {
    const u = users?.find((x) => x.id === id);
    return u ? [u.firstName ?? "", u.lastName ?? ""].join(" ").trim() || u.email : null;
  };
  const [tab, setTab] = useState<DetailTab>("tasks");
  const [busy, setBusy] = useState(false);
  const open = isOpen(x);
  const when = lastDayText(x, today);
  const steps = exitStepper(x, (v) => (v ? formatDate(v) : ""));
  const markAll = async () => {
    setBusy(true);
    for (const t of markAllTargets(x)) if (!(await run(() => setOffboardingTaskStatus(x.id, t.id, "complete")))) break;
    setBusy(false);
  };
  const tabs: Array<[DetailTab, string]> = [
    ...(Object.keys(TASK_TABS) as TaskTab[]).map((k) => [k, TASK_TABS[k].label] as [DetailTab, string]),
    ["settlement", "Settlement & Docs"],
    ["notes", "Notes"],
    ["activity", "Activity"],
  ];
  const taskTab = tab in TASK_TABS ? (tab as TaskTab) : null;
  return (
    <section className="min-w-0 space-y-4 rounded-lg border border-border p-4" data-testid="case-pane">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <h2 className="text-lg font-semibold">
            {caseName(x)}{" "}
            <span className="ml-2 rounded-full bg-surface-elevated px-2 py-0.5 text-xs font-medium" data-testid="case-state">
              {displayState(x)}
            </span>
          </h2>
          <p className="text-sm text-text-muted">
            {[x.employee?.designationName, x.employee?.departmentName, x.employee?.employeeNumber].filter(Boolean).join(" • ") || typeLabel(x.type)}
          </p>
        </div>
        <div className="text-right text-sm">
          <div className="text-xs text-text-muted">Last Working Day</div>
          <div>{x.lastWorkingDate ? formatDate(x.lastWorkingDate) : "—"}</div>
          {when ? (
            <div className="text-xs" data-testid="last-day-text">
              {when}
            </div>
          ) : null}
        </div>
      </div>
      <div className="flex flex-wrap gap-2">
        <Button
          size="sm"
          variant="secondary"
          onClick={() => useMainStore.getState().setActiveView("employee-detail", { employeeId: x.employee?.id ?? undefined })}
        >
          View employee
        </Button>
        {manage && open ? (
          <>
            <Button size="sm" variant="secondary" onClick={() => void closeCase(x, "complete", run)}>
              Complete offboarding
            </Button>
            <Button size="sm" variant="ghost" onClick={() => void closeCase(x, "cancel", run)}>
              Cancel case
            </Button>
          </>
        ) : null}
      </div>
      <ol className="grid grid-cols-3 gap-2 text-xs lg:grid-cols-6" data-testid="exit-stepper">
        {steps.map((s) => (
          <li key={s.label} data-done={s.done} data-current={s.current} className={`rounded-md border p-2 ${s.current ? "border-primary" : "border-border"}`}>
            <div className="font-medium">
              {s.cancelled ? "✕ " : s.done ? "✓ " : ""}
              {s.label}
            </div>
            <div className="text-text-muted">{s.detail}</div>
          </li>
        ))}
      </ol>
      <div className="flex flex-wrap gap-1 border-b border-border" role="tablist">
        {tabs.map(([k, label]) => (
          <button
            key={k}
            role="tab"
            aria-selected={tab === k}
            onClick={() => setTab(k)}
            className={`px-2 py-1.5 text-sm ${tab === k ? "border-b-2 border-primary font-medium" : "text-text-secondary"}`}
          >
            {label}
          </button>
        ))}
      </div>
      {taskTab ? (
        <div className="space-y-2">
          {manage && open && markAllTargets(x).length ? (
            <Button size="sm" disabled={busy} onClick={() => void markAll()}>
              Mark All Complete
            </Button>
          ) : null}
          {tabTasks(x.tasks, taskTab).length ? (
            <table className="w-full text-sm">
              <thead>
                <tr className="border-b border-border text-left text-xs uppercase text-text-muted">
                  <th className="px-2 py-1.5 font-medium">Task</th>
                  <th className="px-2 py-1.5 font-medium">Owner</th>
                  <th className="px-2 py-1.5 font-medium">Status</th>
                  <th className="px-2 py-1.5 font-medium">Due Date</th>
                </tr>
              </thead>
              <tbody>
                {tabTasks(x.tasks, taskTab).map((t) => (
                  <tr key={t.id} className="border-b border-border" data-testid="exit-task">
                    <td className="px-2 py-1.5">
                      <label className="flex items-center gap-2">
                        <input
                          type="checkbox"
                          checked={t.status === "completed"}
                          disabled={!canToggle(x, t, me?.id, manage)}
                          onChange={() => void run(() => setOffboardingTaskStatus(x.id, t.id, t.status === "completed" ? "reopen" : "complete"))}
                        />
                        {t.title}
                      </label>
                    </td>
                    <td className="px-2 py-1.5">{ownerText(t, userName)}</td>
                    <td className="px-2 py-1.5">{t.status === "completed" ? "Completed" : t.status === "in_progress" ? "In Progress" : "Pending"}</td>
                    <td className="px-2 py-1.5">{formatDate(t.status === "completed" && t.completedAt ? t.completedAt : (x.lastWorkingDate ?? ""))}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          ) : (
            <p className="text-sm text-text-muted">{x.tasks.length ? "No tasks in this category." : "No checklist tasks."}</p>
          )}
        </div>
      ) : tab === "settlement" ? (
        <div className="grid gap-4 lg:grid-cols-2">
          <div>
            {x.settlement ? null : (
              <p className="mb-2 text-sm text-text-muted">Calculated from leave encashment, unpaid expenses, loan recoveries and notice buyout.</p>
            )}
            <SettlementView x={x} manage={manage} editLines={false} />
            <dl className="mt-3 grid grid-cols-2 gap-1 text-sm">
              <dt className="text-text-muted">Resigned</dt>
              <dd>{x.resignationDate ? formatDate(x.resignationDate) : "—"}</dd>
              <dt className="text-text-muted">Notice days</dt>
              <dd>{x.noticePeriodDays ?? "—"}</dd>
              <dt className="text-text-muted">Waived</dt>
              <dd>{x.noticeWaived ? "Yes" : "No"}</dd>
            </dl>
          </div>
          <div>
            <h3 className="mb-2 text-sm font-semibold">Exit documents</h3>
            <ExitDocuments x={x} manage={manage} />
          </div>
        </div>
      ) : tab === "notes" ? (
        <NotesForm x={x} disabled={!manage || !open} />
      ) : (
        <ul className="space-y-1 text-sm" data-testid="exit-activity">
          {activity(x).length ? (
            activity(x).map((l, i) => <li key={i}>{`${l.text}${l.at ? ` · ${formatDate(l.at)}` : ""}`}</li>)
          ) : (
            <li className="text-text-muted">No activity yet.</li>
          )}
        </ul>
      )}
    </section>
  );
}

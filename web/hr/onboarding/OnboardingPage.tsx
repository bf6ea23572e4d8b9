// "Employee Onboarding": cards, tabs with the list, the chosen instance's stepper and checklist, and
// the side panes (Employee Preview, Access Provisioning, Send Welcome Email).
import { memo, useMemo, useState } from "react";
import { getDisplayTimeZone } from "@/api/timezone";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { dayKey, formatDate } from "@/ui/dates";
import { Spinner } from "@/ui/misc";
import { EmployeeFormDialog } from "../employees/EmployeeForm";
import { useEmployees } from "../employees/queries";
import { ImportSlot } from "../kit/import-slot";
import { orgToday, sendOnboardingWelcomeEmail, setOnboardingTaskStatus, useOnboarding } from "../kit/lifecycle";
import { departmentName, designationName, fullName, initials } from "../kit/records";
import type { Employee } from "../kit/types";
import { HrError, LifecycleCards } from "../kit/ui";
import { canConvert, ConvertDialog, StartDialog, TemplatesDialog } from "./parts";
import { cancelOnboarding, useOnboardingCall } from "./OnboardingTab";
import {
  categoriesOf,
  daysLeftText,
  displayName,
  onboardingProgress,
  openTasks,
  PAGE_TABS,
  pageCards,
  provisioning,
  STATUS_LABELS,
  stepper,
  tabList,
  taskStatusText,
  welcomeRecipient,
  type OnboardingInstance,
  type PageEntry,
  type PageTab,
} from "./rules";

export default function OnboardingPage() {
  const view = usePermission("hrms.onboarding.view");
  const manage = usePermission("hrms.onboarding.manage");
  const canImport = usePermission("hrms.employee.create");
  const list = useOnboarding("", view);
  const employees = useEmployees({}, usePermission("hrms.employee.view"));
  const [tab, setTab] = useState<PageTab>("in_progress");
  const [search, setSearch] = useState("");
  const [picked, setPicked] = useState<string | null>(null);
  const [start, setStart] = useState(false);
  const [templates, setTemplates] = useState(false);
  const byId = useMemo(() => new Map((employees.data ?? []).map((e) => [e.id, e])), [employees.data]);
  const entries = useMemo<PageEntry[]>(
    () =>
      (list.data ?? [])
        .filter((x) => x.status !== "cancelled")
        .map((x) => {
          const e = x.employeeId ? byId.get(x.employeeId) : undefined;
          return { x, name: displayName(x), designation: e ? designationName(e) : null, department: e ? departmentName(e) : null };
        }),
    [list.data, byId],
  );
  const shown = useMemo(() => tabList(entries, tab, search), [entries, tab, search]);
  const today = orgToday();
  const header = (
    <div className="flex items-start justify-between gap-3">
      <div>
        <h1 className="text-xl font-semibold">Employee Onboarding</h1>
        <p className="text-sm text-text-muted">Set up new employees for success with a smooth, structured onboarding process.</p>
      </div>
      <div className="flex gap-2">
        {canImport ? <ImportSlot /> : null}
        <Button variant="secondary" onClick={() => setTemplates(true)}>
          Templates
        </Button>
        {manage ? <Button onClick={() => setStart(true)}>Onboard Employee</Button> : null}
      </div>
    </div>
  );
  if (!view)
    return (
      <div data-testid="page" data-view="onboarding" className="p-6 text-center">
        <h2 className="text-base font-semibold">You don&apos;t have access to onboarding</h2>
        <p className="mt-1 text-sm text-text-muted">Onboarding requires the hrms.onboarding.view permission.</p>
      </div>
    );
  const selected = shown.find((e) => e.x.id === picked) ?? shown[0] ?? null;
  const cards = pageCards(list.data ?? [], today, (x) => (x.completedAt ? dayKey(x.completedAt, getDisplayTimeZone()) : null));
  return (
    <div data-testid="page" data-view="onboarding" className="flex h-full min-h-0 flex-col gap-4 overflow-auto p-6">
      {header}
      {list.isPending ? (
        <Spinner />
      ) : list.isError ? (
        <HrError error={list.error} onRetry={() => void list.refetch()} />
      ) : (
        <>
          <LifecycleCards cards={cards} />
          <div className="grid min-h-0 gap-4 xl:grid-cols-[18rem_1fr_18rem]">
            <div className="space-y-2">
              <div className="flex gap-1" role="tablist">
                {PAGE_TABS.map(([k, label]) => (
                  <button
                    key={k}
                    role="tab"
                    aria-selected={tab === k}
                    onClick={() => setTab(k)}
                    className={`rounded-md px-2 py-1 text-xs ${tab === k ? "bg-primary-subtle font-medium text-on-primary-subtle" : "text-text-secondary"}`}
                  >
                    {`${label} (${k === "completed" ? cards.completedThisMonth : entries.filter((e) => e.x.status === k).length})`}
                  </button>
                ))}
              </div>
              <input
                aria-label="Search employee"
                placeholder="Search employee..."
                className="h-9 w-full rounded-md border border-border bg-background px-2 text-sm"
                value={search}
                onChange={(e) => setSearch(e.target.value)}
              />
              {shown.length ? (
                <ul className="space-y-1" data-testid="onboarding-list">
                  {shown.map((e) => (
                    <Entry key={e.x.id} e={e} selected={selected?.x.id === e.x.id} onPick={setPicked} />
                  ))}
                </ul>
              ) : (
                <p className="py-6 text-center text-sm text-text-muted">{entries.length ? "Nothing matches this tab." : "No onboardings yet."}</p>
              )}
            </div>
            {selected ? (
              <>
                <Detail
                  key={selected.x.id}
                  x={selected.x}
                  employee={selected.x.employeeId ? (byId.get(selected.x.employeeId) ?? null) : null}
                  manage={manage}
                  today={today}
                />
                <SidePanes x={selected.x} employee={selected.x.employeeId ? (byId.get(selected.x.employeeId) ?? null) : null} manage={manage} />
              </>
            ) : (
              <div className="py-10 text-center xl:col-span-2">
                <h2 className="text-base font-semibold">No onboarding selected</h2>
                <p className="mt-1 text-sm text-text-muted">Pick an employee on the left to review their checklist.</p>
              </div>
            )}
          </div>
        </>
      )}
      {start ? <StartDialog onClose={() => setStart(false)} /> : null}
      {templates ? <TemplatesDialog manage={manage} onClose={() => setTemplates(false)} /> : null}
    </div>
  );
}

// One list entry, redrawn only when its own instance or selection changes: picking another entry
// redraws two entries, not a thousand.
const Entry = memo(function Entry({ e, selected, onPick }: { e: PageEntry; selected: boolean; onPick: (id: string) => void }) {
  return (
    <li>
      <button
        data-testid="onboarding-entry"
        aria-current={selected ? "true" : undefined}
        onClick={() => onPick(e.x.id)}
        className={`flex w-full items-center gap-2 rounded-md border p-2 text-left text-sm ${selected ? "border-primary bg-primary-subtle" : "border-border"}`}
      >
        <span aria-hidden className="inline-flex size-8 shrink-0 items-center justify-center rounded-full bg-surface-elevated text-xs font-semibold">
          {initials(e.name)}
        </span>
        <span className="min-w-0 flex-1">
          <span className="block truncate font-medium">{e.name}</span>
          <span className="block truncate text-xs text-text-muted">{e.designation && e.designation !== "—" ? e.designation : (e.x.template?.name ?? "")}</span>
          <span className="block text-xs text-text-muted">{`Joining on ${e.x.startDate ? formatDate(e.x.startDate) : "—"}`}</span>
        </span>
        <span className="text-xs tabular-nums">{`${onboardingProgress(e.x).pct}%`}</span>
      </button>
    </li>
  );
});

function Detail({ x, employee, manage, today }: { x: OnboardingInstance; employee: Employee | null; manage: boolean; today: string }) {
  const run = useOnboardingCall();
  const [section, setSection] = useState<string>("Tasks");
  const [convert, setConvert] = useState(false);
  const [busy, setBusy] = useState(false);
  const name = displayName(x);
  const cats = categoriesOf(x.tasks);
  const tasks = section === "Tasks" ? x.tasks : x.tasks.filter((t) => t.category === section);
  const done = tasks.filter((t) => t.status === "completed").length;
  const markAll = async () => {
    setBusy(true);
    for (const t of openTasks(x.tasks)) if (!(await run(() => setOnboardingTaskStatus(x.id, t.id, "complete")))) break;
    setBusy(false);
  };
  return (
    <section className="min-w-0 space-y-3 rounded-lg border border-border p-4" data-testid="onboarding-detail">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <h2 className="text-lg font-semibold">
            {name} <span className="ml-1 rounded-full bg-surface-elevated px-2 py-0.5 text-xs font-medium">{STATUS_LABELS[x.status] ?? x.status}</span>
          </h2>
          <p className="text-sm text-text-muted">
            {[employee ? designationName(employee) : null, employee ? departmentName(employee) : null, x.employee?.employeeNumber]
              .filter((v) => v && v !== "—")
              .join(" • ")}
          </p>
        </div>
        <div className="text-right text-sm">
          <div className="text-xs text-text-muted">Joining Date</div>
          <div>{x.startDate ? formatDate(x.startDate) : "—"}</div>
          <div className="text-xs" data-testid="days-left">
            {daysLeftText(x.startDate, today)}
          </div>
        </div>
      </div>
      <div className="flex flex-wrap gap-2">
        {x.employeeId ? (
          <Button
            size="sm"
            variant="secondary"
            onClick={() => useMainStore.getState().setActiveView("employee-detail", { employeeId: x.employeeId ?? undefined })}
          >
            View employee profile
          </Button>
        ) : null}
        {manage && canConvert(x) ? (
          <Button size="sm" variant="secondary" onClick={() => setConvert(true)}>
            Convert to employee
          </Button>
        ) : null}
        {manage && x.status !== "completed" && x.status !== "cancelled" ? (
          <Button size="sm" variant="ghost" onClick={() => void cancelOnboarding(x, `Cancel onboarding for ${name}?`, run)}>
            Cancel onboarding
          </Button>
        ) : null}
      </div>
      <ol className="flex flex-wrap gap-2 text-xs" data-testid="onboarding-stepper">
        {stepper(x.tasks).map((s) => (
          <li
            key={s.label}
            data-state={s.state}
            className={`rounded-md border px-2 py-1 ${s.state === "current" ? "border-primary font-medium" : "border-border"}`}
          >
            {s.state === "done" ? "✓ " : ""}
            {s.label}
          </li>
        ))}
      </ol>
      <div className="flex flex-wrap gap-1 border-b border-border" role="tablist">
        {["Tasks", ...cats].map((c) => (
          <button
            key={c}
            role="tab"
            aria-selected={section === c}
            onClick={() => setSection(c)}
            className={`px-2 py-1.5 text-sm ${section === c ? "border-b-2 border-primary font-medium" : "text-text-secondary"}`}
          >
            {c}
          </button>
        ))}
      </div>
      <div className="flex items-center justify-between gap-2 text-sm">
        <span>{`${done} of ${tasks.length} completed`}</span>
        {manage && x.status !== "completed" && openTasks(x.tasks).length ? (
          <Button size="sm" disabled={busy} onClick={() => void markAll()}>
            Mark All Complete
          </Button>
        ) : null}
      </div>
      <div className="h-1.5 overflow-hidden rounded-full bg-surface-elevated">
        <div className="h-full bg-primary" style={{ width: `${tasks.length ? Math.round((done / tasks.length) * 100) : 0}%` }} />
      </div>
      {tasks.length ? (
        <table className="w-full text-sm">
          <thead>
            <tr className="border-b border-border text-left text-xs uppercase text-text-muted">
              <th className="px-2 py-1.5 font-medium">Task</th>
              <th className="px-2 py-1.5 font-medium">Owner</th>
              <th className="px-2 py-1.5 font-medium">Status</th>
              <th className="px-2 py-1.5 font-medium">Date</th>
            </tr>
          </thead>
          <tbody>
            {tasks.map((t) => (
              <tr key={t.id} className="border-b border-border" data-testid="checklist-task">
                <td className="px-2 py-1.5">
                  <label className="flex items-center gap-2">
                    {manage ? (
                      <input
                        type="checkbox"
                        checked={t.status === "completed"}
                        disabled={x.status === "cancelled"}
                        onChange={() => void run(() => setOnboardingTaskStatus(x.id, t.id, t.status === "completed" ? "reopen" : "complete"))}
                      />
                    ) : null}
                    {t.title}
                  </label>
                </td>
                <td className="px-2 py-1.5">{t.category ?? "—"}</td>
                <td className="px-2 py-1.5">{taskStatusText(t, today)}</td>
                <td className="px-2 py-1.5">{formatDate(t.completedAt ?? t.dueDate ?? "")}</td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : (
        <p className="text-sm text-text-muted">No tasks in this section.</p>
      )}
      {convert ? <ConvertDialog x={x} onClose={() => setConvert(false)} /> : null}
    </section>
  );
}

function SidePanes({ x, employee, manage }: { x: OnboardingInstance; employee: Employee | null; manage: boolean }) {
  const canEdit = usePermission("hrms.employee.edit");
  const [editing, setEditing] = useState(false);
  const [sending, setSending] = useState(false);
  const name = displayName(x);
  const to = welcomeRecipient(x, employee);
  const send = async () => {
    setSending(true);
    try {
      const r = await sendOnboardingWelcomeEmail(x.id);
      toast.success(`Welcome email sent to ${r.emails.join(" & ")}`);
    } catch {
      toast.error("Couldn't send the welcome email.");
    } finally {
      setSending(false);
    }
  };
  const access = provisioning(x.tasks);
  const facts: Array<[string, string]> = [
    ["Full Name", employee ? fullName(employee) : name],
    ["Email", employee?.workEmail ?? employee?.personalEmail ?? x.candidateEmail ?? "—"],
    ["Department", employee ? departmentName(employee) : "—"],
    ["Designation", employee ? designationName(employee) : "—"],
    ["Reporting Manager", employee?.manager ? fullName(employee.manager) : "—"],
    ["Joining Date", employee?.joiningDate ? formatDate(employee.joiningDate) : x.startDate ? formatDate(x.startDate) : "—"],
  ];
  return (
    <aside className="space-y-3">
      <section className="rounded-lg border border-border p-3" data-testid="employee-preview">
        <div className="mb-2 flex items-center justify-between">
          <h3 className="text-sm font-semibold">Employee Preview</h3>
          {canEdit && employee ? (
            <Button size="sm" variant="ghost" onClick={() => setEditing(true)}>
              Edit
            </Button>
          ) : null}
        </div>
        <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1 text-sm">
          {facts.map(([k, v]) => (
            <div key={k} className="contents">
              <dt className="text-text-muted">{k}</dt>
              <dd className="truncate">{v}</dd>
            </div>
          ))}
        </dl>
      </section>
      <section className="rounded-lg border border-border p-3" data-testid="access-provisioning">
        <h3 className="mb-2 text-sm font-semibold">Access Provisioning</h3>
        {access.length ? (
          <ul className="space-y-1 text-sm">
            {access.map((a) => (
              <li key={a.task.id} className="flex justify-between gap-2">
                <span className="truncate">{a.task.title}</span>
                <span className={a.ready ? "text-green-700 dark:text-green-300" : "text-text-muted"}>{a.ready ? "Ready" : "Pending"}</span>
              </li>
            ))}
          </ul>
        ) : (
          <p className="text-sm text-text-muted">No access or account tasks on this checklist.</p>
        )}
      </section>
      <section className="rounded-lg border border-border p-3">
        <h3 className="mb-1 text-sm font-semibold">Send Welcome Email</h3>
        <p className="text-sm text-text-muted">{`Send a personalized welcome email to ${name}.`}</p>
        <Button size="sm" className="mt-2" disabled={!manage || !to || sending} onClick={() => void send()}>
          {sending ? "Sending…" : "Send Now"}
        </Button>
      </section>
      {editing && employee ? <EmployeeFormDialog mode="edit" employee={employee} draft={null} drafts={[]} onClose={() => setEditing(false)} /> : null}
    </aside>
  );
}

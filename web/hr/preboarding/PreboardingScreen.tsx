// Preboarding (hub tab and page): the header, five cards against last quarter, the list with its
// filters, side panels and export, the detail panel, and the "Tasks" and "Candidate Portal" tabs.
import { useEffect, useMemo, useState } from "react";
import { errorMessage } from "@/api/errors";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { downloadStoredFile } from "@/desktop/save-file";
import { saveCsv } from "@/files/csv";
import { copyText } from "@/native/clipboard";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { formatDate } from "@/ui/dates";
import { Dialog } from "@/ui/dialog";
import { Spinner } from "@/ui/misc";
import { useMe } from "../employees/queries";
import { vsLastQuarter } from "../kit/change";
import { createPreboardingShareLink, orgToday, transitionPreboarding, updatePreboardingTask, useLifecycleRefresh, usePreboarding } from "../kit/lifecycle";
import { HrError, StatCard } from "../kit/ui";
import {
  activity,
  assignedTo,
  byCategory,
  canTick,
  categoryLabel,
  departmentOf,
  documents,
  expiryText,
  filterList,
  isOpen,
  lastUpdated,
  markCompleteTargets,
  nameOf,
  positionOf,
  preboardingCsv,
  progress,
  ROLE_LABELS,
  statusLabel,
  statusShares,
  upcoming,
  type PreFilters,
  type Preboarding,
} from "./rules";

const day = (v: string | null | undefined) => (v ? formatDate(v) : "—");

function useCopied(): [string | null, (id: string, url: string) => Promise<void>] {
  const [copied, setCopied] = useState<string | null>(null);
  useEffect(() => {
    if (!copied) return;
    const t = setTimeout(() => setCopied(null), 3000);
    return () => clearTimeout(t);
  }, [copied]);
  return [
    copied,
    async (id, url) => {
      await copyText(url);
      setCopied(id);
    },
  ];
}

/** Makes a fresh link and copies it; the caller shows "Link copied" / "Copied" for 3 s. */
function useShareLink() {
  const [copied, copy] = useCopied();
  const [links, setLinks] = useState<Record<string, { url: string; expiresAt: string }>>({});
  const make = async (x: Preboarding) => {
    try {
      const link = await createPreboardingShareLink(x.id);
      setLinks((l) => ({ ...l, [x.id]: link }));
      await copy(x.id, link.url);
      return link;
    } catch {
      toast.error("Couldn't create the portal link.");
      return null;
    }
  };
  return { copied, links, make, copy };
}

export default function PreboardingScreen() {
  const view = usePermission("hrms.preboarding.view");
  const manage = usePermission("hrms.preboarding.manage");
  const list = usePreboarding(view);
  const [tab, setTab] = useState<"list" | "tasks" | "portal">("list");
  const [f, setF] = useState<PreFilters>({ search: "", status: "", department: "", hired: "", assignee: "" });
  const [page, setPage] = useState(1);
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [open, setOpen] = useState<string | null>(null);
  const [explain, setExplain] = useState(false);
  const share = useShareLink();
  const all = useMemo(() => list.data ?? [], [list.data]);
  const rows = useMemo(() => filterList(all, f, new Date(), getDisplayTimeZone()), [all, f]);
  if (!view)
    return (
      <div className="py-10 text-center">
        <h2 className="text-base font-semibold">You don&apos;t have access to preboarding</h2>
        <p className="mt-1 text-sm text-text-muted">Preboarding requires the hrms.preboarding.view permission.</p>
      </div>
    );
  const today = orgToday();
  const zone = getDisplayTimeZone();
  const change = (dates: Array<string | null | undefined>) => vsLastQuarter(dates, today, zone);
  const card = (label: string, status: string | null, testId: string) => {
    const of = status ? all.filter((x) => x.status === status) : all;
    const c = change(of.map((x) => (status === "completed" ? (x.completedAt ?? x.startedAt) : x.startedAt)));
    return (
      <StatCard key={label} label={label} value={of.length} testId={testId}>
        {c ? (
          <div className={`text-xs ${c.up ? "text-green-700 dark:text-green-300" : "text-red-700 dark:text-red-300"}`}>{`${c.text} vs last quarter`}</div>
        ) : null}
      </StatCard>
    );
  };
  const exportCsv = async () => {
    try {
      await saveCsv(
        preboardingCsv(rows, (v) => (v ? (dayIn(new Date(v), zone) ?? "") : "")),
        "preboarding.csv",
      );
    } catch (e) {
      toast.error(errorMessage(e, "Couldn't save the export"));
    }
  };
  const departments = [...new Set(all.map(departmentOf).filter((d): d is string => !!d))];
  const pageRows = rows.slice((page - 1) * 10, page * 10);
  const detail = all.find((x) => x.id === open) ?? null;
  return (
    <div className="space-y-4" data-testid="preboarding">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-xl font-semibold">Preboarding</h1>
          <p className="text-sm text-text-muted">Manage preboarding tasks for hired candidates and track their progress to Day 1.</p>
        </div>
        <div aria-hidden className="hidden rounded-lg border border-border p-3 text-xs lg:block">
          <ul className="space-y-0.5">
            <li>✓ Documents</li>
            <li>✓ Bank Details</li>
            <li>✓ Tax Information</li>
            <li>○ Policies</li>
          </ul>
          <p className="mt-1 text-text-muted">Prepare today. Stronger tomorrow. Welcome to the team.</p>
        </div>
      </div>
      {list.isPending ? (
        <Spinner />
      ) : list.isError ? (
        <HrError error={list.error} onRetry={() => void list.refetch()} />
      ) : (
        <>
          <div className="grid grid-cols-2 gap-3 lg:grid-cols-5">
            {card("Total Preboarding", null, "pre-total")}
            {card("In Progress", "in_progress", "pre-in-progress")}
            {card("Completed", "completed", "pre-completed")}
            {card("Blocked", "blocked", "pre-blocked")}
            {card("Cancelled", "cancelled", "pre-cancelled")}
          </div>
          <div className="flex gap-1 border-b border-border" role="tablist">
            {(
              [
                ["list", "Preboarding List"],
                ["tasks", "Tasks"],
                ["portal", "Candidate Portal"],
              ] as const
            ).map(([k, label]) => (
              <button
                key={k}
                role="tab"
                aria-selected={tab === k}
                onClick={() => setTab(k)}
                className={`px-3 py-1.5 text-sm ${tab === k ? "border-b-2 border-primary font-medium" : "text-text-secondary"}`}
              >
                {label}
              </button>
            ))}
          </div>
          {tab === "list" ? (
            <div className="grid gap-4 xl:grid-cols-[1fr_18rem]">
              <div className="min-w-0 space-y-2">
                <div className="flex flex-wrap items-center gap-2">
                  <input
                    aria-label="Search candidates"
                    placeholder="Search candidates..."
                    className="h-9 w-56 rounded-md border border-border bg-background px-2 text-sm"
                    value={f.search}
                    onChange={(e) => (setF({ ...f, search: e.target.value }), setPage(1))}
                  />
                  <select
                    aria-label="Status"
                    className="h-9 rounded-md border border-border bg-background px-2 text-sm"
                    value={f.status}
                    onChange={(e) => setF({ ...f, status: e.target.value })}
                  >
                    <option value="">All statuses</option>
                    {["in_progress", "completed", "blocked", "cancelled"].map((s) => (
                      <option key={s} value={s}>
                        {statusLabel(s)}
                      </option>
                    ))}
                  </select>
                  <select
                    aria-label="Department"
                    className="h-9 rounded-md border border-border bg-background px-2 text-sm"
                    value={f.department}
                    onChange={(e) => setF({ ...f, department: e.target.value })}
                  >
                    <option value="">All departments</option>
                    {departments.map((d) => (
                      <option key={d} value={d}>
                        {d}
                      </option>
                    ))}
                  </select>
                  <select
                    aria-label="Hired Date"
                    className="h-9 rounded-md border border-border bg-background px-2 text-sm"
                    value={f.hired}
                    onChange={(e) => setF({ ...f, hired: e.target.value as PreFilters["hired"] })}
                  >
                    <option value="">Hired Date</option>
                    <option value="7">Last 7 days</option>
                    <option value="30">Last 30 days</option>
                    <option value="90">Last 90 days</option>
                  </select>
                  <select
                    aria-label="More Filters"
                    className="h-9 rounded-md border border-border bg-background px-2 text-sm"
                    value={f.assignee}
                    onChange={(e) => setF({ ...f, assignee: e.target.value as PreFilters["assignee"] })}
                  >
                    <option value="">All assignees</option>
                    <option value="employee">Candidate tasks</option>
                    <option value="hr">HR tasks</option>
                    <option value="it">IT tasks</option>
                  </select>
                  <span className="ml-auto flex gap-2">
                    <Button variant="secondary" disabled={!rows.length} onClick={() => void exportCsv()}>
                      Export
                    </Button>
                    {manage ? <Button onClick={() => setExplain(true)}>New Preboarding</Button> : null}
                  </span>
                </div>
                {selected.size ? (
                  <div className="flex items-center gap-2 text-sm">
                    <span>{`${selected.size} selected`}</span>
                    <Button size="sm" variant="ghost" onClick={() => setSelected(new Set())}>
                      Clear
                    </Button>
                  </div>
                ) : null}
                {!rows.length ? (
                  <div className="py-10 text-center">
                    <h2 className="text-base font-semibold">{all.length ? "No candidates match" : "No preboarding in flight"}</h2>
                    {all.length ? <p className="mt-1 text-sm text-text-muted">Try a different search or filter.</p> : null}
                  </div>
                ) : (
                  <table className="w-full text-sm" data-testid="preboarding-table">
                    <thead>
                      <tr className="border-b border-border text-left text-xs uppercase tracking-wide text-text-muted">
                        <th className="px-2 py-2" />
                        {["Candidate", "Position", "Department", "Hired On", "Start Date", "Progress", "Status", ""].map((h, i) => (
                          <th key={i} className="px-2 py-2 font-medium">
                            {h}
                          </th>
                        ))}
                      </tr>
                    </thead>
                    <tbody>
                      {pageRows.map((x) => (
                        <tr key={x.id} className="border-b border-border" data-testid="preboarding-row" data-id={x.id}>
                          <td className="px-2 py-2">
                            <input
                              type="checkbox"
                              aria-label={`Select ${nameOf(x)}`}
                              checked={selected.has(x.id)}
                              onChange={(e) => {
                                const next = new Set(selected);
                                if (e.target.checked) next.add(x.id);
                                else next.delete(x.id);
                                setSelected(next);
                              }}
                            />
                          </td>
                          <td className="px-2 py-2">
                            <div className="font-medium">{nameOf(x)}</div>
                            <div className="text-xs text-text-muted">{x.candidateEmail ?? ""}</div>
                          </td>
                          <td className="px-2 py-2">{positionOf(x) ?? "—"}</td>
                          <td className="px-2 py-2">{departmentOf(x) ?? "—"}</td>
                          <td className="px-2 py-2">{day(x.startedAt)}</td>
                          <td className="px-2 py-2">{day(x.employee?.joiningDate)}</td>
                          <td className="px-2 py-2 tabular-nums">{`${progress(x.tasks).pct}%`}</td>
                          <td className="px-2 py-2">{statusLabel(x.status)}</td>
                          <td className="px-2 py-2 text-right">
                            <Button size="sm" variant="ghost" onClick={() => setOpen(x.id)}>
                              View details
                            </Button>
                            {manage && isOpen(x) ? (
                              <Button size="sm" variant="ghost" onClick={() => void share.make(x)}>
                                {share.copied === x.id ? "Link copied" : "Copy portal link"}
                              </Button>
                            ) : null}
                          </td>
                        </tr>
                      ))}
                    </tbody>
                  </table>
                )}
                {rows.length > 10 ? (
                  <div className="flex justify-end gap-2">
                    <Button size="sm" variant="ghost" disabled={page <= 1} onClick={() => setPage(page - 1)}>
                      ‹
                    </Button>
                    <Button size="sm" variant="ghost" disabled={page * 10 >= rows.length} onClick={() => setPage(page + 1)}>
                      ›
                    </Button>
                  </div>
                ) : null}
              </div>
              <SidePanels list={all} today={today} />
            </div>
          ) : tab === "tasks" ? (
            <AllTasks list={all} manage={manage} />
          ) : (
            <PortalLinks list={all} manage={manage} share={share} />
          )}
        </>
      )}
      {detail ? <DetailPanel x={detail} manage={manage} share={share} onClose={() => setOpen(null)} /> : null}
      {explain ? (
        <Dialog open title="New Preboarding" onOpenChange={(o) => (o ? null : setExplain(false))}>
          <p className="text-sm">Preboarding checklists open automatically when a candidate is marked as hired in the interview pipeline.</p>
          <div className="mt-4 flex justify-end gap-2">
            <Button variant="ghost" onClick={() => setExplain(false)}>
              Close
            </Button>
            <Button onClick={() => useMainStore.getState().setActiveView("interview", { interviewTab: "candidates" })}>Open candidate pipeline</Button>
          </div>
        </Dialog>
      ) : null}
    </div>
  );
}

function SidePanels({ list, today }: { list: Preboarding[]; today: string }) {
  const cats = byCategory(list);
  const shares = statusShares(list);
  const soon = upcoming(list, today);
  return (
    <aside className="space-y-3 text-sm">
      <section className="rounded-lg border border-border p-3">
        <h3 className="mb-2 font-semibold">Task Completion by Category</h3>
        {cats.rows.length ? (
          <>
            <div className="mb-1 text-xs text-text-muted">{`${cats.overall}% overall`}</div>
            <ul className="space-y-0.5">
              {cats.rows.map((r) => (
                <li key={r.label} className="flex justify-between">
                  <span>{r.label}</span>
                  <span className="tabular-nums">{`${r.pct}%`}</span>
                </li>
              ))}
            </ul>
          </>
        ) : (
          <p className="text-text-muted">No tasks yet.</p>
        )}
      </section>
      <section className="rounded-lg border border-border p-3">
        <h3 className="mb-2 font-semibold">Preboarding Status</h3>
        {shares.length ? (
          <ul className="space-y-0.5">
            {shares.map((s) => (
              <li key={s.status} className="flex justify-between">
                <span>{s.label}</span>
                <span className="tabular-nums">{`${s.count} (${s.share}%)`}</span>
              </li>
            ))}
          </ul>
        ) : (
          <p className="text-text-muted">No preboarding yet.</p>
        )}
      </section>
      <section className="rounded-lg border border-border p-3">
        <div className="mb-2 flex items-center justify-between">
          <h3 className="font-semibold">Upcoming Joining (Next 30 Days)</h3>
          <Button size="sm" variant="ghost" onClick={() => useMainStore.getState().setActiveView("onboarding")}>
            View All
          </Button>
        </div>
        {soon.length ? (
          <ul className="space-y-0.5">
            {soon.map((x) => (
              <li key={x.id} className="flex justify-between">
                <span>{nameOf(x)}</span>
                <span>{day(x.employee?.joiningDate)}</span>
              </li>
            ))}
          </ul>
        ) : (
          <p className="text-text-muted">No joiners in the next 30 days.</p>
        )}
      </section>
    </aside>
  );
}

function useTaskTick() {
  const refresh = useLifecycleRefresh();
  return async (x: Preboarding, taskId: string, status: "completed" | "pending") => {
    try {
      await updatePreboardingTask(x.id, taskId, status);
      await refresh("preboarding");
      return true;
    } catch {
      toast.error("Couldn't update the task.");
      return false;
    }
  };
}

function AllTasks({ list, manage }: { list: Preboarding[]; manage: boolean }) {
  const me = useMe();
  const tick = useTaskTick();
  const tasks = list.flatMap((x) => x.tasks.map((t) => ({ x, t })));
  if (!tasks.length)
    return (
      <div className="py-10 text-center">
        <h2 className="text-base font-semibold">No tasks yet</h2>
        <p className="mt-1 text-sm text-text-muted">Checklist tasks appear here once a preboarding starts.</p>
      </div>
    );
  return (
    <div>
      <h2 className="mb-2 text-base font-semibold">{`All Checklist Tasks (${tasks.length})`}</h2>
      <table className="w-full text-sm">
        <thead>
          <tr className="border-b border-border text-left text-xs uppercase text-text-muted">
            {["", "Task", "Candidate", "Category", "Assignee", "Due", "Status"].map((h, i) => (
              <th key={i} className="px-2 py-1.5 font-medium">
                {h}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {tasks.map(({ x, t }) => (
            <tr key={`${x.id}-${t.id}`} className="border-b border-border">
              <td className="px-2 py-1.5">
                <input
                  type="checkbox"
                  aria-label={t.title}
                  checked={t.status === "completed"}
                  disabled={!canTick(x, me?.id, manage)}
                  onChange={(e) => void tick(x, t.id, e.target.checked ? "completed" : "pending")}
                />
              </td>
              <td className="px-2 py-1.5">{t.title}</td>
              <td className="px-2 py-1.5">{nameOf(x)}</td>
              <td className="px-2 py-1.5">{categoryLabel(t.category)}</td>
              <td className="px-2 py-1.5">{ROLE_LABELS[t.assigneeRole] ?? t.assigneeRole}</td>
              <td className="px-2 py-1.5">{day(t.dueDate)}</td>
              <td className="px-2 py-1.5">{t.status}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function PortalLinks({ list, manage, share }: { list: Preboarding[]; manage: boolean; share: ReturnType<typeof useShareLink> }) {
  const live = list.filter(isOpen);
  return (
    <div>
      <h2 className="text-base font-semibold">Candidate Portal Links</h2>
      <p className="mb-3 text-sm text-text-muted">
        Share a signed link with each new joiner — they can complete their checklist and upload documents before they have a login. Links expire after 14 days.
      </p>
      {live.length ? (
        <ul className="divide-y divide-border rounded-md border border-border text-sm">
          {live.map((x) => {
            const p = progress(x.tasks);
            return (
              <li key={x.id} className="flex items-center justify-between gap-2 px-3 py-2" data-testid="portal-row">
                <span>
                  <span className="font-medium">{nameOf(x)}</span>
                  <span className="ml-2 text-text-muted">{`${x.candidateEmail ?? "No email on record"} · ${p.done}/${p.total} tasks`}</span>
                </span>
                <span className="flex items-center gap-2">
                  <span>{statusLabel(x.status)}</span>
                  {manage ? (
                    <Button size="sm" variant="secondary" onClick={() => void share.make(x)}>
                      {share.copied === x.id ? "Copied" : "Copy link"}
                    </Button>
                  ) : null}
                </span>
              </li>
            );
          })}
        </ul>
      ) : (
        <p className="text-sm text-text-muted">No active preboarding — links can only be shared while a checklist is in progress.</p>
      )}
    </div>
  );
}

function DetailPanel({ x, manage, share, onClose }: { x: Preboarding; manage: boolean; share: ReturnType<typeof useShareLink>; onClose: () => void }) {
  const me = useMe();
  const refresh = useLifecycleRefresh();
  const tick = useTaskTick();
  const [tab, setTab] = useState<"overview" | "tasks" | "documents" | "activity">("overview");
  const [busy, setBusy] = useState(false);
  const p = progress(x.tasks);
  const docs = documents(x);
  const link = share.links[x.id];
  const move = async (action: "block" | "unblock" | "cancel") => {
    if (
      action === "cancel" &&
      !(await askConfirm({ title: "Cancel preboarding", text: "Cancel this preboarding?", confirmLabel: "Cancel preboarding", destructive: true }))
    )
      return;
    try {
      await transitionPreboarding(x.id, action);
      await refresh("preboarding");
    } catch {
      toast.error("Action failed.");
    }
  };
  const markComplete = async () => {
    setBusy(true);
    for (const t of markCompleteTargets(x)) if (!(await tick(x, t.id, "completed"))) break;
    setBusy(false);
  };
  const save = async (fileId: string, name: string) => {
    await downloadStoredFile(fileId, name);
  };
  return (
    <Dialog
      open
      title={nameOf(x)}
      description={statusLabel(x.status)}
      onOpenChange={(o) => (o ? null : onClose())}
      className="w-[min(92vw,44rem)] max-h-[90vh] overflow-auto"
    >
      <div data-testid="preboarding-detail" data-status={x.status}>
        <div className="mb-3 flex gap-1 border-b border-border" role="tablist">
          {(
            [
              ["overview", "Overview"],
              ["tasks", `Tasks (${p.done}/${p.total})`],
              ["documents", `Documents (${docs.length})`],
              ["activity", "Activity"],
            ] as const
          ).map(([k, label]) => (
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
        {tab === "overview" ? (
          <div className="space-y-3 text-sm">
            <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1">
              <dt className="text-text-muted">Candidate</dt>
              <dd>{[nameOf(x), x.candidateEmail, x.employee?.phone].filter(Boolean).join(" · ")}</dd>
              <dt className="text-text-muted">Position</dt>
              <dd>{positionOf(x) ?? "—"}</dd>
              <dt className="text-text-muted">Department</dt>
              <dd>{departmentOf(x) ?? "—"}</dd>
              <dt className="text-text-muted">Hired On</dt>
              <dd>{day(x.startedAt)}</dd>
              <dt className="text-text-muted">Start Date</dt>
              <dd>{day(x.employee?.joiningDate)}</dd>
              <dt className="text-text-muted">Status</dt>
              <dd>{statusLabel(x.status)}</dd>
              <dt className="text-text-muted">Assigned To</dt>
              <dd>{assignedTo(x).join(", ")}</dd>
              <dt className="text-text-muted">Created On</dt>
              <dd>{day(x.startedAt)}</dd>
              <dt className="text-text-muted">Last Updated</dt>
              <dd>{day(lastUpdated(x))}</dd>
            </dl>
            <p>{`${p.done} of ${p.total} checklist items done`}</p>
            {isOpen(x) ? (
              <div className="rounded-md border border-border p-3">
                <div className="mb-1 font-medium">Candidate portal link</div>
                {link ? (
                  <div className="space-y-1">
                    <div className="flex items-center gap-2">
                      <code className="truncate text-xs" data-testid="portal-url">
                        {link.url}
                      </code>
                      <Button size="sm" variant="secondary" onClick={() => void share.copy(x.id, link.url)}>
                        {share.copied === x.id ? "Copied" : "Copy"}
                      </Button>
                    </div>
                    <div className="text-xs text-text-muted" data-testid="portal-expiry">
                      {expiryText(link.expiresAt, new Date(), (v) => formatDate(v))}
                    </div>
                  </div>
                ) : manage ? (
                  <Button size="sm" onClick={() => void share.make(x)}>
                    Generate link
                  </Button>
                ) : (
                  <p className="text-text-muted">Portal links are created by HR managers.</p>
                )}
              </div>
            ) : null}
            {manage && isOpen(x) ? (
              <div className="flex gap-2">
                {x.status === "in_progress" && markCompleteTargets(x).length ? (
                  <Button size="sm" disabled={busy} onClick={() => void markComplete()}>
                    {busy ? "Completing…" : "Mark Complete"}
                  </Button>
                ) : null}
                {x.status === "in_progress" ? (
                  <Button size="sm" variant="secondary" onClick={() => void move("block")}>
                    Block
                  </Button>
                ) : (
                  <Button size="sm" variant="secondary" onClick={() => void move("unblock")}>
                    Unblock
                  </Button>
                )}
                <Button size="sm" variant="ghost" onClick={() => void move("cancel")}>
                  Cancel
                </Button>
              </div>
            ) : null}
          </div>
        ) : tab === "tasks" ? (
          <ul className="divide-y divide-border text-sm">
            {x.tasks.map((t) => (
              <li key={t.id} className="flex items-center justify-between gap-2 py-1.5" data-testid="preboarding-task" data-status={t.status}>
                <label className="flex items-center gap-2">
                  <input
                    type="checkbox"
                    checked={t.status === "completed"}
                    disabled={!canTick(x, me?.id, manage)}
                    onChange={(e) => void tick(x, t.id, e.target.checked ? "completed" : "pending")}
                  />
                  <span>
                    {t.title}
                    <span className="text-xs text-text-muted">{` ${categoryLabel(t.category)} · ${ROLE_LABELS[t.assigneeRole] ?? t.assigneeRole}${t.dueDate ? ` · due ${day(t.dueDate)}` : ""}`}</span>
                  </span>
                </label>
                <span className="flex items-center gap-2">
                  {(t.metadata?.attachments ?? []).map((a) => (
                    <Button key={a.fileId} size="sm" variant="ghost" onClick={() => void save(a.fileId, a.name)}>
                      {a.name}
                    </Button>
                  ))}
                  <span className="text-xs">{t.status}</span>
                </span>
              </li>
            ))}
          </ul>
        ) : tab === "documents" ? (
          docs.length ? (
            <ul className="space-y-1 text-sm">
              {docs.map((d) => (
                <li key={d.fileId} className="flex items-center justify-between">
                  <span>
                    {d.name} <span className="text-text-muted">{d.task}</span>
                  </span>
                  <Button size="sm" variant="secondary" onClick={() => void save(d.fileId, d.name)}>
                    Download
                  </Button>
                </li>
              ))}
            </ul>
          ) : (
            <p className="text-sm text-text-muted">No documents uploaded yet.</p>
          )
        ) : (
          <ul className="space-y-1 text-sm">
            {activity(x).map((l, i) => (
              <li key={i}>
                {l.text}
                {l.by ? <span className="ml-2 text-text-muted">{l.by}</span> : null}
                <span className="ml-2 text-xs text-text-muted">{day(l.at)}</span>
              </li>
            ))}
          </ul>
        )}
      </div>
    </Dialog>
  );
}

// The alumni register: the hub tab (search, table, rehire check box and inline notes) and the page
// (cards, tabs, search, exit-type filter, the Exit Date order, pages, switches and the notes dialog).
import { useMemo, useState } from "react";
import { errorMessage } from "@/api/errors";
import { usePermission } from "@/shell/member-context";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { formatDate } from "@/ui/dates";
import { Dialog } from "@/ui/dialog";
import { Spinner } from "@/ui/misc";
import { updateAlumniProfile, useAlumni, useLifecycleRefresh } from "../kit/lifecycle";
import { PAGE_SIZES, showingText } from "../kit/lists";
import { initials } from "../kit/records";
import { HrError, StatCard } from "../kit/ui";
import {
  alumniName,
  canChangeEligibility,
  cards,
  employmentPeriod,
  exitTypeOption,
  exitTypeText,
  filterAlumni,
  hubSearch,
  inTab,
  notesBody,
  statusText,
  tenureText,
  type Alumni,
  type AlumniTab,
} from "./rules";

function useAlumniCall() {
  const refresh = useLifecycleRefresh();
  return async (id: string, body: unknown) => {
    try {
      await updateAlumniProfile(id, body);
      await refresh("alumni");
      return true;
    } catch (e) {
      toast.error(errorMessage(e));
      return false;
    }
  };
}

function NoAccess() {
  return (
    <div className="py-10 text-center">
      <h2 className="text-base font-semibold">You don&apos;t have access to alumni</h2>
      <p className="mt-1 text-sm text-text-muted">Alumni records require the hrms.alumni.view permission.</p>
    </div>
  );
}

function Empty() {
  return (
    <div className="py-10 text-center">
      <h2 className="text-base font-semibold">No alumni yet</h2>
      <p className="mt-1 text-sm text-text-muted">Separated employees appear here once their offboarding completes.</p>
    </div>
  );
}

export function AlumniTab() {
  const view = usePermission("hrms.alumni.view");
  const manage = usePermission("hrms.alumni.manage");
  const alumni = useAlumni(view);
  const call = useAlumniCall();
  const [search, setSearch] = useState("");
  const [editing, setEditing] = useState<{ id: string; text: string } | null>(null);
  if (!view) return <NoAccess />;
  if (alumni.isPending) return <Spinner />;
  if (alumni.isError) return <HrError error={alumni.error} onRetry={() => void alumni.refetch()} />;
  const rows = hubSearch(alumni.data, search);
  return (
    <div className="space-y-3">
      <div className="flex items-center justify-between gap-3">
        <h2 className="text-base font-semibold">{`Alumni (${alumni.data.length})`}</h2>
        <input
          aria-label="Search alumni"
          placeholder="Search alumni…"
          className="h-9 w-64 rounded-md border border-border bg-background px-2 text-sm"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
      </div>
      {!alumni.data.length ? (
        <Empty />
      ) : (
        <table className="w-full text-sm" data-testid="alumni-table">
          <thead>
            <tr className="border-b border-border text-left text-xs uppercase tracking-wide text-text-muted">
              {["Name", "Exit type", "Exit date", "Designation", "Department", "Tenure", "Rehire", "Status", "Notes"].map((h) => (
                <th key={h} className="px-2 py-2 font-medium">
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((a) => (
              <tr key={a.id} className="border-b border-border align-top" data-testid="alumni-row" data-id={a.id}>
                <td className="px-2 py-2 font-medium">{alumniName(a)}</td>
                <td className="px-2 py-2 capitalize">{exitTypeText(a.exitType)}</td>
                <td className="px-2 py-2">{a.exitDate ? formatDate(a.exitDate) : "—"}</td>
                <td className="px-2 py-2">{a.designationName ?? "—"}</td>
                <td className="px-2 py-2">{a.departmentName ?? "—"}</td>
                <td className="px-2 py-2">{tenureText(a.tenureDays)}</td>
                <td className="px-2 py-2">
                  {manage ? (
                    <input
                      type="checkbox"
                      aria-label={`Eligible for rehire: ${alumniName(a)}`}
                      checked={a.eligibleForRehire}
                      disabled={!canChangeEligibility(a)}
                      onChange={(e) => void call(a.id, { eligibleForRehire: e.target.checked })}
                    />
                  ) : a.eligibleForRehire ? (
                    "Yes"
                  ) : (
                    "No"
                  )}
                </td>
                <td className="px-2 py-2 capitalize">{a.status}</td>
                <td className="px-2 py-2">
                  {editing?.id === a.id ? (
                    <span className="flex gap-1">
                      <input
                        aria-label="Notes"
                        className="h-8 rounded-md border border-border bg-background px-2"
                        value={editing.text}
                        onChange={(e) => setEditing({ id: a.id, text: e.target.value })}
                      />
                      <Button size="sm" onClick={() => void call(a.id, notesBody(editing.text)).then((ok) => ok && setEditing(null))}>
                        Save
                      </Button>
                    </span>
                  ) : (
                    <span className="flex items-center gap-2">
                      <span className="text-text-secondary">{a.notes ?? ""}</span>
                      {manage ? (
                        <Button size="sm" variant="ghost" onClick={() => setEditing({ id: a.id, text: a.notes ?? "" })}>
                          {a.notes ? "Edit notes" : "Add notes"}
                        </Button>
                      ) : null}
                    </span>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}

export function AlumniPage() {
  const view = usePermission("hrms.alumni.view");
  const manage = usePermission("hrms.alumni.manage");
  const alumni = useAlumni(view);
  const call = useAlumniCall();
  const [tab, setTab] = useState<AlumniTab>("all");
  const [search, setSearch] = useState("");
  const [exitType, setExitType] = useState("");
  const [newest, setNewest] = useState(true);
  const [size, setSize] = useState<number>(10);
  const [page, setPage] = useState(1);
  const [notes, setNotes] = useState<{ a: Alumni; text: string } | null>(null);
  const list = useMemo(() => alumni.data ?? [], [alumni.data]);
  const rows = useMemo(() => filterAlumni(list, tab, search, exitType, newest), [list, tab, search, exitType, newest]);
  const c = cards(list);
  const types = [...new Set(list.map((a) => a.exitType ?? ""))];
  const pageRows = rows.slice((page - 1) * size, page * size);
  return (
    <div data-testid="page" data-view="alumni" className="h-full space-y-4 overflow-auto p-6">
      <div>
        <h1 className="text-xl font-semibold">Alumni</h1>
        <p className="text-sm text-text-muted">Ex-employee records. Once offboarding completes, separated employees show up here.</p>
        <p className="mt-1 text-sm">
          People move on. <span className="font-medium">Great connections never do.</span>
        </p>
      </div>
      {!view ? (
        <NoAccess />
      ) : alumni.isPending ? (
        <Spinner />
      ) : alumni.isError ? (
        <HrError error={alumni.error} onRetry={() => void alumni.refetch()} />
      ) : (
        <>
          <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
            <StatCard label="Total Alumni" value={c.total} testId="alumni-total">
              <div className="text-xs text-text-muted">alumni records</div>
            </StatCard>
            <StatCard label="Eligible for Rehire" value={c.eligible} testId="alumni-eligible">
              <div className="text-xs text-text-muted">{c.eligibleShare}</div>
            </StatCard>
            <StatCard label="Not Eligible" value={c.notEligible} testId="alumni-not-eligible">
              <div className="text-xs text-text-muted">{c.notEligibleShare}</div>
            </StatCard>
            <StatCard label="Average Tenure" value={c.averageTenure} testId="alumni-tenure">
              <div className="text-xs text-text-muted">of alumni</div>
            </StatCard>
          </div>
          <div className="flex flex-wrap items-center gap-2">
            {(
              [
                ["all", "All Alumni"],
                ["eligible", "Eligible for Rehire"],
                ["not", "Not Eligible"],
              ] as const
            ).map(([k, label]) => (
              <button
                key={k}
                role="tab"
                aria-selected={tab === k}
                onClick={() => (setTab(k), setPage(1))}
                className={`rounded-md px-2 py-1 text-sm ${tab === k ? "bg-primary-subtle font-medium text-on-primary-subtle" : "text-text-secondary"}`}
              >
                {`${label} (${list.filter((a) => inTab(a, k)).length})`}
              </button>
            ))}
            <input
              aria-label="Search alumni"
              placeholder="Search by name, email, department..."
              className="ml-auto h-9 w-72 rounded-md border border-border bg-background px-2 text-sm"
              value={search}
              onChange={(e) => (setSearch(e.target.value), setPage(1))}
            />
            <select
              aria-label="Exit type"
              className="h-9 rounded-md border border-border bg-background px-2 text-sm"
              value={exitType}
              onChange={(e) => (setExitType(e.target.value), setPage(1))}
            >
              <option value="">Exit type: All types</option>
              {types.map((t) => (
                <option key={t} value={t}>{`Exit type: ${exitTypeOption(t)}`}</option>
              ))}
            </select>
          </div>
          {!rows.length ? (
            list.length ? (
              <div className="py-10 text-center">
                <h2 className="text-base font-semibold">No alumni match this filter</h2>
                <p className="mt-1 text-sm text-text-muted">Try a different search, tab, or exit-type filter.</p>
              </div>
            ) : (
              <Empty />
            )
          ) : (
            <table className="w-full text-sm" data-testid="alumni-page-table">
              <thead>
                <tr className="border-b border-border text-left text-xs uppercase tracking-wide text-text-muted">
                  <th className="px-2 py-2 font-medium">Employee</th>
                  <th className="px-2 py-2 font-medium">Last Designation</th>
                  <th className="px-2 py-2 font-medium">Department</th>
                  <th className="px-2 py-2 font-medium">Employment Period</th>
                  <th className="px-2 py-2 font-medium">
                    <button onClick={() => setNewest(!newest)}>{`Exit Date ${newest ? "↓" : "↑"}`}</button>
                  </th>
                  <th className="px-2 py-2 font-medium">Eligible for Rehire</th>
                  <th className="px-2 py-2 font-medium">Status</th>
                  <th className="px-2 py-2 font-medium">Actions</th>
                </tr>
              </thead>
              <tbody>
                {pageRows.map((a) => (
                  <tr key={a.id} className="border-b border-border" data-testid="alumni-page-row" data-id={a.id}>
                    <td className="px-2 py-2">
                      <span className="flex items-center gap-2">
                        <span aria-hidden className="inline-flex size-8 items-center justify-center rounded-full bg-surface-elevated text-xs font-semibold">
                          {initials(alumniName(a))}
                        </span>
                        <span>
                          <span className="block font-medium">{alumniName(a)}</span>
                          <span className="block text-xs text-text-muted">{a.employee.workEmail ?? a.employee.personalEmail ?? ""}</span>
                        </span>
                      </span>
                    </td>
                    <td className="px-2 py-2">{a.designationName ?? "—"}</td>
                    <td className="px-2 py-2">{a.departmentName ?? "—"}</td>
                    <td className="px-2 py-2">{employmentPeriod(a)}</td>
                    <td className="px-2 py-2">{a.exitDate ? formatDate(a.exitDate) : "—"}</td>
                    <td className="px-2 py-2">
                      {manage ? (
                        <input
                          type="checkbox"
                          role="switch"
                          aria-label={`Eligible for rehire: ${alumniName(a)}`}
                          checked={a.eligibleForRehire}
                          disabled={!canChangeEligibility(a)}
                          onChange={(e) => void call(a.id, { eligibleForRehire: e.target.checked })}
                        />
                      ) : a.eligibleForRehire ? (
                        "Yes"
                      ) : (
                        "No"
                      )}
                    </td>
                    <td className="px-2 py-2" data-testid="alumni-status">
                      {statusText(a)}
                    </td>
                    <td className="px-2 py-2">
                      {manage ? (
                        <span className="flex gap-1">
                          <Button size="sm" variant="ghost" onClick={() => setNotes({ a, text: a.notes ?? "" })}>
                            {a.notes ? "Edit notes" : "Add notes"}
                          </Button>
                          {canChangeEligibility(a) ? (
                            <Button size="sm" variant="ghost" onClick={() => void call(a.id, { eligibleForRehire: !a.eligibleForRehire })}>
                              {a.eligibleForRehire ? "Mark not eligible" : "Mark eligible for rehire"}
                            </Button>
                          ) : null}
                        </span>
                      ) : null}
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
          <div className="flex items-center justify-between text-sm text-text-muted">
            <span>{showingText(page, size, rows.length)}</span>
            <span className="flex items-center gap-2">
              <Button size="sm" variant="ghost" disabled={page <= 1} onClick={() => setPage(page - 1)}>
                ‹
              </Button>
              <Button size="sm" variant="ghost" disabled={page * size >= rows.length} onClick={() => setPage(page + 1)}>
                ›
              </Button>
              <select
                aria-label="Rows per page"
                className="h-8 rounded-md border border-border bg-background px-2"
                value={size}
                onChange={(e) => (setSize(Number(e.target.value)), setPage(1))}
              >
                {PAGE_SIZES.map((n) => (
                  <option key={n} value={n}>{`${n} / page`}</option>
                ))}
              </select>
            </span>
          </div>
        </>
      )}
      {notes ? (
        <Dialog open title="Alumni notes" description={alumniName(notes.a)} onOpenChange={(o) => (o ? null : setNotes(null))}>
          <label className="flex flex-col gap-1 text-sm">
            <span className="font-medium">Notes</span>
            <textarea
              aria-label="Notes"
              placeholder="Rehire conditions, exit interview summary…"
              className="min-h-24 rounded-md border border-border bg-background p-2"
              value={notes.text}
              onChange={(e) => setNotes({ ...notes, text: e.target.value })}
            />
          </label>
          <div className="mt-4 flex justify-end gap-2">
            <Button variant="ghost" onClick={() => setNotes(null)}>
              Cancel
            </Button>
            <Button onClick={() => void call(notes.a.id, notesBody(notes.text)).then((ok) => ok && setNotes(null))}>Save</Button>
          </div>
        </Dialog>
      ) : null}
    </div>
  );
}

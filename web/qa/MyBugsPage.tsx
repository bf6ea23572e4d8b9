// My Bugs: every bug of my QA-enabled projects plus those assigned to or reported by me, in two
// tables (open, resolved or closed) or as a board, with filters, stat cards and bulk actions.
import { memo, useCallback, useEffect, useMemo, useState } from "react";
import { Bug as BugIcon } from "lucide-react";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { ErrorPanel, SkeletonRows } from "@/ui/misc";
import { bulkUpdate, useLiveBugs, useMyBugs, useProjectBugs, useQaModule, type Bug } from "./api";
import { BugDialog } from "./BugDialog";
import { INLINE_FIELD, useMe, useNames, useProjectList } from "./common";
import { CreateBugDialog } from "./CreateBugDialog";
import { bulkResultText, groupByProject } from "./create-body";
import { boardColumns, filterBugs, NO_FILTERS, splitOpen, STAT_STATUSES, statusFilterLabel, type Access, type BugFilters, type StatCard } from "./lists";
import { ReportBugDialog } from "./ReportBugDialog";
import { BUG_STATUSES, bugStatusLabel, resolvedRecently, sortBugs, type BugSort } from "./workflow";
import { TABLE_GAPS } from "@/ui/table";

const SORTS: BugSort[] = ["Priority", "Severity", "Created On", "Updated On", "Title"];
const CARDS: StatCard[] = ["Open Bugs", "In Progress", "Blocked", "Resolved (Last 30 days)"];

export default function MyBugsPage() {
  const bugs = useMyBugs();
  const projects = useProjectList();
  const me = useMe();
  const pendingQaBugId = useMainStore((s) => s.pendingQaBugId);
  const activeProjectId = useMainStore((s) => s.activeProjectId);
  const setPending = useMainStore((s) => s.setPendingQaBugId);
  const [filters, setFilters] = useState<BugFilters>(NO_FILTERS);
  const [card, setCard] = useState<StatCard | null>(null);
  const [showFilters, setShowFilters] = useState(true);
  const [statusOpen, setStatusOpen] = useState(false);
  const [view, setView] = useState<"list" | "board">("list");
  const [sorts, setSorts] = useState<{ open: BugSort; closed: BugSort }>({ open: "Priority", closed: "Updated On" });
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [opened, setOpened] = useState<{ projectId: string; bugId: string } | null>(null);
  const [reporting, setReporting] = useState(false);
  const [creating, setCreating] = useState<{ projectId: string; access: Access } | null>(null);
  const all = useMemo(() => bugs.data ?? [], [bugs.data]);
  useLiveBugs((projects.data ?? []).map((p) => p.id));
  const name = useNames(all.map((b) => b.assigneeId));

  // A bug from a link is found by its key in the link's project.
  const linked = useProjectBugs(pendingQaBugId ? activeProjectId : null);
  useEffect(() => {
    if (!pendingQaBugId || !activeProjectId || !linked.data) return;
    const hit = linked.data.find((b) => b.bugKey === pendingQaBugId || b.id === pendingQaBugId);
    if (hit) setOpened({ projectId: activeProjectId, bugId: hit.id });
    setPending(null);
  }, [pendingQaBugId, activeProjectId, linked.data, setPending]);

  const assignee = filters.assignee === "me" ? (me?.id ?? "") : filters.assignee;
  const shown = useMemo(() => {
    let list = filterBugs(all, { ...filters, assignee });
    if (card) {
      const now = new Date();
      list = list.filter((b) => STAT_STATUSES[card].includes(b.status) && (card !== "Resolved (Last 30 days)" || resolvedRecently(b, now)));
    }
    return list;
  }, [all, filters, assignee, card]);
  const { open, closed } = useMemo(() => splitOpen(shown), [shown]);
  // Card counts and sorted tables depend on the data, not on every keystroke's re-render.
  const counts = useMemo(
    (): Record<StatCard, number> => ({
      "Open Bugs": splitOpen(all).open.length,
      "In Progress": all.filter((b) => b.status === "in_progress").length,
      Blocked: all.filter((b) => b.status === "blocked").length,
      "Resolved (Last 30 days)": all.filter((b) => resolvedRecently(b, new Date())).length,
    }),
    [all],
  );
  const openSorted = useMemo(() => sortBugs(open, sorts.open), [open, sorts.open]);
  const closedSorted = useMemo(() => sortBugs(closed, sorts.closed), [closed, sorts.closed]);
  const toggle = useCallback(
    (id: string) =>
      setSelected((s) => {
        const n = new Set(s);
        if (n.has(id)) n.delete(id);
        else n.add(id);
        return n;
      }),
    [],
  );

  if (bugs.isLoading)
    return (
      <div className="p-6">
        <SkeletonRows rows={6} />
      </div>
    );
  if (bugs.isError) return <ErrorPanel onRetry={() => void bugs.refetch()} />;

  const runBulk = async (action: string, value: unknown) => {
    try {
      const answers = [];
      for (const [projectId, bugIds] of groupByProject(all, selected))
        answers.push(await bulkUpdate(projectId, { bugIds, action, value: action === "assign" ? (me?.id ?? null) : value }));
      const text = bulkResultText(answers);
      if (text.startsWith("Could not")) toast.error(text);
      else toast.success(text);
    } catch {
      toast.error("Bulk update failed. Please try again.");
    }
    setSelected(new Set());
    void bugs.refetch();
  };
  const projectList = projects.data ?? [];
  const assignees = [...new Set(all.map((b) => b.assigneeId).filter((x): x is string => !!x && x !== me?.id))];

  return (
    <div className="flex h-full flex-col gap-4 overflow-y-auto p-6">
      <header className="flex items-start justify-between">
        <div>
          <h1 className="text-xl font-semibold">My Bugs</h1>
          <p className="text-sm text-text-muted">All bugs across your QA-enabled projects, plus anything assigned to or reported by you.</p>
        </div>
        <Button onClick={() => setReporting(true)}>
          <BugIcon size={16} className="mr-1" />
          Report Bug
        </Button>
      </header>
      <div className="grid grid-cols-4 gap-3">
        {CARDS.map((c) => (
          <button
            key={c}
            aria-pressed={card === c}
            onClick={() => setCard((cur) => (cur === c ? null : c))}
            className={`rounded-lg border p-3 text-left ${card === c ? "border-primary bg-primary/10" : "border-border bg-surface"}`}
          >
            <span className="block text-xs text-text-muted">{c}</span>
            <span className="text-2xl font-semibold" data-testid={`stat-${c}`}>
              {counts[c]}
            </span>
          </button>
        ))}
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <Button size="sm" variant="secondary" onClick={() => setShowFilters((s) => !s)}>
          Filters{!showFilters ? ` ${shown.length} of ${all.length}` : ""}
        </Button>
        {showFilters ? (
          <>
            <input
              aria-label="Search bugs"
              placeholder="Search bugs"
              className={`${INLINE_FIELD} w-56`}
              value={filters.search}
              onChange={(e) => setFilters((f) => ({ ...f, search: e.target.value }))}
            />
            <select
              aria-label="Project filter"
              className={`${INLINE_FIELD} w-44`}
              value={filters.projectId}
              onChange={(e) => setFilters((f) => ({ ...f, projectId: e.target.value }))}
            >
              <option value="">All projects</option>
              {projectList.map((p) => (
                <option key={p.id} value={p.id}>
                  {p.name}
                </option>
              ))}
            </select>
            <div className="relative">
              <Button size="sm" variant="secondary" onClick={() => setStatusOpen((o) => !o)}>
                {statusFilterLabel(filters.statuses)}
              </Button>
              {statusOpen ? (
                <div
                  className="absolute z-10 mt-1 max-h-72 w-52 overflow-y-auto rounded-md border border-border bg-surface p-2 shadow"
                  role="group"
                  aria-label="Statuses"
                >
                  {BUG_STATUSES.map(([k, l]) => (
                    <label key={k} className="flex items-center gap-2 text-sm">
                      <input
                        type="checkbox"
                        checked={filters.statuses.includes(k)}
                        onChange={() =>
                          setFilters((f) => ({ ...f, statuses: f.statuses.includes(k) ? f.statuses.filter((x) => x !== k) : [...f.statuses, k] }))
                        }
                      />
                      {l}
                    </label>
                  ))}
                </div>
              ) : null}
            </div>
            <select
              aria-label="Assignee filter"
              className={`${INLINE_FIELD} w-40`}
              value={filters.assignee}
              onChange={(e) => setFilters((f) => ({ ...f, assignee: e.target.value }))}
            >
              <option value="">Any assignee</option>
              <option value="me">You</option>
              {assignees.map((id) => (
                <option key={id} value={id}>
                  {name(id)}
                </option>
              ))}
            </select>
            <select
              aria-label="Priority filter"
              className={`${INLINE_FIELD} w-36`}
              value={filters.priority}
              onChange={(e) => setFilters((f) => ({ ...f, priority: e.target.value }))}
            >
              <option value="">Any priority</option>
              {["urgent", "high", "medium", "low"].map((p) => (
                <option key={p} value={p}>
                  {p}
                </option>
              ))}
            </select>
            <Button
              size="sm"
              variant="ghost"
              onClick={() => {
                setFilters(NO_FILTERS);
                setCard(null);
              }}
            >
              Reset
            </Button>
          </>
        ) : null}
        <div className="ml-auto flex gap-1">
          <Button size="sm" variant={view === "list" ? "default" : "ghost"} onClick={() => setView("list")}>
            List
          </Button>
          <Button size="sm" variant={view === "board" ? "default" : "ghost"} onClick={() => setView("board")}>
            Board
          </Button>
        </div>
      </div>
      {selected.size ? <BulkBar count={selected.size} onApply={(a, v) => void runBulk(a, v)} onClear={() => setSelected(new Set())} /> : null}
      {view === "list" ? (
        <>
          <BugTable
            title="Open"
            bugs={openSorted}
            sort={sorts.open}
            onSort={(s) => setSorts((x) => ({ ...x, open: s }))}
            selected={selected}
            onToggle={toggle}
            onOpen={setOpened}
            name={name}
          />
          <BugTable
            title="Resolved / Closed"
            bugs={closedSorted}
            sort={sorts.closed}
            onSort={(s) => setSorts((x) => ({ ...x, closed: s }))}
            selected={selected}
            onToggle={toggle}
            onOpen={setOpened}
            name={name}
          />
        </>
      ) : (
        <div className="flex gap-3 overflow-x-auto pb-2">
          {boardColumns(shown).map((c) => (
            <section key={c.status} aria-label={bugStatusLabel(c.status)} className="w-56 shrink-0 rounded-lg bg-surface-elevated p-2">
              <h3 className="mb-2 text-sm font-semibold">
                {bugStatusLabel(c.status)} <span className="text-text-muted">{c.bugs.length}</span>
              </h3>
              {c.bugs.length ? (
                c.bugs.map((b) => (
                  <button
                    key={b.id}
                    className="mb-2 block w-full rounded-md border border-border bg-surface p-2 text-left text-sm"
                    onClick={() => setOpened({ projectId: b.projectId, bugId: b.id })}
                  >
                    <span className="font-mono text-xs">{b.bugKey}</span>
                    <span className="block">{b.title}</span>
                  </button>
                ))
              ) : (
                <p className="text-xs text-text-muted">Nothing here.</p>
              )}
            </section>
          ))}
        </div>
      )}
      {reporting ? (
        <ReportBugDialog
          projects={projectList}
          onClose={() => setReporting(false)}
          onPick={(projectId, access) => {
            setReporting(false);
            setCreating({ projectId, access });
          }}
        />
      ) : null}
      {creating ? (
        <CreateBugDialog
          projectId={creating.projectId}
          access={creating.access}
          onClose={() => setCreating(null)}
          onCreated={() => toast.success("Bug created.")}
        />
      ) : null}
      {opened ? <OpenBug {...opened} onClose={() => setOpened(null)} /> : null}
    </div>
  );
}

function OpenBug({ projectId, bugId, onClose }: { projectId: string; bugId: string; onClose: () => void }) {
  const access = useQaModule(projectId);
  if (access.isLoading || !access.data) return null;
  return <BugDialog projectId={projectId} bugId={bugId} access={access.data} onClose={onClose} />;
}

function BulkBar({ count, onApply, onClear }: { count: number; onApply: (action: string, value: unknown) => void; onClear: () => void }) {
  const [priority, setPriority] = useState("high");
  const [severity, setSeverity] = useState("major");
  return (
    <div className="flex flex-wrap items-center gap-2 rounded-lg border border-primary/50 bg-primary/5 p-2 text-sm" role="toolbar" aria-label="Bulk actions">
      <span>{count} selected</span>
      <select aria-label="Bulk priority" className={`${INLINE_FIELD} w-28`} value={priority} onChange={(e) => setPriority(e.target.value)}>
        {["urgent", "high", "medium", "low"].map((p) => (
          <option key={p}>{p}</option>
        ))}
      </select>
      <Button size="sm" onClick={() => onApply("priority", priority)}>
        Set priority
      </Button>
      <select aria-label="Bulk severity" className={`${INLINE_FIELD} w-28`} value={severity} onChange={(e) => setSeverity(e.target.value)}>
        {["blocker", "critical", "major", "minor", "trivial"].map((p) => (
          <option key={p}>{p}</option>
        ))}
      </select>
      <Button size="sm" onClick={() => onApply("severity", severity)}>
        Set severity
      </Button>
      <Button size="sm" onClick={() => onApply("assign", null)}>
        Assign to me
      </Button>
      <Button size="sm" variant="ghost" onClick={onClear}>
        Clear
      </Button>
    </div>
  );
}

function BugTable({
  title,
  bugs,
  sort,
  onSort,
  selected,
  onToggle,
  onOpen,
  name,
}: {
  title: string;
  bugs: Bug[];
  sort: BugSort;
  onSort: (s: BugSort) => void;
  selected: Set<string>;
  onToggle: (id: string) => void;
  onOpen: (o: { projectId: string; bugId: string }) => void;
  name: (id: string | null) => string;
}) {
  return (
    <section aria-label={title} className="rounded-lg border border-border">
      <div className="flex items-center justify-between border-b border-border px-3 py-2">
        <h2 className="text-sm font-semibold">
          {title} <span className="text-text-muted">{bugs.length}</span>
        </h2>
        <select aria-label={`Sort ${title}`} className={`${INLINE_FIELD} w-36`} value={sort} onChange={(e) => onSort(e.target.value as BugSort)}>
          {SORTS.map((s) => (
            <option key={s}>{s}</option>
          ))}
        </select>
      </div>
      {/* In a narrow window the table scrolls inside its section rather than running its columns together. */}
      <div className="overflow-x-auto">
        <table className={`w-full text-sm ${TABLE_GAPS}`}>
          <tbody>
            {bugs.map((b) => (
              <BugRow key={b.id} bug={b} checked={selected.has(b.id)} assignee={b.assigneeId ? name(b.assigneeId) : "—"} onToggle={onToggle} onOpen={onOpen} />
            ))}
          </tbody>
        </table>
      </div>
      {!bugs.length ? <p className="p-3 text-sm text-text-muted">Nothing here.</p> : null}
    </section>
  );
}

/** One row; rows whose bug and selection did not change are skipped while typing in the search. */
const BugRow = memo(function BugRow({
  bug: b,
  checked,
  assignee,
  onToggle,
  onOpen,
}: {
  bug: Bug;
  checked: boolean;
  assignee: string;
  onToggle: (id: string) => void;
  onOpen: (o: { projectId: string; bugId: string }) => void;
}) {
  return (
    <tr className="border-b border-border last:border-0 hover:bg-surface-elevated" data-bug={b.bugKey}>
      <td className="w-8 px-3">
        <input type="checkbox" aria-label={`Select ${b.bugKey}`} checked={checked} onChange={() => onToggle(b.id)} />
      </td>
      <td className="cursor-pointer whitespace-nowrap py-2 font-mono text-xs" onClick={() => onOpen({ projectId: b.projectId, bugId: b.id })}>
        {b.bugKey}
      </td>
      <td className="cursor-pointer py-2" onClick={() => onOpen({ projectId: b.projectId, bugId: b.id })}>
        {b.title}
      </td>
      <td className="text-text-muted">{b.projectName}</td>
      <td className="whitespace-nowrap">{bugStatusLabel(b.status)}</td>
      <td>{b.priority}</td>
      <td>{b.severity}</td>
      <td className="whitespace-nowrap pr-3 text-text-muted">{assignee}</td>
    </tr>
  );
});

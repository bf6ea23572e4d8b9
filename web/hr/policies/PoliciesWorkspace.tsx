// HR's policy workspace: the totals, the tabs and filters over the policy table with its pager and
// exports, the compliance ring and the upcoming deadlines; the create form, the publish dialog and a
// policy's detail open from here.
import { useMemo, useState } from "react";
import { useQueries, useQuery, useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { saveCsv } from "@/files/csv";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Ring } from "@/ui/charts/Ring";
import { askConfirm } from "@/ui/confirm";
import { formatDate } from "@/ui/dates";
import { EmptyState } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { getDepartments, hrKeys } from "../kit/api";
import { showingText } from "../kit/lists";
import { useOrg } from "../kit/time-api";
import { HrError, RowMenu, StatCard, StatusBadge } from "../kit/ui";
import { deletePolicy, getPolicies, getPolicyAssignments, policyKeys, refreshPolicies } from "./api";
import { firstLine } from "./markup";
import { PolicyDetail } from "./PolicyDetail";
import { PolicyForm } from "./PolicyForm";
import { NEXT_STATUS, usePolicyStatus } from "./PolicyStatus";
import {
  assignedWithin,
  AUDIENCE_LABEL,
  complianceText,
  countAssignments,
  deadlineDays,
  pageList,
  policiesCsv,
  STATUS_LABEL,
  upcomingDeadlines,
  type Policy,
  type PolicyAssignment,
} from "./rules";

type Tab = "all" | "drafts" | "published" | "archived";
const TABS: Array<{ key: Tab; label: string; has(p: Policy): boolean }> = [
  { key: "all", label: "All Policies", has: () => true },
  { key: "drafts", label: "Drafts", has: (p) => p.status === "draft" || p.status === "review" },
  { key: "published", label: "Published", has: (p) => p.status === "published" },
  { key: "archived", label: "Archived", has: (p) => p.status === "archived" },
];
const WINDOWS: Array<[string, number | null]> = [
  ["Assigned: All Time", null],
  ["Assigned: Last 7 days", 7],
  ["Assigned: Last 30 days", 30],
  ["Assigned: Last 90 days", 90],
];
const SELECT = "h-9 rounded-md border border-border bg-background px-2 text-sm";
const pct = (n: number, total: number) => (total ? `${Math.round((n / total) * 100)}%` : "0%");

export default function PoliciesWorkspace() {
  const org = useOrg();
  const qc = useQueryClient();
  const [policies, assignments] = useQueries({
    queries: [
      { queryKey: policyKeys.policies(org), queryFn: () => getPolicies() },
      { queryKey: policyKeys.assignments(org, null), queryFn: () => getPolicyAssignments() },
    ],
  });
  const departments = useQuery({ queryKey: hrKeys.departments(org), queryFn: getDepartments });
  const status = usePolicyStatus();
  const [tab, setTab] = useState<Tab>("all");
  const [search, setSearch] = useState("");
  const [category, setCategory] = useState("");
  const [audience, setAudience] = useState("");
  const [statusFilter, setStatusFilter] = useState("");
  const [window, setWindow] = useState<number | null>(null);
  const [page, setPage] = useState(1);
  const [size, setSize] = useState(10);
  const [selected, setSelected] = useState<string[]>([]);
  const [allDeadlines, setAllDeadlines] = useState(false);
  const [creating, setCreating] = useState(false);
  const [openId, setOpenId] = useState<string | null>(null);
  const today = dayIn(new Date(), getDisplayTimeZone() || "UTC");

  const all = policies.data ?? [];
  const asg = useMemo(() => assignments.data ?? [], [assignments.data]);
  const byPolicy = useMemo(() => {
    const m = new Map<string, PolicyAssignment[]>();
    for (const a of asg) {
      const id = a.policyId ?? a.policy.id;
      m.set(id, [...(m.get(id) ?? []), a]);
    }
    return m;
  }, [asg]);

  const failed = [policies, assignments].find((q) => q.isError);
  if (failed) return <HrError error={failed.error} onRetry={() => void Promise.all([policies.refetch(), assignments.refetch()])} />;
  if (creating)
    return (
      <PolicyForm
        categories={[...new Set(all.map((p) => p.category || "General"))]}
        manage
        onCancel={() => setCreating(false)}
        onDone={() => {
          setCreating(false);
          void refreshPolicies(qc, org);
        }}
      />
    );
  const open = all.find((p) => p.id === openId);
  if (open) return <PolicyDetail policy={open} assignments={byPolicy.get(open.id) ?? []} departments={departments.data ?? []} onBack={() => setOpenId(null)} />;

  const totals = countAssignments(asg);
  const audienceText = (p: Policy) =>
    p.audience === "department" ? (departments.data?.find((d) => d.id === p.departmentId)?.name ?? "Department") : AUDIENCE_LABEL[p.audience];
  const q = search.trim().toLowerCase();
  const tabDef = TABS.find((t) => t.key === tab)!;
  const filtered = all.filter(
    (p) =>
      tabDef.has(p) &&
      (!q || p.title.toLowerCase().includes(q) || (p.category ?? "").toLowerCase().includes(q)) &&
      (!category || (p.category || "General") === category) &&
      (!audience || p.audience === audience) &&
      (!statusFilter || p.status === statusFilter) &&
      assignedWithin(asg, p.id, window, today),
  );
  const pages = Math.max(1, Math.ceil(filtered.length / size));
  const current = Math.min(page, pages);
  const rows = filtered.slice((current - 1) * size, current * size);
  const deadlines = upcomingDeadlines(all, asg, today);
  const categories = [...new Set(all.map((p) => p.category || "General"))].sort();
  const exportSelected = () =>
    void saveCsv(
      policiesCsv(
        all.filter((p) => selected.includes(p.id)).map((p) => ({ policy: p, counts: countAssignments(byPolicy.get(p.id) ?? []), audience: audienceText(p) })),
      ),
      "policies-export.csv",
    );
  const remove = async (p: Policy) => {
    if (
      !(await askConfirm({
        title: "Delete policy",
        text: `Delete "${p.title}"? Versions, assignments and reminders will be removed. This cannot be undone.`,
        confirmLabel: "Delete",
        destructive: true,
      }))
    )
      return;
    try {
      await deletePolicy(p.id);
      toast.success("Policy deleted");
      void refreshPolicies(qc, org);
    } catch (e) {
      toast.error(errorMessage(e, "Couldn't delete the policy."));
    }
  };
  const pageIds = rows.map((p) => p.id);
  const allOnPage = pageIds.length > 0 && pageIds.every((id) => selected.includes(id));

  return (
    <div className="space-y-4 text-text" data-testid="policies-workspace">
      <div className="flex flex-wrap items-center gap-2">
        <div className="flex-1">
          <h2 className="text-lg font-semibold">Policies</h2>
          <p className="text-sm text-text-secondary">Create, publish and track company policies with e-signature compliance.</p>
        </div>
        <Button variant="secondary" disabled={!selected.length} onClick={exportSelected}>
          Export CSV
        </Button>
        <Button onClick={() => setCreating(true)}>Create Policy</Button>
      </div>
      <div className="grid gap-3 sm:grid-cols-3 xl:grid-cols-5">
        <StatCard label="Total Policies" value={all.length}>
          <span className="text-xs text-text-secondary">{all.filter((p) => p.status === "published").length} live</span>
        </StatCard>
        <StatCard label="Total Assignments" value={totals.total} />
        <StatCard label="Signed" value={totals.signed} testId="policy-signed-card">
          <span className="text-xs text-text-secondary">{pct(totals.signed, totals.total)}</span>
        </StatCard>
        <StatCard label="Pending" value={totals.pending}>
          <span className="text-xs text-text-secondary">{pct(totals.pending, totals.total)}</span>
        </StatCard>
        <StatCard label="Overdue" value={totals.overdue}>
          <span className="text-xs text-text-secondary">{pct(totals.overdue, totals.total)}</span>
        </StatCard>
      </div>
      <div className="grid gap-4 xl:grid-cols-[minmax(0,1fr)_18rem]">
        <div className="min-w-0 space-y-3">
          <div role="tablist" aria-label="Policy status" className="flex flex-wrap gap-1 border-b border-border">
            {TABS.map((t) => (
              <button
                key={t.key}
                role="tab"
                type="button"
                aria-selected={tab === t.key}
                onClick={() => (setTab(t.key), setPage(1))}
                className={`px-3 py-2 text-sm ${tab === t.key ? "border-b-2 border-primary font-medium" : "text-text-secondary"}`}
              >
                {t.label} ({all.filter(t.has).length})
              </button>
            ))}
          </div>
          <div className="flex flex-wrap gap-2">
            <input
              className={`${SELECT} w-56`}
              placeholder="Search policies"
              aria-label="Search policies"
              value={search}
              onChange={(e) => (setSearch(e.target.value), setPage(1))}
            />
            <select className={SELECT} aria-label="Category" value={category} onChange={(e) => setCategory(e.target.value)}>
              <option value="">All Categories</option>
              {categories.map((c) => (
                <option key={c}>{c}</option>
              ))}
            </select>
            <select className={SELECT} aria-label="Audience" value={audience} onChange={(e) => setAudience(e.target.value)}>
              <option value="">All Audiences</option>
              <option value="all">All Employees</option>
              <option value="department">Department</option>
              <option value="assigned">Selected</option>
            </select>
            <select className={SELECT} aria-label="Status" value={statusFilter} onChange={(e) => setStatusFilter(e.target.value)}>
              <option value="">All Status</option>
              {(["published", "draft", "review", "archived"] as const).map((s) => (
                <option key={s} value={s}>
                  {STATUS_LABEL[s]}
                </option>
              ))}
            </select>
            <select
              className={SELECT}
              aria-label="Assigned"
              value={String(window)}
              onChange={(e) => setWindow(e.target.value === "null" ? null : Number(e.target.value))}
            >
              {WINDOWS.map(([l, v]) => (
                <option key={l} value={String(v)}>
                  {l}
                </option>
              ))}
            </select>
          </div>
          {filtered.length === 0 ? (
            <EmptyState
              title="No policies"
              description={all.length ? "No policies match the current filters." : "Create a policy to start collecting e-signatures."}
            />
          ) : (
            <div className="overflow-x-auto rounded-lg border border-border">
              <table className="w-full text-sm">
                <thead className="bg-surface-muted text-left text-xs text-text-secondary">
                  <tr>
                    <th className="px-3 py-2">
                      <input
                        type="checkbox"
                        aria-label="Select all policies on this page"
                        checked={allOnPage}
                        onChange={(e) =>
                          setSelected(e.target.checked ? [...new Set([...selected, ...pageIds])] : selected.filter((id) => !pageIds.includes(id)))
                        }
                      />
                    </th>
                    {["Policy Title", "Category", "Version", "Assigned To", "Due Date", "Compliance", "Status", ""].map((h) => (
                      <th key={h} className="px-3 py-2 font-medium">
                        {h}
                      </th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {rows.map((p) => {
                    const c = countAssignments(byPolicy.get(p.id) ?? []);
                    const next = NEXT_STATUS[p.status];
                    const past = !!p.signatureDueDate && p.signatureDueDate.slice(0, 10) < today;
                    return (
                      <tr key={p.id} data-testid="policy-row" className="border-t border-border">
                        <td className="px-3 py-2">
                          <input
                            type="checkbox"
                            aria-label={`Select ${p.title}`}
                            checked={selected.includes(p.id)}
                            onChange={(e) => setSelected(e.target.checked ? [...selected, p.id] : selected.filter((x) => x !== p.id))}
                          />
                        </td>
                        <td className="px-3 py-2">
                          <button type="button" className="text-left font-medium hover:underline" onClick={() => setOpenId(p.id)}>
                            {p.title}
                          </button>
                          <div className="max-w-xs truncate text-xs text-text-secondary">{firstLine(p.versions[0]?.body)}</div>
                        </td>
                        <td className="px-3 py-2">{p.category || "General"}</td>
                        <td className="px-3 py-2">v{p.versions[0]?.version ?? 1}.0</td>
                        <td className="px-3 py-2">
                          {c.total} Employee(s)
                          <div className="text-xs text-text-secondary">{audienceText(p)}</div>
                        </td>
                        <td className={`px-3 py-2 ${past ? "text-red-600" : ""}`}>{p.signatureDueDate ? formatDate(p.signatureDueDate.slice(0, 10)) : "—"}</td>
                        <td className="px-3 py-2">{complianceText(c)}</td>
                        <td className="px-3 py-2">
                          <StatusBadge status={p.status} label={STATUS_LABEL[p.status]} />
                        </td>
                        <td className="px-3 py-2">
                          <RowMenu
                            label={`Actions for ${p.title}`}
                            items={[
                              { label: "View policy", onSelect: () => setOpenId(p.id) },
                              ...(next ? [{ label: next.label, onSelect: () => void status.change(p, next.to) }] : []),
                              { label: "Delete", onSelect: () => void remove(p) },
                            ]}
                          />
                        </td>
                      </tr>
                    );
                  })}
                </tbody>
              </table>
            </div>
          )}
          <Pager
            page={current}
            size={size}
            sizes={[10, 20, 50]}
            total={filtered.length}
            countText={showingText(current, size, filtered.length)}
            buttons={pageList(pages)}
            sizeLabel={(s) => `${s} / page`}
            onPage={setPage}
            onSize={(s) => (setSize(s), setPage(1))}
          />
        </div>
        <div className="space-y-4">
          <Ring
            title="Policy Compliance"
            testId="policy-compliance"
            values={[
              ["Signed", totals.signed],
              ["Pending", totals.pending],
              ["Overdue", totals.overdue],
            ]}
            centre={complianceText(totals)}
            centreLabel="Signed"
            colours={["#22c55e", "#f59e0b", "#ef4444"]}
          />
          <section className="rounded-xl border border-border bg-surface p-4 text-sm" data-testid="upcoming-deadlines">
            <h3 className="mb-2 font-semibold">Upcoming Deadlines</h3>
            {deadlines.length === 0 && <p className="text-text-secondary">No open signature deadlines.</p>}
            <ul className="space-y-2">
              {(allDeadlines ? deadlines : deadlines.slice(0, 3)).map((d) => (
                <li key={d.policy.id} className="flex items-center gap-2">
                  <span className="flex-1">
                    <span className="block font-medium">{d.policy.title}</span>
                    <span className="text-xs text-text-secondary">
                      Due: {formatDate(d.due)} · {d.open} pending
                    </span>
                  </span>
                  <span className="text-xs">{deadlineDays(d.days)}</span>
                </li>
              ))}
            </ul>
            {deadlines.length > 3 && (
              <Button size="sm" variant="ghost" onClick={() => setAllDeadlines((v) => !v)}>
                {allDeadlines ? "Show less" : "View All"}
              </Button>
            )}
          </section>
        </div>
      </div>
      {status.dialog}
    </div>
  );
}

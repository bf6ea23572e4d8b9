// Expenses for HR and finance (the page `expenses` and the hub's tab): five cards with their quarter
// trends, the claims with filters, pager, side panel and three charts, the categories, the policies and
// the approval queue; "Export" writes the filtered claims, "New Claim" files one of the caller's own.
import { useMemo, useState } from "react";
import { useQueries, useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { saveCsv } from "@/files/csv";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { Ring } from "@/ui/charts/Ring";
import { formatDate } from "@/ui/dates";
import { EmptyState, Spinner } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { clampPage, pageButtons, showingText } from "../kit/lists";
import { useOrg } from "../kit/time-api";
import { ActionAlert, FilterSelect, HrError, NoAccess, RowMenu, SearchBox, SectionTabs, StatusBadge, TrendCard } from "../kit/ui";
import { expenseKeys, getExpenseCategories, getExpenseClaims, getExpensePolicies, refreshExpenses, upsertExpensePolicy } from "./api";
import { ClaimPanel } from "./ClaimPanel";
import { CategoryDialog, ClaimDialog } from "./ExpenseDialogs";
import { useClaimReview } from "./review";
import {
  adminCards,
  adminCsv,
  adminRef,
  byCategoryThisQuarter,
  categoryColour,
  categoryName,
  claimant,
  filterAdmin,
  inr,
  monthlyTrend,
  NO_ADMIN_FILTER,
  policyText,
  statusLabel,
  statusSlices,
  STATUSES,
  type AdminFilter,
  type Category,
  type Claim,
  type Policy,
} from "./rules";

type Tab = "claims" | "categories" | "policies" | "approvals";
const PAGE = 10;

export default function ExpensesView() {
  const view = usePermission("hrms.expense.view");
  if (!view) return <NoAccess heading="You don't have access to expenses" body="Expense claims require the hrms.expense.view permission." />;
  return <Expenses />;
}

function Expenses() {
  const org = useOrg();
  const qc = useQueryClient();
  const manage = usePermission("hrms.expense.manage");
  const review = useClaimReview();
  const [claims, categories, policies, pending] = useQueries({
    queries: [
      { queryKey: expenseKeys.claims(org, "all"), queryFn: () => getExpenseClaims() },
      { queryKey: expenseKeys.categories(org, manage), queryFn: () => getExpenseCategories(manage) },
      { queryKey: expenseKeys.policies(org), queryFn: getExpensePolicies },
      { queryKey: expenseKeys.claims(org, "pending"), queryFn: () => getExpenseClaims({ pendingMyApproval: true }) },
    ],
  });
  const [tab, setTab] = useState<Tab>("claims");
  const [f, setF] = useState<AdminFilter>(NO_ADMIN_FILTER);
  const [page, setPage] = useState(1);
  const [openId, setOpenId] = useState<string | null>(null);
  const [dialog, setDialog] = useState<{ kind: "claim" } | { kind: "category"; category: Category | null } | null>(null);
  const zone = getDisplayTimeZone();
  const today = dayIn(new Date(), zone);
  const thisYear = Number(today.slice(0, 4));
  const all = claims.data;
  const shown = useMemo(() => filterAdmin(all ?? [], f, today, thisYear), [all, f, today, thisYear]);
  const cards = useMemo(() => adminCards(all ?? [], today, zone), [all, today, zone]);
  const charts = useMemo(
    () => ({ cat: byCategoryThisQuarter(all ?? [], today), status: statusSlices(all ?? []), months: monthlyTrend(all ?? [], today) }),
    [all, today],
  );
  const employees = useMemo(() => [...new Set((all ?? []).map(claimant))].sort(), [all]);
  if (claims.isError) return <HrError error={claims.error} onRetry={() => void claims.refetch()} />;
  if (!all) return <Spinner />;
  const current = clampPage(page, PAGE, shown.length);
  const rows = shown.slice((current - 1) * PAGE, current * PAGE);
  const open = all.find((c) => c.id === openId) ?? null;
  const set = (patch: Partial<AdminFilter>) => {
    setF({ ...f, ...patch });
    setPage(1);
  };
  const cats = categories.data ?? [];

  return (
    <div className="space-y-4 text-text" data-testid="expenses-admin">
      <div className="flex flex-wrap items-center gap-2">
        <div className="flex-1">
          <h2 className="text-lg font-semibold">Expenses</h2>
          <p className="text-sm text-text-secondary">Manage expense claims, approvals, categories and policies.</p>
        </div>
        <Button variant="secondary" onClick={() => void saveCsv(adminCsv(shown, thisYear), "expense-claims.csv")}>
          Export
        </Button>
        <Button onClick={() => setDialog({ kind: "claim" })}>New Claim</Button>
      </div>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-5">
        {cards.map((c) => (
          <TrendCard key={c.label} label={c.label} value={c.value} trend={c.trend} testId={`card-${c.label.toLowerCase().replace(/\W+/g, "-")}`} />
        ))}
      </div>
      <ActionAlert text={review.error} />
      <SectionTabs
        label="Expense sections"
        value={tab}
        onChange={setTab}
        tabs={[
          ["claims", "Claims"],
          ["categories", "Categories"],
          ["policies", "Policies"],
          ["approvals", "Approvals"],
        ]}
      />
      {tab === "claims" && (
        <div className="space-y-4">
          <div className="flex flex-wrap gap-2">
            <SearchBox label="Search claims" placeholder="Search claims..." value={f.search} onChange={(v) => set({ search: v })} />
            <FilterSelect
              label="Status"
              value={f.status}
              onChange={(v) => set({ status: v })}
              options={[["", "All Statuses"], ...STATUSES.map((s) => [s, statusLabel(s)] as const)]}
            />
            <FilterSelect
              label="Category"
              value={f.categoryId}
              onChange={(v) => set({ categoryId: v })}
              options={[["", "All Categories"], ...cats.map((c) => [c.id, c.name] as const)]}
            />
            <FilterSelect
              label="Employee"
              value={f.employee}
              onChange={(v) => set({ employee: v })}
              options={[["", "All Employees"], ...employees.map((n) => [n, n] as const)]}
            />
            <FilterSelect
              label="Date Range"
              value={f.range}
              onChange={(v) => set({ range: v as AdminFilter["range"] })}
              options={[
                ["", "Date Range"],
                ["7", "Last 7 days"],
                ["30", "Last 30 days"],
                ["90", "Last 90 days"],
              ]}
            />
            <FilterSelect
              label="More Filters"
              value={f.method}
              onChange={(v) => set({ method: v as AdminFilter["method"] })}
              options={[
                ["", "More Filters"],
                ["manual", "Manual"],
                ["payroll", "Payroll"],
              ]}
            />
          </div>
          <div className={`grid gap-4 ${open ? "xl:grid-cols-[1fr_24rem]" : ""}`}>
            <section className="space-y-2">
              <h3 className="font-medium">Expense Claims</h3>
              {shown.length === 0 ? (
                <EmptyState
                  title="No expense claims"
                  description={all.length ? "No claims match the current filters." : "Submit a claim to get reimbursed through manager and finance review."}
                />
              ) : (
                <div className="overflow-x-auto rounded-lg border border-border">
                  <table className="w-full text-sm" data-testid="claims-table">
                    <thead className="bg-surface-elevated text-left text-xs text-text-secondary">
                      <tr>
                        {["ID", "Employee", "Category", "Title", "Amount", "Date", "Reimbursement", "Status", ""].map((h) => (
                          <th key={h} className="px-3 py-2 font-medium">
                            {h}
                          </th>
                        ))}
                      </tr>
                    </thead>
                    <tbody>
                      {rows.map((c) => (
                        <ClaimRow key={c.id} claim={c} thisYear={thisYear} open={c.id === openId} onOpen={() => setOpenId(c.id)} review={review} />
                      ))}
                    </tbody>
                  </table>
                </div>
              )}
              <Pager
                page={current}
                size={PAGE}
                sizes={[PAGE]}
                total={shown.length}
                countText={showingText(current, PAGE, shown.length)}
                buttons={pageButtons(Math.ceil(shown.length / PAGE))}
                onPage={setPage}
                onSize={() => undefined}
              />
            </section>
            {open && <ClaimPanel claim={open} reference={adminRef(open, thisYear)} review={review} onClose={() => setOpenId(null)} />}
          </div>
          <div className="grid gap-4 lg:grid-cols-3">
            {charts.cat.slices.length ? (
              <Ring
                title="Expense by Category"
                testId="chart-by-category"
                values={charts.cat.slices}
                colours={charts.cat.slices.map(([name]) => categoryColour(cats.find((c) => c.name === name)?.code ?? name))}
                centre={inr(charts.cat.total)}
                centreLabel="Total this quarter"
                legendValue={(_, i) => charts.cat.labels[i]!}
              />
            ) : (
              <ChartEmpty title="Expense by Category" text="No claims this quarter." />
            )}
            <Ring
              title="Claims Status"
              testId="chart-status"
              values={charts.status.map((s) => [s.label, s.count])}
              centre={all.length}
              centreLabel="Total claims"
              legendValue={(_, i) => charts.status[i]!.text}
            />
            <section className="rounded-xl border border-border bg-surface p-4" data-testid="chart-monthly">
              <h2 className="mb-2 text-sm font-semibold">Monthly Trend</h2>
              {charts.months.every((m) => m.total === 0) ? (
                <p className="text-sm text-text-muted">No claims in the last 6 months.</p>
              ) : (
                <div className="flex h-28 items-end gap-2">
                  {charts.months.map((m) => (
                    <div key={m.month} className="flex flex-1 flex-col items-center gap-1" title={`${m.month}: ${inr(m.total)}`}>
                      <div className="w-full rounded-t bg-primary" style={{ height: m.height }} />
                      <span className="text-[10px] text-text-muted">{m.month.slice(5)}</span>
                    </div>
                  ))}
                </div>
              )}
            </section>
          </div>
        </div>
      )}
      {tab === "categories" && <CategoriesTab categories={cats} manage={manage} onEdit={(category) => setDialog({ kind: "category", category })} />}
      {tab === "policies" && <PoliciesTab categories={cats} manage={manage} policies={policies.data ?? []} />}
      {tab === "approvals" && <ApprovalsTab claims={pending.data ?? []} thisYear={thisYear} review={review} />}
      {dialog?.kind === "claim" && <ClaimDialog onClose={() => setDialog(null)} onDone={() => void refreshExpenses(qc)} />}
      {dialog?.kind === "category" && <CategoryDialog category={dialog.category} onClose={() => setDialog(null)} onDone={() => void refreshExpenses(qc)} />}
    </div>
  );
}

function ChartEmpty({ title, text }: { title: string; text: string }) {
  return (
    <section className="rounded-xl border border-border bg-surface p-4">
      <h2 className="mb-2 text-sm font-semibold">{title}</h2>
      <p className="text-sm text-text-muted">{text}</p>
    </section>
  );
}

function ClaimRow({
  claim: c,
  thisYear,
  open,
  onOpen,
  review,
}: {
  claim: Claim;
  thisYear: number;
  open: boolean;
  onOpen(): void;
  review: ReturnType<typeof useClaimReview>;
}) {
  const ref = adminRef(c, thisYear);
  const a = review.actions(c);
  return (
    <tr data-testid="claim-row" data-status={c.status} className={`border-t border-border ${open ? "bg-primary-subtle/40" : ""}`}>
      <td className="whitespace-nowrap px-3 py-2 font-mono text-xs">
        <button className="hover:underline" onClick={onOpen}>
          {ref}
        </button>
      </td>
      <td className="px-3 py-2">{claimant(c)}</td>
      <td className="px-3 py-2">{categoryName(c)}</td>
      <td className="px-3 py-2">{c.title}</td>
      <td className="px-3 py-2 tabular-nums">{inr(c.amount)}</td>
      <td className="whitespace-nowrap px-3 py-2">{formatDate(c.expenseDate)}</td>
      <td className="px-3 py-2">{c.reimbursementMethod === "payroll" ? "Payroll" : "Manual"}</td>
      <td className="px-3 py-2">
        <StatusBadge status={c.status} label={statusLabel(c.status)} />
      </td>
      <td className="px-3 py-2">
        <RowMenu
          label={`Actions for ${ref}`}
          items={[{ label: "View details", onSelect: onOpen }, ...(a.cancel ? [{ label: "Cancel claim", onSelect: () => void review.cancel(c) }] : [])]}
        />
      </td>
    </tr>
  );
}

function CategoriesTab({ categories, manage, onEdit }: { categories: Category[]; manage: boolean; onEdit(c: Category | null): void }) {
  return (
    <section className="space-y-2" data-testid="categories-tab">
      <div className="flex items-center">
        <h3 className="flex-1 font-medium">Expense Categories</h3>
        {manage && <Button onClick={() => onEdit(null)}>New Category</Button>}
      </div>
      {categories.length === 0 ? (
        <p className="text-sm text-text-muted">No categories configured.</p>
      ) : (
        <table className="w-full text-sm">
          <thead className="text-left text-xs text-text-muted">
            <tr>
              {["Name", "Code", "Per-claim Cap", "Receipt Required", "Status", ""].map((h) => (
                <th key={h} className="px-3 py-2 font-medium">
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {categories.map((c) => (
              <tr key={c.id} data-testid="category-row" className="border-t border-border">
                <td className="px-3 py-2">
                  <span className="mr-2 inline-block h-2 w-2 rounded-full" style={{ background: categoryColour(c.code) }} />
                  {c.name}
                </td>
                <td className="whitespace-nowrap px-3 py-2 font-mono text-xs">{c.code}</td>
                <td className="px-3 py-2">{c.maxAmount > 0 ? inr(c.maxAmount) : "No cap"}</td>
                <td className="px-3 py-2">{c.requiresReceipt ? "Yes" : "No"}</td>
                <td className="px-3 py-2">
                  <StatusBadge status={c.isActive ? "active" : "inactive"} />
                </td>
                <td className="px-3 py-2">
                  {manage && (
                    <Button size="sm" variant="ghost" aria-label={`Edit ${c.name}`} onClick={() => onEdit(c)}>
                      Edit
                    </Button>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}

function PoliciesTab({ categories, policies, manage }: { categories: Category[]; policies: Policy[]; manage: boolean }) {
  const qc = useQueryClient();
  const [categoryId, setCategoryId] = useState("");
  const [cap, setCap] = useState("");
  const [above, setAbove] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const save = async () => {
    setBusy(true);
    setError("");
    try {
      await upsertExpensePolicy({
        categoryId: categoryId || null,
        maxClaimAmount: cap === "" ? null : Number(cap),
        requiresReceiptAbove: above === "" ? null : Number(above),
        currency: "INR",
      });
      setCap("");
      setAbove("");
      await refreshExpenses(qc);
    } catch (e) {
      setError(errorMessage(e, "Couldn't save the policy."));
    } finally {
      setBusy(false);
    }
  };
  return (
    <section className="space-y-2" data-testid="policies-tab">
      <h3 className="font-medium">Expense policies ({policies.length})</h3>
      {policies.length === 0 && <p className="text-sm text-text-muted">No policies — add caps that apply across or per category.</p>}
      <ul className="space-y-1 text-sm">
        {policies.map((p) => (
          <li key={p.id} data-testid="policy-row" className="flex items-center gap-3 rounded border border-border px-3 py-2">
            <span className="flex-1 font-medium">{p.category?.name ?? "All categories"}</span>
            <span>{policyText(p)}</span>
            <StatusBadge status={p.isActive ? "active" : "inactive"} />
          </li>
        ))}
      </ul>
      {manage && (
        <div className="flex flex-wrap items-end gap-2">
          <FilterSelect
            label="Policy category"
            value={categoryId}
            onChange={setCategoryId}
            options={[["", "All categories"], ...categories.map((c) => [c.id, c.name] as const)]}
          />
          <input
            aria-label="Max claim"
            placeholder="Max claim"
            type="number"
            min={0}
            value={cap}
            onChange={(e) => setCap(e.target.value)}
            className="h-9 w-32 rounded-md border border-border bg-background px-2 text-sm"
          />
          <input
            aria-label="Receipt above"
            placeholder="Receipt above"
            type="number"
            min={0}
            value={above}
            onChange={(e) => setAbove(e.target.value)}
            className="h-9 w-32 rounded-md border border-border bg-background px-2 text-sm"
          />
          <Button disabled={busy} onClick={() => void save()}>
            Save policy
          </Button>
        </div>
      )}
      <ActionAlert text={error} />
    </section>
  );
}

function ApprovalsTab({ claims, thisYear, review }: { claims: Claim[]; thisYear: number; review: ReturnType<typeof useClaimReview> }) {
  if (!review.rights.approve && !review.rights.manage) return <p className="text-sm text-text-muted">You don&apos;t have expense approval permissions.</p>;
  return (
    <section className="space-y-2" data-testid="approval-queue">
      <h3 className="font-medium">Approval Queue ({claims.length})</h3>
      {claims.length === 0 ? (
        <p className="text-sm text-text-muted">No claims awaiting approval.</p>
      ) : (
        <table className="w-full text-sm">
          <thead className="text-left text-xs text-text-muted">
            <tr>
              {["ID", "Employee", "Title", "Amount", "Date", "Step", "Actions"].map((h) => (
                <th key={h} className="px-3 py-2 font-medium">
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {claims.map((c) => {
              const step = review.actions(c).step;
              return (
                <tr key={c.id} data-testid="queue-row" className="border-t border-border">
                  <td className="whitespace-nowrap px-3 py-2 font-mono text-xs">{adminRef(c, thisYear)}</td>
                  <td className="px-3 py-2">{claimant(c)}</td>
                  <td className="px-3 py-2">{c.title}</td>
                  <td className="px-3 py-2 tabular-nums">{inr(c.amount)}</td>
                  <td className="whitespace-nowrap px-3 py-2">{formatDate(c.expenseDate)}</td>
                  <td className="px-3 py-2">{step ? `${step} review` : "—"}</td>
                  <td className="space-x-1 px-3 py-2">
                    {step && (
                      <>
                        <Button size="sm" onClick={() => review.approve(c)}>
                          Approve
                        </Button>
                        <Button size="sm" variant="secondary" onClick={() => review.reject(c)}>
                          Reject
                        </Button>
                      </>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </section>
  );
}

// My Expenses: the caller's claims with five cards and their change, filters, page sizes and export,
// the side panel's approval workflow and the review buttons of the claims waiting on the caller.
import { useMemo, useState } from "react";
import { useQueries, useQueryClient } from "@tanstack/react-query";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { saveCsv } from "@/files/csv";
import { Button } from "@/ui/button";
import { Ring } from "@/ui/charts/Ring";
import { formatDate, formatDateTime } from "@/ui/dates";
import { EmptyState, Spinner } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { clampPage, showingText } from "../kit/lists";
import { useOrg } from "../kit/time-api";
import { ActionAlert, FilterSelect, HrError, SearchBox, SectionTabs, StatCard, StatusBadge } from "../kit/ui";
import { expenseKeys, getExpenseCategories, getExpenseClaims, refreshExpenses } from "./api";
import { ReceiptButton } from "./ClaimPanel";
import { ClaimDialog } from "./ExpenseDialogs";
import { useClaimReview } from "./review";
import {
  categoryColour,
  categoryName,
  claimant,
  claimStatusBars,
  filterMine,
  inr,
  monthlySpend,
  myCards,
  myCsv,
  myPageButtons,
  myRef,
  NO_MY_FILTER,
  spendByCategory,
  statusLabel,
  STATUSES,
  workflow,
  type Claim,
  type MyFilter,
} from "./rules";

type Tab = "mine" | "approvals" | "categories" | "reports";
const FLOW_TONE: Record<string, string> = {
  approved: "bg-green-500",
  done: "bg-green-500",
  rejected: "bg-red-500",
  pending: "bg-amber-500",
  waiting: "bg-border",
};

export default function MyExpenses() {
  const org = useOrg();
  const qc = useQueryClient();
  const review = useClaimReview();
  const [mine, pending, categories] = useQueries({
    queries: [
      { queryKey: expenseKeys.claims(org, "mine"), queryFn: () => getExpenseClaims({ mine: true }) },
      { queryKey: expenseKeys.claims(org, "pending"), queryFn: () => getExpenseClaims({ pendingMyApproval: true }) },
      { queryKey: expenseKeys.categories(org, false), queryFn: () => getExpenseCategories(false) },
    ],
  });
  const [tab, setTab] = useState<Tab>("mine");
  const [f, setF] = useState<MyFilter>(NO_MY_FILTER);
  const [page, setPage] = useState(1);
  const [size, setSize] = useState(10);
  const [openId, setOpenId] = useState<string | null>(null);
  const [newClaim, setNewClaim] = useState(false);
  const zone = getDisplayTimeZone();
  const today = dayIn(new Date(), zone);
  const thisYear = Number(today.slice(0, 4));
  const all = mine.data;
  const shown = useMemo(() => filterMine(all ?? [], f, today, thisYear), [all, f, today, thisYear]);
  if (mine.isError) return <HrError error={mine.error} onRetry={() => void mine.refetch()} />;
  if (!all) return <Spinner />;
  const queue = pending.data ?? [];
  const cards = myCards(all, today, zone);
  const current = clampPage(page, size, shown.length);
  const rows = shown.slice((current - 1) * size, current * size);
  const open = [...all, ...queue].find((c) => c.id === openId) ?? null;
  const set = (patch: Partial<MyFilter>) => {
    setF({ ...f, ...patch });
    setPage(1);
  };

  return (
    <div className="space-y-4 text-text" data-testid="my-expenses">
      <div className="flex flex-wrap items-center gap-2">
        <p className="flex-1 text-sm text-text-secondary">Submit expense claims, track approvals and get reimbursed.</p>
        <Button variant="secondary" onClick={() => void saveCsv(myCsv(shown, thisYear), "expense-claims.csv")}>
          Export
        </Button>
        <Button onClick={() => setNewClaim(true)}>New Expense Claim</Button>
      </div>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-5">
        {cards.map((c) => (
          <StatCard key={c.label} label={c.label} value={c.value} testId={`my-card-${c.label.toLowerCase().replace(/\W+/g, "-")}`}>
            <div className="text-xs text-text-muted">{c.change} vs last quarter</div>
          </StatCard>
        ))}
      </div>
      <ActionAlert text={review.error} />
      <SectionTabs
        label="My expense sections"
        value={tab}
        onChange={setTab}
        tabs={[
          ["mine", "My Claims"],
          ["approvals", `Approvals (${queue.length})`],
          ["categories", "Categories"],
          ["reports", "Reports"],
        ]}
      />
      <div className={`grid gap-4 ${tab === "mine" || tab === "approvals" ? "xl:grid-cols-[1fr_24rem]" : ""}`}>
        <div className="min-w-0 space-y-3">
          {tab === "mine" && (
            <>
              <div className="flex flex-wrap gap-2">
                <SearchBox label="Search claims" placeholder="Search claims…" value={f.search} onChange={(v) => set({ search: v })} />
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
                  options={[["", "All Categories"], ...(categories.data ?? []).map((c) => [c.id, c.name] as const)]}
                />
                <FilterSelect
                  label="Date range"
                  value={f.range}
                  onChange={(v) => set({ range: v as MyFilter["range"] })}
                  options={[
                    ["", "All Dates"],
                    ["90", "Last 90 days"],
                    ["year", "This year"],
                    ["last-year", "Last year"],
                  ]}
                />
              </div>
              {shown.length === 0 ? (
                <EmptyState title={all.length ? "No claims match these filters." : "No expense claims yet — submit your first claim."} />
              ) : (
                <ClaimList claims={rows} thisYear={thisYear} openId={openId} onOpen={setOpenId} />
              )}
              <Pager
                page={current}
                size={size}
                sizes={[5, 10, 20]}
                sizeLabel={(s) => `${s} / page`}
                total={shown.length}
                countText={showingText(current, size, shown.length)}
                buttons={myPageButtons(Math.ceil(shown.length / size), current)}
                onPage={setPage}
                onSize={(s) => {
                  setSize(s);
                  setPage(1);
                }}
              />
            </>
          )}
          {tab === "approvals" &&
            (!review.rights.approve && !review.rights.manage ? (
              <p className="text-sm text-text-muted">You don&apos;t have expense approval permissions.</p>
            ) : queue.length === 0 ? (
              <EmptyState title="Nothing to approve" description="Claims waiting on your review appear here." />
            ) : (
              <ClaimList claims={queue} thisYear={thisYear} openId={openId} onOpen={setOpenId} showOwner />
            ))}
          {tab === "categories" &&
            ((categories.data ?? []).length === 0 ? (
              <EmptyState title="No categories" description="Expense categories are configured by your HR team." />
            ) : (
              <ul className="space-y-1 text-sm" data-testid="my-categories">
                {(categories.data ?? []).map((c) => {
                  const of = all.filter((x) => x.categoryId === c.id);
                  return (
                    <li key={c.id} className="flex items-center gap-3 rounded border border-border px-3 py-2">
                      <span className="inline-block h-2 w-2 rounded-full" style={{ background: categoryColour(c.code) }} />
                      <span className="flex-1 font-medium">{c.name}</span>
                      <span>{c.maxAmount > 0 ? `Cap ${inr(c.maxAmount)}` : "No cap"}</span>
                      <span>{c.requiresReceipt ? "Receipt required" : "No receipt needed"}</span>
                      <span className="text-text-muted">
                        My claims: {of.length} · {inr(of.reduce((a, x) => a + x.amount, 0))}
                      </span>
                    </li>
                  );
                })}
              </ul>
            ))}
          {tab === "reports" && <Reports claims={all} today={today} />}
        </div>
        {(tab === "mine" || tab === "approvals") &&
          (open ? (
            <MyClaimPanel claim={open} reference={myRef(open, thisYear)} review={review} />
          ) : (
            <aside className="rounded-lg border border-border bg-surface p-4">
              <EmptyState title="No claim selected" description="Select a claim to see its details and approval history." />
            </aside>
          ))}
      </div>
      {newClaim && <ClaimDialog attachText onClose={() => setNewClaim(false)} onDone={() => void refreshExpenses(qc)} />}
    </div>
  );
}

function ClaimList({
  claims,
  thisYear,
  openId,
  onOpen,
  showOwner,
}: {
  claims: Claim[];
  thisYear: number;
  openId: string | null;
  onOpen(id: string): void;
  showOwner?: boolean;
}) {
  return (
    <ul className="space-y-1" data-testid="my-claims">
      {claims.map((c) => (
        <li key={c.id}>
          <button
            data-testid="my-claim"
            data-status={c.status}
            onClick={() => onOpen(c.id)}
            className={`flex w-full items-center gap-3 rounded border px-3 py-2 text-left text-sm ${c.id === openId ? "border-primary" : "border-border"}`}
          >
            <span className="font-mono text-xs">{myRef(c, thisYear)}</span>
            <span className="flex-1">
              <span className="font-medium">{c.title}</span>
              <span className="block text-xs text-text-muted">
                {showOwner ? `${claimant(c)} · ` : ""}
                {categoryName(c)} · {formatDate(c.expenseDate)}
              </span>
            </span>
            <span className="tabular-nums">{inr(c.amount)}</span>
            <StatusBadge status={c.status} label={statusLabel(c.status)} />
          </button>
        </li>
      ))}
    </ul>
  );
}

function MyClaimPanel({ claim, reference, review }: { claim: Claim; reference: string; review: ReturnType<typeof useClaimReview> }) {
  const [tab, setTab] = useState<"details" | "history" | "comments" | "receipts">("details");
  const a = review.actions(claim);
  const flow = workflow(claim, (iso) => formatDateTime(iso));
  return (
    <aside data-testid="my-claim-panel" className="space-y-3 rounded-lg border border-border bg-surface p-4 text-sm">
      <div className="flex items-center gap-2">
        <span className="font-mono text-xs">{reference}</span>
        <span className="flex-1 font-medium">{claim.title}</span>
        <StatusBadge status={claim.status} label={statusLabel(claim.status)} />
      </div>
      <section>
        <h4 className="mb-1 text-xs font-semibold uppercase text-text-muted">Approval Workflow</h4>
        <ol className="space-y-2" data-testid="approval-workflow">
          {flow.map((s) => (
            <li key={s.label} data-state={s.state} className="flex items-start gap-2">
              <span className={`mt-1 h-2.5 w-2.5 shrink-0 rounded-full ${FLOW_TONE[s.state]}`} />
              <span>
                <span className="block font-medium">{s.label}</span>
                <span className="text-xs text-text-muted">{s.detail}</span>
              </span>
            </li>
          ))}
        </ol>
      </section>
      <div className="flex flex-wrap gap-2">
        {a.step === "manager" && (
          <Button size="sm" onClick={() => review.approve(claim)}>
            Manager approve
          </Button>
        )}
        {a.step === "finance" && (
          <Button size="sm" onClick={() => review.approve(claim)}>
            Finance approve
          </Button>
        )}
        {a.step && (
          <Button size="sm" variant="secondary" onClick={() => review.reject(claim)}>
            Reject
          </Button>
        )}
        {a.markPaid && (
          <Button size="sm" onClick={() => review.pay(claim)}>
            Mark paid
          </Button>
        )}
        {a.cancel && (
          <Button size="sm" variant="secondary" onClick={() => void review.cancel(claim)}>
            Cancel Claim
          </Button>
        )}
      </div>
      <SectionTabs
        label="Claim sections"
        value={tab}
        onChange={setTab}
        tabs={[
          ["details", "Details"],
          ["history", "Approval History"],
          ["comments", "Comments"],
          ["receipts", `Receipts (${claim.receiptFileId ? 1 : 0})`],
        ]}
      />
      {tab === "details" && (
        <dl className="space-y-1">
          {[
            ["Category", categoryName(claim)],
            ["Amount", inr(claim.amount)],
            ["Expense Date", formatDate(claim.expenseDate)],
            ["Payment Method", claim.reimbursementMethod === "payroll" ? "Next Payroll" : "Manual Payment"],
            ["Description", claim.description || "—"],
          ].map(([k, v]) => (
            <div key={k} className="grid grid-cols-[8rem_1fr] gap-2">
              <dt className="text-text-muted">{k}</dt>
              <dd>{v}</dd>
            </div>
          ))}
        </dl>
      )}
      {tab === "history" &&
        (claim.approvals.length ? (
          <ul className="space-y-1">
            {[...claim.approvals].reverse().map((x) => (
              <li key={x.id}>
                {x.step === "manager" ? "Manager" : "Finance"} {x.action} · {formatDateTime(x.createdAt)}
                {x.note ? <span className="block text-xs">{x.note}</span> : null}
              </li>
            ))}
          </ul>
        ) : (
          <p className="text-text-muted">No approval activity yet.</p>
        ))}
      {tab === "comments" && <p className="text-text-muted">No comments yet.</p>}
      {tab === "receipts" &&
        (claim.receiptFileId ? <ReceiptButton claim={claim} reference={reference} /> : <p className="text-text-muted">No receipt attached to this claim.</p>)}
    </aside>
  );
}

function Reports({ claims, today }: { claims: Claim[]; today: string }) {
  const spend = spendByCategory(claims);
  const bars = claimStatusBars(claims);
  const months = monthlySpend(claims, today);
  const total = spend.reduce((a, [, v]) => a + v, 0);
  const codeOf = (name: string) => claims.find((c) => categoryName(c) === name)?.category?.code ?? name;
  return (
    <div className="grid gap-4 lg:grid-cols-3" data-testid="my-reports">
      {spend.length ? (
        <Ring
          title="Spend by Category"
          values={spend}
          colours={spend.map(([n]) => categoryColour(codeOf(n)))}
          centre={inr(total)}
          centreLabel="Total Claimed"
          legendValue={(v) => inr(v)}
        />
      ) : (
        <section className="rounded-xl border border-border bg-surface p-4 text-sm text-text-muted">No spend recorded yet.</section>
      )}
      <section className="rounded-xl border border-border bg-surface p-4">
        <h2 className="mb-2 text-sm font-semibold">Claim Status</h2>
        <div className="flex h-24 items-end gap-2">
          {bars.map((b) => (
            <div key={b.status} className={`flex flex-1 flex-col items-center gap-1 ${b.faded ? "opacity-40" : ""}`} title={`${b.label}: ${b.count}`}>
              <span className="text-[10px]">{b.count}</span>
              <div className="w-full rounded-t bg-primary" style={{ height: b.height }} />
            </div>
          ))}
        </div>
        <div className="mt-1 flex gap-2 text-[10px] text-text-muted">
          {bars.map((b) => (
            <span key={b.status} className="flex-1 truncate text-center">
              {b.label}
            </span>
          ))}
        </div>
      </section>
      <section className="rounded-xl border border-border bg-surface p-4">
        <h2 className="text-sm font-semibold">Monthly Spend</h2>
        <p className="mb-2 text-xs text-text-muted">Last 6 months</p>
        <div className="flex h-24 items-end gap-2">
          {months.map((m) => (
            <div key={m.month} className="flex flex-1 flex-col items-center gap-1" title={`${m.month}: ${inr(m.total)}`}>
              <div className="w-full rounded-t bg-primary" style={{ height: m.height }} />
              <span className="text-[10px] text-text-muted">{m.month.slice(5)}</span>
            </div>
          ))}
        </div>
      </section>
    </div>
  );
}

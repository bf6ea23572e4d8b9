// Loans for HR (the page `loans` and the hub's tab): five cards with quarter trends, the loans with
// filters, pager, export and side panel, the charts, and the tabs Installments, Disbursements and
// Policies; "New Loan" requests one (for an employee when the caller manages loans).
import { useMemo, useState } from "react";
import { useQueries, useQueryClient } from "@tanstack/react-query";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { saveCsv } from "@/files/csv";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { Ring } from "@/ui/charts/Ring";
import { askConfirm, askNote } from "@/ui/confirm";
import { formatDate, formatDateTime } from "@/ui/dates";
import { EmptyState, Spinner } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { clampPage, pageButtons, showingText } from "../kit/lists";
import { useOrg } from "../kit/time-api";
import {
  ActionAlert,
  FilterSelect,
  HrError,
  NoAccess,
  RowMenu,
  SearchBox,
  SectionTabs,
  SidePanel,
  StatusBadge,
  TrendCard,
  useActionError,
  useMyEmployee,
} from "../kit/ui";
import { approveLoan, cancelLoan, disburseLoan, getLoans, getUpcomingLoanInstallments, loanKeys, refreshLoans, rejectLoan, settleLoan } from "./api";
import { PaymentDialog, RequestDialog } from "./LoanDialogs";
import {
  borrower,
  disbursements,
  filterLoans,
  firstEmiDate,
  history,
  inr,
  installmentLabel,
  kindLabel,
  loanActions,
  loanCards,
  loanCharts,
  loanRef,
  loansCsv,
  NO_LOAN_FILTER,
  paidLine,
  STATUS_LABEL,
  statusLabel,
  type Loan,
  type LoanFilter,
} from "./rules";

type Tab = "loans" | "installments" | "disbursements" | "policies";
const PAGE = 10;

export default function LoansView() {
  const view = usePermission("hrms.loan.view");
  const manage = usePermission("hrms.loan.manage");
  if (!view && !manage) return <NoAccess heading="You don't have access to loans" body="Employee loans require the hrms.loan.view permission." />;
  return <Loans manage={manage} />;
}

function Loans({ manage }: { manage: boolean }) {
  const org = useOrg();
  const qc = useQueryClient();
  const { error, run } = useActionError(() => refreshLoans(qc));
  const me = useMyEmployee();
  const self = me.data?.id ?? null;
  const [loans, upcoming] = useQueries({
    queries: [
      { queryKey: loanKeys.list(org), queryFn: getLoans },
      { queryKey: loanKeys.upcoming(org), queryFn: getUpcomingLoanInstallments },
    ],
  });
  const [tab, setTab] = useState<Tab>("loans");
  const [f, setF] = useState<LoanFilter>(NO_LOAN_FILTER);
  const [page, setPage] = useState(1);
  const [openId, setOpenId] = useState<string | null>(null);
  const [dialog, setDialog] = useState<null | { kind: "request" } | { kind: "payment"; loan: Loan }>(null);
  const zone = getDisplayTimeZone();
  const today = dayIn(new Date(), zone);
  const thisYear = Number(today.slice(0, 4));
  const all = loans.data;
  const shown = useMemo(() => filterLoans(all ?? [], f, thisYear), [all, f, thisYear]);
  if (loans.isError) return <HrError error={loans.error} onRetry={() => void loans.refetch()} />;
  if (!all) return <Spinner />;
  const cards = loanCards(all, today, zone);
  const charts = loanCharts(all);
  const current = clampPage(page, PAGE, shown.length);
  const rows = shown.slice((current - 1) * PAGE, current * PAGE);
  const open = all.find((l) => l.id === openId) ?? null;
  const set = (patch: Partial<LoanFilter>) => {
    setF({ ...f, ...patch });
    setPage(1);
  };
  const ops = {
    approve: (l: Loan) => void run(() => approveLoan(l.id), "Couldn't approve the loan."),
    reject: (l: Loan) =>
      void (async () => {
        const reason = await askNote({ title: "Reject loan", label: "Reason", confirmLabel: "Reject", destructive: true });
        if (reason !== null) await run(() => rejectLoan(l.id, reason.trim() || undefined), "Couldn't reject the loan.");
      })(),
    disburse: (l: Loan) => void run(() => disburseLoan(l.id), "Couldn't disburse the loan."),
    settle: (l: Loan) =>
      void (async () => {
        if (await askConfirm({ title: "Settle early", text: "Settle this loan early?", confirmLabel: "Settle early" }))
          await run(() => settleLoan(l.id), "Couldn't settle the loan.");
      })(),
    cancel: (l: Loan) =>
      void (async () => {
        if (await askConfirm({ title: "Cancel loan", text: "Cancel this loan?", confirmLabel: "Cancel loan", destructive: true }))
          await run(() => cancelLoan(l.id), "Couldn't cancel the loan.");
      })(),
    pay: (l: Loan) => setDialog({ kind: "payment", loan: l }),
  };
  const employees = [...new Set(all.map(borrower))].sort();
  const up = upcoming.data ?? [];

  return (
    <div className="space-y-4 text-text" data-testid="loans-admin">
      <div className="flex flex-wrap items-center gap-2">
        <div className="flex-1">
          <h2 className="text-lg font-semibold">Loans</h2>
          <p className="text-sm text-text-secondary">Manage employee loans and salary advances, approvals, disbursements and repayments.</p>
        </div>
        <Button variant="secondary" onClick={() => void saveCsv(loansCsv(shown, thisYear), "loans.csv")}>
          Export
        </Button>
        <Button onClick={() => setDialog({ kind: "request" })}>New Loan</Button>
      </div>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-5">
        {cards.map((c) => (
          <TrendCard key={c.label} label={c.label} value={c.value} trend={c.trend} testId={`card-${c.label.toLowerCase().replace(/\W+/g, "-")}`} />
        ))}
      </div>
      <ActionAlert text={error} />
      <SectionTabs
        label="Loan sections"
        value={tab}
        onChange={setTab}
        tabs={[
          ["loans", "Loans"],
          ["installments", "Installments"],
          ["disbursements", "Disbursements"],
          ["policies", "Policies"],
        ]}
      />
      {tab === "loans" && (
        <div className="space-y-4">
          <div className="flex flex-wrap gap-2">
            <SearchBox label="Search loans" placeholder="Search loans..." value={f.search} onChange={(v) => set({ search: v })} />
            <FilterSelect
              label="Type"
              value={f.kind}
              onChange={(v) => set({ kind: v })}
              options={[
                ["", "All Types"],
                ["loan", "Loan"],
                ["advance", "Salary Advance"],
              ]}
            />
            <FilterSelect
              label="Status"
              value={f.status}
              onChange={(v) => set({ status: v })}
              options={[["", "All Statuses"], ...Object.entries(STATUS_LABEL)]}
            />
            <FilterSelect
              label="Employee"
              value={f.employee}
              onChange={(v) => set({ employee: v })}
              options={[["", "All Employees"], ...employees.map((n) => [n, n] as const)]}
            />
            <FilterSelect
              label="Balance"
              value={f.balance}
              onChange={(v) => set({ balance: v as LoanFilter["balance"] })}
              options={[
                ["", "All Balances"],
                ["outstanding", "Outstanding > 0"],
                ["repaid", "Fully repaid"],
              ]}
            />
          </div>
          <div className={`grid gap-4 ${open ? "xl:grid-cols-[1fr_26rem]" : ""}`}>
            <div className="min-w-0 space-y-2">
              {shown.length === 0 ? (
                <EmptyState
                  title="No loans"
                  description={all.length ? "No loans match the current filters." : "Request a loan or salary advance to see it here."}
                />
              ) : (
                <div className="overflow-x-auto rounded-lg border border-border">
                  <table className="w-full text-sm" data-testid="loans-table">
                    <thead className="bg-surface-elevated text-left text-xs text-text-secondary">
                      <tr>
                        {["ID", "Employee", "Type", "Principal", "EMI", "Outstanding", "Status", ""].map((h) => (
                          <th key={h} className="px-3 py-2 font-medium">
                            {h}
                          </th>
                        ))}
                      </tr>
                    </thead>
                    <tbody>
                      {rows.map((l) => (
                        <tr key={l.id} data-testid="loan-row" data-status={l.status} className="border-t border-border">
                          <td className="whitespace-nowrap px-3 py-2 font-mono text-xs">
                            <button className="hover:underline" onClick={() => setOpenId(l.id)}>
                              {loanRef(l, thisYear)}
                            </button>
                          </td>
                          <td className="px-3 py-2">{borrower(l)}</td>
                          <td className="px-3 py-2">{kindLabel(l.kind)}</td>
                          <td className="px-3 py-2 tabular-nums">{inr(l.principal)}</td>
                          <td className="px-3 py-2 tabular-nums">{inr(l.emiAmount)}</td>
                          <td className="px-3 py-2 tabular-nums">{inr(l.outstanding)}</td>
                          <td className="px-3 py-2">
                            <StatusBadge status={l.status} label={statusLabel(l.status)} />
                          </td>
                          <td className="px-3 py-2">
                            <RowMenu label={`Actions for ${loanRef(l, thisYear)}`} items={[{ label: "View details", onSelect: () => setOpenId(l.id) }]} />
                          </td>
                        </tr>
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
            </div>
            {open && (
              <LoanPanel
                key={open.id}
                loan={open}
                reference={loanRef(open, thisYear)}
                today={today}
                manage={manage}
                self={self}
                ops={ops}
                onClose={() => setOpenId(null)}
              />
            )}
          </div>
          <div className="grid gap-4 lg:grid-cols-3">
            {charts.byKind.length ? (
              <Ring
                title="Loan Type Distribution"
                values={charts.byKind}
                centre={inr(charts.principal)}
                centreLabel="Total principal"
                legendValue={(v) => inr(v)}
              />
            ) : (
              <Empty title="Loan Type Distribution" text="No active loans to analyse." />
            )}
            {charts.principal > 0 ? (
              <Ring
                title="Repayment Status"
                values={[
                  ["Repaid", charts.repaid],
                  ["Outstanding", charts.outstanding],
                ]}
                centre={`${charts.percent}%`}
                centreLabel="Repaid"
                legendValue={(v) => inr(v)}
              />
            ) : (
              <Empty title="Repayment Status" text="No principal outstanding." />
            )}
            <section className="rounded-xl border border-border bg-surface p-4">
              <div className="mb-2 flex items-center">
                <h2 className="flex-1 text-sm font-semibold">Upcoming Installments (Next 3 Months)</h2>
                <Button size="sm" variant="ghost" onClick={() => setTab("installments")}>
                  View All
                </Button>
              </div>
              {up.length === 0 ? (
                <p className="text-sm text-text-muted">No installments due in the next 90 days.</p>
              ) : (
                <ul className="space-y-1 text-sm">
                  {up.slice(0, 6).map((i) => (
                    <li key={i.id} className="flex justify-between">
                      <span>
                        {formatDate(i.dueDate)} · {borrower(i.loan)}
                      </span>
                      <span className="tabular-nums">{inr(i.amount)}</span>
                    </li>
                  ))}
                </ul>
              )}
            </section>
          </div>
        </div>
      )}
      {tab === "installments" && (
        <section className="space-y-2">
          <h3 className="font-medium">Upcoming Installments — next 90 days</h3>
          {up.length === 0 ? (
            <p className="text-sm text-text-muted">No installments due in the next 90 days.</p>
          ) : (
            <table className="w-full text-sm" data-testid="upcoming-table">
              <thead className="text-left text-xs text-text-muted">
                <tr>
                  {["Due Date", "Employee", "Loan", "EMI #", "Amount", "Principal / Interest", "Status"].map((h) => (
                    <th key={h} className="px-3 py-2 font-medium">
                      {h}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {up.map((i) => (
                  <tr key={i.id} className="border-t border-border">
                    <td className="px-3 py-2">{formatDate(i.dueDate)}</td>
                    <td className="px-3 py-2">{borrower(i.loan)}</td>
                    <td className="whitespace-nowrap px-3 py-2 font-mono text-xs">{loanRef(i.loan, thisYear)}</td>
                    <td className="px-3 py-2">{i.sequence}</td>
                    <td className="px-3 py-2 tabular-nums">{inr(i.amount)}</td>
                    <td className="px-3 py-2 tabular-nums">
                      {inr(i.principalComponent)} / {inr(i.interestComponent)}
                    </td>
                    <td className="px-3 py-2">{installmentLabel(i, today)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
        </section>
      )}
      {tab === "disbursements" && (
        <section className="space-y-2">
          <h3 className="font-medium">Disbursements ({disbursements(all).length})</h3>
          {disbursements(all).length === 0 ? (
            <p className="text-sm text-text-muted">No approved or disbursed loans yet.</p>
          ) : (
            <ul className="space-y-1 text-sm">
              {disbursements(all).map((l) => (
                <li key={l.id} data-testid="disbursement" className="flex items-center gap-3 rounded border border-border px-3 py-2">
                  <span className="font-mono text-xs">{loanRef(l, thisYear)}</span>
                  <span className="flex-1">
                    {borrower(l)} · {kindLabel(l.kind)}
                  </span>
                  <span className="tabular-nums">{inr(l.principal)}</span>
                  <StatusBadge status={l.status} label={statusLabel(l.status)} />
                  {manage && l.status === "approved" && (
                    <Button size="sm" onClick={() => ops.disburse(l)}>
                      Disburse
                    </Button>
                  )}
                </li>
              ))}
            </ul>
          )}
        </section>
      )}
      {tab === "policies" && (
        <EmptyState
          title="No loan policies configured"
          description="Loan requests are reviewed individually — EMIs are deducted automatically from payroll once disbursed."
        />
      )}
      {dialog?.kind === "request" && <RequestDialog manage={manage} onClose={() => setDialog(null)} onDone={() => void refreshLoans(qc)} />}
      {dialog?.kind === "payment" && (
        <PaymentDialog loan={dialog.loan} reference={loanRef(dialog.loan, thisYear)} onClose={() => setDialog(null)} onDone={() => void refreshLoans(qc)} />
      )}
    </div>
  );
}

type Ops = Record<"approve" | "reject" | "disburse" | "settle" | "cancel" | "pay", (l: Loan) => void>;

function LoanPanel({
  loan: l,
  reference,
  today,
  manage,
  self,
  ops,
  onClose,
}: {
  loan: Loan;
  reference: string;
  today: string;
  manage: boolean;
  self: string | null;
  ops: Ops;
  onClose(): void;
}) {
  const [tab, setTab] = useState<"details" | "installments" | "payments" | "history">("details");
  const a = loanActions(l, manage, self);
  const inst = [...(l.installments ?? [])].sort((x, y) => x.sequence - y.sequence);
  const pays = l.payments ?? [];
  const items = [
    ...(a.approve ? [{ label: "Approve & schedule", onSelect: () => ops.approve(l) }] : []),
    ...(a.reject ? [{ label: "Reject", onSelect: () => ops.reject(l) }] : []),
    ...(a.disburse ? [{ label: "Disburse", onSelect: () => ops.disburse(l) }] : []),
    ...(a.recordPayment ? [{ label: "Record payment", onSelect: () => ops.pay(l) }] : []),
    ...(a.settle ? [{ label: "Settle early", onSelect: () => ops.settle(l) }] : []),
    ...(a.cancel ? [{ label: "Cancel loan", onSelect: () => ops.cancel(l) }] : []),
  ];
  const first = firstEmiDate(inst);
  const rows: Array<[string, string]> = [
    ["Type", kindLabel(l.kind)],
    ["Principal Amount", inr(l.principal)],
    ["Interest Rate", `${l.interestRate}% per annum`],
    ["Tenure", `${l.tenureMonths} months`],
    ["Monthly EMI", inr(l.emiAmount)],
    ["Disbursal Amount", inr(l.principal)],
    ["Disbursement Date", l.disbursedAt ? formatDate(l.disbursedAt) : "—"],
    ["First EMI Date", first ? formatDate(first) : "—"],
    ["Outstanding Amount", `${inr(l.outstanding)} ${paidLine(inst)}`],
    ["Reason", l.reason || "—"],
    ["Status", statusLabel(l.status)],
    ["Created On", formatDate(l.createdAt)],
    ["Last Updated", formatDate(l.updatedAt)],
  ];
  return (
    <SidePanel testId="loan-panel" record={l.id}>
      <div className="flex items-center gap-2">
        <span className="font-mono text-xs">{reference}</span>
        <StatusBadge status={l.status} label={statusLabel(l.status)} />
        <span className="flex-1" />
        {a.disburse && (
          <Button size="sm" onClick={() => ops.disburse(l)}>
            Disburse
          </Button>
        )}
        {items.length > 0 && <RowMenu label="Actions" items={items} />}
        <Button size="sm" variant="ghost" aria-label="Close panel" onClick={onClose}>
          ✕
        </Button>
      </div>
      <SectionTabs
        label="Loan sections"
        value={tab}
        onChange={setTab}
        tabs={[
          ["details", "Details"],
          ["installments", `Installments (${inst.length})`],
          ["payments", `Payments (${pays.length})`],
          ["history", "History"],
        ]}
      />
      {tab === "details" && (
        <dl data-testid="loan-details">
          {rows.map(([k, v]) => (
            <div key={k} className="grid grid-cols-[9rem_1fr] gap-2 py-0.5">
              <dt className="text-text-muted">{k}</dt>
              <dd>{v}</dd>
            </div>
          ))}
        </dl>
      )}
      {tab === "installments" &&
        (inst.length === 0 ? (
          <p className="text-text-muted">No repayment schedule yet — it is generated on approval.</p>
        ) : (
          <table className="w-full" data-testid="installments">
            <thead className="text-left text-xs text-text-muted">
              <tr>
                <th>#</th>
                <th>Due</th>
                <th>Amount</th>
                <th>Status</th>
              </tr>
            </thead>
            <tbody>
              {inst.map((i) => (
                <tr key={i.id} data-testid="installment" data-status={i.status}>
                  <td>{i.sequence}</td>
                  <td>{formatDate(i.dueDate)}</td>
                  <td className="tabular-nums">{inr(i.amount)}</td>
                  <td>{installmentLabel(i, today)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        ))}
      {tab === "payments" &&
        (pays.length === 0 ? (
          <p className="text-text-muted">No payments recorded on this loan.</p>
        ) : (
          <ul className="space-y-1" data-testid="payments">
            {pays.map((p) => (
              <li key={p.id}>
                <span className="capitalize">{p.kind}</span> · {inr(p.amount)}
                <span className="block text-xs text-text-muted">
                  via {p.method}
                  {p.reference ? ` · ${p.reference}` : ""} · {formatDateTime(p.createdAt)}
                </span>
              </li>
            ))}
          </ul>
        ))}
      {tab === "history" && (
        <ul className="space-y-1" data-testid="loan-history">
          {history(l).map((x, i) => (
            <li key={i} className="flex justify-between gap-2">
              <span>{x.text}</span>
              <span className="text-xs text-text-muted">{formatDateTime(x.at)}</span>
            </li>
          ))}
        </ul>
      )}
    </SidePanel>
  );
}

function Empty({ title, text }: { title: string; text: string }) {
  return (
    <section className="rounded-xl border border-border bg-surface p-4">
      <h2 className="mb-2 text-sm font-semibold">{title}</h2>
      <p className="text-sm text-text-muted">{text}</p>
    </section>
  );
}

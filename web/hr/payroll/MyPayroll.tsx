// "My Payroll": the employee's own payslips by year, the cards, the salary breakup of the newest
// payslip, tax and investment proofs, reimbursement claims and the payment history.
import { formatDate } from "@/ui/dates";
import { useEffect, useMemo, useRef, useState } from "react";
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { saveFile, downloadStoredFile } from "@/desktop/save-file";
import { uploadFile } from "@/desktop/upload";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { formatCompactMoney, formatMoney } from "../kit/money";
import { useOrg } from "../kit/time-api";
import { HrError, StatCard, StatusBadge, useMyEmployee } from "../kit/ui";
import {
  createPayrollTaxDocument,
  createReimbursement,
  downloadPayslipPdf,
  getPayrollPeriods,
  getPayrollTaxDocuments,
  getPayslips,
  getReimbursements,
  PAY_STALE_MS,
  payKeys,
} from "./api";
import { amounts, dayCounts, deductionRows, deductionsByNet, earningRows, type Payslip } from "./figures";
import { annualBars, dated, financialYear, nextPayout, ownPayslips, slipReference, yearTotals, years } from "./mine";
import { payslipFileName } from "./rules";

const TABS = ["Payslips", "Salary Breakup", "Tax & Investments", "Reimbursements", "Payment History"] as const;
type Tab = (typeof TABS)[number];
const TAX_CATEGORIES = [
  ["investment_proof", "Investment proof"],
  ["rent_receipt", "Rent receipt"],
  ["form_16", "Form 16"],
  ["other", "Other"],
] as const;
const CLAIM_CATEGORIES = ["travel", "meals", "internet", "medical", "other"];
const money = (v: number | null | undefined, currency?: string | null) => (v === null || v === undefined ? "—" : formatMoney(v, currency));
const today = () => new Date().toISOString().slice(0, 10);

export default function MyPayroll() {
  const org = useOrg();
  const rights = {
    process: usePermission("hrms.payroll.process"),
    manage: usePermission("hrms.payroll.manage"),
    export: usePermission("hrms.payroll.export"),
  };
  const me = useMyEmployee();
  const selfId = me.data?.id ?? null;
  // Asked without the view right too: the service answers an employee with his own payslips' periods,
  // which give each payslip its name and end date.
  const periods = useQuery({ queryKey: payKeys.periods(org), queryFn: getPayrollPeriods, staleTime: PAY_STALE_MS.periods });
  const slips = useQuery({
    queryKey: payKeys.payslips(org, { employeeId: selfId }),
    queryFn: () => getPayslips({ employeeId: selfId }),
    staleTime: PAY_STALE_MS.payslips,
    enabled: !me.isLoading,
  });
  const staff = rights.manage || rights.process || rights.export;
  const all = useMemo(
    () => dated(ownPayslips(slips.data ?? [], selfId, { view: true, manage: staff, process: staff, export: staff }), periods.data ?? []),
    [slips.data, periods.data, selfId, staff],
  );
  const thisYear = new Date().getFullYear();
  const yearList = years(all, thisYear);
  const [year, setYear] = useState<number | null>(null);
  const shownYear = year ?? yearList[0]!;
  const ofYear = all.filter((d) => Number(d.date.slice(0, 4)) === shownYear);
  const newest = ofYear[0]?.slip;
  const [tab, setTab] = useState<Tab>("Payslips");
  const payout = nextPayout(periods.data ?? [], today(), Date.now());

  if (slips.isError) return <HrError error={slips.error} onRetry={() => void slips.refetch()} />;
  const nw = newest ? amounts(newest) : null;
  return (
    <div className="space-y-6 text-text" data-testid="my-payroll">
      <div className="flex items-center gap-3">
        <label className="text-sm text-text-secondary" htmlFor="payroll-year">
          Year
        </label>
        <select
          id="payroll-year"
          className="rounded border border-border bg-surface px-2 py-1 text-sm"
          value={shownYear}
          onChange={(e) => setYear(Number(e.target.value))}
        >
          {yearList.map((y) => (
            <option key={y} value={y}>
              {y}
            </option>
          ))}
        </select>
      </div>
      <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        <StatCard label="Monthly Gross" value={money(nw?.gross, newest?.currency)} testId="card-gross" />
        <StatCard label="Monthly Net (Take Home)" value={money(nw?.net, newest?.currency)} testId="card-net" />
        <StatCard label="Total Deductions" value={money(newest ? deductionsByNet(newest) : null, newest?.currency)} testId="card-deductions" />
        <StatCard label="Next Payout" value={formatDate(payout.date)} testId="card-payout">
          <div className="text-xs text-text-secondary">In {payout.inDays} days</div>
        </StatCard>
      </div>
      <div className="grid gap-4 lg:grid-cols-3">
        <AnnualOverview list={all} year={shownYear} />
        <RecentPayments list={all} />
      </div>
      <div role="tablist" className="flex gap-2 border-b border-border">
        {TABS.map((t) => (
          <button
            key={t}
            role="tab"
            aria-selected={tab === t}
            className={`px-3 py-2 text-sm ${tab === t ? "border-b-2 border-primary font-medium" : "text-text-secondary"}`}
            onClick={() => setTab(t)}
          >
            {t}
          </button>
        ))}
      </div>
      {tab === "Payslips" && <PayslipList list={ofYear} loading={slips.isLoading} />}
      {tab === "Salary Breakup" && <Breakup slip={newest} />}
      {tab === "Tax & Investments" && <TaxTab year={shownYear} totals={yearTotals(all, shownYear)} org={org} />}
      {tab === "Reimbursements" && <ReimbursementTab org={org} selfId={selfId} />}
      {tab === "Payment History" && <History list={ofYear} />}
      <p className="text-xs text-text-muted">Your payroll information is securely managed by HRMS.</p>
    </div>
  );
}

function AnnualOverview({ list, year }: { list: ReturnType<typeof dated>; year: number }) {
  const bars = annualBars(list, year);
  const top = Math.max(1, ...bars.map((b) => b.gross));
  const empty = bars.every((b) => b.gross === 0 && b.net === 0);
  return (
    <section className="rounded-xl border border-border bg-surface p-4 lg:col-span-2" data-testid="annual-overview">
      <h2 className="mb-3 text-sm font-semibold">Annual Salary Overview</h2>
      {empty ? (
        <p className="text-sm text-text-secondary">No salary data for {year}.</p>
      ) : (
        <div className="flex gap-2">
          <div className="flex h-40 flex-col justify-between text-right text-xs text-text-secondary" aria-hidden>
            {[100, 75, 50, 25, 0].map((m) => (
              <span key={m}>{formatCompactMoney((top * m) / 100)}</span>
            ))}
          </div>
          <div className="flex flex-1 flex-col">
            <div className="flex h-40 items-end gap-1 border-b border-border" role="img" aria-label={`Gross and net pay by month, ${year}`}>
              {bars.map((b) => (
                <div
                  key={b.month}
                  className="flex h-full flex-1 items-end justify-center gap-0.5"
                  data-testid="month-bar"
                  data-gross={b.gross}
                  data-net={b.net}
                >
                  <div className="w-2 rounded-t bg-primary" style={{ height: `${(b.gross / top) * 100}%` }} title={`Gross ${formatMoney(b.gross)}`} />
                  <div className="w-2 rounded-t bg-badge-success" style={{ height: `${(b.net / top) * 100}%` }} title={`Net ${formatMoney(b.net)}`} />
                </div>
              ))}
            </div>
            <div className="flex gap-1 pt-1 text-xs text-text-secondary">
              {bars.map((b) => (
                <span key={b.month} className="flex-1 text-center">
                  {b.month}
                </span>
              ))}
            </div>
            <div className="mt-2 flex gap-4 text-xs text-text-secondary">
              <span className="flex items-center gap-1">
                <span className="inline-block h-2.5 w-2.5 rounded-full bg-primary" /> Gross
              </span>
              <span className="flex items-center gap-1">
                <span className="inline-block h-2.5 w-2.5 rounded-full bg-badge-success" /> Net
              </span>
            </div>
          </div>
        </div>
      )}
    </section>
  );
}

function RecentPayments({ list }: { list: ReturnType<typeof dated> }) {
  return (
    <section className="rounded-xl border border-border bg-surface p-4" data-testid="recent-payments">
      <h2 className="mb-3 text-sm font-semibold">Recent Payments</h2>
      {list.length === 0 ? (
        <p className="text-sm text-text-secondary">No payslips yet</p>
      ) : (
        <ul className="space-y-2 text-sm">
          {list.slice(0, 3).map((d) => (
            <li key={d.slip.id} className="flex items-center gap-2" data-testid="recent-payment">
              <div className="flex-1">
                <div className="font-medium tabular-nums">{money(amounts(d.slip).net, d.slip.currency)}</div>
                <div className="text-xs text-text-secondary">
                  {d.period ? formatDate(d.period.endDate) : "—"} · <span className="font-mono">{slipReference(d.slip.id)}</span>
                </div>
              </div>
              <StatusBadge status={d.slip.status} />
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

function PayslipList({ list, loading }: { list: ReturnType<typeof dated>; loading: boolean }) {
  const [busy, setBusy] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const show = (text: string) => {
    setNotice(text);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setNotice(null), 3000);
  };
  const download = async (slip: Payslip, label: string) => {
    setBusy(slip.id);
    try {
      const blob = await downloadPayslipPdf(slip.id);
      const saved = await saveFile(blob, payslipFileName(label));
      if (saved) show(`${label} payslip downloaded.`);
    } catch {
      show("Couldn't download that payslip. Try again.");
    } finally {
      setBusy(null);
    }
  };
  if (loading) return <p className="text-sm text-text-secondary">Loading…</p>;
  if (!list.length)
    return (
      <div className="py-8 text-center">
        <p className="font-medium">No payslips yet</p>
        <p className="text-sm text-text-secondary">Payslips appear here after a payroll run is processed.</p>
      </div>
    );
  return (
    <div className="space-y-2">
      {notice && (
        <p role="status" className="text-sm" data-testid="payslip-notice">
          {notice}
        </p>
      )}
      {list.map(({ slip, label }) => {
        const a = amounts(slip);
        return (
          <div key={slip.id} data-testid="payslip-row" className="flex items-center gap-4 rounded border border-border bg-surface p-3">
            <div className="flex-1">
              <div className="font-medium">{label}</div>
              <div className="text-xs text-text-secondary">Gross {money(a.gross, slip.currency)}</div>
            </div>
            <div className="tabular-nums">{money(a.net, slip.currency)}</div>
            <StatusBadge status={slip.status} />
            <Button size="sm" variant="secondary" disabled={busy === slip.id} onClick={() => void download(slip, label)}>
              {busy === slip.id ? "Preparing…" : "Download"}
            </Button>
          </div>
        );
      })}
    </div>
  );
}

function Breakup({ slip }: { slip: Payslip | undefined }) {
  if (!slip)
    return (
      <div className="py-8 text-center">
        <p className="font-medium">No salary data</p>
        <p className="text-sm text-text-secondary">Your salary breakup appears once a payslip is generated.</p>
      </div>
    );
  const a = amounts(slip);
  const days = dayCounts(slip);
  const deductions = deductionsByNet(slip);
  return (
    <div className="grid gap-4 md:grid-cols-2" data-testid="breakup">
      <section className="rounded border border-border bg-surface p-4">
        <h3 className="font-medium">Earnings</h3>
        <p className="mb-2 text-xs text-text-secondary">Monthly salary components</p>
        {earningRows(slip).map((r) => (
          <div key={r.key} className="flex justify-between py-1 text-sm">
            <span>{r.label}</span>
            <span className="tabular-nums">{money(r.amount, slip.currency)}</span>
          </div>
        ))}
        <div className="flex justify-between border-t border-border pt-2 font-medium" data-testid="total-gross">
          <span>Total Gross</span>
          <span>{money(a.gross, slip.currency)}</span>
        </div>
      </section>
      <section className="rounded border border-border bg-surface p-4">
        <h3 className="mb-2 font-medium">Deductions</h3>
        {deductionRows(slip).map((r) => (
          <div key={r.key} className="flex justify-between py-1 text-sm">
            <span>{r.label}</span>
            <span className="tabular-nums">{money(r.amount, slip.currency)}</span>
          </div>
        ))}
        <div className="flex justify-between border-t border-border pt-2 font-medium" data-testid="total-deductions">
          <span>Total Deductions</span>
          <span>{money(deductions, slip.currency)}</span>
        </div>
        {days.length > 0 && (
          <div className="mt-4">
            <h3 className="mb-1 font-medium">Working Days</h3>
            {days.map((d) => (
              <div key={d.label} className="flex justify-between text-sm">
                <span>{d.label}</span>
                <span>{d.value}</span>
              </div>
            ))}
          </div>
        )}
        <div className="mt-4 flex justify-between font-semibold" data-testid="take-home">
          <span>Monthly Take Home</span>
          <span>{money(a.net, slip.currency)}</span>
        </div>
      </section>
    </div>
  );
}

function TaxTab({ year, totals, org }: { year: number; totals: { gross: number; deductions: number }; org: string | null }) {
  const qc = useQueryClient();
  const docs = useQuery({ queryKey: payKeys.taxDocuments(org), queryFn: getPayrollTaxDocuments });
  const [category, setCategory] = useState("investment_proof");
  const [declared, setDeclared] = useState("");
  const [file, setFile] = useState<File | null>(null);
  const [error, setError] = useState<string | null>(null);
  const upload = useMutation({
    meta: { suppressErrorToast: true },
    mutationFn: async () => {
      const rec = await uploadFile(file!);
      const body: Record<string, unknown> = { financialYear: financialYear(year), category, fileId: rec.id, name: file!.name };
      if (declared.trim()) body.declaredAmount = Number(declared);
      return createPayrollTaxDocument(body);
    },
    onSuccess: () => {
      setFile(null);
      setDeclared("");
      setError(null);
      void qc.invalidateQueries({ queryKey: payKeys.taxDocuments(org) });
    },
    onError: (e) => setError(errorMessage(e, "Couldn't upload the proof.")),
  });
  return (
    <div className="space-y-4">
      <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        <StatCard label={`Gross Income (${year})`} value={money(totals.gross)} />
        <StatCard label={`Deductions (${year})`} value={money(totals.deductions)} />
        <StatCard label="Tax Regime" value="—" />
        <StatCard label="TDS Paid" value="—" />
      </div>
      <div className="flex flex-wrap items-end gap-2">
        <label className="text-sm">
          Category
          <select
            aria-label="Category"
            className="ml-2 rounded border border-border bg-surface px-2 py-1"
            value={category}
            onChange={(e) => setCategory(e.target.value)}
          >
            {TAX_CATEGORIES.map(([v, l]) => (
              <option key={v} value={v}>
                {l}
              </option>
            ))}
          </select>
        </label>
        <input
          aria-label="Declared amount"
          type="number"
          min={0}
          className="w-36 rounded border border-border bg-surface px-2 py-1 text-sm"
          placeholder="Declared amount"
          value={declared}
          onChange={(e) => setDeclared(e.target.value)}
        />
        <input aria-label="Proof file" type="file" className="text-sm" onChange={(e) => setFile(e.target.files?.[0] ?? null)} />
        <Button size="sm" disabled={!file || upload.isPending} onClick={() => upload.mutate()}>
          Upload proof
        </Button>
      </div>
      {error && <p className="text-sm text-error-text">{error}</p>}
      {docs.data?.length ? (
        docs.data.map((d) => (
          <div key={d.id} data-testid="tax-document" className="flex items-center gap-3 rounded border border-border bg-surface p-2 text-sm">
            <button className="flex-1 text-left underline" onClick={() => void downloadStoredFile(d.fileId, d.name)}>
              {d.name}
            </button>
            <span>{d.financialYear}</span>
            <StatusBadge status={d.status} />
          </div>
        ))
      ) : (
        <div className="py-6 text-center">
          <p className="font-medium">No tax documents yet</p>
          <p className="text-sm text-text-secondary">Upload tax declarations and investment proofs for payroll review.</p>
        </div>
      )}
    </div>
  );
}

function ReimbursementTab({ org, selfId }: { org: string | null; selfId: string | null }) {
  const qc = useQueryClient();
  const list = useQuery({ queryKey: payKeys.reimbursements(org, null), queryFn: () => getReimbursements() });
  const [category, setCategory] = useState("travel");
  const [date, setDate] = useState(today());
  const [description, setDescription] = useState("");
  const [amount, setAmount] = useState("");
  const [file, setFile] = useState<File | null>(null);
  const [error, setError] = useState<string | null>(null);
  const submit = useMutation({
    meta: { suppressErrorToast: true },
    mutationFn: async () => {
      const receiptFileId = file ? (await uploadFile(file)).id : undefined;
      return createReimbursement({
        category,
        description: description.trim(),
        amount: Number(amount),
        currency: "INR",
        expenseDate: date,
        ...(receiptFileId ? { receiptFileId } : {}),
      });
    },
    onSuccess: () => {
      setDescription("");
      setAmount("");
      setFile(null);
      setError(null);
      void qc.invalidateQueries({ queryKey: payKeys.reimbursements(org, null) });
    },
    onError: (e) => setError(errorMessage(e, "Couldn't submit the claim.")),
  });
  const ready = !!description.trim() && Number(amount) >= 0.01 && !!date && !!selfId;
  return (
    <div className="space-y-4">
      <div className="flex flex-wrap items-end gap-2">
        <select
          aria-label="Claim category"
          className="rounded border border-border bg-surface px-2 py-1 text-sm"
          value={category}
          onChange={(e) => setCategory(e.target.value)}
        >
          {CLAIM_CATEGORIES.map((c) => (
            <option key={c} value={c}>
              {c}
            </option>
          ))}
        </select>
        <input
          aria-label="Expense date"
          type="date"
          className="rounded border border-border bg-surface px-2 py-1 text-sm"
          value={date}
          onChange={(e) => setDate(e.target.value)}
        />
        <input
          aria-label="Description"
          className="flex-1 rounded border border-border bg-surface px-2 py-1 text-sm"
          placeholder="Description"
          value={description}
          onChange={(e) => setDescription(e.target.value)}
        />
        <input
          aria-label="Amount (INR)"
          type="number"
          min={0.01}
          step={0.01}
          className="w-32 rounded border border-border bg-surface px-2 py-1 text-sm"
          placeholder="Amount"
          value={amount}
          onChange={(e) => setAmount(e.target.value)}
        />
        <input aria-label="Receipt" type="file" className="text-sm" onChange={(e) => setFile(e.target.files?.[0] ?? null)} />
        <Button size="sm" disabled={!ready || submit.isPending} onClick={() => submit.mutate()}>
          Submit claim
        </Button>
      </div>
      {error && <p className="text-sm text-error-text">{error}</p>}
      {list.data?.length ? (
        list.data.map((r) => (
          <div key={r.id} data-testid="reimbursement" className="flex items-center gap-3 rounded border border-border bg-surface p-2 text-sm">
            <span className="w-20 capitalize">{r.category}</span>
            <span className="flex-1">{r.description}</span>
            <span>{r.expenseDate}</span>
            <span className="tabular-nums">{money(r.amount, r.currency)}</span>
            <StatusBadge status={r.status} />
          </div>
        ))
      ) : (
        <div className="py-6 text-center">
          <p className="font-medium">No reimbursements</p>
          <p className="text-sm text-text-secondary">Your submitted expense claims will appear here.</p>
        </div>
      )}
    </div>
  );
}

function History({ list }: { list: ReturnType<typeof dated> }) {
  const [q, setQ] = useState("");
  const needle = q.trim().toLowerCase();
  const shown = list.filter((d) => !needle || [d.label, d.slip.id, d.slip.status].some((s) => s.toLowerCase().includes(needle)));
  return (
    <div className="space-y-2">
      <input
        aria-label="Search payments"
        className="w-64 rounded border border-border bg-surface px-2 py-1 text-sm"
        placeholder="Search payments…"
        value={q}
        onChange={(e) => setQ(e.target.value)}
      />
      {shown.length ? (
        shown.map((d) => (
          <div key={d.slip.id} className="flex gap-3 rounded border border-border bg-surface p-2 text-sm" data-testid="payment">
            <span className="flex-1">{d.label}</span>
            <span>{d.period ? formatDate(d.period.endDate) : "—"}</span>
            <span className="tabular-nums">{money(amounts(d.slip).net, d.slip.currency)}</span>
            <span className="font-mono text-xs">{slipReference(d.slip.id)}</span>
            <StatusBadge status={d.slip.status} />
          </div>
        ))
      ) : (
        <p className="text-sm text-text-secondary">No payments match your search.</p>
      )}
    </div>
  );
}

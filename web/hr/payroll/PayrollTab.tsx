// The HR hub's payroll tab: the lifecycle note, each period with its summary and the actions its status
// offers, and the payroll policy (India) with its editor, which refuses to send slabs that would tax
// everyone wrongly.
import { useState } from "react";
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest, downloadBinary } from "@/api/client";
import { errorMessage } from "@/api/errors";
import { saveFile } from "@/desktop/save-file";
import { usePermission } from "@/shell/member-context";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { formatMoney } from "../kit/money";
import { useOrg } from "../kit/time-api";
import { HrError, StatusBadge } from "../kit/ui";
import { getPayrollPeriods, getPayrollPolicy, getPayrollSummary, PAY_STALE_MS, payKeys } from "./api";
import {
  AMOUNT_KEYS,
  bankAdviceName,
  hubActions,
  hubCsvName,
  periodLabel,
  policyProblem,
  RATE_KEYS,
  ratePercent,
  slabText,
  type HubAction,
  type Policy,
} from "./rules";

const CALLS: Partial<Record<HubAction, string>> = {
  Process: "process",
  "HR review": "hr-review",
  "Finance review": "finance-review",
  Approve: "approve",
  "Mark paid": "mark-paid",
  Lock: "lock",
};
const LABELS: Record<string, string> = {
  employeePfRate: "Employee PF rate",
  employerPfRate: "Employer PF rate",
  employeeEsiRate: "Employee ESI rate",
  employerEsiRate: "Employer ESI rate",
  cessRate: "Cess rate",
  pfMonthlyWageCeiling: "PF monthly wage ceiling",
  esiMonthlyGrossCeiling: "ESI monthly gross ceiling",
  standardDeductionAnnual: "Standard deduction (annual)",
  rebateTaxableIncomeLimit: "Rebate taxable income limit",
  rebateMaximum: "Rebate maximum",
};
const inr = (v: number) => formatMoney(v, "INR");

export default function PayrollTab() {
  const org = useOrg();
  const qc = useQueryClient();
  const manage = usePermission("hrms.payroll.manage");
  const periods = useQuery({ queryKey: payKeys.periods(org), queryFn: getPayrollPeriods, staleTime: PAY_STALE_MS.periods });
  const summary = useQuery({ queryKey: payKeys.summary(org), queryFn: getPayrollSummary, staleTime: PAY_STALE_MS.summary });
  const refresh = () => void qc.invalidateQueries({ queryKey: ["hrms"] });
  const act = useMutation({
    mutationFn: async ({ id, action }: { id: string; action: HubAction }) => {
      if (action === "CSV" || action === "Bank advice") {
        const path = action === "CSV" ? "export" : "bank-advice";
        const blob = await downloadBinary(`/hrms/payroll/periods/${encodeURIComponent(id)}/${path}`, action, { Accept: "text/csv" });
        await saveFile(blob, action === "CSV" ? hubCsvName(id) : bankAdviceName(id));
        return;
      }
      await apiRequest(`/hrms/payroll/periods/${encodeURIComponent(id)}/${CALLS[action]}`, { method: "POST", body: {} });
    },
    onSuccess: (_, v) => {
      if (v.action !== "CSV" && v.action !== "Bank advice") refresh();
    },
    onError: (e) => toast.error(errorMessage(e, "The payroll action failed — please try again.")),
  });

  if (periods.isError) return <HrError error={periods.error} onRetry={() => void periods.refetch()} />;
  return (
    <div className="space-y-6 text-text" data-testid="payroll-tab">
      <p className="text-sm text-text-secondary">Lifecycle: draft → process → review → approve → pay → lock. Locked periods are immutable.</p>
      {(periods.data ?? []).length === 0 && !periods.isLoading && (
        <div className="py-6 text-center">
          <p className="font-medium">No payroll periods</p>
          <p className="text-sm text-text-secondary">{manage ? "Create a period to start running payroll." : "Payroll periods will appear here."}</p>
        </div>
      )}
      <div className="space-y-2">
        {(periods.data ?? []).map((p) => {
          const row = summary.data?.find((s) => s.periodId === p.id);
          return (
            <div
              key={p.id}
              data-testid="payroll-period"
              data-status={p.status}
              className="flex flex-wrap items-center gap-3 rounded border border-border bg-surface p-3 text-sm"
            >
              <span className="w-40 font-medium">{periodLabel(p)}</span>
              <StatusBadge status={p.status} />
              <span className="text-text-secondary">
                {row?.headcount ?? 0} · Gross {inr(row?.grossTotal ?? 0)} · Net {inr(row?.netTotal ?? 0)}
              </span>
              <span className="ml-auto flex flex-wrap gap-1">
                {hubActions(p.status, manage).map((a) => (
                  <Button key={a} size="sm" variant="secondary" disabled={act.isPending} onClick={() => act.mutate({ id: p.id, action: a })}>
                    {a}
                  </Button>
                ))}
              </span>
            </div>
          );
        })}
      </div>
      <PolicySection manage={manage} org={org} />
    </div>
  );
}

function PolicySection({ manage, org }: { manage: boolean; org: string | null }) {
  const qc = useQueryClient();
  const policy = useQuery({ queryKey: ["hrms", "payroll-policy", org ?? "none"], queryFn: getPayrollPolicy });
  const [draft, setDraft] = useState<Policy | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const save = useMutation({
    mutationFn: (p: Policy) => apiRequest<Policy>("/hrms/payroll/policy", { method: "PATCH", body: p }),
    onSuccess: () => {
      setDraft(null);
      setProblem(null);
      void qc.invalidateQueries({ queryKey: ["hrms", "payroll-policy"] });
    },
    onError: (e) => setProblem(errorMessage(e, "Couldn't save the policy.")),
  });
  const p = policy.data;
  if (!p) return null;
  const submit = () => {
    if (!draft) return;
    // A policy the service would tax everyone wrongly with is never sent.
    const why = policyProblem(draft);
    if (why) return setProblem(why);
    save.mutate(draft);
  };
  const num = (v: string) => (v.trim() === "" ? NaN : Number(v));
  return (
    <section className="space-y-3 rounded border border-border bg-surface p-4" data-testid="payroll-policy">
      <div className="flex items-center justify-between">
        <h3 className="font-medium">Payroll policy (India)</h3>
        {manage && !draft && (
          <Button size="sm" variant="secondary" onClick={() => setDraft(structuredClone(p))}>
            Edit
          </Button>
        )}
      </div>
      {!draft ? (
        <div className="grid gap-1 text-sm md:grid-cols-2">
          {RATE_KEYS.map((k) => (
            <div key={k}>
              {LABELS[k]}: {ratePercent(p[k])}
            </div>
          ))}
          {AMOUNT_KEYS.map((k) => (
            <div key={k}>
              {LABELS[k]}: {inr(p[k])}
            </div>
          ))}
          <div className="col-span-full mt-2 font-medium">Tax slabs (new regime)</div>
          {p.taxSlabs.map((s, i) => (
            <div key={i} data-testid="slab">
              {slabText(s, inr)}
            </div>
          ))}
        </div>
      ) : (
        <div className="space-y-3 text-sm">
          <div className="grid gap-2 md:grid-cols-2">
            {RATE_KEYS.map((k) => (
              <label key={k} className="flex items-center justify-between gap-2">
                {LABELS[k]} (0–1)
                <input
                  type="number"
                  step={0.001}
                  className="w-32 rounded border border-border bg-surface px-2 py-1"
                  value={Number.isNaN(draft[k]) ? "" : draft[k]}
                  onChange={(e) => setDraft({ ...draft, [k]: num(e.target.value) })}
                />
              </label>
            ))}
            {AMOUNT_KEYS.map((k) => (
              <label key={k} className="flex items-center justify-between gap-2">
                {LABELS[k]}
                <input
                  type="number"
                  className="w-32 rounded border border-border bg-surface px-2 py-1"
                  value={Number.isNaN(draft[k]) ? "" : draft[k]}
                  onChange={(e) => setDraft({ ...draft, [k]: num(e.target.value) })}
                />
              </label>
            ))}
          </div>
          <div className="font-medium">Tax slabs (new regime)</div>
          {draft.taxSlabs.map((s, i) => {
            const set = (next: Partial<typeof s>) => setDraft({ ...draft, taxSlabs: draft.taxSlabs.map((x, j) => (j === i ? { ...x, ...next } : x)) });
            return (
              <div key={i} className="flex items-center gap-2" data-testid="slab-row">
                <input
                  aria-label={`Slab ${i + 1} up to`}
                  type="number"
                  placeholder="up to (blank = ∞)"
                  className="w-40 rounded border border-border bg-surface px-2 py-1"
                  value={s.upTo ?? ""}
                  onChange={(e) => set({ upTo: e.target.value.trim() === "" ? null : Number(e.target.value) })}
                />
                <input
                  aria-label={`Slab ${i + 1} rate`}
                  type="number"
                  step={0.001}
                  placeholder="rate"
                  className="w-24 rounded border border-border bg-surface px-2 py-1"
                  value={Number.isNaN(s.rate) ? "" : s.rate}
                  onChange={(e) => set({ rate: num(e.target.value) })}
                />
                <Button size="sm" variant="ghost" onClick={() => setDraft({ ...draft, taxSlabs: draft.taxSlabs.filter((_, j) => j !== i) })}>
                  Remove
                </Button>
              </div>
            );
          })}
          <Button size="sm" variant="secondary" onClick={() => setDraft({ ...draft, taxSlabs: [...draft.taxSlabs, { upTo: null, rate: 0 }] })}>
            Add slab
          </Button>
          {problem && (
            <p role="alert" className="text-red-700 dark:text-red-300">
              {problem}
            </p>
          )}
          <div className="flex gap-2">
            <Button size="sm" disabled={save.isPending} onClick={submit}>
              Save policy
            </Button>
            <Button
              size="sm"
              variant="ghost"
              onClick={() => {
                setDraft(null);
                setProblem(null);
              }}
            >
              Cancel
            </Button>
          </div>
        </div>
      )}
    </section>
  );
}

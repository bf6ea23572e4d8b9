// "Payroll policy (India)": the statutory rates, ceilings and tax slabs the service computes pay with,
// read as percentages and INR, and an editor that refuses to send slabs or rates that would tax
// everyone wrongly.
import { useState } from "react";
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { Button } from "@/ui/button";
import { formatMoney } from "../kit/money";
import { getPayrollPolicy, payKeys, updatePayrollPolicy } from "./api";
import { AMOUNT_KEYS, policyProblem, RATE_KEYS, ratePercent, slabText, type Policy } from "./rules";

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

export function PolicySection({ manage, org }: { manage: boolean; org: string | null }) {
  const qc = useQueryClient();
  const policy = useQuery({ queryKey: payKeys.policy(org), queryFn: getPayrollPolicy });
  const [draft, setDraft] = useState<Policy | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const save = useMutation({
    meta: { suppressErrorToast: true },
    mutationFn: updatePayrollPolicy,
    onSuccess: () => {
      setDraft(null);
      setProblem(null);
      void qc.invalidateQueries({ queryKey: payKeys.policy(org) });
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
            <p role="alert" className="text-error-text">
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

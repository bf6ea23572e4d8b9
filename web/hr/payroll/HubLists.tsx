// The hub tab's lists beside the periods: one-off adjustments folded into the next run (cancellable
// while pending) with their form, and payroll reimbursement claims with their review.
import { useState } from "react";
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { formatMoney } from "../kit/money";
import { fullName } from "../kit/records";
import { useOrg } from "../kit/time-api";
import { HrError, StatusBadge } from "../kit/ui";
import {
  cancelPayrollAdjustment,
  createPayrollAdjustment,
  getPayrollAdjustments,
  getReimbursements,
  payKeys,
  reviewReimbursement,
  type Adjustment,
} from "./api";
import { useActiveEmployees } from "./actions";
import { periodLabel, type Period } from "./rules";

const field = "w-full rounded border border-border bg-surface px-2 py-1";

/** Where an adjustment came from: its note, else the module that made it, else "manual". */
const origin = (a: Adjustment) => a.note || a.sourceType || "manual";

export function Adjustments({ manage, onNew }: { manage: boolean; onNew(): void }) {
  const org = useOrg();
  const qc = useQueryClient();
  const list = useQuery({ queryKey: payKeys.adjustments(org), queryFn: () => getPayrollAdjustments() });
  const cancel = useMutation({
    meta: { suppressErrorToast: true },
    mutationFn: cancelPayrollAdjustment,
    onSuccess: () => void qc.invalidateQueries({ queryKey: payKeys.adjustments(org) }),
    onError: (e) => toast.error(errorMessage(e, "Couldn't cancel the adjustment.")),
  });
  const items = list.data ?? [];
  return (
    <section className="space-y-2 rounded border border-border bg-surface p-4 text-sm" data-testid="payroll-adjustments">
      <div className="flex items-center justify-between">
        <h3 className="font-medium">Adjustments ({items.length})</h3>
        {manage && (
          <Button size="sm" variant="secondary" onClick={onNew}>
            New adjustment
          </Button>
        )}
      </div>
      {list.isError ? (
        <HrError error={list.error} onRetry={() => void list.refetch()} />
      ) : items.length === 0 && !list.isLoading ? (
        <p className="text-text-secondary">No adjustments — bonuses, arrears and one-off deductions appear here.</p>
      ) : (
        items.map((a) => (
          <div key={a.id} data-testid="adjustment" data-status={a.status} className="flex flex-wrap items-center gap-3 border-t border-border pt-2">
            <span className="w-40 font-medium">{a.employee ? fullName(a.employee) : a.employeeId}</span>
            <span className="w-20">
              <span className={`rounded px-1.5 py-0.5 text-xs text-white ${a.kind === "earning" ? "bg-badge-success" : "bg-badge-error"}`}>
                {a.kind === "earning" ? "Earning" : "Deduction"}
              </span>
            </span>
            <span className="w-24">{a.component}</span>
            <span className="w-28 tabular-nums">{formatMoney(a.amount, a.currency)}</span>
            <span className="flex-1 text-text-secondary">{origin(a)}</span>
            <StatusBadge status={a.status} />
            {manage && a.status === "pending" && (
              <Button size="sm" variant="ghost" disabled={cancel.isPending} onClick={() => cancel.mutate(a.id)}>
                Cancel
              </Button>
            )}
          </div>
        ))
      )}
    </section>
  );
}

export function AdjustmentDialog({ open, period, onClose }: { open: boolean; period: Period | null; onClose(): void }) {
  const org = useOrg();
  const qc = useQueryClient();
  const { list: employees } = useActiveEmployees(open);
  const [employeeId, setEmployee] = useState("");
  const [kind, setKind] = useState<"earning" | "deduction">("earning");
  const [amount, setAmount] = useState("");
  const [component, setComponent] = useState("");
  const [note, setNote] = useState("");
  const action = useDialogAction(open, "Couldn't create the adjustment.");
  const value = Number(amount);
  const ready = !!employeeId && !!component.trim() && amount.trim() !== "" && Number.isFinite(value) && value >= 0;
  const submit = () =>
    action.run(async () => {
      await createPayrollAdjustment({
        employeeId,
        payrollPeriodId: period?.id ?? null,
        kind,
        component: component.trim(),
        amount: value,
        note: note.trim() || null,
      });
      await qc.invalidateQueries({ queryKey: payKeys.adjustments(org) });
      setAmount("");
      setComponent("");
      setNote("");
      onClose();
    });
  return (
    <Dialog
      open={open}
      onOpenChange={(o) => !o && onClose()}
      title="New payroll adjustment"
      description={`One-off earnings or deductions folded into the next processed run${period ? " for this period" : ""}`}
    >
      <form
        className="space-y-3 text-sm"
        onSubmit={(e) => {
          e.preventDefault();
          if (ready) void submit();
        }}
      >
        {period && <p className="text-text-secondary">{periodLabel(period)}</p>}
        <label className="block">
          Employee
          <select required className={field} value={employeeId} onChange={(e) => setEmployee(e.target.value)}>
            <option value="">Choose an employee</option>
            {(employees.data ?? []).map((e) => (
              <option key={e.id} value={e.id}>
                {fullName(e)}
              </option>
            ))}
          </select>
        </label>
        <div className="grid grid-cols-2 gap-2">
          <label className="block">
            Kind
            <select className={field} value={kind} onChange={(e) => setKind(e.target.value as "earning" | "deduction")}>
              <option value="earning">Earning</option>
              <option value="deduction">Deduction</option>
            </select>
          </label>
          <label className="block">
            Amount
            <input required type="number" min={0} step={0.01} className={field} value={amount} onChange={(e) => setAmount(e.target.value)} />
          </label>
        </div>
        <label className="block">
          Component
          <input required className={field} placeholder="bonus, arrear, lop…" value={component} onChange={(e) => setComponent(e.target.value)} />
        </label>
        <label className="block">
          Note
          <input className={field} value={note} onChange={(e) => setNote(e.target.value)} />
        </label>
        <ActionError text={action.error} />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={!ready || action.busy}>
            Add adjustment
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

/** Payroll reimbursement claims: a manager picks "My claims" or an employee and reviews pending ones. */
export function Reimbursements({ manage }: { manage: boolean }) {
  const org = useOrg();
  const qc = useQueryClient();
  const [who, setWho] = useState("");
  const { list: employees } = useActiveEmployees(manage);
  const list = useQuery({ queryKey: payKeys.reimbursements(org, who || null), queryFn: () => getReimbursements(who || null) });
  const review = useMutation({
    meta: { suppressErrorToast: true },
    mutationFn: ({ id, status }: { id: string; status: "approved" | "rejected" | "paid" }) => reviewReimbursement(id, status),
    onSuccess: () => void qc.invalidateQueries({ queryKey: ["hrms", "payroll-reimbursements"] }),
    onError: (e) => toast.error(errorMessage(e, "Couldn't update the claim.")),
  });
  const items = list.data ?? [];
  const button = (id: string, status: "approved" | "rejected" | "paid", label: string) => (
    <Button key={label} size="sm" variant="secondary" disabled={review.isPending} onClick={() => review.mutate({ id, status })}>
      {label}
    </Button>
  );
  return (
    <section className="space-y-2 rounded border border-border bg-surface p-4 text-sm" data-testid="payroll-reimbursements">
      <div className="flex items-center justify-between gap-2">
        <h3 className="font-medium">Reimbursements ({items.length})</h3>
        {manage && (
          <select aria-label="Claims of" className="rounded border border-border bg-surface px-2 py-1" value={who} onChange={(e) => setWho(e.target.value)}>
            <option value="">My claims</option>
            {(employees.data ?? []).map((e) => (
              <option key={e.id} value={e.id}>
                {fullName(e)}
              </option>
            ))}
          </select>
        )}
      </div>
      {list.isError ? (
        <HrError error={list.error} onRetry={() => void list.refetch()} />
      ) : items.length === 0 && !list.isLoading ? (
        <p className="text-text-secondary">No reimbursement claims.</p>
      ) : (
        items.map((r) => (
          <div key={r.id} data-testid="hub-reimbursement" data-status={r.status} className="flex flex-wrap items-center gap-3 border-t border-border pt-2">
            <span className="w-20 capitalize">{r.category}</span>
            <span className="flex-1">{r.description}</span>
            <span>{r.expenseDate}</span>
            <span className="w-28 tabular-nums">{formatMoney(r.amount, r.currency)}</span>
            <StatusBadge status={r.status} />
            {manage && r.status === "pending" && [button(r.id, "approved", "Approve"), button(r.id, "rejected", "Reject")]}
            {manage && r.status === "approved" && button(r.id, "paid", "Mark paid")}
          </div>
        ))
      )}
    </section>
  );
}

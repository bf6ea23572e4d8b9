// The loan dialogs: a request (for oneself, or for an employee by a loan manager) and a payment.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { getEmployees, hrKeys, STALE_MS } from "../kit/api";
import { fullName } from "../kit/records";
import { useOrg } from "../kit/time-api";
import { Choice } from "../kit/ui";
import { recordLoanPayment, requestLoan } from "./api";
import { paymentProblem, type Loan } from "./rules";

export function RequestDialog({ manage, onClose, onDone }: { manage: boolean; onClose(): void; onDone(): void }) {
  const org = useOrg();
  const people = useQuery({ queryKey: hrKeys.employees(org), queryFn: () => getEmployees(), enabled: manage, staleTime: STALE_MS.employees });
  const [employeeId, setEmployeeId] = useState("");
  const [kind, setKind] = useState("loan");
  const [principal, setPrincipal] = useState("");
  const [rate, setRate] = useState("");
  const [tenure, setTenure] = useState("12");
  const [reason, setReason] = useState("");
  const action = useDialogAction(true, "Couldn't submit the request.");
  const months = Number(tenure);
  const ready = Number(principal) > 0 && Number.isInteger(months) && months >= 1 && months <= 120;
  const run = () =>
    void action.run(async () => {
      await requestLoan({
        ...(employeeId ? { employeeId } : {}),
        kind,
        principal: Number(principal),
        interestRate: Number(rate) || 0,
        tenureMonths: months,
        reason: reason.trim(),
      });
      onDone();
      onClose();
    });
  return (
    <Dialog
      open
      title="Request a loan or advance"
      description="EMIs are deducted automatically from payroll once disbursed."
      onOpenChange={(o) => !o && onClose()}
    >
      <div className="space-y-3">
        {manage && (
          <Choice
            label="Employee"
            value={employeeId}
            onChange={setEmployeeId}
            options={[["", "Myself"], ...(people.data ?? []).map((e) => [e.id, fullName(e)] as const)]}
          />
        )}
        <Choice
          label="Type"
          value={kind}
          onChange={setKind}
          options={[
            ["loan", "Loan"],
            ["advance", "Salary Advance"],
          ]}
        />
        <Field label="Principal *" type="number" min={0} value={principal} onChange={(e) => setPrincipal(e.target.value)} />
        <Field label="Interest % /yr" type="number" min={0} step={0.1} value={rate} onChange={(e) => setRate(e.target.value)} />
        <Field label="Tenure (months) *" type="number" min={1} max={120} value={tenure} onChange={(e) => setTenure(e.target.value)} />
        <Field label="Reason" value={reason} onChange={(e) => setReason(e.target.value)} />
        <ActionError text={action.error} />
        <div className="flex justify-end">
          <Button disabled={action.busy || !ready} onClick={run}>
            Submit request
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

export function PaymentDialog({ loan, reference, onClose, onDone }: { loan: Loan; reference: string; onClose(): void; onDone(): void }) {
  const [amount, setAmount] = useState("");
  const [ref, setRef] = useState("");
  const action = useDialogAction(true, "Couldn't record the payment.");
  const problem = amount === "" ? null : paymentProblem(amount);
  const run = () =>
    void action.run(async () => {
      await recordLoanPayment(loan.id, Number(amount), ref.trim());
      onDone();
      onClose();
    });
  return (
    <Dialog
      open
      title={`Record payment — ${reference}`}
      description="Covers the earliest scheduled installments first, then reduces the outstanding balance."
      onOpenChange={(o) => !o && onClose()}
    >
      <div className="space-y-3">
        <Field label="Amount" type="number" min={0} placeholder={String(loan.emiAmount)} value={amount} onChange={(e) => setAmount(e.target.value)} />
        {problem && <p className="text-xs text-error-text">{problem}</p>}
        <Field label="Reference" placeholder="UTR / receipt no." value={ref} onChange={(e) => setRef(e.target.value)} />
        <ActionError text={action.error} />
        <div className="flex justify-end">
          <Button disabled={action.busy || amount === "" || !!problem} onClick={run}>
            Record payment
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

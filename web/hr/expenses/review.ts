// The review calls both pages make from one table of rights: the step's approve, Reject after its
// note (a dismissed prompt sends nothing), "Mark paid", and the owner's cancel after its question.
import { useQueryClient } from "@tanstack/react-query";
import { usePermission } from "@/shell/member-context";
import { askConfirm, askNote } from "@/ui/confirm";
import { rejectWithNote } from "../kit/review";
import { useActionError, useMyEmployee } from "../kit/ui";
import { cancelExpenseClaim, payExpenseClaim, refreshExpenses, reviewExpenseClaim } from "./api";
import { reviewActions, type Claim, type Rights } from "./rules";

export function useClaimRights(): Rights {
  const approve = usePermission("hrms.expense.approve");
  const manage = usePermission("hrms.expense.manage");
  const me = useMyEmployee();
  return { approve, manage, self: me.data?.id ?? null };
}

export function useClaimReview() {
  const qc = useQueryClient();
  const rights = useClaimRights();
  const { error, setError, run } = useActionError(() => refreshExpenses(qc));
  const approve = (c: Claim) => {
    const step = reviewActions(c, rights).step;
    if (step) void run(() => reviewExpenseClaim(c.id, step, "approved"), "Review failed.");
  };
  const reject = (c: Claim) => {
    const step = reviewActions(c, rights).step;
    if (!step) return;
    void run(
      () =>
        rejectWithNote(
          () => askNote({ title: "Reject claim", label: "Rejection note", confirmLabel: "Reject", destructive: true }),
          (note) => reviewExpenseClaim(c.id, step, "rejected", note),
        ),
      "Review failed.",
    );
  };
  const pay = (c: Claim) => void run(() => payExpenseClaim(c.id), "Review failed.");
  const cancel = async (c: Claim) => {
    if (await askConfirm({ title: "Cancel claim", text: "Cancel this claim?", confirmLabel: "Cancel claim", destructive: true }))
      await run(() => cancelExpenseClaim(c.id), "Couldn't cancel the claim.");
  };
  return { rights, actions: (c: Claim) => reviewActions(c, rights), approve, reject, pay, cancel, error, clearError: () => setError("") };
}

// Benefits for HR: the plans with their contributions and enrollment counts, every enrollment in reach
// with its dependents, and the claims to review (approve, reject with a note, mark paid). The page
// `benefits` and the hub's tab show the same view.
import { useState } from "react";
import { useQueries, useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { askConfirm, askNote } from "@/ui/confirm";
import { formatDate } from "@/ui/dates";
import { EmptyState } from "@/ui/misc";
import { formatMoney } from "../kit/money";
import { fullName } from "../kit/records";
import { useOrg } from "../kit/time-api";
import { HrError, StatusBadge, useMyEmployee } from "../kit/ui";
import {
  benefitKeys,
  cancelBenefitEnrollment,
  getBenefitClaims,
  getBenefitEnrollments,
  getBenefitPlans,
  refreshBenefits,
  removeBenefitDependent,
  reviewBenefitClaim,
  type FullEnrollment,
  type Plan,
} from "./api";
import { ClaimDialog, DependentDialog, EnrollDialog, PlanDialog } from "./BenefitDialogs";
import {
  claimReference,
  claimReviewActions,
  claimStatus,
  contributionLine,
  enrollmentCount,
  reviewBody,
  typeName,
  type Claim,
  type ClaimReview,
} from "./rules";

type Open = { kind: "plan"; plan: Plan | null } | { kind: "enroll" } | { kind: "claim" } | { kind: "dependent"; enrollment: FullEnrollment } | null;

export default function BenefitsView() {
  const org = useOrg();
  const qc = useQueryClient();
  const manage = usePermission("hrms.benefit.manage");
  const me = useMyEmployee();
  const [plans, enrollments, claims] = useQueries({
    queries: [
      { queryKey: benefitKeys.plans(org, true), queryFn: () => getBenefitPlans(true) },
      { queryKey: benefitKeys.enrollments(org, null), queryFn: () => getBenefitEnrollments() },
      { queryKey: benefitKeys.claims(org, null), queryFn: () => getBenefitClaims() },
    ],
  });
  const [open, setOpen] = useState<Open>(null);
  const [error, setError] = useState("");
  const refresh = () => void refreshBenefits(qc);
  const failed = [plans, enrollments, claims].find((q) => q.isError);
  if (failed)
    return (
      <HrError
        error={failed.error}
        onRetry={() => {
          void plans.refetch();
          void enrollments.refetch();
          void claims.refetch();
        }}
      />
    );
  const ens = enrollments.data ?? [];
  const cls = claims.data ?? [];
  const mineActive = ens.filter((e) => e.status === "active" && e.employeeId === me.data?.id);

  const run = async (call: () => Promise<unknown>, fallback: string) => {
    setError("");
    try {
      await call();
      refresh();
    } catch (e) {
      setError(errorMessage(e, fallback));
    }
  };
  const cancel = async (e: FullEnrollment) => {
    if (
      await askConfirm({
        title: "Cancel enrollment",
        text: `Cancel this ${e.plan?.name ?? "plan"} enrollment?`,
        confirmLabel: "Cancel enrollment",
        destructive: true,
      })
    )
      await run(() => cancelBenefitEnrollment(e.id), "Couldn't cancel the enrollment.");
  };
  const review = async (c: Claim, action: ClaimReview) => {
    const note = action === "Reject" ? await askNote({ title: "Reject claim", label: "Rejection note", confirmLabel: "Reject", destructive: true }) : null;
    const body = reviewBody(action, note);
    if (body) await run(() => reviewBenefitClaim(c.id, body), "Couldn't review the claim.");
  };

  return (
    <div className="space-y-6 text-text" data-testid="benefits-admin">
      <div className="flex flex-wrap items-center gap-2">
        <p className="flex-1 text-sm text-text-secondary">Benefit plans, enrollments and claims.</p>
        {manage && <Button onClick={() => setOpen({ kind: "plan", plan: null })}>New plan</Button>}
        <Button variant="secondary" onClick={() => setOpen({ kind: "enroll" })}>
          Enroll
        </Button>
        <Button variant="secondary" disabled={!mineActive.length} onClick={() => setOpen({ kind: "claim" })}>
          New claim
        </Button>
      </div>
      {error && (
        <p role="alert" className="text-sm text-error-text">
          {error}
        </p>
      )}
      {plans.data?.length === 0 && <EmptyState title="No benefit plans" description="Define plans such as health insurance, meal or transport benefits." />}
      <div className="grid gap-3 md:grid-cols-2 xl:grid-cols-3">
        {(plans.data ?? []).map((p) => (
          <div key={p.id} data-testid="benefit-plan" className="space-y-1 rounded-lg border border-border bg-surface p-3 text-sm">
            <div className="flex items-center gap-2">
              <span className="flex-1 font-medium">{p.name}</span>
              {!p.isActive && <StatusBadge status="inactive" />}
              {manage && (
                <Button size="sm" variant="ghost" onClick={() => setOpen({ kind: "plan", plan: p })}>
                  Edit
                </Button>
              )}
            </div>
            <div className="text-text-secondary">
              {typeName(p.type)}
              {p.provider ? ` · ${p.provider}` : ""}
            </div>
            <div className="tabular-nums">{contributionLine(p, (v) => formatMoney(v, p.currency))}</div>
            <div className="text-xs text-text-secondary">{enrollmentCount(p._count?.enrollments ?? 0)}</div>
          </div>
        ))}
      </div>

      <section className="space-y-2">
        <h3 className="font-medium">Enrollments ({ens.length})</h3>
        {enrollments.data && ens.length === 0 && <p className="text-sm text-text-secondary">No enrollments yet.</p>}
        {ens.map((e) => (
          <div key={e.id} data-testid="benefit-enrollment" data-status={e.status} className="space-y-2 rounded-lg border border-border bg-surface p-3 text-sm">
            <div className="flex flex-wrap items-center gap-3">
              <span className="flex-1">
                <span className="font-medium">{e.employee ? fullName(e.employee) : "—"}</span> · {e.plan?.name ?? "—"}
                <span className="block text-xs text-text-secondary">Enrolled {formatDate(e.enrolledAt)}</span>
              </span>
              <StatusBadge status={e.status} />
              {e.status === "active" && (
                <>
                  <Button size="sm" variant="ghost" onClick={() => setOpen({ kind: "dependent", enrollment: e })}>
                    Add dependent
                  </Button>
                  <Button size="sm" variant="ghost" onClick={() => void cancel(e)}>
                    Cancel
                  </Button>
                </>
              )}
            </div>
            {(e.dependents ?? []).length === 0 ? (
              <p className="text-xs text-text-secondary">No dependents on this enrollment.</p>
            ) : (
              <ul className="space-y-1 pl-3">
                {(e.dependents ?? []).map((d) => (
                  <li key={d.id} className="flex items-center gap-3 text-xs">
                    <span className="flex-1">
                      {d.name} · {d.relationship}
                      {d.dateOfBirth ? ` · ${formatDate(d.dateOfBirth)}` : ""}
                    </span>
                    {e.status === "active" && (
                      <Button
                        size="sm"
                        variant="ghost"
                        aria-label={`Remove ${d.name}`}
                        onClick={() => void run(() => removeBenefitDependent(d.id), "Couldn't remove the dependent.")}
                      >
                        Remove
                      </Button>
                    )}
                  </li>
                ))}
              </ul>
            )}
          </div>
        ))}
      </section>

      <section className="space-y-2">
        <h3 className="font-medium">Claims ({cls.length})</h3>
        {claims.data && cls.length === 0 && <p className="text-sm text-text-secondary">No claims yet.</p>}
        {cls.map((c) => {
          const s = claimStatus(c.status);
          return (
            <div
              key={c.id}
              data-testid="benefit-claim"
              data-status={c.status}
              className="flex flex-wrap items-center gap-3 rounded-lg border border-border bg-surface p-3 text-sm"
            >
              <span className="font-mono text-xs">{claimReference(c)}</span>
              <span className="flex-1">
                <span className="font-medium">{c.employee ? fullName(c.employee) : "—"}</span> · {c.plan?.name ?? "—"}
                <span className="block text-xs text-text-secondary">
                  {c.description}
                  {c.reviewNote ? ` · Note: ${c.reviewNote}` : ""}
                </span>
              </span>
              <span className="tabular-nums">{formatMoney(c.amount, c.currency)}</span>
              <StatusBadge status={c.status} label={s.label} tone={s.tone} />
              {claimReviewActions(c.status, manage).map((a) => (
                <Button key={a} size="sm" variant={a === "Reject" ? "secondary" : "default"} onClick={() => void review(c, a)}>
                  {a}
                </Button>
              ))}
            </div>
          );
        })}
      </section>

      {open?.kind === "plan" && <PlanDialog plan={open.plan} onClose={() => setOpen(null)} onDone={refresh} />}
      {open?.kind === "enroll" && <EnrollDialog plans={plans.data ?? []} onClose={() => setOpen(null)} onDone={refresh} />}
      {open?.kind === "claim" && <ClaimDialog active={mineActive} initial={null} onClose={() => setOpen(null)} onDone={refresh} />}
      {open?.kind === "dependent" && <DependentDialog active={[open.enrollment]} initial={open.enrollment.id} onClose={() => setOpen(null)} onDone={refresh} />}
    </div>
  );
}

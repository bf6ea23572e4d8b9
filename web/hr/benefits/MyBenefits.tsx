// "My Benefits": the four cards, the plans to enroll in, the user's enrollments, claims with their
// receipts, and dependents; a side panel for one enrollment.
import { useState } from "react";
import { useMutation, useQueries, useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { downloadStoredFile } from "@/desktop/save-file";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { Dialog } from "@/ui/dialog";
import { formatMoney } from "../kit/money";
import { useOrg } from "../kit/time-api";
import { HrError, StatCard, StatusBadge, useMyEmployee } from "../kit/ui";
import {
  addBenefitDependent,
  benefitKeys,
  cancelBenefitEnrollment,
  enrollBenefit,
  getBenefitClaims,
  getBenefitEnrollments,
  getBenefitPlans,
  getStoredFile,
  submitBenefitClaim,
  type FullEnrollment,
  type Plan,
} from "./api";
import {
  benefitCards,
  claimReference,
  claimStatus,
  dependentEnrollments,
  enrollmentReference,
  panelEnrollment,
  planCategory,
  receiptFileName,
  typeName,
  type Claim,
} from "./rules";

const TABS = ["Plans", "My Enrolments", "Claims", "Dependents"] as const;
const RELATIONSHIPS = ["Spouse", "Son", "Daughter", "Father", "Mother", "Partner", "Sibling", "Other"];
const whole = (v: number, currency?: string | null) =>
  new Intl.NumberFormat("en-IN", { style: "currency", currency: currency || "INR", maximumFractionDigits: 0, minimumFractionDigits: 0 }).format(v);

/** Saves a claim's receipt under its reference, keeping the stored file's extension. */
async function downloadReceipt(claim: Claim): Promise<void> {
  if (!claim.receiptFileId) return;
  let stored: string | null | undefined;
  try {
    stored = (await getStoredFile(claim.receiptFileId)).originalName;
  } catch {
    stored = null;
  }
  await downloadStoredFile(claim.receiptFileId, receiptFileName(claim, stored));
}

export default function MyBenefits() {
  const org = useOrg();
  const qc = useQueryClient();
  const me = useMyEmployee();
  const selfId = me.data?.id ?? null;
  const [plans, enrollments, claims] = useQueries({
    queries: [
      { queryKey: benefitKeys.plans(org), queryFn: getBenefitPlans },
      { queryKey: benefitKeys.enrollments(org, selfId), queryFn: () => getBenefitEnrollments(selfId), enabled: !me.isLoading },
      { queryKey: benefitKeys.claims(org, selfId), queryFn: () => getBenefitClaims(selfId), enabled: !me.isLoading },
    ],
  });
  const [tab, setTab] = useState<(typeof TABS)[number]>("Plans");
  const [picked, setPicked] = useState<string | null>(null);
  const [claimFor, setClaimFor] = useState<string | null | undefined>(undefined);
  const [dependentFor, setDependentFor] = useState<string | null | undefined>(undefined);
  const [error, setError] = useState<string | null>(null);
  const refresh = () => void qc.invalidateQueries({ queryKey: ["hrms"], predicate: (q) => String(q.queryKey[1]).startsWith("benefit-") });
  const enroll = useMutation({ mutationFn: enrollBenefit, onSuccess: refresh, onError: () => setError("Couldn't enroll in that plan.") });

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
  const year = new Date().getFullYear();
  const cards = benefitCards(ens, cls, year);
  const active = ens.filter((e) => e.status === "active");
  const enrolledPlans = new Set(active.map((e) => e.planId));
  const panel = panelEnrollment(ens, picked);

  const cancel = async (e: FullEnrollment) => {
    if (
      !(await askConfirm({
        title: "Cancel enrollment",
        text: `Cancel your ${e.plan?.name ?? "plan"} enrollment?`,
        confirmLabel: "Cancel enrollment",
        destructive: true,
      }))
    )
      return;
    try {
      await cancelBenefitEnrollment(e.id);
      refresh();
    } catch (err) {
      setError(errorMessage(err, "Couldn't cancel the enrollment."));
    }
  };

  return (
    <div className="space-y-6 text-text" data-testid="my-benefits">
      <p className="text-sm text-text-secondary">Explore your benefits, manage enrollments, add dependents and file claims.</p>
      <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        <StatCard label="Enrolled Plans" value={cards.enrolled.value} testId="card-enrolled">
          <div className="text-xs text-text-secondary">{cards.enrolled.change} vs last year</div>
        </StatCard>
        <StatCard label="Dependents" value={cards.dependents.value} testId="card-dependents">
          <div className="text-xs text-text-secondary">across your enrollments</div>
        </StatCard>
        <StatCard label="Claims Filed" value={cards.claims.value} testId="card-claims">
          <div className="text-xs text-text-secondary">{cards.claims.change} vs last year</div>
        </StatCard>
        <StatCard label="Total Claimed" value={whole(cards.claimed.value, cards.claimed.currency)} testId="card-claimed">
          <div className="text-xs text-text-secondary">{cards.claimed.change} vs last year</div>
        </StatCard>
      </div>
      {error && (
        <p role="alert" className="text-sm text-red-700 dark:text-red-300">
          {error}
        </p>
      )}
      <div className="grid gap-6 lg:grid-cols-[1fr_320px]">
        <div className="space-y-4">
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
          {tab === "Plans" && (
            <div className="grid gap-3 md:grid-cols-2">
              <h3 className="col-span-full font-medium">Available Benefit Plans</h3>
              {(plans.data ?? []).length === 0 && (
                <div className="col-span-full py-6 text-center">
                  <p className="font-medium">No benefit plans</p>
                  <p className="text-sm text-text-secondary">No plans are offered yet — check back later.</p>
                </div>
              )}
              {(plans.data ?? []).map((p: Plan) => (
                <div key={p.id} data-testid="plan-card" className="space-y-2 rounded border border-border bg-surface p-3">
                  <div className="flex items-center justify-between gap-2">
                    <div>
                      <div className="font-medium">{p.name}</div>
                      <div className="text-xs text-text-secondary">{planCategory(p.type)}</div>
                    </div>
                    {enrolledPlans.has(p.id) ? (
                      <StatusBadge status="active" label="Enrolled" />
                    ) : (
                      <Button size="sm" disabled={enroll.isPending} onClick={() => enroll.mutate(p.id)}>
                        {enroll.isPending && enroll.variables === p.id ? "Enrolling…" : "Enroll"}
                      </Button>
                    )}
                  </div>
                  <p className="text-sm text-text-secondary">{p.description || `${typeName(p.type)} benefit${p.provider ? ` by ${p.provider}` : ""}.`}</p>
                  <div className="flex gap-6 text-sm">
                    <div>
                      Your Contribution <div className="font-medium">{whole(p.employeeContribution, p.currency)}</div>
                      <div className="text-xs text-text-muted">(per month)</div>
                    </div>
                    <div>
                      Company Contribution <div className="font-medium">{whole(p.employerContribution, p.currency)}</div>
                      <div className="text-xs text-text-muted">(per month)</div>
                    </div>
                  </div>
                </div>
              ))}
            </div>
          )}
          {tab === "My Enrolments" &&
            (ens.length ? (
              ens.map((e) => (
                <div key={e.id} data-testid="enrollment" className="flex items-center gap-3 rounded border border-border bg-surface p-3 text-sm">
                  <button className="flex-1 text-left font-medium" onClick={() => setPicked(e.id)}>
                    {e.plan?.name ?? "—"}
                  </button>
                  <span className="font-mono text-xs">{enrollmentReference(e.id)}</span>
                  <StatusBadge status={e.status} />
                  {e.status === "active" && (
                    <Button size="sm" variant="ghost" onClick={() => void cancel(e)}>
                      Cancel
                    </Button>
                  )}
                </div>
              ))
            ) : (
              <div className="py-6 text-center">
                <p className="font-medium">No enrollments yet</p>
                <p className="text-sm text-text-secondary">Enroll in a plan from the Plans tab.</p>
              </div>
            ))}
          {tab === "Claims" && (
            <div className="space-y-2">
              <div className="flex items-center justify-between">
                <h3 className="font-medium">My Claims</h3>
                <Button size="sm" disabled={!active.length} onClick={() => setClaimFor(null)}>
                  File a claim
                </Button>
              </div>
              {cls.length === 0 && <p className="text-sm text-text-secondary">No claims filed yet.</p>}
              {cls.map((c) => {
                const s = claimStatus(c.status);
                return (
                  <div key={c.id} data-testid="claim" className="flex items-center gap-3 rounded border border-border bg-surface p-3 text-sm">
                    <span className="font-mono text-xs">{claimReference(c)}</span>
                    <span className="flex-1">
                      {c.description} <span className="text-text-secondary">· {c.plan?.name}</span>
                    </span>
                    <span className="tabular-nums">{formatMoney(c.amount, c.currency)}</span>
                    <StatusBadge status={s.tone === "amber" ? "pending" : c.status} label={s.label} />
                    <Button size="sm" variant="ghost" onClick={() => setPicked(c.enrollmentId)}>
                      View enrollment
                    </Button>
                    {c.receiptFileId && (
                      <Button size="sm" variant="secondary" onClick={() => void downloadReceipt(c)}>
                        Download receipt
                      </Button>
                    )}
                  </div>
                );
              })}
            </div>
          )}
          {tab === "Dependents" && (
            <div className="space-y-3">
              <div className="flex justify-end">
                <Button size="sm" disabled={!active.length} onClick={() => setDependentFor(null)}>
                  Add dependent
                </Button>
              </div>
              {dependentEnrollments(ens).length === 0 ? (
                <div className="py-6 text-center">
                  <p className="font-medium">No dependents</p>
                  <p className="text-sm text-text-secondary">Enroll in a plan first, then add family members.</p>
                </div>
              ) : (
                dependentEnrollments(ens).map((e) => (
                  <div key={e.id} className="rounded border border-border bg-surface p-3 text-sm">
                    <div className="font-medium">{e.plan?.name}</div>
                    {(e.dependents ?? []).length === 0 && <p className="text-text-secondary">No dependents added yet.</p>}
                    {(e.dependents ?? []).map((d) => (
                      <div key={d.id} data-testid="dependent" className="flex gap-3">
                        <span className="flex-1">{d.name}</span>
                        <span>{d.relationship}</span>
                        <span>{d.dateOfBirth ?? "—"}</span>
                      </div>
                    ))}
                  </div>
                ))
              )}
            </div>
          )}
        </div>
        <aside className="space-y-2 rounded border border-border bg-surface p-4 text-sm" data-testid="enrollment-panel">
          {panel ? (
            <>
              <div className="font-medium">{panel.plan?.name}</div>
              <div>Provider: {panel.plan?.provider ?? "—"}</div>
              <div>Plan Type: {typeName(panel.plan?.type ?? "")}</div>
              <div>Enrollment ID: {enrollmentReference(panel.id)}</div>
              <div>Your Contribution: {whole(panel.plan?.employeeContribution ?? 0, panel.plan?.currency)} / month</div>
              <div>Company Contribution: {whole(panel.plan?.employerContribution ?? 0, panel.plan?.currency)} / month</div>
              <div>Enrolled On: {panel.enrolledAt.slice(0, 10)}</div>
              <div>Dependents: {panel.dependents?.length ?? 0}</div>
              {panel.status === "active" && (
                <Button size="sm" onClick={() => setClaimFor(panel.id)}>
                  File a Claim
                </Button>
              )}
            </>
          ) : (
            <>
              <div className="font-medium">No active enrollment</div>
              <p className="text-text-secondary">Enroll in a plan to see coverage details here.</p>
            </>
          )}
        </aside>
      </div>
      {claimFor !== undefined && <ClaimDialog active={active} initial={claimFor} onClose={() => setClaimFor(undefined)} onDone={refresh} />}
      {dependentFor !== undefined && <DependentDialog active={active} onClose={() => setDependentFor(undefined)} onDone={refresh} />}
    </div>
  );
}

function ClaimDialog({ active, initial, onClose, onDone }: { active: FullEnrollment[]; initial: string | null; onClose(): void; onDone(): void }) {
  const [enrollmentId, setEnrollmentId] = useState(initial ?? active[0]?.id ?? "");
  const [amount, setAmount] = useState("");
  const [description, setDescription] = useState("");
  const save = useMutation({
    mutationFn: () => submitBenefitClaim({ enrollmentId, amount: Number(amount), description: description.trim() }),
    onSuccess: () => {
      onDone();
      onClose();
    },
  });
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="File a claim" description="File a claim against one of your active enrollments.">
      <div className="space-y-3 text-sm">
        <label className="block">
          Plan
          <select
            className="mt-1 w-full rounded border border-border bg-surface px-2 py-1"
            value={enrollmentId}
            onChange={(e) => setEnrollmentId(e.target.value)}
          >
            {active.map((e) => (
              <option key={e.id} value={e.id}>
                {e.plan?.name}
              </option>
            ))}
          </select>
        </label>
        <label className="block">
          Amount
          <input
            type="number"
            min={0}
            step={0.01}
            className="mt-1 w-full rounded border border-border bg-surface px-2 py-1"
            value={amount}
            onChange={(e) => setAmount(e.target.value)}
          />
        </label>
        <label className="block">
          Description
          <input
            className="mt-1 w-full rounded border border-border bg-surface px-2 py-1"
            placeholder="e.g. Hospitalization — family"
            value={description}
            onChange={(e) => setDescription(e.target.value)}
          />
        </label>
        {save.isError && <p className="text-red-700 dark:text-red-300">{errorMessage(save.error, "Couldn't submit the claim.")}</p>}
        <Button disabled={!enrollmentId || amount === "" || Number(amount) < 0 || !description.trim() || save.isPending} onClick={() => save.mutate()}>
          Submit claim
        </Button>
      </div>
    </Dialog>
  );
}

function DependentDialog({ active, onClose, onDone }: { active: FullEnrollment[]; onClose(): void; onDone(): void }) {
  const [enrollmentId, setEnrollmentId] = useState(active[0]?.id ?? "");
  const [name, setName] = useState("");
  const [relationship, setRelationship] = useState("Spouse");
  const [dateOfBirth, setDateOfBirth] = useState("");
  const save = useMutation({
    mutationFn: () => addBenefitDependent(enrollmentId, { name: name.trim(), relationship, ...(dateOfBirth ? { dateOfBirth } : {}) }),
    onSuccess: () => {
      onDone();
      onClose();
    },
  });
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Add dependent" description="Add a family member to one of your active enrollments.">
      <div className="space-y-3 text-sm">
        <label className="block">
          Plan
          <select
            className="mt-1 w-full rounded border border-border bg-surface px-2 py-1"
            value={enrollmentId}
            onChange={(e) => setEnrollmentId(e.target.value)}
          >
            {active.map((e) => (
              <option key={e.id} value={e.id}>
                {e.plan?.name}
              </option>
            ))}
          </select>
        </label>
        <label className="block">
          Full name *
          <input className="mt-1 w-full rounded border border-border bg-surface px-2 py-1" value={name} onChange={(e) => setName(e.target.value)} />
        </label>
        <label className="block">
          Relationship
          <select
            className="mt-1 w-full rounded border border-border bg-surface px-2 py-1"
            value={relationship}
            onChange={(e) => setRelationship(e.target.value)}
          >
            {RELATIONSHIPS.map((r) => (
              <option key={r}>{r}</option>
            ))}
          </select>
        </label>
        <label className="block">
          Date of birth
          <input
            type="date"
            className="mt-1 w-full rounded border border-border bg-surface px-2 py-1"
            value={dateOfBirth}
            onChange={(e) => setDateOfBirth(e.target.value)}
          />
        </label>
        {save.isError && <p className="text-red-700 dark:text-red-300">{errorMessage(save.error, "Couldn't add the dependent.")}</p>}
        <Button disabled={!enrollmentId || !name.trim() || save.isPending} onClick={() => save.mutate()}>
          Add dependent
        </Button>
      </div>
    </Dialog>
  );
}

// "My Benefits": the four cards, the plans to enroll in (with their filters), the user's enrollments,
// claims with their search, filters and receipts, and dependents; a side panel for one enrollment and
// "Manage enrollment" for its dependents and cancelling. Only the caller's own records are read.
import { useState } from "react";
import { useMutation, useQueries, useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { downloadStoredFile } from "@/desktop/save-file";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { formatDate } from "@/ui/dates";
import { Input } from "@/ui/input";
import { formatMoney } from "../kit/money";
import { useOrg } from "../kit/time-api";
import { Choice, HrError, OwnRecord, StatCard, StatusBadge } from "../kit/ui";
import type { Employee } from "../kit/types";
import {
  benefitKeys,
  cancelBenefitEnrollment,
  enrollBenefit,
  getBenefitClaims,
  getBenefitEnrollments,
  getBenefitPlans,
  getStoredFile,
  refreshBenefits,
  removeBenefitDependent,
  type FullEnrollment,
  type Plan,
} from "./api";
import { ClaimDialog, DependentDialog } from "./BenefitDialogs";
import { Dependents, ManageEnrollment } from "./ManageEnrollment";
import {
  benefitCards,
  claimPlanChoices,
  claimReference,
  claimStatus,
  DATE_RANGES,
  dependentEnrollments,
  enrollmentReference,
  filterClaims,
  filterPlans,
  panelEnrollment,
  planCategories,
  planCategory,
  receiptFileName,
  typeName,
  type Claim,
  type ClaimFilters,
} from "./rules";

const TABS = ["Plans", "My Enrolments", "Claims", "Dependents"] as const;
const PANEL_TABS = ["Details", "Dependents", "Claims", "Documents"] as const;
const STATUS_CHOICES = [
  ["", "All Statuses"],
  ["submitted", "Under Review"],
  ["approved", "Approved"],
  ["paid", "Paid"],
  ["rejected", "Rejected"],
] as const;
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

function Tabs<T extends string>({
  label,
  tabs,
  value,
  onChange,
  count,
}: {
  label: string;
  tabs: readonly T[];
  value: T;
  onChange(t: NoInfer<T>): void;
  count?(t: NoInfer<T>): string;
}) {
  return (
    <div role="tablist" aria-label={label} className="flex flex-wrap gap-2 border-b border-border">
      {tabs.map((t) => (
        <button
          key={t}
          role="tab"
          aria-selected={value === t}
          className={`px-3 py-2 text-sm ${value === t ? "border-b-2 border-primary font-medium" : "text-text-secondary"}`}
          onClick={() => onChange(t)}
        >
          {count ? count(t) : t}
        </button>
      ))}
    </div>
  );
}

function Empty({ title, text }: { title: string; text: string }) {
  return (
    <div className="col-span-full py-6 text-center">
      <p className="font-medium">{title}</p>
      <p className="text-sm text-text-secondary">{text}</p>
    </div>
  );
}

export default function MyBenefits() {
  return <OwnRecord purpose="My Benefits">{(me) => <Mine me={me} />}</OwnRecord>;
}

function Mine({ me }: { me: Employee }) {
  const org = useOrg();
  const qc = useQueryClient();
  const [plans, enrollments, claims] = useQueries({
    queries: [
      { queryKey: benefitKeys.plans(org), queryFn: () => getBenefitPlans() },
      { queryKey: benefitKeys.enrollments(org, me.id), queryFn: () => getBenefitEnrollments(me.id) },
      { queryKey: benefitKeys.claims(org, me.id), queryFn: () => getBenefitClaims(me.id) },
    ],
  });
  const [tab, setTab] = useState<(typeof TABS)[number]>("Plans");
  const [picked, setPicked] = useState<string | null>(null);
  const [claimFor, setClaimFor] = useState<string | null | undefined>(undefined);
  const [dependentFor, setDependentFor] = useState<string | null | undefined>(undefined);
  const [managing, setManaging] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const refresh = () => void refreshBenefits(qc);
  const enroll = useMutation({
    mutationFn: (planId: string) => enrollBenefit(planId),
    onSuccess: refresh,
    onError: () => setError("Couldn't enroll in that plan."),
  });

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
  const cards = benefitCards(ens, cls, new Date().getFullYear());
  const active = ens.filter((e) => e.status === "active");
  const panel = panelEnrollment(ens, picked);
  const managed = ens.find((e) => e.id === managing);

  const act = async (call: () => Promise<unknown>, fallback: string) => {
    setError(null);
    try {
      await call();
      refresh();
    } catch (err) {
      setError(errorMessage(err, fallback));
    }
  };
  const cancel = async (e: FullEnrollment, text: string) => {
    if (await askConfirm({ title: "Cancel enrollment", text, confirmLabel: "Cancel enrollment", destructive: true }))
      await act(() => cancelBenefitEnrollment(e.id), "Couldn't cancel the enrollment.");
  };
  const removeDependent = (id: string) => act(() => removeBenefitDependent(id), "Couldn't remove the dependent.");
  const view = (enrollmentId: string) => setPicked(enrollmentId);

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
        <p role="alert" className="text-sm text-error-text">
          {error}
        </p>
      )}
      <div className="grid gap-6 lg:grid-cols-[1fr_340px]">
        <div className="min-w-0 space-y-4">
          <Tabs label="My Benefits" tabs={TABS} value={tab} onChange={setTab} />
          {tab === "Plans" && <PlansTab plans={plans.data ?? []} enrolled={new Set(active.map((e) => e.planId))} enroll={enroll} />}
          {tab === "My Enrolments" &&
            (ens.length ? (
              ens.map((e) => (
                <div key={e.id} data-testid="enrollment" className="flex items-center gap-3 rounded border border-border bg-surface p-3 text-sm">
                  <button className="flex-1 text-left font-medium" onClick={() => view(e.id)}>
                    {e.plan?.name ?? "—"}
                  </button>
                  <span className="font-mono text-xs">{enrollmentReference(e.id)}</span>
                  <StatusBadge status={e.status} />
                  {e.status === "active" && (
                    <Button size="sm" variant="ghost" onClick={() => void cancel(e, `Cancel your ${e.plan?.name ?? "plan"} enrollment?`)}>
                      Cancel
                    </Button>
                  )}
                </div>
              ))
            ) : (
              <Empty title="No enrollments yet" text="Enroll in a plan from the Plans tab." />
            ))}
          {tab === "Claims" && <ClaimsTab claims={cls} plans={plans.data ?? []} canFile={active.length > 0} onFile={() => setClaimFor(null)} onView={view} />}
          {tab === "Dependents" && (
            <div className="space-y-3">
              <div className="flex justify-end">
                <Button size="sm" disabled={!active.length} onClick={() => setDependentFor(null)}>
                  Add dependent
                </Button>
              </div>
              {dependentEnrollments(ens).length === 0 ? (
                <Empty title="No dependents" text="Enroll in a plan first, then add family members." />
              ) : (
                dependentEnrollments(ens).map((e) => (
                  <div key={e.id} className="space-y-1 rounded border border-border bg-surface p-3 text-sm">
                    <div className="font-medium">{e.plan?.name}</div>
                    <Dependents enrollment={e} empty="No dependents added yet." onRemove={removeDependent} />
                  </div>
                ))
              )}
            </div>
          )}
        </div>
        <SidePanel enrollment={panel} claims={cls} onFile={(id) => setClaimFor(id)} onManage={(id) => setManaging(id)} onRemove={removeDependent} />
      </div>
      {claimFor !== undefined && <ClaimDialog active={active} initial={claimFor} onClose={() => setClaimFor(undefined)} onDone={refresh} />}
      {dependentFor !== undefined && <DependentDialog active={active} initial={dependentFor} onClose={() => setDependentFor(undefined)} onDone={refresh} />}
      {managed && (
        <ManageEnrollment
          enrollment={managed}
          onClose={() => setManaging(null)}
          onDone={refresh}
          onRemove={removeDependent}
          onCancel={() => cancel(managed, "Cancel this enrollment? Coverage for you and your dependents ends.")}
        />
      )}
    </div>
  );
}

function PlansTab({
  plans,
  enrolled,
  enroll,
}: {
  plans: Plan[];
  enrolled: Set<string>;
  enroll: { isPending: boolean; variables?: string; mutate(id: string): void };
}) {
  const [category, setCategory] = useState("");
  const [status, setStatus] = useState("");
  const shown = filterPlans(plans, category, status, enrolled);
  return (
    <div className="space-y-3">
      <div className="flex flex-wrap items-end gap-3">
        <h3 className="flex-1 font-medium">Available Benefit Plans</h3>
        <Choice
          label="Category"
          value={category}
          onChange={setCategory}
          options={[["", "All categories"], ...planCategories(plans).map((c) => [c, c] as const)]}
        />
        <Choice
          label="Enrollment Status"
          value={status}
          onChange={setStatus}
          options={[
            ["", "All"],
            ["Enrolled", "Enrolled"],
            ["Not enrolled", "Not enrolled"],
          ]}
        />
      </div>
      <div className="grid gap-3 md:grid-cols-2">
        {shown.length === 0 && (
          <Empty title="No benefit plans" text={plans.length ? "No plans match these filters." : "No plans are offered yet — check back later."} />
        )}
        {shown.map((p) => (
          <div key={p.id} data-testid="plan-card" className="space-y-2 rounded border border-border bg-surface p-3">
            <div className="flex items-center justify-between gap-2">
              <div>
                <div className="font-medium">{p.name}</div>
                <div className="text-xs text-text-secondary">{planCategory(p.type)}</div>
              </div>
              {enrolled.has(p.id) ? (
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
    </div>
  );
}

function ClaimsTab({ claims, plans, canFile, onFile, onView }: { claims: Claim[]; plans: Plan[]; canFile: boolean; onFile(): void; onView(id: string): void }) {
  const [f, setF] = useState<ClaimFilters>({ search: "", status: "", planId: "", range: "" });
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const set = (k: keyof ClaimFilters) => (v: string) => setF((x) => ({ ...x, [k]: v }));
  const shown = filterClaims(claims, f, Date.now());
  const toggle = (id: string) =>
    setSelected((s) => {
      const next = new Set(s);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  return (
    <div className="space-y-3">
      <div className="flex items-center justify-between gap-3">
        <h3 className="font-medium">My Claims</h3>
        {selected.size > 0 && <span className="text-sm text-text-secondary">{selected.size} selected</span>}
        <Button size="sm" disabled={!canFile} onClick={onFile}>
          File a claim
        </Button>
      </div>
      <div className="grid gap-3 sm:grid-cols-2 xl:grid-cols-4">
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Search</span>
          <Input aria-label="Search claims" placeholder="Search claims…" value={f.search} onChange={(e) => set("search")(e.target.value)} />
        </label>
        <Choice label="Status" value={f.status} onChange={set("status")} options={STATUS_CHOICES} />
        <Choice label="Plan" value={f.planId} onChange={set("planId")} options={[["", "All Plans"], ...claimPlanChoices(claims, plans)]} />
        <Choice label="Date Range" value={f.range} onChange={set("range")} options={[["", "Date Range"], ...DATE_RANGES.map((r) => [r, r] as const)]} />
      </div>
      {shown.length === 0 && <p className="text-sm text-text-secondary">{claims.length ? "No claims match these filters." : "No claims filed yet."}</p>}
      {shown.map((c) => {
        const s = claimStatus(c.status);
        const ref = claimReference(c);
        return (
          <div key={c.id} data-testid="claim" className="flex flex-wrap items-center gap-3 rounded border border-border bg-surface p-3 text-sm">
            <input type="checkbox" aria-label={`Select ${ref}`} checked={selected.has(c.id)} onChange={() => toggle(c.id)} />
            <span className="font-mono text-xs">{ref}</span>
            <span className="min-w-0 flex-1">
              {c.description} <span className="text-text-secondary">· {c.plan?.name}</span>
            </span>
            <span className="tabular-nums">{formatMoney(c.amount, c.currency)}</span>
            <StatusBadge status={c.status} label={s.label} tone={s.tone} />
            <Button size="sm" variant="ghost" onClick={() => onView(c.enrollmentId)}>
              View enrollment
            </Button>
            {c.receiptFileId && (
              <Button size="sm" variant="secondary" onClick={() => void downloadReceipt(c)}>
                Download receipt
              </Button>
            )}
            {c.reviewNote && (
              <Button size="sm" variant="ghost" disabled>
                Note: {c.reviewNote}
              </Button>
            )}
          </div>
        );
      })}
    </div>
  );
}

function SidePanel({
  enrollment: e,
  claims,
  onFile,
  onManage,
  onRemove,
}: {
  enrollment: FullEnrollment | undefined;
  claims: Claim[];
  onFile(id: string): void;
  onManage(id: string): void;
  onRemove(id: string): void;
}) {
  const [tab, setTab] = useState<(typeof PANEL_TABS)[number]>("Details");
  if (!e)
    return (
      <aside className="space-y-1 rounded border border-border bg-surface p-4 text-sm" data-testid="enrollment-panel">
        <div className="font-medium">No active enrollment</div>
        <p className="text-text-secondary">Enroll in a plan to see coverage details here.</p>
      </aside>
    );
  const planClaims = claims.filter((c) => c.planId === e.planId);
  const receipts = planClaims.filter((c) => c.receiptFileId);
  const deps = e.dependents ?? [];
  const row = (label: string, value: string) => (
    <div className="flex justify-between gap-3">
      <span className="text-text-secondary">{label}</span>
      <span className="text-right">{value}</span>
    </div>
  );
  return (
    <aside className="space-y-3 rounded border border-border bg-surface p-4 text-sm" data-testid="enrollment-panel">
      <div className="flex items-center gap-2">
        <span className="flex-1 font-medium">{e.plan?.name}</span>
        <StatusBadge status={e.status} />
      </div>
      <Tabs
        label="Enrollment"
        tabs={PANEL_TABS}
        value={tab}
        onChange={setTab}
        count={(t) => (t === "Dependents" ? `Dependents (${deps.length})` : t === "Claims" ? `Claims (${planClaims.length})` : t)}
      />
      {tab === "Details" && (
        <div className="space-y-1">
          {row("Provider", e.plan?.provider ?? "—")}
          {row("Plan Type", typeName(e.plan?.type ?? ""))}
          {row("Enrollment ID", enrollmentReference(e.id))}
          {row("Your Contribution", `${whole(e.plan?.employeeContribution ?? 0, e.plan?.currency)} / month`)}
          {row("Company Contribution", `${whole(e.plan?.employerContribution ?? 0, e.plan?.currency)} / month`)}
          {row("Enrolled On", formatDate(e.enrolledAt))}
          {row("Dependents", String(deps.length))}
        </div>
      )}
      {tab === "Dependents" && <Dependents enrollment={e} empty="No dependents covered under this plan." onRemove={onRemove} />}
      {tab === "Claims" &&
        (planClaims.length ? (
          <ul className="space-y-1">
            {planClaims.map((c) => (
              <li key={c.id} className="flex justify-between gap-2">
                <span>
                  <span className="font-mono text-xs">{claimReference(c)}</span> {c.description}
                </span>
                <span className="tabular-nums">{formatMoney(c.amount, c.currency)}</span>
              </li>
            ))}
          </ul>
        ) : (
          <p className="text-text-secondary">No claims filed on this plan.</p>
        ))}
      {tab === "Documents" &&
        (receipts.length ? (
          <ul className="space-y-1">
            {receipts.map((c) => (
              <li key={c.id} className="flex items-center justify-between gap-2">
                <span>Receipt — {claimReference(c)}</span>
                <Button size="sm" variant="secondary" onClick={() => void downloadReceipt(c)}>
                  Download
                </Button>
              </li>
            ))}
          </ul>
        ) : (
          <p className="text-text-secondary">No documents — claim receipts appear here.</p>
        ))}
      <div className="flex gap-2 pt-1">
        {e.status === "active" && (
          <Button size="sm" onClick={() => onFile(e.id)}>
            File a Claim
          </Button>
        )}
        <Button size="sm" variant="secondary" onClick={() => onManage(e.id)}>
          Edit Enrollment
        </Button>
      </div>
    </aside>
  );
}

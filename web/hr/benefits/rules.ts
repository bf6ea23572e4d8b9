// Benefits' rules: plan categories and type names, the claim and enrollment references, the cards of
// My Benefits with their change over last year, the side panel's enrollment and the receipt's file name.
import { changeFromEmpty } from "@/hr/kit/change";
import { capitalWords } from "@/hr/kit/records";

const CATEGORIES: Record<string, string> = {
  health_insurance: "Health",
  life_insurance: "Insurance",
  retirement: "Retirement",
  meal: "Lifestyle",
  transport: "Lifestyle",
  wellness: "Wellness",
};
export const RELATIONSHIPS = ["Spouse", "Son", "Daughter", "Father", "Mother", "Partner", "Sibling", "Other"];
export const planCategory = (type: string) => CATEGORIES[type] ?? "Other";
export const typeName = (type: string) => capitalWords(type);

/** "CLM-2026-AB12": the year of creation and the id's last four characters in capitals. */
export const claimReference = (c: { id: string; createdAt: string }) => `CLM-${c.createdAt.slice(0, 4)}-${c.id.slice(-4).toUpperCase()}`;
export const enrollmentReference = (id: string) => `ENR-${id.slice(-6).toUpperCase()}`;

export function claimStatus(status: string): { label: string; tone: "amber" | "green" | "red" | "neutral" } {
  if (status === "submitted") return { label: "Under Review", tone: "amber" };
  const label = status ? status[0]!.toUpperCase() + status.slice(1) : status;
  if (status === "approved" || status === "paid") return { label, tone: "green" };
  if (status === "rejected" || status === "cancelled") return { label, tone: "red" };
  return { label, tone: "neutral" };
}

export interface Claim {
  id: string;
  enrollmentId: string;
  planId: string;
  plan?: { name?: string | null } | null;
  amount: number;
  currency?: string | null;
  description: string;
  receiptFileId?: string | null;
  reviewNote?: string | null;
  status: string;
  createdAt: string;
  employee?: { firstName: string; lastName: string } | null;
}
export interface Enrollment {
  id: string;
  planId: string;
  employeeId?: string;
  enrolledAt: string;
  status: string;
  dependents?: Array<{ id: string; name: string; relationship: string; dateOfBirth?: string | null }>;
  plan?: { name?: string | null; provider?: string | null; type?: string | null } | null;
  employee?: { firstName: string; lastName: string } | null;
}

const yearOf = (iso: string) => Number(iso.slice(0, 4));
const split = <T>(items: readonly T[], date: (t: T) => string, value: (t: T) => number, year: number) => ({
  now: items.filter((t) => yearOf(date(t)) === year).reduce((a, t) => a + value(t), 0),
  last: items.filter((t) => yearOf(date(t)) === year - 1).reduce((a, t) => a + value(t), 0),
});

/** The four cards of My Benefits for the given calendar year. */
export function benefitCards(enrollments: readonly Enrollment[], claims: readonly Claim[], year: number) {
  const active = enrollments.filter((e) => e.status === "active");
  const counted = claims.filter((c) => c.status === "approved" || c.status === "paid");
  const e = split(
    active,
    (x) => x.enrolledAt,
    () => 1,
    year,
  );
  const c = split(
    claims,
    (x) => x.createdAt,
    () => 1,
    year,
  );
  const t = split(
    counted,
    (x) => x.createdAt,
    (x) => x.amount,
    year,
  );
  return {
    enrolled: { value: active.length, change: changeFromEmpty(e.now, e.last) },
    dependents: { value: enrollments.reduce((a, x) => a + (x.dependents?.length ?? 0), 0) },
    claims: { value: claims.length, change: changeFromEmpty(c.now, c.last) },
    claimed: { value: counted.reduce((a, x) => a + x.amount, 0), currency: counted[0]?.currency || "INR", change: changeFromEmpty(t.now, t.last) },
  };
}

/** The side panel's enrollment: the one picked, else the first active, else the first. */
export function panelEnrollment<T extends Enrollment>(list: readonly T[], pickedId: string | null): T | undefined {
  return list.find((e) => e.id === pickedId) ?? list.find((e) => e.status === "active") ?? list[0];
}

/** The dependents tab: enrollments that are active or still carry dependents. */
export const dependentEnrollments = <T extends Enrollment>(list: readonly T[]) => list.filter((e) => e.status === "active" || (e.dependents?.length ?? 0) > 0);

/**
 * A receipt's saved name: "{claim reference}-receipt" and the stored file's own extension, so the
 * saved file opens with the right program.
 */
export function receiptFileName(claim: { id: string; createdAt: string }, storedName: string | null | undefined): string {
  const ext = /\.([A-Za-z0-9]{1,8})$/.exec(storedName ?? "")?.[1];
  return `${claimReference(claim)}-receipt${ext ? `.${ext.toLowerCase()}` : ""}`;
}

export const DATE_RANGES = ["Last 90 days", "This year", "Last year"] as const;
const NINETY_DAYS = 7_776_000_000;

/** Whether a claim's creation lies in the chosen range ("" = any). */
export function inRange(createdAt: string, range: string, nowMs: number): boolean {
  const t = Date.parse(createdAt);
  const year = new Date(nowMs).getUTCFullYear();
  if (range === "Last 90 days") return t >= nowMs - NINETY_DAYS;
  if (range === "This year") return yearOf(createdAt) === year;
  if (range === "Last year") return yearOf(createdAt) === year - 1;
  return true;
}

export type ClaimReview = "Approve" | "Reject" | "Mark paid";

/** HR's buttons on a claim: a submitted one is approved or rejected, an approved one marked paid. */
export function claimReviewActions(status: string, manage: boolean): ClaimReview[] {
  if (!manage) return [];
  if (status === "submitted") return ["Approve", "Reject"];
  if (status === "approved") return ["Mark paid"];
  return [];
}

const REVIEW_STATUS = { Approve: "approved", Reject: "rejected", "Mark paid": "paid" } as const;

/** The review's body; a rejection's note (asked first) goes only when given, a dismissed prompt (null) sends nothing. */
export function reviewBody(action: ClaimReview, note: string | null): { status: (typeof REVIEW_STATUS)[ClaimReview]; reviewNote?: string } | null {
  if (action !== "Reject") return { status: REVIEW_STATUS[action] };
  if (note === null) return null;
  return note.trim() ? { status: "rejected", reviewNote: note.trim() } : { status: "rejected" };
}

/** A plan card's money line: "Employee ₹500 · Employer ₹1,500 /mo". */
export const contributionLine = (p: { employeeContribution: number; employerContribution: number }, money: (v: number) => string) =>
  `Employee ${money(p.employeeContribution)} · Employer ${money(p.employerContribution)} /mo`;

export const enrollmentCount = (n: number) => `${n} active enrollment${n === 1 ? "" : "s"}`;

/** The plans tab's filters: a category ("" = any) and the user's enrollment ("Enrolled", "Not enrolled", "" = any). */
export function filterPlans<T extends { id: string; type: string }>(
  plans: readonly T[],
  category: string,
  enrollment: string,
  enrolledPlanIds: ReadonlySet<string>,
): T[] {
  return plans.filter(
    (p) =>
      (!category || planCategory(p.type) === category) &&
      (enrollment !== "Enrolled" || enrolledPlanIds.has(p.id)) &&
      (enrollment !== "Not enrolled" || !enrolledPlanIds.has(p.id)),
  );
}

/** The categories of the plans offered, in first-seen order. */
export const planCategories = (plans: readonly { type: string }[]) => [...new Set(plans.map((p) => planCategory(p.type)))];

export interface ClaimFilters {
  search: string;
  status: string;
  planId: string;
  range: string;
}

/** My Claims: the search over description, plan name and reference, then status, plan and date range. */
export function filterClaims<T extends Claim>(claims: readonly T[], f: ClaimFilters, nowMs: number): T[] {
  const q = f.search.trim().toLowerCase();
  return claims.filter(
    (c) =>
      (!q || [c.description, c.plan?.name ?? "", claimReference(c)].some((s) => s.toLowerCase().includes(q))) &&
      (!f.status || c.status === f.status) &&
      (!f.planId || c.planId === f.planId) &&
      inRange(c.createdAt, f.range, nowMs),
  );
}

/** The claims' plan filter: the plans of the claims and the plans offered, each once. */
export function claimPlanChoices(claims: readonly Claim[], plans: readonly { id: string; name: string }[]): Array<readonly [string, string]> {
  const out = new Map<string, string>();
  for (const c of claims) if (!out.has(c.planId)) out.set(c.planId, c.plan?.name ?? c.planId);
  for (const p of plans) if (!out.has(p.id)) out.set(p.id, p.name);
  return [...out];
}

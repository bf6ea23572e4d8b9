// Compensation's rules: the revision dialog's body, the panel's salary summaries and the actions a
// revision offers by its status and the user's rights, and the structure dialog's lines.

export interface SalaryParts {
  base?: number | null;
  hra?: number | null;
  specialAllowance?: number | null;
  otherAllowances?: number | null;
}

export interface RevisionForm {
  employeeId: string;
  type: string;
  cycleId: string;
  bonusAmount: string;
  base: string;
  hra: string;
  special: string;
  other: string;
  effectiveDate: string;
  reason: string;
}

const n = (v: string) => (v.trim() === "" ? 0 : Number(v));

/** Whether "Create draft" may be pressed: an employee and the bonus amount or the base. */
export const canCreate = (f: RevisionForm) => !!f.employeeId && (f.type === "bonus" ? f.bonusAmount.trim() !== "" : f.base.trim() !== "");

/** The body sent: a bonus only its amount, the others the proposed salary with 0 for empty parts. */
export function revisionBody(f: RevisionForm): Record<string, unknown> {
  const body: Record<string, unknown> = { employeeId: f.employeeId, type: f.type };
  if (f.cycleId) body.cycleId = f.cycleId;
  if (f.type === "bonus") body.bonusAmount = n(f.bonusAmount);
  else body.proposedSalary = { base: n(f.base), hra: n(f.hra), specialAllowance: n(f.special), otherAllowances: n(f.other) };
  if (f.effectiveDate) body.effectiveDate = f.effectiveDate;
  if (f.reason.trim()) body.reason = f.reason.trim();
  return body;
}

/** "base 1,00,000 · hra 40,000": the parts above 0 in order; "—" when none. */
export function salarySummary(s: SalaryParts | null | undefined, money: (v: number) => string): string {
  const parts: Array<[string, number | null | undefined]> = [
    ["base", s?.base],
    ["hra", s?.hra],
    ["special", s?.specialAllowance],
    ["other", s?.otherAllowances],
  ];
  const shown = parts.filter(([, v]) => typeof v === "number" && v > 0).map(([k, v]) => `${k} ${money(v!)}`);
  return shown.length ? shown.join(" · ") : "—";
}

export type RevisionAction = "submit" | "hr-review" | "approve" | "reject" | "apply" | "cancel";
export const ACTION_LABELS: Record<RevisionAction, string> = {
  submit: "Submit",
  "hr-review": "HR review",
  approve: "Approve",
  reject: "Reject",
  apply: "Apply",
  cancel: "Cancel",
};

/** Which buttons a revision shows, by status (create right: submit, cancel; manage: the reviews). */
export function revisionActions(status: string, r: { create: boolean; manage: boolean }): RevisionAction[] {
  const create = r.create || r.manage;
  const rules: Array<[RevisionAction, boolean]> = [
    ["submit", status === "draft" && create],
    ["hr-review", status === "pending" && r.manage],
    ["approve", (status === "pending" || status === "hr_review") && r.manage],
    ["reject", (status === "pending" || status === "hr_review") && r.manage],
    ["apply", status === "approved" && r.manage],
    ["cancel", (status === "draft" || status === "pending") && create],
  ];
  return rules.filter(([, on]) => on).map(([a]) => a);
}

/**
 * The body of an action. A rejection asks for a note first: dismissing the prompt (null) sends
 * nothing; an empty note rejects without one.
 */
export function actionBody(action: RevisionAction, note: string | null | undefined): { note?: string } | null {
  if (action !== "reject") return {};
  if (note === null || note === undefined) return null;
  return note.trim() ? { note: note.trim() } : {};
}

export interface StructureLine {
  componentId: string;
  computation: "fixed" | "percent_of_ctc" | "percent_of_basic";
  value: string;
}

/** Lines without a component or value are dropped; the rest numbered 0, 1, 2… */
export function structureLines(lines: readonly StructureLine[]) {
  return lines
    .filter((l) => l.componentId && l.value.trim() !== "" && Number.isFinite(Number(l.value)) && Number(l.value) >= 0)
    .map((l, i) => ({ componentId: l.componentId, computation: l.computation, value: Number(l.value), sortOrder: i }));
}

/** A structure line's value: "₹{value}" when fixed, "{value}%" otherwise. */
export const lineValue = (computation: string, value: number) => (computation === "fixed" ? `₹${value}` : `${value}%`);

/** A status as shown: "hr_review" → "hr review". */
export const statusText = (s: string) => s.replace(/_/g, " ");

/** A revision row's second line: the cycle's name and "effective {date}", else the creation date. */
export function revisionWhen(
  r: { cycle?: { name?: string | null } | null; effectiveDate?: string | null; createdAt: string },
  date: (d: string) => string,
): string {
  const when = r.effectiveDate ? `effective ${date(r.effectiveDate)}` : date(r.createdAt);
  return [r.cycle?.name, when].filter(Boolean).join(" · ");
}

/** A cycle's line: its dates or "no window", then " · {n} revisions" and " · budget {amount}" when set. */
export function cycleLine(
  c: { startDate?: string | null; endDate?: string | null; budgetAmount?: number | null; _count?: { revisions: number } },
  date: (d: string) => string,
  money: (v: number) => string,
): string {
  const window = c.startDate || c.endDate ? `${c.startDate ? date(c.startDate) : "…"} – ${c.endDate ? date(c.endDate) : "…"}` : "no window";
  const count = c._count ? ` · ${c._count.revisions} revisions` : "";
  const budget = typeof c.budgetAmount === "number" ? ` · budget ${money(c.budgetAmount)}` : "";
  return window + count + budget;
}

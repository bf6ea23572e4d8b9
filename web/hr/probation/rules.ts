// Probation rules: the end shown, the overdue badge, a review's line and the bodies sent.
export interface Review {
  id: string;
  kind: string;
  dueAt: string;
  completedAt?: string | null;
  rating?: number | null;
  recommendation?: string | null;
}

export interface ProbationRecord {
  id: string;
  employeeId: string;
  employee?: { firstName?: string | null; lastName?: string | null } | null;
  status: string;
  startDate: string;
  endDate: string;
  extendedEndDate?: string | null;
  durationDays: number;
  reviews: Review[];
}

export const STATUSES = ["active", "extended", "confirmed", "terminated"] as const;
export const isOpen = (p: Pick<ProbationRecord, "status">) => p.status === "active" || p.status === "extended";
export const endOf = (p: Pick<ProbationRecord, "endDate" | "extendedEndDate">) => p.extendedEndDate || p.endDate;
export const probationName = (p: Pick<ProbationRecord, "employee">) => [p.employee?.firstName ?? "", p.employee?.lastName ?? ""].join(" ").trim();

/** Reviews not completed whose due time has passed. */
export const overdueCount = (p: Pick<ProbationRecord, "reviews">, now: Date) =>
  p.reviews.filter((r) => !r.completedAt && Date.parse(r.dueAt.length === 10 ? `${r.dueAt}T23:59:59` : r.dueAt) < now.getTime()).length;

export function reviewLine(r: Review, fmt: (iso: string) => string): string {
  let s = `due ${fmt(r.dueAt)}`;
  if (r.completedAt) s += ` · completed ${fmt(r.completedAt)}`;
  if (r.rating) s += ` · ${r.rating}/5`;
  if (r.recommendation) s += ` · ${r.recommendation}`;
  return s;
}

export const reviewBody = (rating: string, comments: string) => ({ ...(rating.trim() ? { rating: Number(rating) } : {}), comments });

export function decisionBody(decision: string, extension: string, reason: string): Record<string, unknown> {
  const n = Number(extension);
  return {
    decision,
    ...(decision === "extended" ? { extensionDays: extension.trim() !== "" && Number.isFinite(n) && n >= 1 ? n : 30 } : {}),
    ...(reason.trim() ? { reason: reason.trim() } : {}),
  };
}

export function startBody(employeeId: string, startDate: string, duration: string, reviewer: string): Record<string, unknown> {
  return {
    employeeId,
    ...(startDate ? { startDate } : {}),
    ...(duration.trim() !== "" ? { durationDays: Number(duration) } : {}),
    ...(reviewer ? { reviewerEmployeeId: reviewer } : {}),
  };
}

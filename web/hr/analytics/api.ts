// HR analytics calls with their cache keys; both are fresh for a minute.
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";

export interface HrAnalytics {
  headcount: number;
  recentHires: number;
  terminations: number;
  byDepartment: Array<{ id: string; name: string; count: number }>;
  byStatus: Record<string, number>;
  leave: { pendingRequests: number; approvedThisMonth: number; usageByType: Array<{ name: string; used: number; entitled: number }> };
  lifecycle: { activeOnboarding: number; activeOffboarding: number; upcomingReviews: number; pendingOnboarding: number };
  goals: { onTrack: number; atRisk: number };
  attendance: { presentToday: number; avgWorkMinutes30d: number; pendingCorrections: number };
  payroll?: { lastPeriodStatus: string; totalNetLastPeriod: number; currency?: string } | null;
}

export interface DomainFilter {
  departmentId?: string;
  employmentType?: string;
  from?: string;
  to?: string;
}

export const ANALYTICS_STALE_MS = 60_000;
export const DOMAINS = [
  "workforce",
  "attendance",
  "leave",
  "timesheet",
  "payroll",
  "expenses",
  "performance",
  "learning",
  "engagement",
  "attrition",
  "offboarding",
  "recruitment",
];

export const getHrmsAnalytics = () => apiRequest<HrAnalytics>("/hrms/analytics");
export function getAnalyticsDomain(domain: string, f: DomainFilter): Promise<Record<string, unknown>> {
  const q = new URLSearchParams(Object.entries(f).filter((e): e is [string, string] => !!e[1])).toString();
  return apiRequest(`/hrms/analytics/domain/${encodeURIComponent(domain)}${q ? `?${q}` : ""}`);
}

export const analyticsKeys = {
  summary: (org: string | null) => ["hrms", orgKey(org), "analytics"] as const,
  domain: (org: string | null, domain: string, f: DomainFilter) => ["hrms", orgKey(org), "analytics", domain, f] as const,
};

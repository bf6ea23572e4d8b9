// The talent pool's view of a candidate, derived from its applications and decisions.
import type { Candidate, SkillEntry } from "./types";

export const STAGE_LABELS: Record<string, string> = {
  applied: "Applied",
  screening: "Screening",
  shortlisted: "Shortlisted",
  interview: "Interview",
  evaluation: "Evaluation",
  offer: "Offer",
  hired: "Hired",
  rejected: "Rejected",
};
export const FINISHED_STATUSES = ["rejected", "hired", "archived", "withdrawn"];
export type Engagement = "High" | "Medium" | "Low";
export type PoolState = "active" | "hired" | "rejected" | "on_hold";

export interface TalentRow {
  candidate: Candidate;
  role: string;
  stage: string;
  skills: string[];
  shortlisted: boolean;
  interviewing: boolean;
  state: PoolState;
  holdReason: string | null;
  engagement: Engagement;
  inPool: string;
}

const skillName = (s: SkillEntry): string | null => (typeof s === "string" ? s : (s?.name ?? s?.skill ?? s?.label ?? null));
const DAY = 86_400_000;

/** Time since `createdAt`: "<1 mo" below 30 days, months below 12, else years (one decimal at most). */
export function timeInPool(createdAt: string, now = Date.now()): string {
  const days = (now - Date.parse(createdAt)) / DAY;
  if (!(days >= 30)) return "<1 mo";
  const months = Math.max(1, Math.floor(days / 30.4375));
  if (months < 12) return `${months} mo`;
  const years = Math.round((days / 365.25) * 10) / 10;
  return `${Number.isInteger(years) ? years : years.toFixed(1)} yrs`;
}

export function talentRow(c: Candidate, now = Date.now()): TalentRow {
  const apps = [...(c.applications ?? [])].sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt));
  const newest = apps[0];
  const skills: string[] = [];
  const seen = new Set<string>();
  for (const a of apps) {
    for (const s of a.screeningResult?.skillsFound ?? []) {
      const n = skillName(s);
      if (n && !seen.has(n.toLowerCase())) {
        seen.add(n.toLowerCase());
        skills.push(n);
      }
    }
  }
  const decisions = apps.flatMap((a) => (a.hiringDecision ? [a.hiringDecision] : [])).sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt));
  const shortlisted = c.status === "shortlisted" || apps.some((a) => a.stage === "shortlisted");
  const interviewing = apps.some((a) => ["interview", "evaluation", "offer"].includes(a.stage));
  const hired = c.status === "hired" || apps.some((a) => a.stage === "hired") || decisions.some((d) => d.decision === "hire");
  const rejected =
    !hired &&
    (["rejected", "archived", "withdrawn"].includes(c.status) ||
      newest?.stage === "rejected" ||
      decisions.some((d) => d.decision === "reject") ||
      (apps.length > 0 && apps.every((a) => a.stage === "rejected")));
  const onHold = !hired && !rejected && decisions[0]?.decision === "hold";
  return {
    candidate: c,
    role: newest?.jobOpening?.title ?? "",
    stage: newest ? (STAGE_LABELS[newest.stage] ?? newest.stage) : "",
    skills,
    shortlisted,
    interviewing,
    state: hired ? "hired" : rejected ? "rejected" : onHold ? "on_hold" : "active",
    holdReason: onHold ? decisions[0]!.rationale || null : null,
    engagement: interviewing ? "High" : shortlisted || apps.some((a) => a.stage === "screening") ? "Medium" : "Low",
    inPool: timeInPool(c.createdAt, now),
  };
}

export type PoolTab = "active" | "shortlisted" | "interviewing" | "on_hold" | "hired" | "rejected";
export const POOL_TABS: Array<[PoolTab, string]> = [
  ["active", "Active Talent"],
  ["shortlisted", "Shortlisted"],
  ["interviewing", "Interviewing"],
  ["on_hold", "On Hold"],
  ["hired", "Hired"],
  ["rejected", "Rejected"],
];
export function inTab(r: TalentRow, tab: PoolTab): boolean {
  switch (tab) {
    case "active":
      return r.state === "active";
    case "shortlisted":
      return r.shortlisted;
    case "interviewing":
      return r.interviewing;
    default:
      return r.state === tab;
  }
}

/** Whether a row matches the search: name, e-mail, location, role, source and skills. */
export function matchesSearch(r: TalentRow, query: string): boolean {
  const q = query.trim().toLowerCase();
  if (!q) return true;
  const c = r.candidate;
  return [c.name, c.email, c.location ?? "", r.role, c.source ?? "", ...r.skills].some((t) => t.toLowerCase().includes(q));
}

// Pure rules of the help center: labels, the module of a view, the tab shown, the catalogue's
// sections, filters and grouping, the card's badge and action, checklist progress, the contextual
// list, ticket attachments and sizes, and the "nothing found" search report.
import { VIEW_KEYS } from "@/store/views";
import type { ProgressUpdate, Role, Tutorial } from "./api";

export const MODULE_LABELS: Record<string, string> = {
  dashboard: "Dashboard",
  collaboration: "Collaboration",
  hrms: "HRMS",
  interview: "Interview",
  admin: "Administration",
};
export const TYPE_LABELS: Record<string, string> = {
  checklist: "Checklist",
  walkthrough: "Guided tour",
  article: "Guide",
  workflow: "Workflow",
  video: "Video",
};
export const moduleLabel = (id: string) => MODULE_LABELS[id] ?? id;
/** An unknown type counts as a guide. */
export const normalType = (type: string) => (type in TYPE_LABELS ? type : "article");
export const typeLabel = (type: string) => TYPE_LABELS[normalType(type)]!;

const HR_VIEWS = new Set([
  "hrms",
  "hr-dashboard",
  "employees",
  "employee-detail",
  "departments",
  "designations",
  "leaves",
  "attendance",
  "timesheets",
  "offboarding",
  "onboarding",
  "payroll",
  "performance-reviews",
]);
// The self-service views, "my-attendance" to "my-career" in the view list.
const SELF_SERVICE: readonly string[] = VIEW_KEYS.slice(VIEW_KEYS.indexOf("my-attendance"), VIEW_KEYS.indexOf("my-career") + 1).filter((v) =>
  v.startsWith("my-"),
);
const INTERVIEW_VIEWS = new Set(["interview", "ai-interview", "jobs", "talent-pool", "interviews", "recruiting"]);
const ADMIN_VIEWS = new Set(["admin", "assets", "platform", "settings"]);

/** The help module of a view: HR views (and the self-service "my-" views) → hrms, recruiting → interview, administration → admin, else collaboration. */
export function moduleOfView(view: string): string {
  if (HR_VIEWS.has(view) || SELF_SERVICE.includes(view)) return "hrms";
  if (INTERVIEW_VIEWS.has(view)) return "interview";
  if (ADMIN_VIEWS.has(view)) return "admin";
  return "collaboration";
}

export const TABS = [
  { id: "tutorials", label: "Tutorials" },
  { id: "faqs", label: "FAQs" },
  { id: "tickets", label: "Support Tickets" },
] as const;
export type TabId = (typeof TABS)[number]["id"];

/** The tab for the store's `helpTab`: one of the three, else tutorials (also for `contact`). */
export function tabFor(helpTab: string | null | undefined): TabId {
  return TABS.some((t) => t.id === helpTab) ? (helpTab as TabId) : "tutorials";
}

export type StatusFilter = "all" | "not_started" | "in_progress" | "completed";
export interface Filters {
  text: string;
  module: string; // "" = all modules
  type: string; // "" = all types
  status: StatusFilter;
}
export const NO_FILTERS: Filters = { text: "", module: "", type: "", status: "all" };

export function matchesFilters(t: Tutorial, f: Filters): boolean {
  const q = f.text.trim().toLowerCase();
  if (q && ![t.title, t.description, t.moduleId].some((s) => (s ?? "").toLowerCase().includes(q))) return false;
  if (f.module && t.moduleId !== f.module) return false;
  if (f.type && normalType(t.type) !== f.type) return false;
  if (f.status !== "all" && t.status !== f.status) return false;
  return true;
}

export const anyFilter = (f: Filters) => !!f.text.trim() || !!f.module || !!f.type || f.status !== "all";

const ONBOARDING = "getting-started";

/** The catalogue's fixed sections. */
export function catalogSections(list: Tutorial[]) {
  const byViewed = list.filter((t) => t.lastViewedAt).sort((a, b) => (b.lastViewedAt! > a.lastViewedAt! ? 1 : b.lastViewedAt! < a.lastViewedAt! ? -1 : 0));
  return {
    continueLearning: list.filter((t) => t.status === "in_progress").slice(0, 3),
    gettingStarted: list.filter((t) => normalType(t.type) === "checklist" && t.category === ONBOARDING).slice(0, 3),
    recentlyViewed: byViewed.slice(0, 4),
  };
}

/** "Recommended for you": only with status "All" and no text. */
export function recommended(list: Tutorial[], f: Filters): Tutorial[] {
  if (f.status !== "all" || f.text.trim()) return [];
  return list.filter((t) => t.status === "not_started" && t.category !== ONBOARDING).slice(0, 3);
}

/** The list below the filters: grouped by module without any filter, otherwise one flat group. */
export function catalogList(list: Tutorial[], f: Filters): { grouped: boolean; groups: Array<{ moduleId: string | null; label: string; items: Tutorial[] }> } {
  const shown = list.filter((t) => matchesFilters(t, f));
  if (anyFilter(f)) return { grouped: false, groups: shown.length ? [{ moduleId: null, label: "", items: shown }] : [] };
  const groups = new Map<string, Tutorial[]>();
  for (const t of shown) groups.set(t.moduleId, [...(groups.get(t.moduleId) ?? []), t]);
  return { grouped: true, groups: [...groups].map(([moduleId, items]) => ({ moduleId, label: moduleLabel(moduleId), items })) };
}

export function progressSummary(counts: { total: number; completed: number; inProgress: number; notStarted: number }) {
  const pct = counts.total ? Math.round((100 * counts.completed) / counts.total) : 0;
  return {
    percent: pct + "%",
    complete: `${counts.completed} of ${counts.total} complete`,
    rest: `${counts.inProgress} in progress · ${counts.notStarted} not started`,
  };
}

export function firstWord(name: string | null | undefined): string {
  return (name ?? "").trim().split(/\s+/)[0] ?? "";
}

export function cardBadge(t: Tutorial): string | null {
  if (t.status === "completed") return t.stale ? "Updated" : "Done";
  if (t.status === "in_progress") return "In progress";
  return null;
}

export function cardAction(t: Tutorial): string {
  if (t.status === "in_progress") return "Continue";
  if (t.status === "completed") return t.stale ? "Retake" : "Review";
  return "Start";
}

export function onboardingLine(t: Tutorial): string {
  const n = t.completedSteps?.length ?? 0;
  return (n > 0 || t.status !== "not_started" ? `${n} steps done` : "Not started") + (t.stale ? " · updated — worth retaking" : "");
}

/** Toggling one checklist step: the new completed list and what to send. */
export function checklistToggle(completed: number[], index: number, total: number): { completed: number[]; progress: ProgressUpdate; complete: boolean } {
  const set = new Set(completed);
  if (set.has(index)) set.delete(index);
  else set.add(index);
  const next = [...set].sort((a, b) => a - b);
  const all = total > 0 && next.length >= total && Array.from({ length: total }, (_, i) => i).every((i) => set.has(i));
  return { completed: next, progress: all ? { completedSteps: next, status: "completed" } : { completedSteps: next }, complete: all };
}

/** The contextual popup's list: matching title or description, the current module's first, up to 8. */
export function contextualList(list: Tutorial[], moduleId: string, text: string): Tutorial[] {
  const q = text.trim().toLowerCase();
  const shown = list.filter((t) => !q || t.title.toLowerCase().includes(q) || (t.description ?? "").toLowerCase().includes(q));
  return [...shown.filter((t) => t.moduleId === moduleId), ...shown.filter((t) => t.moduleId !== moduleId)].slice(0, 8);
}

const SUPPORT_ROLES = ["owner", "org_admin", "hr_admin", "hr_manager"];
/** The roles a ticket may be assigned to, by name ("HR Manager" counts as hr_manager). */
export function assignableRoles(roles: Role[]): Role[] {
  return roles.filter((r) =>
    SUPPORT_ROLES.includes(
      r.name
        .trim()
        .toLowerCase()
        .replace(/[\s-]+/g, "_"),
    ),
  );
}
export const roleText = (r: { name?: string | null; description?: string | null } | null | undefined) => r?.description || r?.name || "";

/** Adds picked files to the list, skipping any whose name and size are already listed. */
export function addAttachments<F extends { name: string; size: number }>(listed: F[], picked: F[]): F[] {
  const out = [...listed];
  for (const f of picked) if (!out.some((x) => x.name === f.name && x.size === f.size)) out.push(f);
  return out;
}

export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  const units = ["KB", "MB", "GB"];
  let v = bytes / 1024;
  let i = 0;
  while (v >= 1024 && i < units.length - 1) {
    v /= 1024;
    i++;
  }
  return `${v.toFixed(1)} ${units[i]}`;
}

export const NO_RESULTS_DELAY_MS = 800;

/**
 * Reports a search text that found nothing, 800 ms after the last keystroke, once per distinct
 * text of at least 3 characters. Call `update` on every change; returns a stop function.
 */
export function noResultsReporter(send: (query: string) => void) {
  const sent = new Set<string>();
  let timer: ReturnType<typeof setTimeout> | undefined;
  return {
    update(text: string, found: number) {
      clearTimeout(timer);
      const q = text.trim();
      if (q.length < 3 || found > 0 || sent.has(q)) return;
      timer = setTimeout(() => {
        sent.add(q);
        send(q);
      }, NO_RESULTS_DELAY_MS);
    },
    stop: () => clearTimeout(timer),
  };
}

/** Only web addresses leave for the system browser. */
export function isWebUrl(url: string | null | undefined): boolean {
  try {
    const p = new URL(url ?? "").protocol;
    return p === "http:" || p === "https:";
  } catch {
    return false;
  }
}

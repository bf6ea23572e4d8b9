// Career's rules without React: where an employee stands on a path and how far the goal is, a goal's
// health, the proficiency words and bars, the skills most held in the matrix, and the overview's goal
// figures. Days are the organisation's ("YYYY-MM-DD").

export interface Level {
  id: string;
  sequence: number;
  title: string;
  designation: { id: string } | null;
}
export interface CareerPath {
  id: string;
  name: string;
  description: string | null;
  isActive: boolean;
  levels: Level[];
  _count?: { goals: number };
}
export interface Goal {
  id: string;
  employee: { id: string; firstName: string; lastName: string } | null;
  path: { id: string; name: string } | null;
  targetLevel: { id: string; title: string; sequence: number } | null;
  targetDate: string | null;
  status: "active" | "achieved" | "dropped";
}
export interface MatrixRow {
  employeeId: string;
  name: string;
  department?: { name: string | null } | null;
  designation?: string | null;
  skills: Array<{ skillId: string; name: string; proficiency: string }>;
}
export type Readiness = "ready_now" | "within_year" | "long_term";
export interface Plan {
  id: string;
  roleTitle: string;
  employee: { id: string; firstName: string; lastName: string; designation: { id: string; title: string } | null } | null;
  readiness: Readiness;
  notes: string | null;
  status: "active" | "promoted" | "withdrawn";
}

/** The level whose designation is the person's, else the one titled as the designation (any case). */
export function currentLevel(path: CareerPath, designation: { id: string | null; title: string | null } | null): Level | null {
  if (!designation) return null;
  const byId = designation.id ? path.levels.find((l) => l.designation?.id === designation.id) : undefined;
  if (byId) return byId;
  const t = designation.title?.trim().toLowerCase();
  return (t && path.levels.find((l) => l.title.trim().toLowerCase() === t)) || null;
}

/** Progress toward the goal: the current sequence over the target's (the path's length without one), at most 100. */
export function goalProgress(path: CareerPath, goal: Pick<Goal, "targetLevel">, current: Level | null): number {
  const target = goal.targetLevel?.sequence ?? path.levels.length;
  if (!current || target <= 0) return 0;
  return Math.min(100, Math.round((current.sequence / target) * 100));
}

/** "Next": the level after the current one, else the goal's target. */
export function nextLevel(path: CareerPath, current: Level | null, goal: Pick<Goal, "targetLevel"> | null): string | null {
  const after = current ? [...path.levels].sort((a, b) => a.sequence - b.sequence).find((l) => l.sequence > current.sequence) : undefined;
  return after?.title ?? goal?.targetLevel?.title ?? null;
}

export const goalHeadline = (goal: Pick<Goal, "targetLevel" | "path">) =>
  goal.targetLevel ? `Become a ${goal.targetLevel.title}` : `Grow along ${goal.path?.name ?? "your path"}`;

/** "Achieved", "Dropped", else "Overdue" past the target date, else "On Track". */
export function goalHealth(goal: Pick<Goal, "status" | "targetDate">, today: string): "Achieved" | "Dropped" | "Overdue" | "On Track" {
  if (goal.status === "achieved") return "Achieved";
  if (goal.status === "dropped") return "Dropped";
  return goal.targetDate && goal.targetDate.slice(0, 10) < today ? "Overdue" : "On Track";
}

const PROFICIENCY: Record<string, [string, number]> = {
  beginner: ["Beginner", 25],
  intermediate: ["Intermediate", 50],
  advanced: ["Proficient", 75],
  expert: ["Advanced", 100],
};
/** The word and bar of a proficiency; a value not known is shown as it is at 40 %. */
export function proficiency(value: string): { label: string; bar: number } {
  const p = PROFICIENCY[value];
  return p ? { label: p[0], bar: p[1] } : { label: value, bar: 40 };
}

// How many people hold each name, counted once per matrix answer: the overview's top skills and the
// matrix preview both rank the same answer, which a large organisation makes thousands of rows long.
const heldBy = new WeakMap<readonly MatrixRow[], Map<string, { count: number; last: number }>>();

function holders(rows: readonly MatrixRow[]): Map<string, { count: number; last: number }> {
  let counts = heldBy.get(rows);
  if (counts) return counts;
  // One pass without a set per person: a name held twice by one person is counted once because its
  // entry remembers the last person counted.
  counts = new Map();
  for (let i = 0; i < rows.length; i++)
    for (const s of rows[i]!.skills) {
      const e = counts.get(s.name);
      if (!e) counts.set(s.name, { count: 1, last: i });
      else if (e.last !== i) {
        e.count++;
        e.last = i;
      }
    }
  heldBy.set(rows, counts);
  return counts;
}

// More holders first, then by name. The names are compared only between equal counts near the top:
// the first comparison by locale in a fresh page costs tens of milliseconds to set up.
const before = (a: [string, number], b: [string, number]) => b[1] - a[1] || a[0].localeCompare(b[0]);

/** The five skills held by most people of the matrix, with their share of the matrix's people. */
export function topSkills(rows: readonly MatrixRow[], n = 5): Array<{ name: string; count: number; percent: number }> {
  if (n <= 0) return [];
  // The n best kept in order while the counts go by, rather than every name sorted.
  const best: Array<[string, number]> = [];
  for (const [name, { count }] of holders(rows)) {
    const e: [string, number] = [name, count];
    if (best.length === n && e[1] < best[n - 1]![1]) continue;
    let at = best.length;
    while (at > 0 && before(e, best[at - 1]!) < 0) at--;
    if (at < n) {
      best.splice(at, 0, e);
      if (best.length > n) best.pop();
    }
  }
  const people = Math.max(1, rows.length);
  return best.map(([name, count]) => ({ name, count, percent: Math.round((count / people) * 100) }));
}

/** Coverage over all employees and each goal health's share of all goals. */
export function goalFigures(goals: readonly Goal[], employees: number, today: string) {
  const withGoal = new Set(goals.filter((g) => g.status === "active").map((g) => g.employee?.id)).size;
  const achieved = goals.filter((g) => g.status === "achieved").length;
  const share = (n: number, of: number) => (of ? Math.round((n / of) * 100) : 0);
  const health = { "On Track": 0, Overdue: 0, Achieved: 0, Dropped: 0 };
  for (const g of goals) health[goalHealth(g, today)]++;
  return {
    withGoal,
    achieved,
    without: Math.max(0, employees - withGoal),
    coverage: share(withGoal, employees),
    health: Object.entries(health).map(([k, v]) => ({ label: k, count: v, percent: share(v, goals.length) })),
  };
}

/** The levels a new path gets: each non-empty trimmed line, in order. */
export const levelLines = (text: string) =>
  text
    .split("\n")
    .map((l) => l.trim())
    .filter(Boolean)
    .map((title) => ({ title }));

/** The readiness badge: HR's wording, or the self-service page's. */
export function readinessLabel(r: string, selfService = false): string {
  const words: Record<string, [string, string]> = {
    ready_now: ["Ready", "Ready Now"],
    within_year: ["Within a year", "Within a Year"],
    long_term: ["Long term", "Long Term"],
  };
  return words[r]?.[selfService ? 1 : 0] ?? r;
}
export const READINESS_CHOICES: ReadonlyArray<readonly [Readiness, string]> = [
  ["ready_now", "Ready now"],
  ["within_year", "Within a year"],
  ["long_term", "Long term"],
];

/** The cards' figures: active paths, people with an active goal, key roles (distinct titles of active plans). */
export function careerCards(paths: readonly CareerPath[], goals: readonly Goal[], plans: readonly Plan[]) {
  const active = goals.filter((g) => g.status === "active");
  const open = plans.filter((p) => p.status === "active");
  return {
    paths: paths.length,
    activePaths: paths.filter((p) => p.isActive).length,
    withGoals: new Set(active.map((g) => g.employee?.id)).size,
    goals: goals.length,
    activeGoals: active.length,
    keyRoles: new Set(open.map((p) => p.roleTitle.trim())).size,
    readyNow: open.filter((p) => p.readiness === "ready_now").length,
    activePlans: open.length,
  };
}

/** The matrix preview: the `n` most held skills as columns and each person's proficiency in them. */
export function matrixPreview(rows: readonly MatrixRow[], n = 4, people = 8) {
  const skills = topSkills(rows, n).map((s) => s.name);
  const shown: Array<{ employeeId: string; name: string; cells: Array<string | null> }> = [];
  for (const r of rows) {
    if (shown.length === people) break;
    if (!r.skills.some((s) => skills.includes(s.name))) continue;
    shown.push({ employeeId: r.employeeId, name: r.name, cells: skills.map((k) => r.skills.find((s) => s.name === k)?.proficiency ?? null) });
  }
  return { skills, rows: shown };
}

/** "{n} levels" ("1 level"). */
export const levelCount = (p: Pick<CareerPath, "levels">) => `${p.levels.length} level${p.levels.length === 1 ? "" : "s"}`;
/** A path's size and how many pursue it: "{n} levels · {n} pursuing". */
export const pathSize = (p: Pick<CareerPath, "levels" | "_count">) => `${levelCount(p)} · ${p._count?.goals ?? 0} pursuing`;

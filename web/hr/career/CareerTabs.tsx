// The sections HR's career view and My Career share: the paths with their levels, the employees'
// goals, succession planning (managers) and the skill matrix, and the dialogs they open.
import { useMemo, useState, type ReactNode } from "react";
import { Button } from "@/ui/button";
import { Ring } from "@/ui/charts/Ring";
import { formatDate } from "@/ui/dates";
import { EmptyState } from "@/ui/misc";
import { Pager } from "@/ui/pager";
import { clampPage, pageButtons, PAGE_SIZES, showingText } from "../kit/lists";
import { fullName } from "../kit/records";
import { StatCard, StatusBadge } from "../kit/ui";
import { GoalDialog, GoalEditDialog, LevelDialog, PathDialog, PlanDialog, type GoalStart } from "./CareerDialogs";
import { useCatalogueSize, useHeadcount, useMatrix, type Career } from "./data";
import { goalFigures, goalHealth, matrixPreview, pathSize, proficiency, readinessLabel, type CareerPath, type Goal, type Plan } from "./rules";

export type CareerTab = "overview" | "paths" | "goals" | "succession" | "matrix";
export const careerTabs = (manage: boolean): Array<readonly [CareerTab, string]> => [
  ["overview", "Overview"],
  ["paths", "Career Paths"],
  ["goals", "Employee Goals"],
  ...(manage ? [["succession", "Succession Planning"] as const] : []),
  ["matrix", "Skill Matrix"],
];

export type CareerDialog =
  | null
  | { kind: "path"; path: CareerPath | null }
  | { kind: "level"; path: CareerPath }
  | { kind: "goal"; start: GoalStart }
  | { kind: "goal-edit"; goal: Goal }
  | { kind: "plan"; plan: Plan | null };

export function CareerDialogs({ C, dialog, onClose }: { C: Career; dialog: CareerDialog; onClose(): void }) {
  const done = () => void C.refresh();
  const paths = C.paths.data ?? [];
  if (!dialog) return null;
  switch (dialog.kind) {
    case "path":
      return <PathDialog path={dialog.path} onClose={onClose} onDone={done} />;
    case "level":
      return <LevelDialog path={dialog.path} onClose={onClose} onDone={done} />;
    case "goal":
      return <GoalDialog paths={paths} start={dialog.start} onClose={onClose} onDone={done} />;
    case "goal-edit":
      return <GoalEditDialog goal={dialog.goal} path={paths.find((p) => p.id === dialog.goal.path?.id)} onClose={onClose} onDone={done} />;
    case "plan":
      return <PlanDialog plan={dialog.plan} onClose={onClose} onDone={done} />;
  }
}

const TH = "px-3 py-2 text-left text-xs font-medium text-text-secondary";
const TD = "px-3 py-2 align-top";
const HEALTH_TONE = { Achieved: "green", Dropped: "neutral", Overdue: "red", "On Track": "amber" } as const;

export const sortedLevels = (p: CareerPath) => [...p.levels].sort((a, b) => a.sequence - b.sequence);

export function PathsTab({
  C,
  myGoal,
  canSetGoal,
  onDialog,
  selfService,
}: {
  C: Career;
  myGoal: Goal | null;
  canSetGoal: boolean;
  onDialog(d: CareerDialog): void;
  selfService?: boolean;
}) {
  const paths = C.paths.data ?? [];
  if (!paths.length)
    return (
      <EmptyState
        title="No career paths"
        description={
          selfService ? "Progression tracks defined by HR appear here." : "Define progression tracks like Junior Developer → Senior Developer → Lead."
        }
      />
    );
  return (
    <div className="grid gap-3 lg:grid-cols-2">
      {paths.map((p) => (
        <section key={p.id} data-testid="path-card" aria-label={p.name} className="space-y-2 rounded-lg border border-border bg-surface p-4 text-sm">
          <div className="flex items-start gap-2">
            <div className="min-w-0 flex-1">
              <h3 className="font-semibold">
                {p.name} {!p.isActive && <span className="text-xs font-normal text-text-muted">(inactive)</span>}
              </h3>
              {p.description && <p className="text-xs text-text-muted">{p.description}</p>}
            </div>
            <span className="whitespace-nowrap text-xs text-text-muted">{pathSize(p)}</span>
          </div>
          <ol className="flex flex-wrap items-center gap-1" aria-label={`Levels of ${p.name}`}>
            {sortedLevels(p).map((l, i) => (
              <li key={l.id} className="flex items-center gap-1">
                {i > 0 && <span className="text-text-muted">→</span>}
                <span
                  className={`rounded-full px-2 py-0.5 text-xs ${myGoal?.targetLevel?.id === l.id ? "bg-primary text-white" : "bg-surface-elevated text-text-secondary"}`}
                >
                  {l.sequence}. {l.title}
                </span>
              </li>
            ))}
          </ol>
          <div className="flex flex-wrap gap-2">
            {canSetGoal && p.isActive && (
              <Button size="sm" variant="secondary" onClick={() => onDialog({ kind: "goal", start: { pathId: p.id, goal: myGoal } })}>
                {myGoal ? "Change goal" : "Set goal"}
              </Button>
            )}
            {C.manage && (
              <>
                <Button size="sm" variant="ghost" aria-label={`Edit ${p.name}`} onClick={() => onDialog({ kind: "path", path: p })}>
                  Edit
                </Button>
                <Button size="sm" variant="ghost" aria-label={`Add level to ${p.name}`} onClick={() => onDialog({ kind: "level", path: p })}>
                  Add level
                </Button>
              </>
            )}
          </div>
        </section>
      ))}
    </div>
  );
}

export function GoalsTab({ C, onDialog }: { C: Career; onDialog(d: CareerDialog): void }) {
  const goals = C.goals.data ?? [];
  if (!goals.length) return <p className="text-sm text-text-muted">No career goals set yet.</p>;
  return (
    <table className="w-full text-sm" aria-label="Employee goals">
      <thead>
        <tr>
          {["Employee", "Path", "Target level", "Target date", "Health", ""].map((h) => (
            <th key={h} className={TH}>
              {h}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {goals.map((g) => {
          const health = goalHealth(g, C.today);
          const who = g.employee ? fullName(g.employee) : "—";
          return (
            <tr key={g.id} className="border-t border-border" data-testid="goal-row">
              <td className={TD}>{who}</td>
              <td className={TD}>{g.path?.name ?? "—"}</td>
              <td className={TD}>{g.targetLevel ? `${g.targetLevel.sequence}. ${g.targetLevel.title}` : "Any"}</td>
              <td className={TD}>{g.targetDate ? formatDate(g.targetDate) : "—"}</td>
              <td className={TD}>
                <StatusBadge status={health} label={health} tone={HEALTH_TONE[health]} />
              </td>
              <td className={`${TD} text-right`}>
                {C.manage && (
                  <Button size="sm" variant="ghost" aria-label={`Edit goal of ${who}`} onClick={() => onDialog({ kind: "goal-edit", goal: g })}>
                    Edit
                  </Button>
                )}
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}

export function SuccessionTab({ C, onDialog, selfService }: { C: Career; onDialog(d: CareerDialog): void; selfService?: boolean }) {
  const plans = C.plans.data ?? [];
  return (
    <div className="space-y-3">
      <div className="flex justify-end">
        <Button onClick={() => onDialog({ kind: "plan", plan: null })}>Nominate</Button>
      </div>
      {!plans.length ? (
        selfService ? (
          <EmptyState title="No succession plans" description="Succession nominations for key roles appear here." />
        ) : (
          <p className="text-sm text-text-muted">No succession candidates nominated.</p>
        )
      ) : (
        <table className="w-full text-sm" aria-label="Succession plans">
          <thead>
            <tr>
              {["Role", "Candidate", "Readiness", "Status", "Notes", ""].map((h) => (
                <th key={h} className={TH}>
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {plans.map((p) => (
              <tr key={p.id} className="border-t border-border" data-testid="plan-row">
                <td className={`${TD} font-medium`}>{p.roleTitle}</td>
                <td className={TD}>
                  {p.employee ? fullName(p.employee) : "—"}
                  {p.employee?.designation && <div className="text-xs text-text-muted">{p.employee.designation.title}</div>}
                </td>
                <td className={TD}>
                  <StatusBadge status={p.readiness} label={readinessLabel(p.readiness, selfService)} tone={p.readiness === "ready_now" ? "green" : "amber"} />
                </td>
                <td className={TD}>
                  <StatusBadge status={p.status} />
                </td>
                <td className={`${TD} text-text-muted`}>{p.notes ?? ""}</td>
                <td className={`${TD} text-right`}>
                  <Button
                    size="sm"
                    variant="ghost"
                    aria-label={`Edit plan of ${p.employee ? fullName(p.employee) : ""} for ${p.roleTitle}`}
                    onClick={() => onDialog({ kind: "plan", plan: p })}
                  >
                    Edit
                  </Button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}

export function MatrixTab() {
  const rows = useMatrix().data ?? [];
  const [page, setPage] = useState(1);
  const [size, setSize] = useState<number>(PAGE_SIZES[1]);
  if (!rows.length) return <EmptyState title="No skill matrix" description="The employee × skill matrix appears once skills are assigned." />;
  const p = clampPage(page, size, rows.length);
  return (
    <div className="space-y-3">
      <table className="w-full text-sm" aria-label="Skill matrix">
        <thead>
          <tr>
            {["Employee", "Department", "Designation", "Skills"].map((h) => (
              <th key={h} className={TH}>
                {h}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.slice((p - 1) * size, p * size).map((r) => (
            <tr key={r.employeeId} className="border-t border-border" data-testid="matrix-row">
              <td className={`${TD} font-medium`}>{r.name}</td>
              <td className={TD}>{r.department?.name ?? "—"}</td>
              <td className={TD}>{r.designation ?? "—"}</td>
              <td className={TD}>
                <div className="flex flex-wrap gap-1">
                  {r.skills.map((s) => (
                    <span key={s.skillId} className="rounded-full bg-surface-elevated px-2 py-0.5 text-xs text-text-secondary">
                      {s.name} · {proficiency(s.proficiency).label}
                    </span>
                  ))}
                </div>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <Pager
        page={p}
        size={size}
        sizes={PAGE_SIZES}
        total={rows.length}
        countText={showingText(p, size, rows.length)}
        buttons={pageButtons(Math.ceil(rows.length / size))}
        onPage={setPage}
        onSize={(s) => {
          setSize(s);
          setPage(1);
        }}
      />
    </div>
  );
}

/** Goal coverage over all employees: with an active goal, achieved, without one. */
export function CoverageRing({ C }: { C: Career }) {
  const employees = useHeadcount(C);
  const f = goalFigures(C.goals.data ?? [], employees, C.today);
  const pct = (n: number) => (employees ? Math.round((n / employees) * 100) : 0);
  return (
    <Ring
      title="Goal Coverage"
      testId="goal-coverage"
      values={[
        ["With an active goal", f.withGoal],
        ["Achieved", f.achieved],
        ["Without a goal", f.without],
      ]}
      colours={["#6366f1", "#22c55e", "#94a3b8"]}
      centre={`${f.coverage}%`}
      centreLabel="covered"
      legendValue={(v) => `${v} (${pct(v)}%)`}
    />
  );
}

/** Each goal health as a share of all goals. */
export function HealthShares({ C, title }: { C: Career; title: string }) {
  const f = goalFigures(C.goals.data ?? [], 0, C.today);
  return (
    <section className="rounded-xl border border-border bg-surface p-4" data-testid="goal-health">
      <h2 className="mb-2 text-sm font-semibold">{title}</h2>
      <ul className="space-y-2 text-sm">
        {f.health.map((h) => (
          <li key={h.label} className="grid grid-cols-[6rem_1fr_5rem] items-center gap-2">
            <span>{h.label}</span>
            <span className="h-2 rounded bg-surface-elevated">
              <span className="block h-2 rounded bg-primary" style={{ width: `${h.percent}%` }} />
            </span>
            <span className="text-right tabular-nums text-text-muted">
              {h.count} ({h.percent}%)
            </span>
          </li>
        ))}
      </ul>
    </section>
  );
}

/** The matrix's most held skills beside each person holding them. */
export function MatrixPreview() {
  const rows = useMatrix().data;
  const p = useMemo(() => matrixPreview(rows ?? []), [rows]);
  return (
    <section className="rounded-xl border border-border bg-surface p-4" data-testid="matrix-preview">
      <h2 className="mb-2 text-sm font-semibold">Skill Matrix</h2>
      {!p.rows.length ? (
        <p className="text-sm text-text-muted">No skill data in scope.</p>
      ) : (
        <table className="w-full text-xs" aria-label="Skill matrix preview">
          <thead>
            <tr>
              <th className={TH}>Employee</th>
              {p.skills.map((s) => (
                <th key={s} className={TH}>
                  {s}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {p.rows.map((r) => (
              <tr key={r.employeeId} className="border-t border-border">
                <td className="px-3 py-1.5">{r.name}</td>
                {r.cells.map((c, i) => (
                  <td key={i} className="px-3 py-1.5 text-text-secondary">
                    {c ? proficiency(c).label : "—"}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}

/** The catalogue's size as a card (the matrix's names where the catalogue is not readable). */
export function CatalogueCard({ C, label, children }: { C: Career; label: string; children?: ReactNode }) {
  return (
    <StatCard label={label} value={useCatalogueSize(C)} testId="card-skills">
      {children}
    </StatCard>
  );
}

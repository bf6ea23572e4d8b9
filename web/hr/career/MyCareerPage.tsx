// The page `my-career`: the cards, and an overview of the user's goal on its path (current and next
// level, progress), their skills with "Manage Skills", the training due next, the organisation's goal
// figures and skills in demand; the shared sections beside it (succession for managers).
import { useMemo, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Button } from "@/ui/button";
import { formatDate } from "@/ui/dates";
import { Spinner } from "@/ui/misc";
import { fullName } from "../kit/records";
import { useOrg } from "../kit/time-api";
import type { Employee } from "../kit/types";
import { HrError, HrPageFrame, OwnRecord, SectionTabs, StatCard, StatusBadge } from "../kit/ui";
import { getTrainingAssignments, learningKeys } from "../learning/api";
import { shownStatus, upcomingDevelopment } from "../learning/rules";
import { careerKeys, getEmployeeSkills } from "./api";
import { SkillsDialog } from "./CareerDialogs";
import {
  CareerDialogs,
  careerTabs,
  CatalogueCard,
  CoverageRing,
  GoalsTab,
  HealthShares,
  MatrixPreview,
  MatrixTab,
  PathsTab,
  sortedLevels,
  SuccessionTab,
  type CareerDialog,
  type CareerTab,
} from "./CareerTabs";
import { useCareer, useMatrix, type Career } from "./data";
import {
  careerCards,
  currentLevel,
  goalHealth,
  goalHeadline,
  goalProgress,
  levelCount,
  nextLevel,
  proficiency,
  readinessLabel,
  topSkills,
  type Goal,
} from "./rules";

export default function MyCareerPage() {
  // The career reads start beside the own record's, not after it.
  const C = useCareer();
  return (
    <HrPageFrame view="my-career" title="My Career">
      <p className="-mt-3 mb-4 text-sm text-text-muted">Set your goals, build your skills and grow with Corvanta.</p>
      <OwnRecord purpose="My Career">{(me) => <MyCareer C={C} me={me} />}</OwnRecord>
    </HrPageFrame>
  );
}

const BOX = "rounded-xl border border-border bg-surface p-4";

function MyCareer({ C, me }: { C: Career; me: Employee }) {
  const [tab, setTab] = useState<CareerTab>("overview");
  const [dialog, setDialog] = useState<CareerDialog>(null);
  if (C.paths.isPending || C.goals.isPending) return <Spinner />;
  if (C.paths.isError) return <HrError error={C.paths.error} onRetry={() => void C.paths.refetch()} />;
  if (C.goals.isError) return <HrError error={C.goals.error} onRetry={() => void C.goals.refetch()} />;
  const cards = careerCards(C.paths.data, C.goals.data, C.plans.data ?? []);
  const myGoal = C.goals.data.find((g) => g.employee?.id === me.id && g.status === "active") ?? null;

  return (
    <div className="space-y-4 text-text" data-testid="my-career">
      <div className={`grid grid-cols-2 gap-3 ${C.manage ? "lg:grid-cols-5" : "lg:grid-cols-3"}`}>
        <StatCard label="Career Paths" value={cards.paths} testId="card-paths">
          <div className="text-xs text-text-muted">{cards.activePaths} active</div>
        </StatCard>
        <StatCard label="Employees with Goals" value={cards.withGoals} testId="card-goals">
          <div className="text-xs text-text-muted">{cards.activeGoals} active</div>
        </StatCard>
        {C.manage && (
          <StatCard label="Key Roles" value={cards.keyRoles} testId="card-roles">
            <div className="text-xs text-text-muted">{cards.readyNow} ready now</div>
          </StatCard>
        )}
        <CatalogueCard C={C} label="Critical Skills">
          <div className="text-xs text-text-muted">in catalogue</div>
        </CatalogueCard>
        {C.manage && (
          <StatCard label="Succession Plans" value={cards.activePlans} testId="card-plans">
            <div className="text-xs text-text-muted">active</div>
          </StatCard>
        )}
      </div>
      <SectionTabs<CareerTab> label="My Career sections" value={tab} onChange={setTab} tabs={careerTabs(C.manage)} />
      {tab === "overview" && <Overview C={C} me={me} myGoal={myGoal} onDialog={setDialog} onTab={setTab} />}
      {tab === "paths" && <PathsTab C={C} myGoal={myGoal} canSetGoal onDialog={setDialog} selfService />}
      {tab === "goals" && <GoalsTab C={C} onDialog={setDialog} />}
      {tab === "succession" && C.manage && <SuccessionTab C={C} onDialog={setDialog} selfService />}
      {tab === "matrix" && <MatrixTab />}
      <CareerDialogs C={C} dialog={dialog} onClose={() => setDialog(null)} />
    </div>
  );
}

interface OverviewProps {
  C: Career;
  me: Employee;
  myGoal: Goal | null;
  onDialog(d: CareerDialog): void;
  onTab(t: CareerTab): void;
}

function Overview({ C, me, myGoal, onDialog, onTab }: OverviewProps) {
  const mine = (C.goals.data ?? []).filter((g) => g.employee?.id === me.id);
  const recent = mine.length ? mine : (C.goals.data ?? []).slice(0, 6);
  return (
    <div className="grid gap-4 lg:grid-cols-2">
      <MyGoal C={C} me={me} goal={myGoal} onDialog={onDialog} onTab={onTab} />
      <MySkills C={C} me={me} />
      <CoverageRing C={C} />
      <HealthShares C={C} title="Goal Health" />
      <TopSkills />
      <Upcoming me={me} today={C.today} />
      <section className={BOX}>
        <h2 className="mb-2 text-sm font-semibold">Career Paths</h2>
        {(C.paths.data ?? [])
          .filter((p) => p.isActive)
          .map((p) => (
            <div key={p.id} className="flex justify-between py-1 text-sm">
              <span>{p.name}</span>
              <span className="text-text-muted">{levelCount(p)}</span>
            </div>
          ))}
        {!C.paths.data?.length && <p className="text-sm text-text-muted">Progression tracks defined by HR appear here.</p>}
      </section>
      <section className={BOX} data-testid="recent-goals">
        <h2 className="mb-2 text-sm font-semibold">Recent Goals Activity</h2>
        {recent.map((g) => {
          const h = goalHealth(g, C.today);
          return (
            <div key={g.id} className="flex items-center justify-between gap-2 py-1 text-sm">
              <span>
                {mine.length ? goalHeadline(g) : g.employee ? fullName(g.employee) : "—"}
                <span className="text-text-muted"> · {g.path?.name ?? "—"}</span>
              </span>
              <StatusBadge status={h} label={h} tone={h === "Achieved" ? "green" : h === "Overdue" ? "red" : "neutral"} />
            </div>
          );
        })}
        {!recent.length && <p className="text-sm text-text-muted">No career goals set yet.</p>}
      </section>
      {C.manage && (
        <section className={BOX}>
          <h2 className="mb-2 text-sm font-semibold">Succession Planning</h2>
          {(C.plans.data ?? [])
            .filter((p) => p.status === "active")
            .slice(0, 5)
            .map((p) => (
              <div key={p.id} className="flex items-center justify-between gap-2 py-1 text-sm">
                <span>
                  {p.roleTitle} <span className="text-text-muted">· {p.employee ? fullName(p.employee) : "—"}</span>
                </span>
                <StatusBadge status={p.readiness} label={readinessLabel(p.readiness, true)} tone={p.readiness === "ready_now" ? "green" : "amber"} />
              </div>
            ))}
          {!C.plans.data?.some((p) => p.status === "active") && <p className="text-sm text-text-muted">No succession candidates nominated.</p>}
        </section>
      )}
      <MatrixPreview />
    </div>
  );
}

function TopSkills() {
  const rows = useMatrix().data;
  const top = useMemo(() => topSkills(rows ?? []), [rows]);
  return (
    <section className={BOX} data-testid="top-skills">
      <h2 className="mb-2 text-sm font-semibold">Top Skills in Demand</h2>
      {top.map((s) => (
        <div key={s.name} data-testid="top-skill" className="grid grid-cols-[8rem_1fr_3rem] items-center gap-2 py-1 text-sm">
          <span className="truncate">{s.name}</span>
          <span className="h-2 rounded bg-surface-elevated">
            <span className="block h-2 rounded bg-primary" style={{ width: `${s.percent}%` }} />
          </span>
          <span className="text-right tabular-nums text-text-muted">{s.percent}%</span>
        </div>
      ))}
      {!top.length && <p className="text-sm text-text-muted">No skill data in scope.</p>}
    </section>
  );
}

function MyGoal({ C, me, goal, onDialog, onTab }: { C: Career; me: Employee; goal: Goal | null; onDialog(d: CareerDialog): void; onTab(t: CareerTab): void }) {
  const paths = C.paths.data ?? [];
  const path = goal && paths.find((p) => p.id === goal.path?.id);
  const firstPath = paths.find((p) => p.isActive);
  if (!goal || !path)
    return (
      <section className={BOX} data-testid="my-goal">
        <h2 className="mb-2 text-sm font-semibold">My Career Goal</h2>
        <p className="text-sm text-text-muted">No active career goal — pick a path to work toward.</p>
        <Button className="mt-3" disabled={!firstPath} onClick={() => firstPath && onDialog({ kind: "goal", start: { pathId: firstPath.id, goal: null } })}>
          Set a goal
        </Button>
      </section>
    );
  const current = currentLevel(path, { id: me.designationId ?? null, title: me.designation?.title ?? me.designationName ?? null });
  const progress = goalProgress(path, goal, current);
  return (
    <section className={`${BOX} space-y-3`} data-testid="my-goal">
      <h2 className="text-sm font-semibold">My Career Goal</h2>
      <div>
        <div className="text-lg font-semibold">{goalHeadline(goal)}</div>
        <div className="text-xs text-text-muted">
          {path.name}
          {goal.targetDate ? ` · by ${formatDate(goal.targetDate)}` : ""}
        </div>
      </div>
      <div className="flex items-center gap-2 text-sm">
        <span
          className="h-2 flex-1 rounded bg-surface-elevated"
          role="progressbar"
          aria-label="Goal progress"
          aria-valuenow={progress}
          aria-valuemin={0}
          aria-valuemax={100}
        >
          <span className="block h-2 rounded bg-primary" style={{ width: `${progress}%` }} />
        </span>
        <span className="tabular-nums" data-testid="goal-progress">
          {progress}%
        </span>
      </div>
      <dl className="grid grid-cols-2 gap-2 text-sm">
        <div>
          <dt className="text-xs text-text-muted">Current</dt>
          <dd data-testid="goal-current">{current?.title ?? "—"}</dd>
        </div>
        <div>
          <dt className="text-xs text-text-muted">Next</dt>
          <dd data-testid="goal-next">{nextLevel(path, current, goal) ?? "—"}</dd>
        </div>
      </dl>
      <ol className="flex flex-wrap gap-1 text-xs" aria-label={`Levels of ${path.name}`}>
        {sortedLevels(path).map((l) => (
          <li
            key={l.id}
            className={`rounded-full px-2 py-0.5 ${l.id === current?.id ? "bg-primary text-white" : l.sequence <= (current?.sequence ?? 0) ? "bg-primary-subtle text-on-primary-subtle" : "bg-surface-elevated text-text-secondary"}`}
          >
            {l.sequence}. {l.title}
          </li>
        ))}
      </ol>
      <div className="flex gap-2">
        <Button size="sm" variant="secondary" onClick={() => onDialog({ kind: "goal", start: { pathId: path.id, goal } })}>
          Edit Goal
        </Button>
        <Button size="sm" variant="ghost" onClick={() => onTab("paths")}>
          View Path
        </Button>
      </div>
    </section>
  );
}

function MySkills({ C, me }: { C: Career; me: Employee }) {
  const org = useOrg();
  const skills = useQuery({ queryKey: careerKeys.skills(org, me.id), queryFn: () => getEmployeeSkills(me.id) });
  const [managing, setManaging] = useState(false);
  const list = skills.data ?? [];
  return (
    <section className={BOX} data-testid="my-skills">
      <div className="mb-2 flex items-center justify-between">
        <h2 className="text-sm font-semibold">My Active Skills</h2>
        <Button size="sm" variant="secondary" disabled={!skills.data} onClick={() => setManaging(true)}>
          Manage Skills
        </Button>
      </div>
      {skills.isError && <HrError error={skills.error} onRetry={() => void skills.refetch()} />}
      <ul className="space-y-2">
        {list.slice(0, 5).map((s) => {
          const p = proficiency(s.proficiency);
          return (
            <li key={s.id} className="grid grid-cols-[8rem_1fr_6rem] items-center gap-2 text-sm" data-testid="my-skill">
              <span className="truncate">{s.skill?.name ?? "—"}</span>
              <span className="h-2 rounded bg-surface-elevated" aria-hidden>
                <span className="block h-2 rounded bg-primary" style={{ width: `${p.bar}%` }} />
              </span>
              <span className="text-right text-xs text-text-muted">{p.label}</span>
            </li>
          );
        })}
      </ul>
      {skills.data && !list.length && <p className="text-sm text-text-muted">No skills recorded.</p>}
      {managing && (
        <SkillsDialog employeeId={me.id} skills={list} catalogue={C.readsCatalogue} onClose={() => setManaging(false)} onDone={() => C.refresh(true)} />
      )}
    </section>
  );
}

function Upcoming({ me, today }: { me: Employee; today: string }) {
  const org = useOrg();
  const p = { employeeId: me.id };
  const list = useQuery({ queryKey: learningKeys.assignments(org, p), queryFn: () => getTrainingAssignments(p) });
  const next = upcomingDevelopment(list.data ?? []);
  return (
    <section className={BOX} data-testid="upcoming-development">
      <h2 className="mb-2 text-sm font-semibold">Upcoming Development</h2>
      {next.map((a) => (
        <div key={a.id} className="flex items-center justify-between gap-2 py-1 text-sm">
          <span>
            {a.course?.title ?? "—"} <span className="text-text-muted">· due {formatDate(a.dueDate!)}</span>
          </span>
          <StatusBadge status={a.status} label={shownStatus(a, today)} />
        </div>
      ))}
      {list.isSuccess && !next.length && <p className="text-sm text-text-muted">Nothing scheduled — enroll in a course to grow your skills.</p>}
    </section>
  );
}

// Career for HR (the page `career` and the hub's tab, which draws its own header): the four cards,
// the overview's goal figures, skills, paths, key roles and recent goals, and the shared sections.
import { useMemo, useState } from "react";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { Bars } from "@/ui/charts/Bars";
import { formatDate } from "@/ui/dates";
import { Spinner } from "@/ui/misc";
import { fullName } from "../kit/records";
import { HrError, NoAccess, SectionTabs, StatCard, StatusBadge, useMyEmployee } from "../kit/ui";
import {
  CareerDialogs,
  careerTabs,
  CatalogueCard,
  CoverageRing,
  GoalsTab,
  HealthShares,
  MatrixTab,
  PathsTab,
  SuccessionTab,
  type CareerDialog,
  type CareerTab,
} from "./CareerTabs";
import { useCareer, useMatrix, type Career as CareerData } from "./data";
import { careerCards, goalHealth, pathSize, readinessLabel, topSkills } from "./rules";

export default function CareerView() {
  const view = usePermission("hrms.career.view");
  if (!view) return <NoAccess heading="You don't have access to career" body="Career paths require the hrms.career.view permission." />;
  return <Career />;
}

function Career() {
  const C = useCareer();
  const me = useMyEmployee().data;
  const [tab, setTab] = useState<CareerTab>("overview");
  const [dialog, setDialog] = useState<CareerDialog>(null);
  if (C.paths.isPending || C.goals.isPending) return <Spinner />;
  if (C.paths.isError) return <HrError error={C.paths.error} onRetry={() => void C.paths.refetch()} />;
  if (C.goals.isError) return <HrError error={C.goals.error} onRetry={() => void C.goals.refetch()} />;
  const cards = careerCards(C.paths.data, C.goals.data, C.plans.data ?? []);
  const myGoal = (me && C.goals.data.find((g) => g.employee?.id === me.id && g.status === "active")) || null;

  return (
    <div className="space-y-4 text-text" data-testid="career">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <h1 className="text-xl font-semibold">Career</h1>
          <p className="text-sm text-text-muted">Plan career paths. Set goals. Build future leaders.</p>
        </div>
        {C.manage && <Button onClick={() => setDialog({ kind: "path", path: null })}>Create Career Path</Button>}
      </div>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <StatCard label="Career Paths" value={cards.paths} testId="card-paths">
          <div className="text-xs text-text-muted">{cards.activePaths} active</div>
        </StatCard>
        <StatCard label="Employees with Goals" value={cards.withGoals} testId="card-goals">
          <div className="text-xs text-text-muted">{cards.goals} goals</div>
        </StatCard>
        <StatCard label="Key Roles" value={cards.keyRoles} testId="card-roles">
          <div className="text-xs text-text-muted">{cards.readyNow} ready now</div>
        </StatCard>
        <CatalogueCard C={C} label="Skills in Catalogue" />
      </div>
      <SectionTabs<CareerTab> label="Career sections" value={tab} onChange={setTab} tabs={careerTabs(C.manage)} />
      {tab === "overview" && <Overview C={C} />}
      {tab === "paths" && <PathsTab C={C} myGoal={myGoal} canSetGoal={!!me} onDialog={setDialog} />}
      {tab === "goals" && <GoalsTab C={C} onDialog={setDialog} />}
      {tab === "succession" && C.manage && <SuccessionTab C={C} onDialog={setDialog} />}
      {tab === "matrix" && <MatrixTab />}
      <CareerDialogs C={C} dialog={dialog} onClose={() => setDialog(null)} />
    </div>
  );
}

const BOX = "rounded-xl border border-border bg-surface p-4";

function Overview({ C }: { C: CareerData }) {
  const active = (C.paths.data ?? []).filter((p) => p.isActive).slice(0, 5);
  const plans = (C.plans.data ?? []).filter((p) => p.status === "active").slice(0, 5);
  const recent = (C.goals.data ?? []).slice(0, 5);
  return (
    <div className="grid gap-4 lg:grid-cols-2">
      <CoverageRing C={C} />
      <HealthShares C={C} title="Goals Progress" />
      <TopSkills />
      <section className={BOX}>
        <h2 className="mb-2 text-sm font-semibold">Active Career Paths</h2>
        {active.map((p) => (
          <div key={p.id} className="flex justify-between py-1 text-sm">
            <span>{p.name}</span>
            <span className="text-text-muted">{pathSize(p)}</span>
          </div>
        ))}
        {!active.length && <p className="text-sm text-text-muted">No career paths</p>}
      </section>
      {C.manage && (
        <section className={BOX}>
          <h2 className="mb-2 text-sm font-semibold">Succession Plan (Key Roles)</h2>
          {plans.map((p) => (
            <div key={p.id} className="flex items-center justify-between gap-2 py-1 text-sm">
              <span>
                {p.roleTitle} <span className="text-text-muted">· {p.employee ? fullName(p.employee) : "—"}</span>
              </span>
              <StatusBadge status={p.readiness} label={readinessLabel(p.readiness)} tone={p.readiness === "ready_now" ? "green" : "amber"} />
            </div>
          ))}
          {!plans.length && <p className="text-sm text-text-muted">No succession candidates nominated.</p>}
        </section>
      )}
      <section className={BOX}>
        <h2 className="mb-2 text-sm font-semibold">Recent Career Goals</h2>
        {recent.map((g) => {
          const h = goalHealth(g, C.today);
          return (
            <div key={g.id} className="flex items-center justify-between gap-2 py-1 text-sm">
              <span>
                {g.employee ? fullName(g.employee) : "—"}{" "}
                <span className="text-text-muted">
                  · {g.targetLevel?.title ?? g.path?.name ?? "—"}
                  {g.targetDate ? ` · ${formatDate(g.targetDate)}` : ""}
                </span>
              </span>
              <StatusBadge status={h} label={h} tone={h === "Achieved" ? "green" : h === "Overdue" ? "red" : "neutral"} />
            </div>
          );
        })}
        {!recent.length && <p className="text-sm text-text-muted">No career goals set yet.</p>}
      </section>
    </div>
  );
}

function TopSkills() {
  const rows = useMatrix().data;
  const top = useMemo(() => topSkills(rows ?? []), [rows]);
  return (
    <section className={BOX} data-testid="top-skills">
      <h2 className="mb-2 text-sm font-semibold">Top Skills for Growth</h2>
      {top.length ? (
        <Bars label="Top Skills for Growth" rows={top.map((s) => ({ label: s.name, value: s.count }))} />
      ) : (
        <p className="text-sm text-text-muted">No skill data in scope.</p>
      )}
    </section>
  );
}

// The page `my-performance`: the user's own reviews and goals through their employee record, the
// rating and goal figures, the trend, what needs doing, and the review with "Acknowledge".
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { formatDate } from "@/ui/dates";
import { EmptyState } from "@/ui/misc";
import { useOrg } from "../kit/time-api";
import { HrPageFrame, OwnRecord, StatCard } from "../kit/ui";
import { getGoals, getPerformanceReviews, perfKeys, PERF_STALE } from "./api";
import { PerformanceGoalDialog, ReviewDialog, useCycles } from "./PerformanceDialogs";
import { Goals } from "./PerformanceTab";
import { focusPanel, goalFigures, greeting, overallRating, ratingBreakdown, REVIEW_STATUS, trendPoints, type Review } from "./rules";

const TABS = ["Overview", "Goals", "Reviews"] as const;

export default function MyPerformancePage() {
  return (
    <HrPageFrame view="my-performance" title="My Performance">
      <p className="-mt-3 mb-4 text-sm text-text-secondary">Track your progress, goals and feedback to grow further</p>
      <OwnRecord purpose="your performance">{(me) => <Mine employeeId={me.id} firstName={me.firstName} />}</OwnRecord>
      <footer className="mt-6 text-xs text-text-muted">
        <p>Performance information is visible only to authorized employees and managers.</p>
        <p>Last updated {formatDate(dayIn(new Date(), getDisplayTimeZone()))}</p>
      </footer>
    </HrPageFrame>
  );
}

function Mine({ employeeId, firstName }: { employeeId: string; firstName: string }) {
  const org = useOrg();
  const manage = usePermission("hrms.performance.manage");
  const setView = useMainStore((s) => s.setActiveView);
  const setHubTab = useMainStore((s) => s.setHrmsTab);
  const [tab, setTab] = useState<(typeof TABS)[number]>("Overview");
  const [cycleId, setCycleId] = useState("");
  const [open, setOpen] = useState<Review | null>(null);
  const [adding, setAdding] = useState(false);
  const cycles = useCycles().data ?? [];
  const q = { employeeId };
  const reviews = useQuery({ queryKey: perfKeys.reviews(org, q), queryFn: () => getPerformanceReviews(q), staleTime: PERF_STALE.reviews });
  const goals = useQuery({ queryKey: perfKeys.goals(org, q), queryFn: () => getGoals(q), staleTime: PERF_STALE.goals });
  const mine = (reviews.data ?? []).filter((r) => r.employee?.id === employeeId && (!cycleId || r.cycle?.id === cycleId));
  const rating = overallRating(mine);
  const figures = goalFigures(goals.data ?? []);
  const hello = greeting(firstName, figures.progress);
  const focus = focusPanel(mine, cycles);
  const points = trendPoints(mine);
  const done = mine.filter((r) => r.status === "submitted" || r.status === "acknowledged").length;
  return (
    <div className="space-y-4 text-text" data-testid="my-performance">
      <div className="flex flex-wrap items-center gap-3">
        <select
          aria-label="Cycle"
          value={cycleId}
          onChange={(e) => setCycleId(e.target.value)}
          className="h-9 rounded-md border border-border bg-background px-2 text-sm"
        >
          <option value="">All cycles</option>
          {cycles.map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </select>
        <div role="tablist" aria-label="My Performance" className="flex gap-2">
          {TABS.map((t) => (
            <button
              key={t}
              role="tab"
              aria-selected={tab === t}
              className={`px-3 py-1.5 text-sm ${tab === t ? "border-b-2 border-primary font-medium" : "text-text-secondary"}`}
              onClick={() => setTab(t)}
            >
              {t}
            </button>
          ))}
        </div>
      </div>
      {tab === "Overview" && (
        <>
          <div className="rounded-lg border border-border bg-surface p-4">
            <h2 className="text-lg font-semibold">{hello.title}</h2>
            <p className="text-sm text-text-secondary">{hello.text}</p>
          </div>
          <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
            <StatCard label="Goals Progress" value={`${figures.progress}%`}>
              {figures.completed} of {figures.total} goals completed
            </StatCard>
            <StatCard label="Overall Rating" value={rating.rating === null ? rating.label : `${rating.rating} / 5`} testId="overall-rating">
              {rating.rating === null ? rating.text : `Based on ${rating.n} rated review${rating.n === 1 ? "" : "s"} · ${rating.label}`}
            </StatCard>
            <StatCard label="Goals On Track" value={figures.onTrack}>
              Currently on track
            </StatCard>
            <StatCard label="Reviews" value={done}>
              {mine.length} total across cycles
            </StatCard>
          </div>
          <div className="grid gap-3 md:grid-cols-2">
            <section className="rounded-lg border border-border bg-surface p-4" aria-label="Performance Trend">
              <h2 className="font-semibold">Performance Trend</h2>
              {points.length ? (
                <svg viewBox="0 0 200 100" className="h-32 w-full" role="img" aria-label="Ratings over time">
                  <polyline
                    fill="none"
                    stroke="currentColor"
                    className="text-primary"
                    strokeWidth="2"
                    points={points.map((p) => `${10 + p.x * 180},${90 - ((p.y - 1) / 4) * 80}`).join(" ")}
                  />
                  {points.map((p, i) => (
                    <circle key={i} data-testid="trend-point" cx={10 + p.x * 180} cy={90 - ((p.y - 1) / 4) * 80} r="4" className="fill-primary">
                      <title>{`${p.label}: ${p.y}`}</title>
                    </circle>
                  ))}
                </svg>
              ) : (
                <p className="text-sm text-text-muted">{rating.text}</p>
              )}
              <h3 className="mt-2 text-sm font-medium">Rating Breakdown</h3>
              {ratingBreakdown(mine).map((b) => (
                <div key={b.key} className="flex justify-between text-sm">
                  <span>{b.label}</span>
                  <span>{b.text}</span>
                </div>
              ))}
            </section>
            <section className="rounded-lg border border-border bg-surface p-4" data-testid="focus">
              {focus.kind === "review" ? (
                <>
                  <h2 className="font-semibold">Action Needed</h2>
                  <p className="text-sm font-medium">Review ready to acknowledge</p>
                  <p className="text-sm text-text-secondary">Your review has been submitted. Open it and acknowledge to complete the cycle.</p>
                  <Button className="mt-2" size="sm" onClick={() => setOpen(focus.review)}>
                    Open review
                  </Button>
                </>
              ) : (
                <>
                  <h2 className="font-semibold">Current Cycle</h2>
                  {focus.cycle ? (
                    <>
                      <p className="text-sm font-medium">{focus.cycle.name}</p>
                      {focus.cycle.endDate && <p className="text-xs text-text-secondary">Ends {formatDate(focus.cycle.endDate)}</p>}
                      <p className="text-sm text-text-secondary">Prepare your self-assessment and goals before the cycle ends.</p>
                    </>
                  ) : (
                    <p className="text-sm text-text-muted">No active review cycle right now.</p>
                  )}
                </>
              )}
              <h3 className="mt-3 text-sm font-medium">Quick Actions</h3>
              <div className="flex flex-wrap gap-2 pt-1">
                <Button size="sm" variant="secondary" onClick={() => setAdding(true)}>
                  Add a Goal
                </Button>
                <Button size="sm" variant="secondary" onClick={() => setTab("Goals")}>
                  Update Goals
                </Button>
                <Button size="sm" variant="secondary" onClick={() => setTab("Reviews")}>
                  View Past Reviews
                </Button>
                {manage && (
                  <Button
                    size="sm"
                    variant="secondary"
                    title="Cycles, reviews and team goals"
                    onClick={() => {
                      setView("hrms");
                      setHubTab("performance");
                    }}
                  >
                    Manage Performance
                  </Button>
                )}
              </div>
            </section>
          </div>
        </>
      )}
      {tab === "Goals" && <Goals manage={false} employeeId={employeeId} mine />}
      {tab === "Reviews" && (
        <section className="space-y-2" aria-label="Reviews">
          {reviews.data && !mine.length && <EmptyState title="No reviews" description="Reviews appear once a cycle is created and reviews are assigned." />}
          {mine.map((r) => (
            <button
              key={r.id}
              data-testid="my-review"
              onClick={() => setOpen(r)}
              className="flex w-full items-center gap-3 rounded-lg border border-border bg-surface p-3 text-left text-sm"
            >
              <span className="flex-1 font-medium">{r.cycle?.name ?? "—"}</span>
              <span>{r.overallRating ? `${r.overallRating}/5` : "—"}</span>
              <span>{REVIEW_STATUS[r.status] ?? r.status}</span>
            </button>
          ))}
        </section>
      )}
      {open && <ReviewDialog review={open} mine onClose={() => setOpen(null)} />}
      {adding && <PerformanceGoalDialog employeeId={employeeId} onClose={() => setAdding(false)} />}
    </div>
  );
}

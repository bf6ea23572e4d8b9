// HRMS, Recruitment and Analytics: link pages into the HR and recruiting areas, with recruiting's
// boards and the HR analytics widget embedded through the core's panel registry.
import { isViewAllowed } from "@/store/views";
import { useMainStore } from "@/store/main";
import { useMemberContext } from "@/shell/member-context";
import { RegisteredPanel } from "@/shell/panel-registry";
import { SkeletonRows } from "@/ui/misc";
import { hrLinks, hrmsTabOf } from "./section-rules";
import { AdminCard, LinkCard } from "./ui";

export function HrmsSection() {
  const member = useMemberContext()?.member;
  const go = useMainStore((s) => s.setActiveView);
  return (
    <>
      <LinkCard title="Open HR overview" description="The HR area's own dashboard." onOpen={() => go("hrms", { hrmsTab: "overview" })} />
      {hrLinks((v) => isViewAllowed(v, member)).map(([group, links]) => (
        <AdminCard key={group} title={group}>
          <div className="grid gap-2 sm:grid-cols-2 md:grid-cols-3">
            {links.map(([label, view]) => (
              <button
                key={view}
                type="button"
                className="rounded-md border border-border px-3 py-2 text-left text-sm hover:bg-surface-elevated"
                onClick={() => go("hrms", { hrmsTab: hrmsTabOf(view) })}
              >
                {label}
              </button>
            ))}
          </div>
        </AdminCard>
      ))}
    </>
  );
}

const BOARDS: Array<[string, string, string]> = [
  ["Job openings", "recruiting.jobs", "interview.job.view"],
  ["Candidates", "recruiting.candidates", "interview.candidate.view"],
  ["Interview sessions", "recruiting.sessions", "interview.interview.view"],
];
const RECRUITING_LINKS: Array<[string, string, string, string]> = [
  ["Evaluations", "Interviews waiting for an evaluation.", "evaluations", "interview.interview.evaluate"],
  ["Decisions", "Hiring decisions on evaluated candidates.", "decisions", "interview.decision.view"],
  ["Templates", "Interview and evaluation templates.", "templates", "interview.template.view"],
];

export function RecruitmentSection() {
  const ctx = useMemberContext();
  const go = useMainStore((s) => s.setActiveView);
  const open = (tab: string) => go("interview", { interviewTab: tab });
  return (
    <>
      {BOARDS.filter(([, , p]) => ctx?.can(p)).map(([title, panel, ,]) => (
        <AdminCard key={panel} title={title} testId={`board-${panel}`}>
          <RegisteredPanel
            name={panel}
            loading={<SkeletonRows rows={3} />}
            fallback={<LinkCard title={title} description="Open it in Recruitment." onOpen={() => open(panel.split(".")[1] ?? "overview")} />}
          />
        </AdminCard>
      ))}
      <div className="grid gap-3 md:grid-cols-3">
        {RECRUITING_LINKS.filter(([, , , p]) => ctx?.can(p)).map(([title, description, tab]) => (
          <LinkCard key={tab} title={title} description={description} onOpen={() => open(tab)} />
        ))}
      </div>
    </>
  );
}

export function AnalyticsSection() {
  const ctx = useMemberContext();
  const go = useMainStore((s) => s.setActiveView);
  const hr = ctx?.can("hrms.analytics.view") ?? false;
  return (
    <>
      <div className="grid gap-3 md:grid-cols-3">
        {hr ? <LinkCard title="HR analytics" description="Headcount, attrition and HR trends." onOpen={() => go("hrms", { hrmsTab: "analytics" })} /> : null}
        {ctx?.can("interview.analytics.view") ? (
          <LinkCard title="Recruitment analytics" description="Pipeline and hiring figures." onOpen={() => go("interview", { interviewTab: "overview" })} />
        ) : null}
        {ctx?.can("dashboard.view") ? <LinkCard title="Home dashboard" description="Workspace activity at a glance." onOpen={() => go("home")} /> : null}
      </div>
      {hr ? (
        <AdminCard title="HR analytics" testId="hr-analytics">
          {/* The HR area lends its widget once it offers one; a link until then. */}
          <RegisteredPanel
            name="hrms.analytics"
            loading={<SkeletonRows rows={3} />}
            fallback={
              <LinkCard title="Open HR analytics" description="The HR area's analytics dashboard." onOpen={() => go("hrms", { hrmsTab: "analytics" })} />
            }
          />
        </AdminCard>
      ) : null}
    </>
  );
}

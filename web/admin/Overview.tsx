// Overview: the figures the member may see, what needs attention, recent administrative activity,
// and employees by department with the hiring pipeline. A failing source shows "—" on its own card.
import { useQuery } from "@tanstack/react-query";
import { getMembers } from "@/api/members";
import { queryKeys } from "@/api/query";
import { getUsers, displayName } from "@/api/users";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { useMainStore } from "@/store/main";
import { useMemberContext } from "@/shell/member-context";
import { driveSize } from "@/files/sizes";
import { Button } from "@/ui/button";
import { adminApi } from "./api";
import { attentionItems, eventText, relativeTime } from "./rules";
import { AdminCard, FigureCard } from "./ui";

const DONE_ONBOARDING = new Set(["completed", "cancelled"]);
const CLOSED_OFFBOARDING = new Set(["completed", "cancelled", "alumni"]);

export function OverviewSection() {
  const ctx = useMemberContext();
  const org = useMainStore((s) => s.organisationId) ?? "";
  const go = useMainStore((s) => s.setActiveView);
  const setSection = useMainStore((s) => s.setAdminSection);
  const hr = ctx?.hasPermissionPrefix("hrms.") ?? false;
  const recruiting = ctx?.hasPermissionPrefix("interview.") ?? false;
  const projectsAllowed = (ctx?.can("collaboration.access") || ctx?.can("collaboration.project.view")) ?? false;
  const auditAllowed = ctx?.can("admin.audit.view") ?? false;

  const members = useQuery({ queryKey: queryKeys.members(org), queryFn: () => getMembers(org), staleTime: 60_000 });
  const hrOverview = useQuery({ queryKey: ["admin-hr-overview", org], queryFn: adminApi.hrOverview, enabled: hr, retry: false });
  const onboarding = useQuery({ queryKey: ["admin-onboarding", org], queryFn: adminApi.onboarding, enabled: hr, retry: false });
  const offboarding = useQuery({ queryKey: ["admin-offboarding", org], queryFn: adminApi.offboarding, enabled: hr, retry: false });
  // Only asked when the HR overview gives no pending figure.
  const leave = useQuery({
    queryKey: ["admin-pending-leave", org],
    queryFn: adminApi.pendingLeave,
    enabled: hr && hrOverview.isFetched && hrOverview.data?.pendingLeaveRequests == null,
    retry: false,
  });
  const interviews = useQuery({ queryKey: ["admin-interview-overview", org], queryFn: adminApi.interviewOverview, enabled: recruiting, retry: false });
  const projects = useQuery({ queryKey: queryKeys.projects(org), queryFn: adminApi.projects, enabled: projectsAllowed, retry: false });
  const meetings = useQuery({ queryKey: queryKeys.meetings(org), queryFn: adminApi.meetings, retry: false });
  const tickets = useQuery({ queryKey: ["admin-tickets", org], queryFn: () => adminApi.tickets(org), retry: false });
  const usage = useQuery({ queryKey: ["file-usage", org], queryFn: adminApi.usage, retry: false });

  const n = (v: number | undefined | null) => (v == null ? "—" : v);
  const zone = getDisplayTimeZone();
  const today = dayIn(new Date(), zone);
  const onDay = (iso: string | null | undefined) => !!iso && dayIn(new Date(iso), zone) === today;
  const live = meetings.data?.filter((m) => m.status === "started").length;
  const meetingsToday = meetings.data?.filter((m) => m.status === "started" || onDay(m.scheduledAt) || onDay(m.startedAt)).length;
  const openTickets = tickets.data?.filter((t) => t.status !== "solved").length;
  const onboardings = onboarding.data?.filter((c) => !DONE_ONBOARDING.has(c.status ?? "")).length;
  const offboardings = offboarding.data?.filter((c) => !CLOSED_OFFBOARDING.has(c.status ?? "")).length;
  const orgUsage = usage.data?.organisation;

  const attention = attentionItems(
    {
      pendingLeave: hrOverview.data?.pendingLeaveRequests ?? leave.data?.length,
      corrections: hrOverview.data?.pendingCorrections,
      onboardings,
      offboardings,
      evaluations: interviews.data?.pendingEvaluations,
      interviews: interviews.data?.upcomingInterviews,
      tickets: openTickets,
    },
    { hr, recruitment: recruiting },
  );

  return (
    <>
      <div className="grid grid-cols-[repeat(auto-fill,minmax(180px,1fr))] gap-3" data-testid="overview-figures">
        <FigureCard label="Members" value={n(members.data?.length)} hint="Organisation membership" onOpen={() => go("members")} />
        {hr ? (
          <>
            <FigureCard
              label="Employees"
              value={n(hrOverview.data?.totalEmployees)}
              hint={hrOverview.isError ? "HRMS unavailable" : `${hrOverview.data?.presentToday ?? 0} present today`}
              onOpen={() => go("hrms", { hrmsTab: "employees" })}
            />
            <FigureCard label="Onboarding" value={n(onboardings)} hint="In progress" onOpen={() => go("hrms", { hrmsTab: "onboarding" })} />
          </>
        ) : null}
        {recruiting ? (
          <>
            <FigureCard
              label="Open positions"
              value={n(interviews.data?.openJobs)}
              hint={`${interviews.data?.totalCandidates ?? 0} candidates`}
              onOpen={() => go("jobs")}
            />
            <FigureCard
              label="Pending evaluations"
              value={n(interviews.data?.pendingEvaluations)}
              hint={`${interviews.data?.interviewsToday ?? 0} interviews today`}
              onOpen={() => go("interviews")}
            />
          </>
        ) : null}
        {projectsAllowed ? (
          <FigureCard
            label="Active projects"
            value={n(projects.data?.filter((p) => !p.archived && p.status !== "archived").length)}
            onOpen={() => go("my-projects")}
          />
        ) : null}
        <FigureCard label="Meetings today" value={n(meetingsToday)} hint={`${live ?? 0} live now`} onOpen={() => go("meeting")} />
        <FigureCard label="Open tickets" value={n(openTickets)} onOpen={() => go("tickets")} />
        <FigureCard
          label="Storage used"
          value={orgUsage ? driveSize(orgUsage.usedBytes ?? 0) : "—"}
          hint={orgUsage ? "of " + driveSize(orgUsage.limitBytes ?? 0) : undefined}
        />
      </div>

      <AdminCard title="Needs your attention" testId="attention">
        {attention.length ? (
          <ul className="flex flex-col divide-y divide-border">
            {attention.map((a) => (
              <li key={a.key}>
                <button type="button" className="flex w-full flex-col py-2 text-left hover:text-primary" onClick={() => go(a.view, a.params)}>
                  <span className="text-sm font-medium">{a.title}</span>
                  <span className="text-xs text-text-muted">{a.subtitle}</span>
                </button>
              </li>
            ))}
          </ul>
        ) : (
          <p className="text-sm text-text-muted">Nothing pending — you&apos;re all caught up.</p>
        )}
      </AdminCard>

      <AdminCard
        title="Recent administrative activity"
        action={
          auditAllowed ? (
            <Button size="sm" variant="ghost" onClick={() => setSection("audit")}>
              Open audit log
            </Button>
          ) : undefined
        }
      >
        {auditAllowed ? (
          <RecentActivity org={org} />
        ) : (
          <p className="text-sm text-text-muted">
            You need the <code>admin.audit.view</code> permission to see the audit feed.
          </p>
        )}
      </AdminCard>

      {hr || recruiting || projectsAllowed ? (
        <div className="grid gap-4 md:grid-cols-2">
          <AdminCard title="Employees by department">
            <Bars entries={(hrOverview.data?.byDepartment ?? []).slice(0, 8).map((d) => [d.name, d.count])} />
          </AdminCard>
          <AdminCard title="Hiring pipeline">
            <Bars entries={Object.entries(interviews.data?.candidatesByStage ?? {})} />
          </AdminCard>
        </div>
      ) : (
        <AdminCard
          title="Limited administrative data"
          description="Your role has no HR, recruitment or collaboration access, so only organisation-wide figures are shown."
        />
      )}
    </>
  );
}

function RecentActivity({ org }: { org: string }) {
  const events = useQuery({ queryKey: ["audit-events", org, "recent"], queryFn: () => adminApi.auditEvents(10), retry: false });
  const shown = (events.data ?? []).slice(0, 8);
  const actorIds = [...new Set(shown.map((e) => e.actorId).filter((x): x is string => !!x))];
  const users = useQuery({ queryKey: queryKeys.users(actorIds), queryFn: () => getUsers(actorIds), enabled: actorIds.length > 0, staleTime: 300_000 });
  if (events.isError) return <p className="text-sm text-text-muted">—</p>;
  if (!shown.length) return <p className="text-sm text-text-muted">{events.isPending ? "—" : "No recent activity."}</p>;
  const actor = (id: string | null | undefined) => {
    if (!id) return "System";
    const u = users.data?.find((x) => x.id === id);
    return u ? displayName(u, "Someone") : "Someone";
  };
  return (
    <ul className="flex flex-col divide-y divide-border" data-testid="recent-activity">
      {shown.map((e) => (
        <li key={e.id} className="flex items-center justify-between gap-3 py-1.5 text-sm">
          <span className="min-w-0 truncate">
            {actor(e.actorId)} · {eventText(e.eventType)}
          </span>
          <span className="shrink-0 text-xs text-text-muted">{relativeTime(e.timestamp)}</span>
        </li>
      ))}
    </ul>
  );
}

/** Plain bars relative to the largest value. */
function Bars({ entries }: { entries: Array<[string, number]> }) {
  if (!entries.length) return <p className="text-sm text-text-muted">—</p>;
  const max = Math.max(1, ...entries.map(([, v]) => v));
  return (
    <ul className="flex flex-col gap-2">
      {entries.map(([label, v]) => (
        <li key={label} className="grid grid-cols-[8rem_1fr_2.5rem] items-center gap-2 text-sm">
          <span className="truncate">{label.replace(/_/g, " ")}</span>
          <span className="h-2 rounded bg-surface-elevated">
            <span className="block h-2 rounded bg-primary" style={{ width: `${(v / max) * 100}%` }} />
          </span>
          <span className="text-right tabular-nums">{v}</span>
        </li>
      ))}
    </ul>
  );
}

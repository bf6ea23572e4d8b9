// The widgets of the grid home: each reads its own data and shows its own loading and failure.
import { useState } from "react";
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { queryKeys } from "@/api/query";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Badge } from "@/ui/misc";
import { Empty, LinkButton, QueryBody, Section } from "./Section";
import {
  today,
  useCorrections,
  useHrOverview,
  useInterviewOverview,
  useJobs,
  useLeaveBalances,
  useLeaveRequests,
  useMeetings,
  useMembers,
  useOrg,
  usePendingEvaluations,
  useProjects,
  useSessions,
  type Meeting,
} from "./queries";
import { deleteEndedQuestion, plural } from "./rules";
import { sessionState, STAGES } from "./interview-rules";
import { formatDateTime } from "@/ui/dates";

const go = (view: string, params?: Record<string, string>) => useMainStore.getState().setActiveView(view, params);
const when = (iso?: string | null) => formatDateTime(iso);

export function TasksWidget({ title }: { title: string }) {
  const projects = useProjects();
  const first = projects.data?.[0];
  const tasks = useQuery({
    queryKey: ["tasks", first?.id],
    queryFn: () => apiRequest<Array<{ id: string; title: string; status: string }>>(`/projects/${encodeURIComponent(first!.id)}/tasks`),
    enabled: !!first,
    meta: { suppressErrorToast: true },
  });
  const none = <Empty title="No tasks" text="Create a task in a project to see it here." />;
  return (
    <Section title={title} testId="widget-my-tasks">
      <QueryBody q={projects} failure="Couldn't load tasks.">
        {() =>
          !first ? (
            none
          ) : (
            <QueryBody q={tasks} failure="Couldn't load tasks.">
              {(list) =>
                list.length ? (
                  <div className="text-sm">
                    <p className="text-2xl font-semibold" data-testid="widget-my-tasks-count">
                      {list.length}
                    </p>
                    <p>
                      {list[0]!.title}
                      <span className="block text-xs text-text-muted">
                        {first.name} · {list[0]!.status}
                      </span>
                    </p>
                  </div>
                ) : (
                  none
                )
              }
            </QueryBody>
          )
        }
      </QueryBody>
    </Section>
  );
}

export function LeaveWidget({ title }: { title: string }) {
  const mc = useMemberContext();
  const balances = useLeaveBalances();
  const pending = useLeaveRequests({ mine: true, status: "pending" });
  const waiting = pending.data?.length ?? 0;
  return (
    <Section title={title} testId="widget-my-leave" action={waiting ? <Badge variant="secondary">{waiting} pending</Badge> : null}>
      <QueryBody q={balances} loading="Loading balances…" failure="Couldn't load leave balances.">
        {(list) => (
          <div className="space-y-2 text-sm">
            {list.length ? (
              <ul className="space-y-1">
                {list.map((b) => (
                  <li key={b.leaveType} className="flex justify-between">
                    <span>{b.leaveType}</span>
                    <span>
                      {b.remaining} / {b.entitled} left
                    </span>
                  </li>
                ))}
              </ul>
            ) : (
              <Empty title="No leave balances" text="Leave balances will appear once configured." />
            )}
            {mc?.can("hrms.leave.apply") ? (
              <Button size="sm" variant="secondary" onClick={() => go("hrms")}>
                Apply for leave
              </Button>
            ) : null}
          </div>
        )}
      </QueryBody>
    </Section>
  );
}

export function MeetingsWidget({ title }: { title: string }) {
  const O = useOrg();
  const qc = useQueryClient();
  const mc = useMemberContext();
  const q = useMeetings();
  const [asking, setAsking] = useState(false);
  const ended = (q.data ?? []).filter((m) => m.endedAt);
  const remove = useMutation({
    mutationFn: () => apiRequest("/meetings/ended", { method: "DELETE" }),
    onSettled: () => {
      setAsking(false);
      void qc.invalidateQueries({ queryKey: queryKeys.meetings(O) });
    },
  });
  const canDelete = mc?.can("collaboration.meeting.delete") && ended.length > 0;
  return (
    <Section title={title} testId="widget-upcoming-meetings" action={canDelete ? <LinkButton onClick={() => setAsking(true)}>Delete ended</LinkButton> : null}>
      <QueryBody q={q} failure="Couldn't load meetings.">
        {(list) => {
          const next = nextMeeting(list);
          if (!next) return <Empty title="No meetings" text="Schedule a meeting to see it here." />;
          const state = next.startedAt ? "Live" : when(next.scheduledAt);
          return (
            <p className="text-sm">
              <span className="font-medium">{next.title}</span> · {state}
            </p>
          );
        }}
      </QueryBody>
      <Dialog open={asking} onOpenChange={setAsking} title="Delete ended meetings" description={deleteEndedQuestion(ended.length)}>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={() => setAsking(false)}>
            Cancel
          </Button>
          <Button disabled={remove.isPending} onClick={() => remove.mutate()}>
            Delete
          </Button>
        </div>
      </Dialog>
    </Section>
  );
}

/** The next scheduled meeting that has not ended (a live one first). */
function nextMeeting(list: Meeting[]): Meeting | undefined {
  return list
    .filter((m) => !m.endedAt)
    .sort((a, b) => Number(!!b.startedAt) - Number(!!a.startedAt) || (a.scheduledAt ?? "").localeCompare(b.scheduledAt ?? ""))[0];
}

export function ProjectsWidget({ title }: { title: string }) {
  const q = useProjects();
  return (
    <Section title={title} testId="widget-recent-projects">
      <QueryBody q={q} failure="Couldn't load projects.">
        {(list) =>
          list[0] ? (
            <p className="text-sm">
              <span className="font-medium">{list[0].name}</span> · {list[0].status}
              <span className="block text-text-muted">{list[0].description}</span>
            </p>
          ) : (
            <Empty title="No projects" text="Create a project to see it here." />
          )
        }
      </QueryBody>
    </Section>
  );
}

export function HrOverviewWidget({ title }: { title: string }) {
  const q = useHrOverview();
  return (
    <Section title={title} testId="widget-hrms-overview" action={<LinkButton onClick={() => go("hrms")}>Open HRMS</LinkButton>}>
      <QueryBody q={q} failure="Couldn't load HR overview">
        {(o) => {
          const figures: Array<[string, number, string]> = [
            ["Employees", o.totalEmployees, "employees"],
            ["Present today", o.presentToday, "attendance"],
            ["Pending leave", o.pendingLeaveRequests, "leaves"],
            ["Pending corrections", o.pendingCorrections, "attendance"],
          ];
          return (
            <div className="space-y-2 text-sm">
              <div className="grid grid-cols-2 gap-2">
                {figures.map(([label, n, view]) => (
                  <button key={label} type="button" onClick={() => go(view)} className="rounded-lg border border-border p-2 text-left hover:border-primary">
                    <span className="block text-xs text-text-muted">{label}</span>
                    <span className="text-lg font-semibold">{n}</span>
                  </button>
                ))}
              </div>
              <ul className="text-xs text-text-muted">
                {(o.byDepartment ?? []).slice(0, 3).map((d) => (
                  <li key={d.name}>
                    {d.name} · {d.count}
                  </li>
                ))}
              </ul>
            </div>
          );
        }}
      </QueryBody>
    </Section>
  );
}

export function ApprovalsWidget({ title }: { title: string }) {
  const leave = useLeaveRequests({ mine: false, status: "pending" });
  const corrections = useCorrections();
  const both = {
    ...leave,
    isPending: leave.isPending || corrections.isPending,
    isError: leave.isError || corrections.isError,
    refetch: () => Promise.all([leave.refetch(), corrections.refetch()]),
  };
  return (
    <Section title={title} testId="widget-pending-hr-approvals" action={<LinkButton onClick={() => go("hrms")}>Review in HRMS</LinkButton>}>
      <QueryBody q={both} failure="Couldn't load pending approvals.">
        {(requests) => {
          const fixes = corrections.data ?? [];
          if (!requests.length && !fixes.length) return <Empty title="Nothing to review" text="Pending approvals will appear here." />;
          return (
            <ul className="space-y-1 text-sm">
              {requests.map((r) => (
                <li key={r.id}>
                  {r.employeeName ?? "Employee"} · {r.leaveType ?? "Leave"}
                  <span className="block text-xs text-text-muted">Leave request</span>
                </li>
              ))}
              {fixes.map((c) => (
                <li key={c.id}>
                  {c.employeeName ?? "Employee"} · {c.date}
                  <span className="block text-xs text-text-muted">Attendance correction</span>
                </li>
              ))}
            </ul>
          );
        }}
      </QueryBody>
    </Section>
  );
}

export function PositionsWidget({ title }: { title: string }) {
  const q = useJobs("open");
  return (
    <Section title={title} testId="widget-open-positions" action={<LinkButton onClick={() => go("jobs")}>View jobs</LinkButton>}>
      <QueryBody q={q} failure="Couldn't load open positions.">
        {(list) =>
          list.length ? (
            <p className="text-sm">
              <span className="block text-2xl font-semibold">{list.length}</span>
              {list[0]!.title}
            </p>
          ) : (
            <Empty title="No open positions" text="Open a job to start recruiting." />
          )
        }
      </QueryBody>
    </Section>
  );
}

export function PipelineWidget({ title }: { title: string }) {
  const q = useInterviewOverview();
  return (
    <Section title={title} testId="widget-candidate-pipeline" action={<LinkButton onClick={() => go("talent-pool")}>View pipeline</LinkButton>}>
      <QueryBody q={q} failure="Couldn't load the pipeline.">
        {(o) => {
          const by = o.candidatesByStage ?? {};
          if (!Object.values(by).some((n) => n > 0)) return <Empty title="No candidates" text="Candidates will appear once added." />;
          return (
            <ul className="grid grid-cols-2 gap-x-6 gap-y-1 text-sm">
              {STAGES.map(([id, label]) => (
                <li key={id} className="flex justify-between gap-2">
                  <span>{label}</span>
                  <span className="font-medium">{by[id] ?? 0}</span>
                </li>
              ))}
            </ul>
          );
        }}
      </QueryBody>
    </Section>
  );
}

export function InterviewsWidget({ title }: { title: string }) {
  const q = useSessions();
  const day = today();
  return (
    <Section title={title} testId="widget-interviews-today">
      <QueryBody q={q} failure="Couldn't load interviews.">
        {(list) => {
          const todays = list.filter((s) => s.status !== "cancelled" && dayIn(new Date(s.scheduledAt), getDisplayTimeZone()) === day).length;
          const next = list.filter((s) => sessionState(s) === "Upcoming").sort((a, b) => a.scheduledAt.localeCompare(b.scheduledAt))[0];
          if (!next && !todays) return <Empty title="No upcoming interviews" text="Scheduled interviews will appear here." />;
          return (
            <div className="text-sm">
              <p>
                <span className="text-2xl font-semibold">{todays}</span> today
              </p>
              {next ? (
                <p>
                  {next.candidateName ?? "Candidate"}
                  <span className="block text-xs text-text-muted">
                    {next.jobTitle} · {when(next.scheduledAt)}
                  </span>
                </p>
              ) : null}
            </div>
          );
        }}
      </QueryBody>
    </Section>
  );
}

export function EvaluationsWidget({ title }: { title: string }) {
  const q = usePendingEvaluations();
  return (
    <Section title={title} testId="widget-pending-evaluations" action={<LinkButton onClick={() => go("interviews")}>Review</LinkButton>}>
      <QueryBody q={q} failure="Couldn't load evaluations.">
        {(list) =>
          list.length ? (
            <p className="text-sm">
              {list.length}
              {` interview ${plural(list.length, "evaluation")} awaiting review.`}
            </p>
          ) : (
            <Empty title="Nothing to evaluate" text="Completed interviews awaiting feedback will appear here." />
          )
        }
      </QueryBody>
    </Section>
  );
}

export function PeopleWidget({ title }: { title: string }) {
  const q = useMembers();
  return (
    <Section title={title} testId="widget-people">
      <QueryBody q={q} failure="Couldn't load people.">
        {(list) => (
          <div className="text-sm">
            <p>
              {list.length}
              {` ${plural(list.length, "member")} in this organisation.`}
            </p>
            <Button size="sm" variant="secondary" onClick={() => go("members")}>
              View directory
            </Button>
          </div>
        )}
      </QueryBody>
    </Section>
  );
}

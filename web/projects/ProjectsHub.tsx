// The projects hub: its header with the four tabs and the stat cards, the side column, Milestones
// and Files.
import { formatDate } from "@/ui/dates";
import { useQueries, useQuery } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { downloadFile, type StoredFile } from "@/files";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { EmptyState } from "@/ui/misc";
import { useMe, useProjects, useTasksOf, type Activity, type Milestone, type Project } from "./api";
import { startOfWeek, addDays } from "./dates";
import { projectProgress } from "./health";
import { myTasks } from "./board";
import type { Task } from "./tasks";
import { activityText, ageText, durationText, sizeText } from "./wording";

const seg = encodeURIComponent;
const OPEN_BUGS = new Set(["new", "triaged", "assigned", "in_progress", "fix_ready", "ready_for_testing", "testing", "reopened", "blocked"]);
interface HubBug {
  id: string;
  bugKey: string;
  title: string;
  status: string;
  projectName?: string;
  createdAt: string;
}

export const useMyBugsList = () =>
  useQuery({ queryKey: ["qa-my-bugs"], queryFn: () => apiRequest<{ items: HubBug[] }>("/qa/my-bugs").then((r) => r.items), staleTime: 30_000 });

export function StatCards({ projects, tasks, me }: { projects: Project[]; tasks: Task[][]; me: string | null }) {
  const bugs = useMyBugsList().data ?? [];
  const monday = startOfWeek(new Date());
  const time =
    useQuery({
      queryKey: ["time-entries", monday.toISOString()],
      queryFn: () =>
        apiRequest<Array<{ minutes?: number; durationMinutes?: number }>>(
          `/time-entries?from=${seg(monday.toISOString())}&to=${seg(addDays(monday, 7).toISOString())}`,
        ),
      staleTime: 60_000,
    }).data ?? [];
  const all = tasks.flat();
  const cards: Array<[string, string | number]> = [
    ["Active Projects", projects.filter((p) => p.status === "active").length],
    ["My Open Tasks", myTasks(all, me).filter((t) => t.status !== "done").length],
    ["Open Bugs", bugs.filter((b) => OPEN_BUGS.has(b.status)).length],
    ["Average Progress", `${tasks.length ? Math.round(tasks.reduce((n, t) => n + projectProgress(t), 0) / tasks.length) : 0}%`],
    ["Logged This Week", durationText(time.reduce((n, e) => n + (e.minutes ?? e.durationMinutes ?? 0), 0))],
  ];
  return (
    <div className="grid grid-cols-5 gap-3">
      {cards.map(([label, value]) => (
        <div key={label} className="rounded-lg border border-border bg-surface p-3">
          <span className="block text-xs text-text-muted">{label}</span>
          <span className="text-2xl font-semibold" data-testid={`stat-${label}`}>
            {value}
          </span>
        </div>
      ))}
    </div>
  );
}

const HUB: Array<{ view: string; tab: string; title: string; subtitle: string }> = [
  {
    view: "my-projects",
    tab: "My Projects",
    title: "My Projects",
    subtitle: "Your work, your impact. Everything you need to stay aligned and deliver results.",
  },
  { view: "my-tasks", tab: "My Tasks", title: "My Tasks", subtitle: "Plan, prioritize, and track all work across your projects." },
  { view: "project-timeline", tab: "Timeline", title: "Project Timeline", subtitle: "Plan schedules, dependencies, and delivery dates in one place." },
  { view: "project-sprints", tab: "Sprints", title: "Sprints", subtitle: "Track active, upcoming, and completed sprints across your projects." },
];

/** Title, subtitle, the hub's tabs (each is its own view) and the five stat cards. */
export function HubHeader({ view, actions }: { view: string; actions?: React.ReactNode }) {
  const setView = useMainStore((s) => s.setActiveView);
  const projects = useProjects().data ?? [];
  const tasks = useTasksOf(projects.map((p) => p.id)).map((q) => q.data ?? []);
  const me = useMe();
  const here = HUB.find((h) => h.view === view) ?? HUB[0]!;
  return (
    <>
      <header className="flex items-start justify-between gap-4">
        <div>
          <h1 className="text-xl font-semibold">{here.title}</h1>
          <p className="text-sm text-text-muted">{here.subtitle}</p>
        </div>
        {actions}
      </header>
      <div role="tablist" aria-label="Projects hub" className="flex gap-1">
        {HUB.map((h) => (
          <button
            key={h.view}
            role="tab"
            aria-selected={h.view === view}
            onClick={() => h.view !== view && setView(h.view)}
            className={`rounded-md px-3 py-1 text-sm ${h.view === view ? "bg-surface-elevated font-medium" : "text-text-muted hover:text-text"}`}
          >
            {h.tab}
          </button>
        ))}
      </div>
      <StatCards projects={projects} tasks={tasks} me={me?.id ?? null} />
    </>
  );
}

const byDue = (a: Milestone, b: Milestone) => (a.dueDate ?? "\uffff").localeCompare(b.dueDate ?? "\uffff");
/** Not completed first, then by due date with undated ones last. */
export const orderMilestones = (ms: readonly Milestone[]) =>
  [...ms].sort((a, b) => Number(a.status === "completed") - Number(b.status === "completed") || byDue(a, b));

function useAllMilestones(projects: Project[]) {
  return useQueries({
    queries: projects.map((p) => ({
      queryKey: ["milestones", p.id],
      queryFn: () => apiRequest<Milestone[]>(`/projects/${seg(p.id)}/milestones`),
      staleTime: 60_000,
    })),
  }).flatMap((q) => q.data ?? []);
}

export function SideColumn({ projects, onMilestones }: { projects: Project[]; onMilestones: () => void }) {
  const bugs = (useMyBugsList().data ?? [])
    .filter((b) => OPEN_BUGS.has(b.status))
    .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
    .slice(0, 5);
  const milestones = orderMilestones(useAllMilestones(projects))
    .filter((m) => m.status !== "completed")
    .slice(0, 4);
  const activity = useQueries({
    queries: projects.map((p) => ({
      queryKey: ["project-activity", p.id],
      queryFn: () => apiRequest<{ items: Activity[] }>(`/projects/${seg(p.id)}/activity`),
      staleTime: 60_000,
    })),
  })
    .flatMap((q) => q.data?.items ?? [])
    .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
    .slice(0, 6);
  const now = new Date();
  const box = (title: string, body: React.ReactNode, extra?: React.ReactNode) => (
    <section aria-label={title} className="rounded-lg border border-border p-3 text-sm">
      <div className="mb-1 flex items-center justify-between">
        <h2 className="font-semibold">{title}</h2>
        {extra}
      </div>
      {body}
    </section>
  );
  return (
    <aside className="flex w-72 shrink-0 flex-col gap-3">
      {box(
        "Recent Bug Reports",
        bugs.length ? (
          bugs.map((b) => (
            <p key={b.id}>
              <span className="font-mono text-xs">{b.bugKey}</span> {b.title}
            </p>
          ))
        ) : (
          <p className="text-text-muted">No open bugs in your projects.</p>
        ),
      )}
      {box(
        "Upcoming Milestones",
        milestones.length ? (
          milestones.map((m) => (
            <p key={m.id}>
              {m.name} <span className="text-xs text-text-muted">{formatDate(m.dueDate)}</span>
            </p>
          ))
        ) : (
          <p className="text-text-muted">No upcoming milestones.</p>
        ),
        <Button size="sm" variant="ghost" onClick={onMilestones}>
          View All
        </Button>,
      )}
      {box(
        "Project Activity",
        activity.length ? (
          activity.map((a) => (
            <p key={a.id}>
              {activityText(a)} <span className="text-xs text-text-muted">{ageText(a.createdAt, now)}</span>
            </p>
          ))
        ) : (
          <p className="text-text-muted">No recent activity.</p>
        ),
      )}
    </aside>
  );
}

export function MilestonesTab({ projects }: { projects: Project[] }) {
  const ms = orderMilestones(useAllMilestones(projects));
  if (!ms.length) return <EmptyState title="Milestones" description="Project milestones will appear here once they are created." />;
  return (
    <table className="w-full text-sm">
      <tbody>
        {ms.map((m) => (
          <tr key={m.id} data-milestone={m.name} className="border-b border-border">
            <td className="py-2 font-medium">{m.name}</td>
            <td className="text-text-muted">{projects.find((p) => p.id === m.projectId)?.name}</td>
            <td>{m.status.replace(/_/g, " ")}</td>
            <td className="text-text-muted">{m.dueDate?.slice(0, 10) ?? "—"}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function HubFilesTab({ projects }: { projects: Project[] }) {
  const files = useQueries({
    queries: projects.map((p) => ({
      queryKey: ["project-files", p.id],
      queryFn: () => apiRequest<StoredFile[]>(`/files?resourceType=project&resourceId=${seg(p.id)}`),
      staleTime: 60_000,
    })),
  }).flatMap((q) => q.data ?? []);
  if (!files.length) return <EmptyState title="Project Files" description="Files shared in your projects will appear here." />;
  const now = new Date();
  return (
    <table className="w-full text-sm">
      <tbody>
        {files.map((f) => (
          <tr key={f.id} data-file={f.originalName} className="border-b border-border">
            <td className="py-2 font-medium">{f.originalName}</td>
            <td className="text-text-muted">{projects.find((p) => p.id === (f as { resourceId?: string }).resourceId)?.name}</td>
            <td>{sizeText(f.size)}</td>
            <td className="text-text-muted">{f.createdAt ? ageText(f.createdAt, now) : ""}</td>
            <td>
              <Button size="sm" variant="ghost" onClick={() => void downloadFile(f).catch(() => toast.error("Couldn't download file"))}>
                Download
              </Button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

// Sprints of all my projects: status filter, stats, the selected sprint's tasks, backlog, board,
// burndown, velocity and settings, and "Create Sprint".
import { formatDate } from "@/ui/dates";
import { useQueries, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { apiRequest } from "@/api/client";
import { displayName } from "@/api/users";
import { useMainStore } from "@/store/main";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { SkeletonRows } from "@/ui/misc";
import { useProjects, useTasksOf, useUsers, type Project, type Sprint } from "./api";
import { localDay } from "./dates";
import { HubHeader } from "./ProjectsHub";
import { burndown, completion, sprintStatus, velocity, type SprintStatus } from "./sprints";
import { STATUSES, statusLabel, type Task } from "./tasks";
import { initials } from "./wording";

const TABS = ["Tasks", "Backlog", "Sprint Board", "Burndown", "Velocity", "Sprint Settings"] as const;
type Tab = (typeof TABS)[number];
const FIELD = "h-9 w-full rounded-md border border-border bg-background px-2 text-sm";

export default function SprintsPage() {
  const projects = useProjects();
  const list = projects.data ?? [];
  const sprintQs = useQueries({
    queries: list.map((p) => ({
      queryKey: ["sprints", p.id],
      queryFn: () => apiRequest<Sprint[]>(`/projects/${encodeURIComponent(p.id)}/sprints`),
      staleTime: 60_000,
    })),
  });
  const taskQs = useTasksOf(list.map((p) => p.id));
  const [filter, setFilter] = useState<"All Sprints" | SprintStatus>("All Sprints");
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [tab, setTab] = useState<Tab>("Tasks");
  const [creating, setCreating] = useState(false);
  const setView = useMainStore((s) => s.setActiveView);
  const now = new Date();
  const sprints = sprintQs.flatMap((q) => q.data ?? []).sort((a, b) => a.startDate.localeCompare(b.startDate));
  const tasks = taskQs.flatMap((q) => q.data ?? []);
  const shown = sprints.filter((s) => filter === "All Sprints" || sprintStatus(s, now) === filter);
  const selected = sprints.find((s) => s.id === selectedId) ?? shown.find((s) => sprintStatus(s, now) === "Active") ?? shown[0] ?? null;
  const sprintTasks = selected ? tasks.filter((t) => t.sprintId === selected.id) : [];
  const users = useUsers(sprintTasks.map((t) => t.assigneeId)).data ?? [];
  if (projects.isLoading || sprintQs.some((q) => q.isLoading))
    return (
      <div className="p-6">
        <SkeletonRows rows={5} />
      </div>
    );

  const inSprints = tasks.filter((t) => t.sprintId && sprints.some((s) => s.id === t.sprintId));
  const stats: Array<[string, string | number]> = [
    ["Total Sprints", sprints.length],
    ["Active Sprints", sprints.filter((s) => sprintStatus(s, now) === "Active").length],
    ["Tasks in Sprints", inSprints.length],
    ["Sprint Completion", `${completion(sprintTasks)}%`],
    ["Overdue Tasks", inSprints.filter((t) => t.status !== "done" && t.dueDate && localDay(t.dueDate)!.getTime() < now.getTime()).length],
  ];
  const projectOf = (s: Sprint) => list.find((p) => p.id === s.projectId);
  const team = [...new Set(sprintTasks.map((t) => t.assigneeId).filter((x): x is string => !!x))].slice(0, 6);

  return (
    <div className="flex h-full flex-col gap-4 overflow-y-auto p-6">
      <HubHeader view="project-sprints" actions={<Button onClick={() => setCreating(true)}>Create Sprint</Button>} />
      <div className="grid grid-cols-5 gap-3">
        {stats.map(([label, value]) => (
          <div key={label} className="rounded-lg border border-border bg-surface p-3">
            <span className="block text-xs text-text-muted">{label}</span>
            <span className="text-2xl font-semibold" data-testid={`stat-${label}`}>
              {value}
            </span>
          </div>
        ))}
      </div>
      {!sprints.length ? (
        <div className="rounded-lg border border-dashed border-border p-10 text-center">
          <p className="font-medium">No sprint tasks</p>
          <p className="text-sm text-text-muted">Create a sprint to begin planning tasks.</p>
        </div>
      ) : (
        <div className="flex min-h-0 gap-4">
          <aside className="flex w-64 shrink-0 flex-col gap-2">
            <select aria-label="Sprint filter" className={FIELD} value={filter} onChange={(e) => setFilter(e.target.value as typeof filter)}>
              {["All Sprints", "Active", "Upcoming", "Completed"].map((f) => (
                <option key={f}>{f}</option>
              ))}
            </select>
            {shown.map((s) => {
              const own = tasks.filter((t) => t.sprintId === s.id);
              return (
                <button
                  key={s.id}
                  data-sprint={s.name}
                  onClick={() => setSelectedId(s.id)}
                  className={`rounded-lg border p-2 text-left text-sm ${selected?.id === s.id ? "border-primary" : "border-border"}`}
                >
                  <span className="block font-medium">{s.name}</span>
                  <span className="block text-xs text-text-muted">
                    {projectOf(s)?.name} · {sprintStatus(s, now)}
                  </span>
                  <span className="text-xs">{completion(own)}% complete</span>
                </button>
              );
            })}
          </aside>
          {selected ? (
            <main className="min-w-0 flex-1">
              <div role="tablist" className="mb-3 flex flex-wrap gap-1 border-b border-border">
                {TABS.map((t) => (
                  <button
                    key={t}
                    role="tab"
                    aria-selected={tab === t}
                    onClick={() => setTab(t)}
                    className={`whitespace-nowrap px-3 py-1.5 text-sm ${tab === t ? "border-b-2 border-primary font-medium" : "text-text-muted"}`}
                  >
                    {t === "Tasks" ? `Tasks (${sprintTasks.length})` : t}
                  </button>
                ))}
              </div>
              {tab === "Tasks" ? <Rows tasks={sprintTasks} /> : null}
              {tab === "Backlog" ? <Rows tasks={tasks.filter((t) => t.projectId === selected.projectId && !t.sprintId)} /> : null}
              {tab === "Sprint Board" ? (
                <div className="grid grid-cols-6 gap-2">
                  {STATUSES.map((st) => (
                    <section key={st.key} aria-label={st.label} className="rounded-md bg-surface-elevated p-2 text-sm">
                      <h3 className="mb-1 font-semibold">{st.label}</h3>
                      {sprintTasks
                        .filter((t) => t.status === st.key)
                        .map((t) => (
                          <p key={t.id} className="mb-1 rounded bg-surface p-1">
                            {t.title}
                          </p>
                        ))}
                    </section>
                  ))}
                </div>
              ) : null}
              {tab === "Burndown" ? <Line points={burndown(selected, sprintTasks, now).map((p) => p.remaining)} /> : null}
              {tab === "Velocity" ? (
                <Bars
                  bars={velocity(
                    sprints.filter((s) => s.projectId === selected.projectId),
                    tasks,
                  )}
                />
              ) : null}
              {tab === "Sprint Settings" ? (
                <dl className="grid grid-cols-[8rem_1fr] gap-1 text-sm">
                  <dt className="text-text-muted">Name</dt>
                  <dd>{selected.name}</dd>
                  <dt className="text-text-muted">Goal</dt>
                  <dd>{selected.goal || "—"}</dd>
                  <dt className="text-text-muted">Start date</dt>
                  <dd>{formatDate(selected.startDate)}</dd>
                  <dt className="text-text-muted">End date</dt>
                  <dd>{formatDate(selected.endDate)}</dd>
                  <dt className="text-text-muted">Project</dt>
                  <dd>{projectOf(selected)?.name}</dd>
                </dl>
              ) : null}
            </main>
          ) : null}
          {selected ? (
            <aside className="w-56 shrink-0 rounded-lg border border-border p-3 text-sm" aria-label="Sprint details">
              <h2 className="font-semibold">Sprint details</h2>
              <dl className="mt-2 grid grid-cols-2 gap-1">
                <dt>Total</dt>
                <dd>{sprintTasks.length}</dd>
                <dt>Completed</dt>
                <dd>{sprintTasks.filter((t) => t.status === "done").length}</dd>
                <dt>Remaining</dt>
                <dd>{sprintTasks.filter((t) => t.status !== "done").length}</dd>
              </dl>
              <div className="mt-2 flex gap-1">
                {team.map((id) => (
                  <span
                    key={id}
                    title={displayName(users.find((u) => u.id === id))}
                    className="flex h-7 w-7 items-center justify-center rounded-full bg-primary text-xs text-on-primary"
                  >
                    {initials(displayName(users.find((u) => u.id === id)))}
                  </span>
                ))}
              </div>
              <Button size="sm" variant="secondary" className="mt-3" onClick={() => setView("project", { projectId: selected.projectId })}>
                Open project sprint
              </Button>
            </aside>
          ) : null}
        </div>
      )}
      {creating ? <CreateSprintDialog projects={list} onClose={() => setCreating(false)} /> : null}
    </div>
  );
}

function Rows({ tasks }: { tasks: Task[] }) {
  if (!tasks.length) return <p className="text-sm text-text-muted">No tasks in this view.</p>;
  return (
    <ul className="text-sm">
      {tasks.map((t) => (
        <li key={t.id} className="flex justify-between border-b border-border py-1.5">
          <span>{t.title}</span>
          <span className="text-text-muted">{statusLabel(t.status)}</span>
        </li>
      ))}
    </ul>
  );
}

const W = 480;
const H = 160;
/** Remaining tasks per day as a polyline. */
function Line({ points }: { points: number[] }) {
  if (!points.length) return <p className="text-sm text-text-muted">No tasks in this view.</p>;
  const max = Math.max(1, ...points);
  const step = points.length > 1 ? W / (points.length - 1) : 0;
  const xy = points.map((v, i) => `${i * step},${H - (v / max) * H}`).join(" ");
  return (
    <svg role="img" aria-label="Burndown" width={W + 20} height={H + 20} viewBox={`-10 -10 ${W + 20} ${H + 20}`}>
      <polyline points={xy} fill="none" stroke="currentColor" strokeWidth={2} className="text-primary" />
      {points.map((v, i) => (
        <circle key={i} cx={i * step} cy={H - (v / max) * H} r={3} className="fill-primary" data-remaining={v} />
      ))}
    </svg>
  );
}

function Bars({ bars }: { bars: Array<{ name: string; done: number }> }) {
  const max = Math.max(1, ...bars.map((b) => b.done));
  const bw = 48;
  return (
    <svg role="img" aria-label="Velocity" width={bars.length * (bw + 16) + 16} height={H + 40}>
      {bars.map((b, i) => {
        const h = (b.done / max) * H;
        return (
          <g key={b.name} data-bar={b.name} data-done={b.done}>
            <rect x={16 + i * (bw + 16)} y={H - h + 10} width={bw} height={h} className="fill-primary" />
            <text x={16 + i * (bw + 16) + bw / 2} y={H + 30} textAnchor="middle" className="fill-current text-xs">
              {b.name}
            </text>
          </g>
        );
      })}
    </svg>
  );
}

function CreateSprintDialog({ projects, onClose }: { projects: Project[]; onClose: () => void }) {
  const qc = useQueryClient();
  const [f, setF] = useState({ projectId: projects[0]?.id ?? "", name: "", goal: "", startDate: "", endDate: "" });
  const ok = f.projectId && f.name.trim() && f.startDate && f.endDate;
  const set = (k: keyof typeof f) => (e: { target: { value: string } }) => setF((x) => ({ ...x, [k]: e.target.value }));
  const submit = () =>
    apiRequest(`/projects/${encodeURIComponent(f.projectId)}/sprints`, {
      method: "POST",
      body: { name: f.name.trim(), goal: f.goal.trim() || null, startDate: f.startDate, endDate: f.endDate },
    }).then(
      () => {
        void qc.invalidateQueries({ queryKey: ["sprints", f.projectId] });
        toast.success("Sprint created.");
        onClose();
      },
      (e) => errorToast(e),
    );
  const row = (label: string, el: React.ReactNode) => (
    <label className="flex flex-col gap-1 text-sm">
      <span className="font-medium">{label}</span>
      {el}
    </label>
  );
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Create Sprint" description="Set up a focused iteration for one of your projects.">
      <div className="flex flex-col gap-3">
        {row(
          "Project",
          <select className={FIELD} value={f.projectId} onChange={set("projectId")}>
            {projects.map((p) => (
              <option key={p.id} value={p.id}>
                {p.name}
              </option>
            ))}
          </select>,
        )}
        {row("Name", <input className={FIELD} value={f.name} onChange={set("name")} />)}
        {row("Goal", <input className={FIELD} value={f.goal} onChange={set("goal")} />)}
        <div className="grid grid-cols-2 gap-2">
          {row("Start date", <input type="date" className={FIELD} value={f.startDate} onChange={set("startDate")} />)}
          {row("End date", <input type="date" className={FIELD} value={f.endDate} onChange={set("endDate")} />)}
        </div>
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!ok} onClick={() => void submit()}>
            Create Sprint
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

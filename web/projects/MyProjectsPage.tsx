// The hub's Projects tab: cards with health, progress and members; health filter and search.
import { formatDate } from "@/ui/dates";
import { useState } from "react";
import { displayName } from "@/api/users";
import { useMainStore } from "@/store/main";
import { ErrorPanel, SkeletonRows } from "@/ui/misc";
import { useProjects, useTasksOf, useUsers } from "./api";
import { HubFilesTab, HubHeader, MilestonesTab, SideColumn } from "./ProjectsHub";
import { bannerStyle, projectHealth, projectProgress } from "./health";
import { initials } from "./wording";

const FILTERS = ["All Statuses", "On Track", "At Risk", "On Hold", "Completed"] as const;

export default function MyProjectsPage() {
  const projects = useProjects();
  const list = projects.data ?? [];
  const tasks = useTasksOf(list.map((p) => p.id));
  const users = useUsers(list.flatMap((p) => p.members.slice(0, 3).map((m) => m.userId))).data ?? [];
  const setView = useMainStore((s) => s.setActiveView);
  const [filter, setFilter] = useState<(typeof FILTERS)[number]>("All Statuses");
  const [search, setSearch] = useState("");
  const hubTab = useMainStore((s) => s.projectsTab) ?? "projects";
  const setHubTab = (t: string) => setView("my-projects", { projectsTab: t });
  if (projects.isLoading)
    return (
      <div className="p-6">
        <SkeletonRows rows={4} />
      </div>
    );
  if (projects.isError) return <ErrorPanel onRetry={() => void projects.refetch()} />;
  const now = new Date();
  const q = search.trim().toLowerCase();
  const shown = list.filter(
    (p) =>
      (filter === "All Statuses" || projectHealth(p, now) === filter) &&
      (!q || p.name.toLowerCase().includes(q) || (p.description ?? "").toLowerCase().includes(q)),
  );
  return (
    <div className="flex h-full flex-col gap-4 overflow-y-auto p-6">
      <HubHeader view="my-projects" />
      <div role="tablist" className="flex gap-1 border-b border-border">
        {(
          [
            ["projects", "Projects"],
            ["milestones", "Milestones"],
            ["files", "Files"],
          ] as const
        ).map(([k, label]) => (
          <button
            key={k}
            role="tab"
            aria-selected={hubTab === k}
            onClick={() => setHubTab(k)}
            className={`px-3 py-1.5 text-sm ${hubTab === k ? "border-b-2 border-primary font-medium" : "text-text-muted"}`}
          >
            {label}
          </button>
        ))}
      </div>
      {hubTab === "milestones" ? <MilestonesTab projects={list} /> : null}
      {hubTab === "files" ? <HubFilesTab projects={list} /> : null}
      {hubTab === "projects" ? (
        <div className="flex gap-4">
          <div className="min-w-0 flex-1 space-y-4">
            <div className="flex gap-2">
              <input
                aria-label="Search projects"
                placeholder="Search projects"
                value={search}
                onChange={(e) => setSearch(e.target.value)}
                className="w-64 rounded-md border border-border bg-surface px-2 py-1.5 text-sm text-text"
              />
              <select
                aria-label="Health"
                value={filter}
                onChange={(e) => setFilter(e.target.value as (typeof FILTERS)[number])}
                className="rounded-md border border-border bg-surface px-2 py-1.5 text-sm text-text"
              >
                {FILTERS.map((f) => (
                  <option key={f}>{f}</option>
                ))}
              </select>
            </div>
            {list.length === 0 ? (
              <p className="text-sm text-text-muted">You're not a member of any projects yet.</p>
            ) : shown.length === 0 ? (
              <p className="text-sm text-text-muted">No projects found.</p>
            ) : (
              <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-3">
                {shown.map((p) => {
                  const i = list.indexOf(p);
                  const progress = projectProgress(tasks[i]?.data ?? []);
                  return (
                    <button
                      key={p.id}
                      onClick={() => setView("project", { projectId: p.id })}
                      aria-label={p.name}
                      // A column: a button centres its content, which put a shorter card's band below its top edge.
                      className="flex flex-col overflow-hidden rounded-lg border border-border bg-surface text-left hover:shadow-md"
                    >
                      <div className={`h-14 bg-gradient-to-r ${bannerStyle(p.id)}`} />
                      <div className="space-y-2 p-4">
                        <div className="flex items-center justify-between gap-2">
                          <h2 className="font-semibold">{p.name}</h2>
                          <span className="rounded-full bg-surface-elevated px-2 py-0.5 text-xs">{projectHealth(p, now)}</span>
                        </div>
                        <p className="text-sm text-text-muted">{p.description || "No description yet."}</p>
                        <svg width="100%" height="6" aria-label={`${progress}% complete`}>
                          <rect width="100%" height="6" rx="3" className="fill-surface-elevated" />
                          <rect width={`${progress}%`} height="6" rx="3" className="fill-primary" />
                        </svg>
                        {/* On a narrow card the dates move to their own line, whole, instead of running into the figure. */}
                        <div className="flex flex-wrap justify-between gap-x-2 text-xs text-text-muted">
                          <span>{progress}%</span>
                          <span className="whitespace-nowrap">
                            {formatDate(p.startDate) || "—"} → {formatDate(p.targetDate) || "—"}
                          </span>
                        </div>
                        <div className="flex items-center -space-x-1">
                          {p.members.slice(0, 3).map((m) => (
                            <span
                              key={m.id}
                              className="grid h-6 w-6 place-items-center rounded-full border border-surface bg-primary/20 text-[10px] font-semibold"
                            >
                              {initials(displayName(users.find((u) => u.id === m.userId)))}
                            </span>
                          ))}
                          {p.members.length > 3 && <span className="pl-2 text-xs text-text-muted">+{p.members.length - 3}</span>}
                        </div>
                      </div>
                    </button>
                  );
                })}
              </div>
            )}
          </div>
          <SideColumn projects={list} onMilestones={() => setHubTab("milestones")} />
        </div>
      ) : null}
    </div>
  );
}

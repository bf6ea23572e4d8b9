// One project: header, client banner, the four tabs, new task and the task side sheet.
import { formatDate } from "@/ui/dates";
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { apiRequest } from "@/api/client";
import { displayName } from "@/api/users";
import { useRealtime } from "@/desktop/realtime-provider";
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { errorToast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Badge, EmptyState, ErrorPanel, SkeletonRows } from "@/ui/misc";
import { useMe, useProjects, useTasks, useUsers, useWorkspaceChoices, type Project } from "./api";
import { projectProgress } from "./health";
import { PRIORITY_LABELS, STATUSES, statusLabel } from "./tasks";
import { NewTaskDialog } from "./NewTaskDialog";
import { ApprovalsTab, DiscussionsTab, FilesTab } from "./ProjectTabs";
import { TaskSheet } from "./TaskSheet";
import { initials, isExternalRole, statusBlanks } from "./wording";
import { getMembers } from "@/api/members";
import { queryKeys } from "@/api/query";

const TABS = [
  ["overview", "Overview"],
  ["files", "Files"],
  ["discussions", "Discussions"],
  ["approvals", "Approvals"],
] as const;

export default function ProjectPage() {
  const projects = useProjects();
  const activeId = useMainStore((s) => s.activeProjectId);
  const mc = useMemberContext();
  const [creating, setCreating] = useState(false);
  if (projects.isLoading)
    return (
      <div className="p-6">
        <SkeletonRows rows={4} />
      </div>
    );
  if (projects.isError) return <ErrorPanel onRetry={() => void projects.refetch()} />;
  const list = projects.data ?? [];
  const project = list.find((p) => p.id === activeId) ?? list[0];
  if (!project) {
    const canCreate = !!mc?.can("collaboration.project.create");
    return (
      <div className="p-6">
        <EmptyState
          title="No projects yet."
          description={canCreate ? undefined : "You don't have permission to create projects."}
          action={canCreate ? <Button onClick={() => setCreating(true)}>Create project</Button> : undefined}
        />
        <ProjectDialog open={creating} onClose={() => setCreating(false)} />
      </div>
    );
  }
  return <ProjectView key={project.id} project={project} />;
}

function ProjectView({ project }: { project: Project }) {
  const [tab, setTab] = useState<(typeof TABS)[number][0]>("overview");
  const [openTaskId, setOpenTaskId] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const [settings, setSettings] = useState(false);
  const tasks = useTasks(project.id);
  const pendingTaskId = useMainStore((s) => s.pendingTaskId);
  const mc = useMemberContext();
  const { joinRealtimeProject, leaveRealtimeProject } = useRealtime();
  const me = useMe();
  const users = useUsers([project.ownerId, ...project.members.map((m) => m.userId), ...(tasks.data ?? []).map((t) => t.assigneeId)]).data ?? [];
  const nameOf = (id: string | null | undefined) => displayName(users.find((u) => u.id === id));
  const places = useWorkspaceChoices();
  const clientName = places.nameOf(project.clientId);

  // Another member's task change reaches this view through the project's room.
  useEffect(() => {
    joinRealtimeProject(project.id);
    return () => leaveRealtimeProject(project.id);
  }, [joinRealtimeProject, leaveRealtimeProject, project.id]);
  useEffect(() => {
    if (pendingTaskId && tasks.data?.some((t) => t.id === pendingTaskId)) {
      setOpenTaskId(pendingTaskId);
      useMainStore.getState().setPendingTaskId(null);
    }
  }, [pendingTaskId, tasks.data]);

  const all = tasks.data ?? [];
  const done = all.filter((t) => t.status === "done").length;
  const isOwner = mc?.member.id === project.ownerId;
  const canSettings = isOwner && (mc?.can("collaboration.project.manage") || mc?.can("collaboration.project.delete"));
  const openTask = all.find((t) => t.id === openTaskId) ?? null;

  return (
    <div className="flex h-full flex-col gap-4 overflow-y-auto p-6">
      <header className="flex items-start justify-between gap-4">
        <div>
          <div className="flex items-center gap-2">
            <h1 className="text-xl font-semibold">{project.name}</h1>
            {project.clientId && <Badge>{clientName ? `Client · ${clientName}` : "Client"}</Badge>}
            <Badge>{statusBlanks(project.status)}</Badge>
          </div>
          {project.description && <p className="mt-1 text-sm text-text-muted">{project.description}</p>}
          <div className="mt-2 flex -space-x-1">
            {project.members.slice(0, 4).map((m) => (
              <span
                key={m.id}
                title={nameOf(m.userId)}
                className="grid h-7 w-7 place-items-center rounded-full border border-surface bg-primary/20 text-xs font-semibold"
              >
                {initials(nameOf(m.userId))}
              </span>
            ))}
          </div>
        </div>
        <div className="flex gap-2">
          {mc?.can("collaboration.task.create") && <Button onClick={() => setAdding(true)}>New task</Button>}
          {canSettings && (
            <Button variant="secondary" onClick={() => setSettings(true)}>
              Settings
            </Button>
          )}
        </div>
      </header>
      {project.clientId && (
        <div className="rounded-md border border-border bg-surface-elevated px-3 py-2 text-sm">
          This project is shared with an external client workspace{clientName ? ` (${clientName})` : ""}. Internal-only channels, tasks, and files stay hidden
          from client members.
        </div>
      )}
      <nav className="flex gap-1 border-b border-border" role="tablist">
        {TABS.map(([k, label]) => (
          <button
            key={k}
            role="tab"
            aria-selected={tab === k}
            onClick={() => setTab(k)}
            className={`px-3 py-2 text-sm ${tab === k ? "border-b-2 border-primary font-semibold" : "text-text-muted"}`}
          >
            {label}
          </button>
        ))}
      </nav>
      {tab === "overview" && (
        <div className="grid gap-4 lg:grid-cols-[1fr_18rem]">
          <section className="rounded-lg border border-border p-4">
            <h2 className="mb-2 font-semibold">Tasks</h2>
            {tasks.isLoading ? (
              <SkeletonRows />
            ) : all.length === 0 ? (
              <p className="text-sm text-text-muted">No tasks yet.</p>
            ) : (
              <ul className="divide-y divide-border">
                {all.map((t) => (
                  <li key={t.id}>
                    <button
                      className="flex w-full items-center justify-between gap-2 py-2 text-left text-sm hover:bg-surface-elevated"
                      onClick={() => setOpenTaskId(t.id)}
                    >
                      <span className={t.status === "done" ? "line-through text-text-muted" : ""}>{t.title}</span>
                      <span className="flex gap-2 text-xs text-text-muted">
                        <span>{statusLabel(t.status)}</span>
                        <span>{PRIORITY_LABELS[t.priority]}</span>
                      </span>
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </section>
          <aside className="space-y-4">
            <section className="rounded-lg border border-border p-4 text-sm">
              <h2 className="mb-2 font-semibold">Progress summary</h2>
              <p>
                {projectProgress(all)}% complete ({done} of {all.length})
              </p>
              <h2 className="mb-1 mt-3 font-semibold">Task breakdown</h2>
              <ul>
                {STATUSES.map((s) => (
                  <li key={s.key} className="flex justify-between">
                    <span>{s.label}</span>
                    <span>{all.filter((t) => t.status === s.key).length}</span>
                  </li>
                ))}
              </ul>
              <h2 className="mb-1 mt-3 font-semibold">Project summary</h2>
              <p>
                {all.length} tasks, {done} completed, {all.length - done} remaining.
              </p>
            </section>
            <section className="rounded-lg border border-border p-4 text-sm">
              <h2 className="mb-2 font-semibold">About this project</h2>
              <dl className="grid grid-cols-2 gap-1">
                <dt className="text-text-muted">Owner</dt>
                <dd>{nameOf(project.ownerId)}</dd>
                <dt className="text-text-muted">Status</dt>
                <dd>{statusBlanks(project.status)}</dd>
                <dt className="text-text-muted">Workspace</dt>
                <dd>{places.nameOf(project.workspaceId) ?? "—"}</dd>
                <dt className="text-text-muted">Client</dt>
                <dd>{project.clientId ? (clientName ?? "—") : "—"}</dd>
                <dt className="text-text-muted">Members</dt>
                <dd>{project.members.length}</dd>
                <dt className="text-text-muted">Start date</dt>
                <dd>{formatDate(project.startDate) || "—"}</dd>
                <dt className="text-text-muted">Target date</dt>
                <dd>{formatDate(project.targetDate) || "—"}</dd>
                <dt className="text-text-muted">Created</dt>
                <dd>{formatDate(project.createdAt)}</dd>
                <dt className="text-text-muted">Last updated</dt>
                <dd>{formatDate(project.updatedAt)}</dd>
                {project.isTemplate && (
                  <>
                    <dt className="text-text-muted">Type</dt>
                    <dd>Template</dd>
                  </>
                )}
              </dl>
            </section>
          </aside>
        </div>
      )}
      {tab === "files" && <FilesTab project={project} />}
      {tab === "discussions" && <DiscussionsTab project={project} me={me?.id ?? null} nameOf={(id) => nameOf(id)} />}
      {tab === "approvals" && (
        <ApprovalsTab project={project} tasks={tasks.data ?? []} nameOf={(id) => nameOf(id)} canDecide={!!mc?.can("collaboration.project.manage")} />
      )}
      {openTask && <TaskSheet task={openTask} project={project} onClose={() => setOpenTaskId(null)} />}
      <NewTaskDialog open={adding} project={project} onClose={() => setAdding(false)} />
      <ProjectDialog open={settings} project={project} onClose={() => setSettings(false)} />
    </div>
  );
}

/** The project's QA module: switching it refreshes the module status everywhere. */
function QaSwitch({ project, enabled }: { project: Project; enabled: boolean }) {
  const qc = useQueryClient();
  const base = `/projects/${encodeURIComponent(project.id)}/qa`;
  const status = useQuery({ queryKey: ["qa-module", project.id], queryFn: () => apiRequest<{ enabled: boolean }>(base), retry: false, staleTime: 30_000 });
  const flip = useMutation({
    mutationFn: (on: boolean) => apiRequest(`${base}/settings`, { method: "PATCH", body: { enabled: on } }),
    onSettled: () => {
      void qc.invalidateQueries({ queryKey: ["qa-settings", project.id] });
      void qc.invalidateQueries({ queryKey: ["qa-module", project.id] });
    },
    onError: (e) => errorToast(e),
  });
  return (
    <label className="mt-3 flex items-start gap-2 text-sm">
      <input
        type="checkbox"
        role="switch"
        className="mt-1"
        checked={!!status.data?.enabled}
        disabled={!enabled || status.isLoading || flip.isPending}
        onChange={(e) => flip.mutate(e.target.checked)}
      />
      <span>
        <span className="font-medium">QA & Bug Tracking</span>
        <span className="block text-xs text-text-muted">Disabling hides QA navigation and blocks QA API access. Existing bugs and settings are preserved.</span>
      </span>
    </label>
  );
}

/** Create (no project) or settings of one project; deleting asks first. */
function ProjectDialog({ open, project, onClose }: { open: boolean; project?: Project; onClose: () => void }) {
  const qc = useQueryClient();
  const mc = useMemberContext();
  const setView = useMainStore((s) => s.setActiveView);
  const [name, setName] = useState(project?.name ?? "");
  const [description, setDescription] = useState(project?.description ?? "");
  const [status, setStatus] = useState(project?.status ?? "active");
  const [confirmDelete, setConfirmDelete] = useState(false);
  const [workspaceId, setWorkspaceId] = useState(project?.workspaceId ?? "");
  const [clientId, setClientId] = useState(project?.clientId ?? "");
  const places = useWorkspaceChoices(open);
  const [startDate, setStartDate] = useState(project?.startDate?.slice(0, 10) ?? "");
  const [targetDate, setTargetDate] = useState(project?.targetDate?.slice(0, 10) ?? "");
  const me = useMe();
  const ownerId = project?.ownerId ?? me?.id ?? "";
  const [memberIds, setMemberIds] = useState<string[]>(project?.members.map((m) => m.userId) ?? []);
  const org = useMainStore((s) => s.organisationId);
  const people = useQuery({ queryKey: queryKeys.members(org), queryFn: () => getMembers(org!), enabled: open && !!org, staleTime: 60_000 }).data ?? [];
  const canSave = project ? mc?.can("collaboration.project.manage") : mc?.can("collaboration.project.create");
  const save = useMutation({
    mutationFn: () =>
      apiRequest<Project>(project ? `/projects/${encodeURIComponent(project.id)}` : "/projects", {
        method: project ? "PATCH" : "POST",
        body: {
          name: name.trim(),
          description,
          startDate: startDate || null,
          targetDate: targetDate || null,
          memberIds: [...new Set([ownerId, ...memberIds])].filter(Boolean),
          clientId: clientId || null,
          ...(project ? { status } : { workspaceId: workspaceId || null }),
        },
      }),
    onSuccess: (p) => {
      void qc.invalidateQueries({ queryKey: ["projects"] });
      if (!project) setView("project", { projectId: p.id });
      onClose();
    },
  });
  const del = useMutation({
    mutationFn: () => apiRequest(`/projects/${encodeURIComponent(project!.id)}`, { method: "DELETE" }),
    onSuccess: () => {
      void qc.invalidateQueries({ queryKey: ["projects"] });
      setView("home");
    },
  });
  const input = "mt-1 w-full rounded-md border border-border bg-surface px-2 py-1.5 text-sm text-text";
  return (
    <Dialog
      open={open}
      onOpenChange={(o) => !o && onClose()}
      title={project ? "Project settings" : "Create project"}
      description="Configure project ownership, schedule, and access."
    >
      <div className="space-y-3">
        <label className="block text-xs font-medium text-text-muted">
          Name
          <input className={input} value={name} onChange={(e) => setName(e.target.value)} />
        </label>
        <label className="block text-xs font-medium text-text-muted">
          Description
          <textarea className={input} value={description ?? ""} onChange={(e) => setDescription(e.target.value)} />
        </label>
        {!project && (
          <label className="block text-xs font-medium text-text-muted">
            Workspace
            <select className={input} value={workspaceId} onChange={(e) => setWorkspaceId(e.target.value)}>
              <option value="">No workspace</option>
              {places.own.map((w) => (
                <option key={w.id} value={w.id}>
                  {w.name}
                </option>
              ))}
            </select>
          </label>
        )}
        <label className="block text-xs font-medium text-text-muted">
          Client
          <select className={input} value={clientId} onChange={(e) => setClientId(e.target.value)}>
            <option value="">No client</option>
            {places.clients.map((w) => (
              <option key={w.id} value={w.id}>
                {w.name}
              </option>
            ))}
            {clientId && !places.clients.some((w) => w.id === clientId) ? <option value={clientId}>{places.nameOf(clientId) ?? clientId}</option> : null}
          </select>
        </label>
        {project && (
          <label className="block text-xs font-medium text-text-muted">
            Status
            <select className={input} value={status} onChange={(e) => setStatus(e.target.value)}>
              <option value="active">Active</option>
              <option value="on_hold">On hold</option>
              <option value="completed">Completed</option>
              <option value="archived">Archived</option>
            </select>
          </label>
        )}
      </div>
      <div className="mt-3 grid grid-cols-2 gap-2">
        <label className="block text-xs font-medium text-text-muted">
          Start date
          <input type="date" className={input} value={startDate} onChange={(e) => setStartDate(e.target.value)} />
        </label>
        <label className="block text-xs font-medium text-text-muted">
          Target date
          <input type="date" className={input} value={targetDate} onChange={(e) => setTargetDate(e.target.value)} />
        </label>
      </div>
      <fieldset className="mt-3 max-h-40 overflow-y-auto text-sm" aria-label="Members">
        <legend className="text-xs font-medium text-text-muted">Members</legend>
        {people.map((m) => (
          <label key={m.userId} className="flex items-center gap-2 py-0.5">
            <input
              type="checkbox"
              disabled={m.userId === ownerId}
              checked={m.userId === ownerId || memberIds.includes(m.userId)}
              onChange={(e) => setMemberIds((ids) => (e.target.checked ? [...ids, m.userId] : ids.filter((x) => x !== m.userId)))}
            />
            {displayName(m.user ? { firstName: m.user.firstName ?? "", lastName: m.user.lastName ?? "", email: m.user.email } : null)}
            {isExternalRole(m.role?.name) ? <Badge>External</Badge> : null}
          </label>
        ))}
      </fieldset>
      {project && <QaSwitch project={project} enabled={!!canSave} />}
      {confirmDelete && project && (
        <div className="mt-3 rounded-md border border-border p-3 text-sm">
          <p>Delete "{project.name}"? This cannot be undone.</p>
          <div className="mt-2 flex gap-2">
            <Button onClick={() => del.mutate()}>Delete</Button>
            <Button variant="secondary" onClick={() => setConfirmDelete(false)}>
              Cancel
            </Button>
          </div>
        </div>
      )}
      <div className="mt-4 flex justify-between gap-2">
        {project && mc?.can("collaboration.project.delete") ? (
          <Button variant="ghost" onClick={() => setConfirmDelete(true)}>
            Delete project
          </Button>
        ) : (
          <span />
        )}
        <div className="flex gap-2">
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button onClick={() => save.mutate()} disabled={!canSave || !name.trim() || save.isPending}>
            Save
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

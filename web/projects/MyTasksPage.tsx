// The personal board: tasks of all my projects (one query per project) as a kanban with pointer
// drag and drop. A moved card changes column at once and goes back when the service refuses.
import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { apiRequest } from "@/api/client";
import { copyText } from "@/native/clipboard";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { useMemberContext } from "@/shell/member-context";
import { toast } from "@/store/toasts";
import { ErrorPanel, SkeletonRows } from "@/ui/misc";
import { AddTaskDialog } from "./AddTaskDialog";
import { HubHeader } from "./ProjectsHub";
import { useMe, useProjects, useTasksOf } from "./api";
import { COLUMNS, columnOf, myTasks, columnPreset, completed, dropBody, dropIndex, dueSoon, isBug, type ColumnKey } from "./board";
import { TaskCalendar, TaskRows } from "./TaskLists";
import { TaskSheet } from "./TaskSheet";
import { PRIORITY_FILTER_ORDER, PRIORITY_LABELS, STATUSES, statusLabel, taskLink, type Task, type TaskPriority, type TaskStatus } from "./tasks";
import { plural } from "./wording";

interface Drag {
  task: Task;
  startX: number;
  startY: number;
  dx: number;
  dy: number;
  moved: boolean;
}

export default function MyTasksPage() {
  const projects = useProjects();
  const list = projects.data ?? [];
  const results = useTasksOf(list.map((p) => p.id));
  const qc = useQueryClient();
  const mc = useMemberContext();
  const canEdit = !!mc?.can("collaboration.task.edit");
  const [drag, setDrag] = useState<Drag | null>(null);
  const dragRef = useRef<Drag | null>(null);
  const me = useMe();
  const meId = me?.id ?? null;
  const all = useMemo(
    () =>
      myTasks(
        results.flatMap((r) => r.data ?? []),
        meId,
      ),
    [results, meId],
  );
  const nameOf = (pid: string) => list.find((p) => p.id === pid)?.name ?? "";
  const [tab, setTab] = useState<"Kanban" | "List" | "Calendar" | "Due Soon" | "Completed">("Kanban");
  const [search, setSearch] = useState("");
  const [filter, setFilter] = useState({ projectId: "", priority: "", status: "" });
  const [menu, setMenu] = useState<string | null>(null);
  const [adding, setAdding] = useState<{ status: TaskStatus; priority: TaskPriority } | null>(null);
  const [openId, setOpenId] = useState<string | null>(null);
  const q = search.trim().toLowerCase();
  const tasks = all.filter(
    (t) =>
      (!q || `${t.title}\n${nameOf(t.projectId)}`.toLowerCase().includes(q)) &&
      (!filter.projectId || t.projectId === filter.projectId) &&
      (!filter.priority || t.priority === filter.priority) &&
      (!filter.status || t.status === filter.status),
  );
  const loading = projects.isLoading || results.some((r) => r.isLoading);

  // A task from a link: opened here when it is loaded, else in its project once loading ends.
  const pendingTaskId = useMainStore((s) => s.pendingTaskId);
  const setPendingTask = useMainStore((s) => s.setPendingTaskId);
  const setActiveView = useMainStore((s) => s.setActiveView);
  const activeProjectId = useMainStore((s) => s.activeProjectId);
  useEffect(() => {
    if (!pendingTaskId || loading) return;
    if (all.some((t) => t.id === pendingTaskId)) {
      setOpenId(pendingTaskId);
      setPendingTask(null);
    } else if (activeProjectId) setActiveView("project", { projectId: activeProjectId, taskId: pendingTaskId });
  }, [pendingTaskId, loading, all, activeProjectId, setPendingTask, setActiveView]);

  if (loading)
    return (
      <div className="p-6">
        <SkeletonRows rows={5} />
      </div>
    );
  if (projects.isError) return <ErrorPanel onRetry={() => void projects.refetch()} />;

  const move = async (task: Task, target: ColumnKey, index: number | null) => {
    const body = dropBody(task, target, index);
    if (!body) return;
    const key = ["tasks", task.projectId];
    const before = qc.getQueryData<Task[]>(key);
    qc.setQueryData<Task[]>(key, (old) => old?.map((t) => (t.id === task.id ? { ...t, ...body } : t)));
    try {
      await apiRequest(`/tasks/${encodeURIComponent(task.id)}`, { method: "PATCH", body });
    } catch {
      qc.setQueryData(key, before);
      toast.error("Couldn't move task");
    }
    void qc.invalidateQueries({ queryKey: key });
  };

  const onPointerDown = (task: Task) => (e: ReactPointerEvent) => {
    if (!canEdit || e.button !== 0) return;
    const d = { task, startX: e.clientX, startY: e.clientY, dx: 0, dy: 0, moved: false };
    dragRef.current = d;
    const onMove = (ev: PointerEvent) => {
      const cur = dragRef.current!;
      const next = { ...cur, dx: ev.clientX - cur.startX, dy: ev.clientY - cur.startY };
      next.moved = cur.moved || Math.abs(next.dx) + Math.abs(next.dy) > 4;
      dragRef.current = next;
      setDrag(next);
    };
    const onUp = (ev: PointerEvent) => {
      window.removeEventListener("pointermove", onMove);
      window.removeEventListener("pointerup", onUp);
      const cur = dragRef.current;
      dragRef.current = null;
      setDrag(null);
      if (!cur?.moved) return;
      const under = document.elementsFromPoint(ev.clientX, ev.clientY);
      const column = under.map((el) => (el as HTMLElement).closest?.("[data-column]")).find(Boolean) as HTMLElement | undefined;
      if (!column) return;
      const cards = [...column.querySelectorAll<HTMLElement>("[data-card]")].filter((c) => c.dataset.card !== cur.task.id);
      const hit = cards.findIndex((c) => under.includes(c) || under.some((u) => c.contains(u)));
      const rects = cards.map((c) => {
        const r = c.getBoundingClientRect();
        return { top: r.top, height: r.height };
      });
      void move(cur.task, column.dataset.column as ColumnKey, dropIndex(ev.clientY, rects, hit < 0 ? null : hit));
    };
    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", onUp);
  };

  const active = tasks.filter((t) => t.status !== "done");
  const bugs = active.filter(isBug);
  const soon = dueSoon(tasks, new Date());
  const done = completed(tasks);
  const openTask = all.find((t) => t.id === openId) ?? null;
  const openProject = openTask ? list.find((p) => p.id === openTask.projectId) : undefined;
  const patchTask = async (task: Task, body: Partial<Task>) => {
    try {
      await apiRequest(`/tasks/${encodeURIComponent(task.id)}`, { method: "PATCH", body });
    } catch {
      toast.error("Couldn't move task");
    }
    void qc.invalidateQueries({ queryKey: ["tasks", task.projectId] });
  };
  const removeTask = async (task: Task) => {
    try {
      await apiRequest(`/tasks/${encodeURIComponent(task.id)}`, { method: "DELETE" });
    } catch {
      toast.error("Couldn't delete task");
    }
    void qc.invalidateQueries({ queryKey: ["tasks", task.projectId] });
  };
  return (
    <div data-testid="page" data-view="my-tasks" className="flex h-full flex-col gap-4 overflow-hidden p-6">
      <HubHeader view="my-tasks" />
      <div className="flex flex-wrap items-center gap-2">
        <div role="tablist" className="flex gap-1">
          {(["Kanban", "List", "Calendar", "Due Soon", "Completed"] as const).map((k) => (
            <button
              key={k}
              role="tab"
              aria-selected={tab === k}
              onClick={() => setTab(k)}
              className={`rounded-md px-3 py-1 text-sm ${tab === k ? "bg-primary text-on-primary" : "text-text-muted"}`}
            >
              {k === "Due Soon" ? `Due Soon (${soon.length})` : k === "Completed" ? `Completed (${done.length})` : k}
            </button>
          ))}
        </div>
        <input aria-label="Search tasks" placeholder="Search tasks" className={`${FIELD} w-48`} value={search} onChange={(e) => setSearch(e.target.value)} />
        <select
          aria-label="Project"
          className={`${FIELD} w-40`}
          value={filter.projectId}
          onChange={(e) => setFilter((f) => ({ ...f, projectId: e.target.value }))}
        >
          <option value="">All projects</option>
          {list.map((p) => (
            <option key={p.id} value={p.id}>
              {p.name}
            </option>
          ))}
        </select>
        <select
          aria-label="Priority"
          className={`${FIELD} w-32`}
          value={filter.priority}
          onChange={(e) => setFilter((f) => ({ ...f, priority: e.target.value }))}
        >
          <option value="">All priorities</option>
          {PRIORITY_FILTER_ORDER.map((p) => (
            <option key={p} value={p}>
              {p}
            </option>
          ))}
        </select>
        <select aria-label="Status" className={`${FIELD} w-32`} value={filter.status} onChange={(e) => setFilter((f) => ({ ...f, status: e.target.value }))}>
          <option value="">All statuses</option>
          {STATUSES.map((x) => (
            <option key={x.key} value={x.key}>
              {x.label}
            </option>
          ))}
        </select>
        {mc?.can("collaboration.task.create") ? (
          <Button size="sm" className="ml-auto" onClick={() => setAdding({ status: "todo", priority: "medium" })}>
            Add Task
          </Button>
        ) : null}
      </div>
      {tab === "List" ? (
        <div className="min-h-0 flex-1 overflow-y-auto">
          <TaskRows tasks={tasks} nameOf={nameOf} onOpen={(t) => setOpenId(t.id)} empty="No tasks." />
        </div>
      ) : null}
      {tab === "Calendar" ? (
        <div className="min-h-0 flex-1 overflow-y-auto">
          <TaskCalendar tasks={tasks} onOpen={(t) => setOpenId(t.id)} />
        </div>
      ) : null}
      {tab === "Due Soon" ? (
        <div className="min-h-0 flex-1 overflow-y-auto">
          <TaskRows tasks={soon} nameOf={nameOf} onOpen={(t) => setOpenId(t.id)} empty="Tasks due within the next 7 days will appear here." />
        </div>
      ) : null}
      {tab === "Completed" ? (
        <div className="min-h-0 flex-1 overflow-y-auto">
          <TaskRows tasks={done} nameOf={nameOf} onOpen={(t) => setOpenId(t.id)} empty="No completed tasks." />
        </div>
      ) : null}
      {tab === "Kanban" ? (
        <div className="grid min-h-0 flex-1 grid-cols-[repeat(6,minmax(11rem,1fr))] grid-rows-[minmax(0,1fr)] gap-3 overflow-x-auto">
          {COLUMNS.map((col) => {
            const inCol = tasks.filter((t) => columnOf(t) === col.key);
            return (
              <section key={col.key} data-column={col.key} aria-label={col.label} className="flex flex-col rounded-lg bg-surface-elevated p-2">
                <h2 className="mb-2 flex items-center justify-between px-1 text-sm font-semibold">
                  <span>{col.label}</span>
                  <span className="flex items-center gap-1 text-text-muted">
                    {inCol.length}
                    {mc?.can("collaboration.task.create") ? (
                      <button aria-label={`Add task to ${col.label}`} className="px-1" onClick={() => setAdding(columnPreset(col.key))}>
                        +
                      </button>
                    ) : null}
                  </span>
                </h2>
                <div className="flex flex-1 flex-col gap-2 overflow-y-auto">
                  {inCol.map((t) => {
                    const dragging = drag?.task.id === t.id && drag.moved;
                    return (
                      <article
                        key={t.id}
                        data-card={t.id}
                        onPointerDown={onPointerDown(t)}
                        className={`select-none rounded-md border border-border bg-surface p-2 text-sm shadow-sm ${canEdit ? "cursor-grab" : ""} ${dragging ? "pointer-events-none relative z-50 opacity-80 dragging" : ""}`}
                        style={dragging ? { transform: `translate(${drag!.dx}px, ${drag!.dy}px)` } : undefined}
                      >
                        <div className="flex items-start justify-between gap-1">
                          <div className="font-medium">{t.title}</div>
                          <button
                            aria-label={`Task actions ${t.title}`}
                            className="px-1 text-text-muted"
                            onPointerDown={(e) => e.stopPropagation()}
                            onClick={() => setMenu(menu === t.id ? null : t.id)}
                          >
                            ⋯
                          </button>
                        </div>
                        {menu === t.id ? (
                          <CardMenu
                            task={t}
                            canEdit={canEdit}
                            canDelete={!!mc?.can("collaboration.task.delete")}
                            onOpen={() => {
                              setOpenId(t.id);
                              setMenu(null);
                            }}
                            onMove={(status) => {
                              setMenu(null);
                              void patchTask(t, { status });
                            }}
                            onDelete={() => {
                              setMenu(null);
                              void removeTask(t);
                            }}
                            onClose={() => setMenu(null)}
                          />
                        ) : null}
                        <div className="mt-1 flex justify-between text-xs text-text-muted">
                          <span>{nameOf(t.projectId)}</span>
                          <span className={t.priority === "urgent" ? "font-semibold text-red-600 dark:text-red-400" : ""}>{PRIORITY_LABELS[t.priority]}</span>
                        </div>
                      </article>
                    );
                  })}
                </div>
              </section>
            );
          })}
        </div>
      ) : null}
      <footer className="flex gap-4 text-sm text-text-muted">
        <span>
          {active.length} active task{plural(active.length)}
        </span>
        <span>{soon.length} due soon</span>
        <span>
          {bugs.length} open bug{plural(bugs.length)}
        </span>
        <button
          className="ml-auto text-primary hover:underline"
          onClick={() => {
            setSearch("");
            setFilter({ projectId: "", priority: "", status: "" });
            setTab("List");
          }}
        >
          View all tasks
        </button>
      </footer>
      {adding ? <AddTaskDialog projects={list} me={me?.id ?? null} preset={adding} onClose={() => setAdding(null)} /> : null}
      {openTask && openProject ? <TaskSheet task={openTask} project={openProject} onClose={() => setOpenId(null)} /> : null}
    </div>
  );
}

const FIELD = "h-8 rounded-md border border-border bg-background px-2 text-sm";

function CardMenu({
  task,
  canEdit,
  canDelete,
  onOpen,
  onMove,
  onDelete,
  onClose,
}: {
  task: Task;
  canEdit: boolean;
  canDelete: boolean;
  onOpen: () => void;
  onMove: (s: TaskStatus) => void;
  onDelete: () => void;
  onClose: () => void;
}) {
  const item = "block w-full rounded px-2 py-1 text-left text-xs hover:bg-surface-elevated";
  const copy = () =>
    copyText(taskLink(task.projectId, task.id)).then(
      () => toast.success("Task link copied."),
      () => toast.error("Couldn't copy link"),
    );
  return (
    <div role="menu" className="mt-1 rounded-md border border-border bg-surface p-1 shadow" onPointerDown={(e) => e.stopPropagation()}>
      <button role="menuitem" className={item} onClick={onOpen}>
        {canEdit ? "Edit task" : "Open task"}
      </button>
      <button
        role="menuitem"
        className={item}
        onClick={() => {
          void copy();
          onClose();
        }}
      >
        Copy link
      </button>
      {canEdit
        ? STATUSES.filter((s) => s.key !== task.status).map((s) => (
            <button key={s.key} role="menuitem" className={item} onClick={() => onMove(s.key)}>
              Move to {statusLabel(s.key)}
            </button>
          ))
        : null}
      {canDelete ? (
        <button role="menuitem" className={`${item} text-red-600`} onClick={onDelete}>
          Delete task
        </button>
      ) : null}
    </div>
  );
}

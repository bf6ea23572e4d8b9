// The personal board: tasks of all my projects (one query per project) as a kanban with pointer
// drag and drop. A moved card changes column at once and goes back when the service refuses.
import { useQueryClient } from "@tanstack/react-query";
import { useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { apiRequest } from "@/api/client";
import { useMemberContext } from "@/shell/member-context";
import { toast } from "@/store/toasts";
import { ErrorPanel, SkeletonRows } from "@/ui/misc";
import { useProjects, useTasksOf } from "./api";
import { COLUMNS, byDueDate, columnOf, dropBody, dropIndex, dueSoon, isBug, type ColumnKey } from "./board";
import { PRIORITY_LABELS, type Task } from "./tasks";
import { plural } from "./wording";

interface Drag { task: Task; startX: number; startY: number; dx: number; dy: number; moved: boolean }

export default function MyTasksPage() {
  const projects = useProjects();
  const list = projects.data ?? [];
  const results = useTasksOf(list.map((p) => p.id));
  const qc = useQueryClient();
  const mc = useMemberContext();
  const canEdit = !!mc?.can("collaboration.task.edit");
  const [drag, setDrag] = useState<Drag | null>(null);
  const dragRef = useRef<Drag | null>(null);
  const tasks = useMemo(() => results.flatMap((r) => r.data ?? []).sort(byDueDate), [results]);
  const nameOf = (pid: string) => list.find((p) => p.id === pid)?.name ?? "";

  if (projects.isLoading || results.some((r) => r.isLoading)) return <div className="p-6"><SkeletonRows rows={5} /></div>;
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
      const rects = cards.map((c) => { const r = c.getBoundingClientRect(); return { top: r.top, height: r.height }; });
      void move(cur.task, column.dataset.column as ColumnKey, dropIndex(ev.clientY, rects, hit < 0 ? null : hit));
    };
    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", onUp);
  };

  const active = tasks.filter((t) => t.status !== "done");
  const bugs = active.filter(isBug);
  return (
    <div data-testid="page" data-view="my-tasks" className="flex h-full flex-col gap-4 overflow-hidden p-6">
      <header>
        <h1 className="text-xl font-semibold">My Tasks</h1>
        <p className="text-sm text-text-muted">Plan, prioritize, and track all work across your projects.</p>
      </header>
      <div className="grid min-h-0 flex-1 grid-cols-6 grid-rows-[minmax(0,1fr)] gap-3 overflow-x-auto">
        {COLUMNS.map((col) => {
          const inCol = tasks.filter((t) => columnOf(t) === col.key);
          return (
            <section key={col.key} data-column={col.key} aria-label={col.label} className="flex min-w-44 flex-col rounded-lg bg-surface-elevated p-2">
              <h2 className="mb-2 flex justify-between px-1 text-sm font-semibold"><span>{col.label}</span><span className="text-text-muted">{inCol.length}</span></h2>
              <div className="flex flex-1 flex-col gap-2 overflow-y-auto">
                {inCol.map((t) => {
                  const dragging = drag?.task.id === t.id && drag.moved;
                  return (
                    <article key={t.id} data-card={t.id} onPointerDown={onPointerDown(t)}
                      className={`select-none rounded-md border border-border bg-surface p-2 text-sm shadow-sm ${canEdit ? "cursor-grab" : ""} ${dragging ? "pointer-events-none relative z-50 opacity-80 dragging" : ""}`}
                      style={dragging ? { transform: `translate(${drag!.dx}px, ${drag!.dy}px)` } : undefined}>
                      <div className="font-medium">{t.title}</div>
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
      <footer className="flex gap-4 text-sm text-text-muted">
        <span>{active.length} active task{plural(active.length)}</span>
        <span>{dueSoon(tasks, new Date()).length} due soon</span>
        <span>{bugs.length} open bug{plural(bugs.length)}</span>
      </footer>
    </div>
  );
}

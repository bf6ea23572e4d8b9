// The Gantt timeline of one project, painted in SVG from the pure layout. The label column stays
// in view while the chart scrolls sideways.
import { useQueries } from "@tanstack/react-query";
import { useEffect, useMemo, useRef, useState } from "react";
import { apiRequest } from "@/api/client";
import { displayName } from "@/api/users";
import { saveFile } from "@/desktop/save-file";
import { useMainStore } from "@/store/main";
import { errorToast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { EmptyState, ErrorPanel, SkeletonRows } from "@/ui/misc";
import { useMilestones, useProjects, useTaskMutations, useTasks, useTasksOf, useUsers, type Dependencies, type Project } from "./api";
import { NewTaskDialog } from "./NewTaskDialog";
import { HubHeader } from "./ProjectsHub";
import { useMemberContext } from "@/shell/member-context";
import { STATUSES, type Task } from "./tasks";
import { BarCard, DetailPanel } from "./TimelineDetails";
import { TaskAttachments } from "./TaskAttachments";
import { timelineCsv, timelineFileName } from "./csv";
import {
  LABEL_WIDTH,
  PRESETS,
  barLabel,
  ellipsize,
  ROW_HEIGHT,
  cellsInView,
  dependencyPaths,
  dependencyTaskIds,
  fitDayWidth,
  headerCells,
  layoutTimeline,
  linesInView,
  zoomIn,
  zoomOut,
  type Preset,
} from "./timeline-layout";

/** Rows drawn beyond the scrolled box's edges, so a scroll shows drawn rows before the next frame. */
const OVERSCAN = 600;

export default function TimelinePage() {
  const projects = useProjects();
  const activeId = useMainStore((s) => s.activeProjectId);
  const [chosen, setChosen] = useState<string | null>(activeId);
  const [adding, setAdding] = useState(false);
  const canAdd = !!useMemberContext()?.can("collaboration.task.create");
  const list = projects.data ?? [];
  const tasks = useTasksOf(list.map((p) => p.id));
  // Only projects with something to schedule: tasks, or a start or target date.
  const offered = list.filter((p, i) => p.startDate || p.targetDate || (tasks[i]?.data?.length ?? 0) > 0);
  const project = offered.find((p) => p.id === chosen) ?? offered[0];
  if (projects.isLoading || tasks.some((t) => t.isLoading))
    return (
      <div className="p-6">
        <SkeletonRows rows={5} />
      </div>
    );
  if (projects.isError) return <ErrorPanel onRetry={() => void projects.refetch()} />;
  const actions = project ? (
    <div className="flex items-center gap-2">
      <select
        aria-label="Select project"
        className="h-9 rounded-md border border-border bg-surface px-2 text-sm text-text"
        value={project.id}
        onChange={(e) => setChosen(e.target.value)}
      >
        {offered.map((p) => (
          <option key={p.id} value={p.id}>
            {p.name}
          </option>
        ))}
      </select>
      {canAdd ? <Button onClick={() => setAdding(true)}>Add task</Button> : null}
    </div>
  ) : undefined;
  return (
    <div className="flex h-full flex-col gap-4 overflow-y-auto p-6">
      <HubHeader view="project-timeline" actions={actions} />
      {project ? (
        <Gantt key={project.id} project={project} />
      ) : (
        <EmptyState title="Timelines" description="Project timelines will appear here once your projects have scheduled tasks." />
      )}
      {project ? <NewTaskDialog open={adding} project={project} onClose={() => setAdding(false)} /> : null}
    </div>
  );
}

function Gantt({ project }: { project: Project }) {
  const tasks = useTasks(project.id);
  const milestones = useMilestones(project.id);
  const [preset, setPreset] = useState<Preset>("Month");
  const [dayWidth, setDayWidth] = useState<number>(PRESETS.Month);
  const [shift, setShift] = useState(0);
  const [collapsed, setCollapsed] = useState<Set<string>>(new Set());
  const [selected, setSelected] = useState<string | null>(null);
  const [card, setCard] = useState<string | null>(null);
  const [details, setDetails] = useState<string | null>(null);
  const [statuses, setStatuses] = useState<Set<string>>(new Set());
  const [assignee, setAssignee] = useState("");
  const [grouping, setGrouping] = useState<"phases" | "status" | null>(null);
  const canEdit = !!useMemberContext()?.can("collaboration.task.edit");
  const mutations = useTaskMutations(project.id);
  const [width, setWidth] = useState(1200);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const el = box.current;
    if (!el) return;
    const ro = new ResizeObserver(() => setWidth(el.clientWidth));
    ro.observe(el);
    setWidth(el.clientWidth);
    return () => ro.disconnect();
    // The box exists only once the tasks have loaded.
  }, [tasks.isLoading]);
  // Only the rows and day ticks in the scrolled box (and a margin) are drawn: a large project's
  // zoom lays out and paints a screenful instead of every row and every day.
  const [scroll, setScroll] = useState({ top: 0, height: 800, left: 0, width: 1200 });
  useEffect(() => {
    const el = box.current;
    if (!el) return;
    let frame = 0;
    const read = () => {
      frame = 0;
      const now = { top: el.scrollTop, height: el.clientHeight, left: el.scrollLeft, width: el.clientWidth };
      setScroll((v) => (v.top === now.top && v.height === now.height && v.left === now.left && v.width === now.width ? v : now));
    };
    const later = () => {
      if (!frame) frame = requestAnimationFrame(read);
    };
    el.addEventListener("scroll", later, { passive: true });
    const ro = new ResizeObserver(later);
    ro.observe(el);
    read();
    return () => {
      el.removeEventListener("scroll", later);
      ro.disconnect();
      cancelAnimationFrame(frame);
    };
  }, [tasks.isLoading]);
  const everyTask = useMemo(() => tasks.data ?? [], [tasks.data]);
  const all = useMemo(
    () => everyTask.filter((t) => (!statuses.size || statuses.has(t.status)) && (!assignee || t.assigneeId === assignee)),
    [everyTask, statuses, assignee],
  );
  const users = useUsers(everyTask.map((t) => t.assigneeId)).data ?? [];
  const depIds = dependencyTaskIds(everyTask, selected);
  const deps = useQueries({
    queries: depIds.map((id) => ({
      queryKey: ["task-dependencies", id],
      queryFn: () => apiRequest<Dependencies>(`/tasks/${encodeURIComponent(id)}/dependencies`),
      staleTime: 60_000,
    })),
  });
  const links = deps.flatMap((q, i) => (q.data?.dependencies ?? []).map((d) => ({ from: d.dependsOnTaskId, to: depIds[i]! })));
  const ms = useMemo(() => milestones.data ?? [], [milestones.data]);
  const layout = useMemo(
    () =>
      layoutTimeline({
        tasks: all,
        milestones: ms,
        project,
        today: new Date(),
        shift,
        preset,
        chosenDayWidth: dayWidth,
        width,
        grouping: grouping ?? (ms.length ? "phases" : "status"),
        collapsed,
      }),
    [all, ms, project, shift, preset, dayWidth, width, collapsed, grouping],
  );
  const header = useMemo(() => headerCells(layout.start, layout.days, layout.dayWidth, preset), [layout, preset]);
  if (tasks.isLoading) return <SkeletonRows rows={5} />;

  const paths = dependencyPaths(links, layout.bars);
  const hh = layout.headerHeight;
  const shown = linesInView(layout.lines, scroll.top - hh, scroll.height, OVERSCAN);
  // The label column stays over the box's left edge: the chart shows from the scrolled-to x on.
  const left = scroll.left - OVERSCAN,
    right = scroll.left + Math.max(0, scroll.width - LABEL_WIDTH) + OVERSCAN;
  const days = cellsInView(header.days, () => layout.dayWidth, left, right);
  const weeks = cellsInView(header.weeks, (c) => c.width, left, right);
  const months = cellsInView(header.months, (c) => c.width, left, right);
  const titles = new Map(all.map((t) => [t.id, t.title]));
  const titleOf = (id: string) => titles.get(id) ?? "";
  const measure11 = textMeasure(11);
  const measure12 = textMeasure(12);
  const pick = (id: string) => {
    setSelected(id);
    setCard(id);
  };
  const cardTask = everyTask.find((t) => t.id === card);
  const detailTask = everyTask.find((t) => t.id === details);
  const nameOf = (id: string | null | undefined) =>
    id
      ? displayName(
          users.find((u) => u.id === id),
          "",
        )
      : "";
  const assignees = [...new Set(everyTask.map((t) => t.assigneeId).filter((x): x is string => !!x))];
  const filtered = statuses.size > 0 || !!assignee;
  const exportCsv = async () => {
    try {
      const csv = timelineCsv(everyTask, (id) =>
        id
          ? displayName(
              users.find((u) => u.id === id),
              "",
            )
          : "",
      );
      await saveFile(new Blob([csv], { type: "text/csv" }), timelineFileName(project.name));
    } catch (e) {
      errorToast(e);
    }
  };
  const toggle = (key: string) =>
    setCollapsed((s) => {
      const n = new Set(s);
      if (n.has(key)) n.delete(key);
      else n.add(key);
      return n;
    });

  return (
    <div className="flex flex-col gap-2">
      <div className="flex flex-wrap items-center gap-2">
        {(Object.keys(PRESETS) as Preset[]).map((p) => (
          <Button
            key={p}
            size="sm"
            variant={preset === p ? "default" : "secondary"}
            onClick={() => {
              setPreset(p);
              setDayWidth(PRESETS[p]);
            }}
          >
            {p}
          </Button>
        ))}
        <Button size="sm" variant="secondary" onClick={() => setDayWidth(zoomOut)}>
          Zoom out
        </Button>
        <Button size="sm" variant="secondary" onClick={() => setDayWidth(zoomIn)}>
          Zoom in
        </Button>
        <Button size="sm" variant="secondary" onClick={() => setDayWidth(fitDayWidth(width, layout.days))}>
          Fit
        </Button>
        <select
          aria-label="Grouping"
          className="h-8 rounded-md border border-border bg-background px-2 text-sm"
          value={grouping ?? (ms.length ? "phases" : "status")}
          onChange={(e) => setGrouping(e.target.value as "phases" | "status")}
        >
          <option value="phases">Group: Phases</option>
          <option value="status">Group: Status</option>
        </select>
        <Button size="sm" variant="secondary" onClick={() => setShift((s) => s - 1)}>
          Earlier
        </Button>
        <Button size="sm" variant="secondary" onClick={() => setShift(0)}>
          Today
        </Button>
        <Button size="sm" variant="secondary" onClick={() => setShift((s) => s + 1)}>
          Later
        </Button>
        <Button size="sm" onClick={() => void exportCsv()}>
          Export
        </Button>
      </div>
      <div className="flex flex-wrap items-center gap-1 text-xs" role="group" aria-label="Status filter">
        {STATUSES.map((st) => (
          <button
            key={st.key}
            aria-pressed={statuses.has(st.key)}
            onClick={() =>
              setStatuses((cur) => {
                const n = new Set(cur);
                if (n.has(st.key)) n.delete(st.key);
                else n.add(st.key);
                return n;
              })
            }
            className={`rounded-full border px-2 py-0.5 ${statuses.has(st.key) ? "border-primary bg-primary/10" : "border-border"}`}
          >
            {st.label}
          </button>
        ))}
        <select
          aria-label="Assignee filter"
          className="h-7 rounded-md border border-border bg-background px-2"
          value={assignee}
          onChange={(e) => setAssignee(e.target.value)}
        >
          <option value="">All assignees</option>
          {assignees.map((id) => (
            <option key={id} value={id}>
              {nameOf(id)}
            </option>
          ))}
        </select>
        {filtered ? (
          <Button
            size="sm"
            variant="ghost"
            onClick={() => {
              setStatuses(new Set());
              setAssignee("");
            }}
          >
            Clear filters
          </Button>
        ) : null}
      </div>
      {filtered && !all.length ? <p className="text-sm text-text-muted">No tasks match the current filters.</p> : null}
      <div className="relative flex gap-2">
        <div ref={box} className="max-h-[60vh] min-w-0 flex-1 overflow-auto rounded-lg border border-border" data-testid="gantt">
          {/* As wide as the chart: the sticky label column stays in view only within its parent. */}
          <div className="flex w-max min-w-full">
            <svg width={LABEL_WIDTH} height={hh + layout.height} className="sticky left-0 z-10 shrink-0 bg-surface">
              <rect x={0} y={0} width={LABEL_WIDTH} height={hh} className="fill-surface-elevated" />
              {shown.map((l) =>
                l.type === "group" ? (
                  <g key={"g" + l.group.key} transform={`translate(0 ${hh + l.y})`} onClick={() => toggle(l.group.key)} className="cursor-pointer">
                    <rect width={LABEL_WIDTH} height={ROW_HEIGHT} className="fill-surface-elevated" />
                    <rect x={8} y={14} width={10} height={10} rx={2} fill={l.group.colour} />
                    <text x={24} y={24} className="fill-current text-[12px] font-semibold">
                      {l.collapsed ? "▸" : "▾"} {l.group.label}
                    </text>
                    <text x={LABEL_WIDTH - 8} y={24} textAnchor="end" className="fill-current text-[11px] opacity-60">
                      {l.group.rows.length} tasks
                    </text>
                  </g>
                ) : (
                  <text key={"t" + l.row.task.id} x={16} y={hh + l.y + 24} className="fill-current text-[12px]">
                    <title>{l.row.task.title}</title>
                    {ellipsize(l.row.task.title, LABEL_WIDTH - 24, measure12)}
                  </text>
                ),
              )}
            </svg>
            <svg
              width={layout.chartWidth}
              height={hh + layout.height}
              className="shrink-0"
              role="img"
              aria-label="Gantt chart"
              onClick={(e) => {
                const id = (e.target as Element).closest("[data-kind=bar]")?.getAttribute("data-task");
                if (id) pick(id);
              }}
            >
              {days.map(
                (d) =>
                  d.weekend && (
                    <rect key={"w" + d.x} x={d.x} y={hh} width={layout.dayWidth} height={layout.height} className="fill-black/5 dark:fill-white/5" />
                  ),
              )}
              {months.map((m) => (
                <text key={"m" + m.x} x={m.x + 4} y={16} className="fill-current text-[11px] font-semibold">
                  {m.label}
                </text>
              ))}
              {weeks.map((w) => (
                <text key={"wk" + w.x} x={w.x + 4} y={36} className="fill-current text-[11px]">
                  {w.label}
                </text>
              ))}
              {days.map(
                (d) =>
                  d.label && (
                    <text key={"d" + d.x} x={d.x + layout.dayWidth / 2} y={hh - 8} textAnchor="middle" className="fill-current text-[10px] opacity-70">
                      {d.label}
                    </text>
                  ),
              )}
              <line x1={0} x2={layout.chartWidth} y1={hh} y2={hh} className="stroke-border" />
              {shown.map((l) => {
                if (l.type === "group") {
                  return (
                    l.summary && (
                      <rect
                        key={"s" + l.group.key}
                        x={l.summary.x}
                        y={hh + l.y + 16}
                        width={l.summary.width}
                        height={6}
                        rx={3}
                        fill={l.group.colour}
                        opacity={0.6}
                      />
                    )
                  );
                }
                const b = l.bar;
                if (!b) return null;
                const y = hh + b.y;
                const fill = b.overdue ? "#dc2626" : "#6366f1";
                if (b.kind === "milestone") {
                  const cx = b.x + b.width / 2;
                  return (
                    <path
                      key={b.taskId}
                      data-kind="milestone"
                      d={`M ${cx} ${y + 11} L ${cx + 8} ${y + 19.5} L ${cx} ${y + 28} L ${cx - 8} ${y + 19.5} Z`}
                      fill={fill}
                      onClick={() => pick(b.taskId)}
                      className="cursor-pointer"
                    >
                      <title>{titleOf(b.taskId)}</title>
                    </path>
                  );
                }
                return (
                  <g key={b.taskId} data-kind="bar" data-task={b.taskId} aria-label={titleOf(b.taskId)} className="cursor-pointer">
                    <title>{titleOf(b.taskId)}</title>
                    <rect x={b.x} y={y + 9} width={b.width} height={21} rx={4} fill={fill} opacity={0.35} />
                    <rect x={b.x} y={y + 9} width={(b.width * b.progress) / 100} height={21} rx={4} fill={fill} />
                    {b.showTitle &&
                      (() => {
                        const label = barLabel(titleOf(b.taskId), b, layout.chartWidth, measure11);
                        return (
                          <text
                            data-kind="bar-label"
                            data-inside={label.inside}
                            x={label.x}
                            y={y + 24}
                            textAnchor={label.anchor}
                            className={`${label.onFill ? "fill-white" : "fill-current"} text-[11px]`}
                          >
                            {label.text}
                          </text>
                        );
                      })()}
                    <text x={b.x + b.width + 4} y={y + 24} className="fill-current text-[10px] opacity-70">
                      {b.progress}%
                    </text>
                  </g>
                );
              })}
              <g transform={`translate(0 ${hh})`}>
                {paths.map((p) => (
                  <path key={p.key} data-kind="dependency" d={p.d} fill="none" className="stroke-text-muted" strokeWidth={1.5} markerEnd="url(#arrow)" />
                ))}
              </g>
              <defs>
                <marker id="arrow" viewBox="0 0 8 8" refX={7} refY={4} markerWidth={6} markerHeight={6} orient="auto">
                  <path d="M0 0 L8 4 L0 8 Z" className="fill-text-muted" />
                </marker>
              </defs>
              <line
                x1={layout.todayX + layout.dayWidth / 2}
                x2={layout.todayX + layout.dayWidth / 2}
                y1={hh - 4}
                y2={hh + layout.height}
                stroke="#ef4444"
                strokeWidth={1.5}
              />
              <text x={layout.todayX + layout.dayWidth / 2 + 3} y={hh - 2} className="fill-red-500 text-[10px]">
                Today
              </text>
            </svg>
          </div>
        </div>
        {cardTask ? (
          <BarCard
            task={cardTask}
            assignee={nameOf(cardTask.assigneeId)}
            onClose={() => setCard(null)}
            onDetails={() => {
              setDetails(cardTask.id);
              setCard(null);
            }}
          />
        ) : null}
        {detailTask ? (
          <DetailPanel
            task={detailTask as Task}
            milestones={ms}
            canEdit={canEdit}
            onClose={() => setDetails(null)}
            files={<TaskAttachments taskId={detailTask.id} project={project} canEdit={false} />}
            onChange={(body) => mutations.update.mutate({ id: detailTask.id, body }, { onError: (e) => errorToast(e) })}
          />
        ) : null}
      </div>
    </div>
  );
}

const measures = new Map<number, (s: string) => number>();
/** Width in pixels of a text in the app's font at `size` px (an estimate where no canvas exists). */
function textMeasure(size: number): (s: string) => number {
  let m = measures.get(size);
  if (!m) {
    const ctx = typeof document !== "undefined" ? document.createElement("canvas").getContext("2d") : null;
    if (ctx) {
      ctx.font = `${size}px ${getComputedStyle(document.body).fontFamily}`;
      m = (s) => ctx.measureText(s).width;
    } else m = (s) => s.length * size * 0.6;
    measures.set(size, m);
  }
  return m;
}

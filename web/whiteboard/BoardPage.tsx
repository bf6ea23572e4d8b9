// One board: header, tool rail, the drawing surface with its view controls, and the right panel.
import { useQuery } from "@tanstack/react-query";
import {
  ArrowLeft,
  File as FileIcon,
  Frame,
  Hand,
  Image,
  Maximize,
  Minus,
  MoreHorizontal,
  MousePointer2,
  Network,
  PenLine,
  Plus,
  Redo2,
  Square,
  Star,
  StickyNote,
  Table,
  Type,
  Undo2,
  User,
  Users,
  Video,
  CheckSquare,
  FolderKanban,
  MessageSquare,
  Spline,
} from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { getMe } from "@/api/auth";
import { queryKeys } from "@/api/query";
import { useRealtime } from "@/desktop/realtime-provider";
import { uploadFile } from "@/desktop/upload";
import { toggleFullscreen } from "@/native/fullscreen";
import { openExternal } from "@/native/opener";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { useBoardMutations, type BoardDetail } from "./api";
import { SHAPE_GROUPS, SHAPE_LABELS } from "./geometry/shapes";
import { isLine, type BoardObject, type Point } from "./geometry/types";
import { centreOn, fitView, zoomAbout } from "./geometry/viewport";
import { threadOf } from "./comment-rules";
import { Canvas } from "./render/Canvas";
import { MiniMap } from "./render/MiniMap";
import { STICKY_COLORS } from "./render/ObjectBox";
import { RightPanel } from "./RightPanel";
import { cursorPayload, useBoardSession } from "./session";
import { timerText } from "./wording";
import { canEdit } from "./store/board-store";
import { boardStore, useBoard } from "./store/instance";
import { CommentDialog } from "./CommentDialog";
import { ConvertDialog } from "./ConvertDialog";
import { Presentation, presentedFrames } from "./Presentation";
import { ShareDialog } from "./ShareDialog";
import { useMentionable } from "./comments-api";

const TOOLS: Array<[string, string, ReactNode]> = [
  ["select", "Select", <MousePointer2 size={18} />],
  ["hand", "Hand", <Hand size={18} />],
  ["text", "Text", <Type size={18} />],
  ["sticky", "Sticky", <StickyNote size={18} />],
  ["shape", "Shape", <Square size={18} />],
  ["connector", "Connector", <Spline size={18} />],
  ["pen", "Pen", <PenLine size={18} />],
  ["comment", "Comment", <MessageSquare size={18} />],
  ["frame", "Frame", <Frame size={18} />],
  ["image", "Image", <Image size={18} />],
  ["file", "File", <FileIcon size={18} />],
  ["table", "Table", <Table size={18} />],
  ["mindmap", "Mind Map", <Network size={18} />],
  ["task", "Task", <CheckSquare size={18} />],
  ["project", "Project", <FolderKanban size={18} />],
  ["meeting", "Meeting", <Video size={18} />],
  ["person", "Person", <User size={18} />],
];
const STICKY_TYPES = ["IDEA", "PROBLEM", "QUESTION", "DECISION", "RISK", "FEATURE", "FEEDBACK", "RESEARCH", "ACTION"];
const FILLS = ["#eef4ff", "#ffffff", "#fee2e2", "#dcfce7", "#fef9c3", "#e0e7ff", "#fce7f3", "#1769e8"];

export default function BoardPage() {
  const canvasId = useMainStore((s) => s.activeCanvasId);
  if (!canvasId) return <div className="p-6 text-sm text-text-muted">No whiteboard selected.</div>;
  return <Board key={canvasId} canvasId={canvasId} />;
}

function Board({ canvasId }: { canvasId: string }) {
  const meQ = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 });
  const me = meQ.data ? { id: meQ.data.id, name: [meQ.data.firstName, meQ.data.lastName].filter(Boolean).join(" ") || meQ.data.email } : null;
  const session = useBoardSession(canvasId, me);
  const setView = useMainStore((s) => s.setActiveView);
  const rt = useRealtime();
  const role = useBoard((s) => s.role);
  const tool = useBoard((s) => s.tool);
  const panelOpen = useBoard((s) => s.rightPanelOpen);
  const [comment, setComment] = useState<{ at: Point; objectId: string | null } | null>(null);
  const [converting, setConverting] = useState<string[] | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const area = useRef<HTMLDivElement>(null);
  const pendingUpload = useRef<{ id: string; tool: string } | null>(null);
  const back = () => setView("canvas");
  const chosen = useRef<(f: File | undefined) => Promise<void>>(async () => {});
  // A comment link opens its thread (a reply's parent) once the board's comments hold it.
  const pendingComment = useMainStore((s) => s.pendingCanvasCommentId);
  const comments = useBoard((s) => s.comments);
  useEffect(() => {
    if (!pendingComment) return;
    const top = threadOf(comments, pendingComment);
    if (!top) return;
    useMainStore.getState().setPendingCanvasCommentId(null);
    const st = boardStore.getState();
    const o = top.objectId ? st.objects.get(top.objectId) : undefined;
    const at = o ? { x: o.x + o.width / 2, y: o.y + o.height * 0.45 } : { x: top.x ?? 0, y: top.y ?? 0 };
    const el = area.current;
    const z = st.viewport.zoom;
    st.setViewport(centreOn({ x: at.x, y: at.y, width: 320 / z, height: 0 }, z, { width: el?.clientWidth ?? 800, height: el?.clientHeight ?? 600 }));
    st.set({ openThreadId: top.id });
  }, [pendingComment, comments]);
  // A closed picker leaves no file: its placeholder goes.
  useEffect(() => {
    const el = fileInput.current;
    const cancel = () => void chosen.current(undefined);
    el?.addEventListener("cancel", cancel);
    return () => el?.removeEventListener("cancel", cancel);
  }, []);

  if (session.error) {
    return (
      <div className="flex flex-col items-start gap-3 p-6">
        <p className="text-sm">{session.error}</p>
        <Button variant="secondary" onClick={back}>
          Back to whiteboards
        </Button>
      </div>
    );
  }

  const onUpload = (id: string, t: string) => {
    pendingUpload.current = { id, tool: t };
    const input = fileInput.current!;
    input.accept = t === "image" ? "image/*" : "";
    input.value = "";
    input.click();
  };
  const uploadChosen = async (file: File | undefined) => {
    const job = pendingUpload.current;
    pendingUpload.current = null;
    if (!job) return;
    const st = boardStore.getState();
    if (!file) {
      st.applyBatch({ delete: [job.id] }, "remove failed upload", false);
      return;
    }
    try {
      const rec = await uploadFile(file, { resourceType: "canvas", resourceId: canvasId });
      const cur = boardStore.getState().objects.get(job.id);
      if (!cur) return;
      boardStore.getState().applyBatch(
        {
          update: [
            { id: job.id, metadata: { ...cur.metadata, uploading: false, fileId: rec.id, fileName: rec.originalName, mimeType: rec.mimeType, size: rec.size } },
          ],
        },
        "upload " + (job.tool === "image" ? "image" : "file"),
      );
    } catch {
      toast.error("Couldn't upload the file — please try again.");
      boardStore.getState().applyBatch({ delete: [job.id] }, "remove failed upload", false);
    }
  };
  chosen.current = uploadChosen;
  const openCard = (o: BoardObject) => {
    const m = o.metadata ?? {};
    if (m.taskId) setView("my-tasks", { projectId: m.projectId as string | undefined, taskId: m.taskId });
    else if (m.projectId) setView("project", { projectId: m.projectId });
    else if (m.meetingId) setView("meeting", { meetingId: m.meetingId });
    else if (m.fileId) setView("files");
    else if (typeof m.linkUrl === "string") void openExternal(m.linkUrl);
  };

  return (
    <div className="flex h-full min-h-0 flex-col">
      <Header
        canvasId={canvasId}
        board={session.board}
        name={session.board?.name ?? ""}
        favorite={!!session.board?.isFavorite}
        status={session.status}
        onBack={back}
      />
      <div className="flex min-h-0 flex-1">
        {canEdit(role) && <ToolRail tool={tool} />}
        <div ref={area} className="relative min-w-0 flex-1">
          <Canvas
            onComment={(at, objectId) => setComment({ at, objectId })}
            onUpload={onUpload}
            onOpenCard={openCard}
            onConvert={setConverting}
            onCursor={(p) => me && rt.connection.sendCanvasOp(canvasId, "cursor", cursorPayload(me, p))}
          />
          <MiniMap area={area} />
          <ViewControls />
        </div>
        {panelOpen && <RightPanel canvasId={canvasId} board={session.board} onConvert={setConverting} />}
      </div>
      <input ref={fileInput} type="file" className="hidden" aria-label="Choose a file for the board" onChange={(e) => void uploadChosen(e.target.files?.[0])} />
      {comment && <CommentDialog canvasId={canvasId} draft={comment} onClose={() => setComment(null)} />}
      {converting && (
        <ConvertDialog canvasId={canvasId} objectIds={converting} defaultProject={session.board?.projectId ?? null} onClose={() => setConverting(null)} />
      )}
      <Presentation />
    </div>
  );
}

function Header({
  canvasId,
  board,
  name,
  favorite,
  status,
  onBack,
}: {
  canvasId: string;
  board: BoardDetail | null;
  name: string;
  favorite: boolean;
  status: ReturnType<typeof useBoardSession>["status"];
  onBack(): void;
}) {
  const role = useBoard((s) => s.role);
  const active = useBoard((s) => s.activeUsers);
  const connected = useMainStore((s) => s.connection === "connected");
  const m = useBoardMutations();
  const [draft, setDraft] = useState<string | null>(null);
  const [sharing, setSharing] = useState(false);
  const collaborators = useBoard((s) => s.collaborators);
  const members = useMentionable();
  // Those on the board now first, in their colours; collaborators who are away follow in grey.
  const people = [
    ...Object.entries(active).map(([id, u]) => ({ id, name: u.name, color: u.color, active: true })),
    ...collaborators
      .filter((c) => !active[c.userId])
      .map((c) => ({ id: c.userId, name: members.find((x) => x.userId === c.userId)?.name ?? c.userId, color: "", active: false })),
  ];
  const save = () => {
    const v = draft?.trim();
    setDraft(null);
    if (v && v !== name) m.update.mutate({ id: canvasId, patch: { name: v } });
  };
  return (
    // In a narrow window the header leaves out the crumb and the panel tabs (the panel has the same
    // tabs) rather than push the page wider than the window.
    <header className="@container flex h-12 shrink-0 items-center gap-2 border-b border-border px-3 text-sm">
      <Button variant="ghost" size="icon" aria-label="Back to whiteboards" onClick={onBack}>
        <ArrowLeft size={18} />
      </Button>
      <span className="hidden shrink-0 text-text-muted @3xl:inline">Whiteboard</span>
      <span className="hidden shrink-0 text-text-muted @3xl:inline">›</span>
      {draft !== null ? (
        <input
          autoFocus
          aria-label="Whiteboard name"
          value={draft}
          onChange={(e) => setDraft(e.target.value)}
          onBlur={save}
          onKeyDown={(e) => {
            if (e.key === "Enter") save();
            if (e.key === "Escape") setDraft(null);
          }}
          className="rounded border border-border bg-surface px-1"
        />
      ) : (
        // A long name gives way to the header's controls: it ends in an ellipsis, whole in its tooltip.
        <button className="min-w-0 truncate font-medium" title={name} onClick={() => canEdit(role) && setDraft(name)} aria-label="Rename whiteboard">
          {name}
        </button>
      )}
      <button
        className="shrink-0"
        aria-label={favorite ? "Unfavourite" : "Favourite"}
        aria-pressed={favorite}
        onClick={() => m.favorite.mutate({ id: canvasId, on: !favorite })}
      >
        <Star size={16} className={favorite ? "fill-amber-400 text-amber-400" : "text-text-muted"} />
      </button>
      <PanelTabs />
      {status.kind === "retrying" && (
        <span role="status" className="rounded bg-amber-100 px-2 py-0.5 text-xs text-amber-900">
          Not saved — retrying
        </span>
      )}
      {status.kind === "refused" && (
        <span role="status" className="rounded bg-red-100 px-2 py-0.5 text-xs text-red-900">
          Read-only: {status.message}
        </span>
      )}
      {!canEdit(role) && status.kind !== "refused" && <span className="rounded bg-surface-elevated px-2 py-0.5 text-xs">View only</span>}
      <div className="ml-auto flex shrink-0 items-center gap-2">
        <div className="flex -space-x-1" aria-label="People on this board">
          {people.slice(0, 5).map((u) => (
            <span
              key={u.id}
              title={u.name}
              data-active={u.active}
              className={`grid h-6 w-6 place-items-center rounded-full border-2 border-surface text-[10px] font-semibold text-white ${u.active ? "" : "bg-gray-400"}`}
              style={u.active ? { background: u.color } : undefined}
            >
              {(u.name || u.id).slice(0, 1).toUpperCase()}
            </span>
          ))}
          {people.length > 5 && <span className="text-xs">+{people.length - 5}</span>}
        </div>
        <span
          aria-label={connected ? "Realtime connected" : "Offline"}
          title={connected ? "Realtime connected" : "Offline"}
          className={`h-2 w-2 rounded-full ${connected ? "bg-green-500" : "bg-gray-400"}`}
        />
        <WorkshopTimer />
        <Button
          variant="secondary"
          size="sm"
          onClick={() => {
            const st = boardStore.getState();
            if (presentedFrames(st.objects).length) st.set({ presenting: { frameIndex: 0 } });
            else toast.info("Add a frame to present");
          }}
        >
          Present
        </Button>
        <Button variant="ghost" size="sm" onClick={() => setSharing(true)}>
          <Users size={16} />
          Share
        </Button>
        <MoreMenu
          items={[
            ...(canEdit(role) ? [["Save version snapshot", () => m.snapshot.mutate(canvasId)] as const] : []),
            ["Version history", () => boardStore.getState().set({ rightPanelOpen: true, rightPanelTab: "history" })] as const,
            ...(canEdit(role)
              ? [["Archive whiteboard", () => m.update.mutate({ id: canvasId, patch: { status: "archived" } }, { onSuccess: onBack })] as const]
              : []),
          ]}
        />
      </div>
      {sharing && <ShareDialog canvasId={canvasId} board={board} onClose={() => setSharing(false)} />}
    </header>
  );
}

/** The header's panel tabs with their counts; "Board" leaves the board alone on screen. */
function PanelTabs() {
  const open = useBoard((s) => s.rightPanelOpen);
  const tab = useBoard((s) => s.rightPanelTab);
  const comments = useBoard((s) => s.comments.filter((c) => !c.parentId && c.status === "open").length);
  const objects = useBoard((s) => s.objects);
  let tasks = 0,
    files = 0;
  for (const o of objects.values()) {
    if (o.hidden) continue;
    if (o.type === "TASK") tasks++;
    if (o.type === "FILE" || o.type === "IMAGE" || o.type === "PDF" || o.type === "VIDEO") files++;
  }
  const tabs: Array<[string | null, string, number | null]> = [
    [null, "Board", null],
    ["outline", "Outline", null],
    ["comments", "Comments", comments],
    ["tasks", "Tasks", tasks],
    ["files", "Files", files],
    ["history", "History", null],
  ];
  return (
    <nav aria-label="Panels" className="ml-3 hidden shrink-0 items-center gap-0.5 @min-[56rem]:flex">
      {tabs.map(([k, label, n]) => {
        const on = k === null ? !open : open && tab === k;
        return (
          <button
            key={label}
            aria-pressed={on}
            onClick={() => boardStore.getState().set(k === null ? { rightPanelOpen: false } : { rightPanelOpen: true, rightPanelTab: k })}
            className={`whitespace-nowrap rounded px-1.5 py-0.5 text-xs ${on ? "bg-primary-subtle font-medium" : "hover:bg-surface-elevated"}`}
          >
            {label}
            {n ? ` ${n}` : ""}
          </button>
        );
      })}
    </nav>
  );
}

function MoreMenu({ items }: { items: ReadonlyArray<readonly [string, () => void]> }) {
  const [open, setOpen] = useState(false);
  return (
    <div className="relative">
      <Button variant="ghost" size="icon" aria-label="More options" aria-expanded={open} onClick={() => setOpen(!open)}>
        <MoreHorizontal size={16} />
      </Button>
      {open && (
        <div
          role="menu"
          aria-label="More options"
          className="absolute right-0 top-full z-30 mt-1 w-52 rounded-lg border border-border bg-surface p-1 shadow-lg"
        >
          {items.map(([label, run]) => (
            <button
              key={label}
              role="menuitem"
              className="block w-full rounded-md px-2 py-1.5 text-left hover:bg-surface-elevated"
              onClick={() => {
                setOpen(false);
                run();
              }}
            >
              {label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

function WorkshopTimer() {
  const [end, setEnd] = useState<number | null>(null);
  const [minutes, setMinutes] = useState(5);
  const [now, setNow] = useState(Date.now());
  const [open, setOpen] = useState(false);
  useEffect(() => {
    if (!end) return;
    const t = setInterval(() => setNow(Date.now()), 500);
    return () => clearInterval(t);
  }, [end]);
  return (
    <div className="relative">
      <Button variant="ghost" size="sm" aria-label="Workshop timer" onClick={() => (end ? setEnd(null) : setOpen(!open))}>
        {end ? timerText(end - now) : "Workshop timer"}
      </Button>
      {open && (
        <div className="absolute right-0 top-full z-30 mt-1 flex items-center gap-1 rounded-lg border border-border bg-surface p-2 shadow-lg">
          <input
            type="number"
            aria-label="Minutes"
            min={1}
            max={120}
            value={minutes}
            onChange={(e) => setMinutes(Math.min(120, Math.max(1, Number(e.target.value) || 1)))}
            className="w-16 rounded border border-border px-1"
          />
          <Button
            size="sm"
            onClick={() => {
              setNow(Date.now());
              setEnd(Date.now() + minutes * 60_000);
              setOpen(false);
            }}
          >
            Start
          </Button>
        </div>
      )}
    </div>
  );
}

function ToolRail({ tool }: { tool: string }) {
  const opts = useBoard((s) => s.toolOptions);
  // The shape and sticky palettes open with their tool and close once a choice is made.
  const [palette, setPalette] = useState<string | null>(null);
  const set = (t: string) => {
    boardStore.getState().setTool(t);
    setPalette(t === palette ? null : t === "shape" || t === "sticky" ? t : null);
  };
  const choose = <K extends "fill" | "shape" | "stickyColor" | "stickyType">(k: K, v: string, close: boolean) => {
    boardStore.getState().setToolOption(k, v);
    if (close) setPalette(null);
  };
  const [q, setQ] = useState("");
  return (
    <div className="relative flex shrink-0">
      <nav aria-label="Tools" className="flex w-12 flex-col items-center gap-1 overflow-y-auto border-r border-border py-2">
        {TOOLS.map(([key, label, icon]) => (
          <button
            key={key}
            aria-label={label}
            title={label}
            aria-pressed={tool === key}
            onClick={() => set(key)}
            className={`grid h-9 w-9 place-items-center rounded-md ${tool === key ? "bg-primary text-on-primary" : "hover:bg-surface-elevated"}`}
          >
            {icon}
          </button>
        ))}
      </nav>
      {tool === "shape" && palette === "shape" && (
        <div
          aria-label="Diagramming shapes"
          role="dialog"
          className="absolute left-12 top-2 z-10 w-64 rounded-lg border border-border bg-surface p-2 text-xs shadow-lg"
        >
          <input
            aria-label="Search shapes"
            placeholder="Search shapes"
            value={q}
            onChange={(e) => setQ(e.target.value)}
            className="mb-2 w-full rounded border border-border px-1 py-1"
          />
          <div className="mb-2 flex gap-1">
            {FILLS.map((c) => (
              <button
                key={c}
                aria-label={`Fill ${c}`}
                aria-pressed={opts.fill === c}
                onClick={() => choose("fill", c, false)}
                className="h-5 w-5 rounded border border-border"
                style={{ background: c }}
              />
            ))}
          </div>
          {SHAPE_GROUPS.map(([g, kinds]) => (
            <details key={g} open>
              <summary className="cursor-pointer font-semibold">{g}</summary>
              <div className="grid grid-cols-3 gap-1 py-1">
                {kinds
                  .filter((k) => SHAPE_LABELS[k]!.toLowerCase().includes(q.toLowerCase()))
                  .map((k) => (
                    <button
                      key={g + k}
                      aria-pressed={opts.shape === k}
                      onClick={() => choose("shape", k, true)}
                      className={`rounded px-1 py-0.5 text-left ${opts.shape === k ? "bg-primary-subtle" : "hover:bg-surface-elevated"}`}
                    >
                      {SHAPE_LABELS[k]}
                    </button>
                  ))}
              </div>
            </details>
          ))}
        </div>
      )}
      {tool === "sticky" && palette === "sticky" && (
        <div
          aria-label="Sticky notes"
          role="dialog"
          className="absolute left-12 top-2 z-10 w-56 rounded-lg border border-border bg-surface p-2 text-xs shadow-lg"
        >
          <div className="mb-2 flex gap-1">
            {Object.entries(STICKY_COLORS).map(([k, [bg]]) => (
              <button
                key={k}
                aria-label={`Sticky ${k}`}
                aria-pressed={opts.stickyColor === k}
                onClick={() => choose("stickyColor", k, false)}
                className="h-6 w-6 rounded border border-border"
                style={{ background: bg }}
              />
            ))}
          </div>
          <div className="flex flex-wrap gap-1">
            {STICKY_TYPES.map((t) => (
              <button
                key={t}
                aria-pressed={opts.stickyType === t}
                onClick={() => choose("stickyType", t, true)}
                className={`rounded px-1.5 py-0.5 ${opts.stickyType === t ? "bg-primary-subtle" : "bg-surface-elevated"}`}
              >
                {t}
              </button>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}

function ViewControls() {
  const zoom = useBoard((s) => s.viewport.zoom);
  const canUndo = useBoard((s) => s.undoStack.length > 0 && canEdit(s.role));
  const canRedo = useBoard((s) => s.redoStack.length > 0 && canEdit(s.role));
  const size = () => {
    const el = document.querySelector<HTMLElement>("[data-testid=board-canvas]");
    return { width: el?.clientWidth ?? 800, height: el?.clientHeight ?? 600 };
  };
  const zoomBy = (f: number) => {
    const s = boardStore.getState();
    const { width, height } = size();
    s.setViewport(zoomAbout(s.viewport, { x: width / 2, y: height / 2 }, f));
  };
  const fit = () => {
    const s = boardStore.getState();
    s.setViewport(
      fitView(
        [...s.objects.values()].filter((o) => !o.hidden && !isLine(o)),
        size(),
      ),
    );
  };
  return (
    <div
      data-no-board
      className="absolute bottom-3 right-3 flex items-center gap-1 rounded-lg border border-border bg-surface p-1 text-xs shadow"
      onPointerDown={(e) => e.stopPropagation()}
    >
      <Button variant="ghost" size="icon" aria-label="Zoom out" onClick={() => zoomBy(1 / 1.2)}>
        <Minus size={16} />
      </Button>
      <button aria-label="Zoom to fit" className="w-12 text-center" onClick={fit}>
        {Math.round(zoom * 100)}%
      </button>
      <Button variant="ghost" size="icon" aria-label="Zoom in" onClick={() => zoomBy(1.2)}>
        <Plus size={16} />
      </Button>
      <Button variant="ghost" size="icon" aria-label="Undo" disabled={!canUndo} onClick={() => boardStore.getState().undo()}>
        <Undo2 size={16} />
      </Button>
      <Button variant="ghost" size="icon" aria-label="Redo" disabled={!canRedo} onClick={() => boardStore.getState().redo()}>
        <Redo2 size={16} />
      </Button>
      <Button variant="ghost" size="icon" aria-label="Fullscreen" onClick={() => void toggleFullscreen()}>
        <Maximize size={16} />
      </Button>
    </div>
  );
}

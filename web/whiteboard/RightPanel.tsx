// The board's right panel: AI, Outline, Comments, Tasks, Files, Properties, and History.
import { useState } from "react";
import { X } from "lucide-react";
import { apiRequest } from "@/api/client";
import { downloadStoredFile } from "@/desktop/save-file";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { useBoardMutations, useVersions, type BoardDetail } from "./api";
import { diagramSize, frameMembers, freeSpot } from "./geometry/placement";
import { isLine, type BoardObject } from "./geometry/types";
import { centreOn, fitView, focusView, toWorld } from "./geometry/viewport";
import { objectFor } from "./input/tools";
import { patchComment, postComment, replyTo, useMentionable } from "./comments-api";
import { hasUser } from "./comment-rules";
import { useAuthorName } from "./render/CommentCard";
import { mentionsIn } from "./mentions";
import { MentionBox } from "./MentionBox";
import { canEdit, newObjectId, type Comment } from "./store/board-store";
import { boardStore, useBoard } from "./store/instance";
import { plural } from "./wording";
import { Properties } from "./Properties";
import { convertToTasks } from "./ConvertDialog";
import { formatTime } from "@/ui/dates";

const TABS: Array<[string, string]> = [
  ["ai", "AI"],
  ["outline", "Outline"],
  ["comments", "Comments"],
  ["tasks", "Tasks"],
  ["files", "Files"],
  ["properties", "Properties"],
  ["history", "History"],
];
const seg = encodeURIComponent;

export const objectName = (o: BoardObject) =>
  String(o.metadata?.name || o.metadata?.title || o.metadata?.text || o.metadata?.fileName || "").trim() || o.type.toLowerCase();

function focus(o: BoardObject) {
  const el = document.querySelector<HTMLElement>("[data-testid=board-canvas]");
  const st = boardStore.getState();
  st.setViewport(focusView(o, { width: el?.clientWidth ?? 800, height: el?.clientHeight ?? 600 }));
  st.setSelection([o.id]);
}

export function RightPanel({ canvasId, board, onConvert }: { canvasId: string; board: BoardDetail | null; onConvert(ids: string[]): void }) {
  const tab = useBoard((s) => s.rightPanelTab);
  const comments = useBoard((s) => s.comments);
  const open = comments.filter((c) => !c.parentId && c.status === "open").length;
  return (
    <aside aria-label="Whiteboard panel" className="flex w-80 shrink-0 flex-col border-l border-border text-sm">
      <div role="tablist" className="flex flex-wrap items-center gap-1 border-b border-border p-2">
        {TABS.map(([k, l]) => (
          <button
            key={k}
            role="tab"
            aria-selected={tab === k}
            onClick={() => boardStore.getState().set({ rightPanelTab: k })}
            className={`rounded px-1.5 py-0.5 text-xs ${tab === k ? "bg-primary-subtle font-medium" : "hover:bg-surface-elevated"}`}
          >
            {l}
            {k === "comments" && open > 0 ? ` ${open}` : ""}
          </button>
        ))}
        <button className="ml-auto" aria-label="Close panel" onClick={() => boardStore.getState().set({ rightPanelOpen: false })}>
          <X size={14} />
        </button>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto p-3">
        {tab === "ai" && <AiTab canvasId={canvasId} board={board} onConvert={onConvert} />}
        {tab === "outline" && <Outline />}
        {tab === "comments" && <Comments canvasId={canvasId} />}
        {tab === "tasks" && <Tasks />}
        {tab === "files" && <Files />}
        {tab === "properties" && <Properties canvasId={canvasId} board={board} />}
        {tab === "history" && <History canvasId={canvasId} />}
      </div>
    </aside>
  );
}

function Outline() {
  const objects = useBoard((s) => s.objects);
  const all = [...objects.values()].filter((o) => !isLine(o));
  if (!all.length) return <p className="text-text-muted">The board is empty — add objects to see them here.</p>;
  const frames = all.filter((o) => o.type === "FRAME");
  const inFrames = new Set(frames.flatMap((f) => frameMembers(all, f).map((m) => m.id)));
  const row = (o: BoardObject, indent: boolean) => (
    <li key={o.id}>
      <button className={`w-full truncate rounded px-1 py-0.5 text-left hover:bg-surface-elevated ${indent ? "pl-5" : ""}`} onClick={() => focus(o)}>
        <span className="text-text-muted">{o.type.toLowerCase()}</span> {objectName(o)}
      </button>
    </li>
  );
  return (
    <ul aria-label="Outline">
      {frames.flatMap((f) => [row(f, false), ...frameMembers(all, f).map((m) => row(m, true))])}
      {all.filter((o) => o.type !== "FRAME" && !inFrames.has(o.id)).map((o) => row(o, false))}
    </ul>
  );
}

function Comments({ canvasId }: { canvasId: string }) {
  const comments = useBoard((s) => s.comments);
  const role = useBoard((s) => s.role);
  const [showResolved, setShowResolved] = useState(false);
  const [body, setBody] = useState("");
  const members = useMentionable();
  const top = comments
    .filter((c) => !c.parentId && (showResolved || c.status === "open"))
    .sort((a, b) => Number(!!b.metadata?.pinned) - Number(!!a.metadata?.pinned));
  const post = async () => {
    if (!body.trim()) return;
    const c = await postComment(canvasId, { body, mentions: mentionsIn(body, members) });
    if (c) setBody("");
  };
  return (
    <div className="flex flex-col gap-3">
      <label className="flex items-center gap-2 text-xs">
        <input type="checkbox" checked={showResolved} onChange={(e) => setShowResolved(e.target.checked)} />
        Show resolved
      </label>
      {!top.length && <p className="text-text-muted">No comments yet. Use the comment tool to pin one on the board.</p>}
      {top.map((c) => (
        <Thread key={c.id} canvasId={canvasId} c={c} replies={comments.filter((r) => r.parentId === c.id)} members={members} />
      ))}
      {role !== "viewer" && (
        <div>
          <MentionBox label="New comment" placeholder="Add a comment…" value={body} onChange={setBody} />
          <Button size="sm" className="mt-1" onClick={() => void post()} disabled={!body.trim()}>
            Post
          </Button>
        </div>
      )}
    </div>
  );
}

function Thread({ canvasId, c, replies, members }: { canvasId: string; c: Comment; replies: Comment[]; members: ReturnType<typeof useMentionable> }) {
  const [reply, setReply] = useState("");
  const role = useBoard((s) => s.role);
  const objects = useBoard((s) => s.objects);
  const me = useBoard((s) => s.meId);
  const author = useAuthorName();
  const target = c.objectId ? objects.get(c.objectId) : undefined;
  return (
    <article aria-label={`Comment by ${author(c.authorId)}`} className={`rounded-md border border-border p-2 ${c.status === "resolved" ? "opacity-60" : ""}`}>
      <p className="flex items-center gap-1 text-xs font-medium">
        {author(c.authorId)}
        {c.metadata?.pinned && <span aria-label="Pinned">📌</span>}
        {hasUser(c.metadata, "unreadBy", me) && <span className="rounded bg-red-100 px-1 text-[10px] text-red-800">Unread</span>}
      </p>
      <p className="whitespace-pre-wrap">{c.body}</p>
      {replies.map((r) => (
        <p key={r.id} className="mt-1 border-l-2 border-border pl-2">
          <span className="text-xs font-medium">{author(r.authorId)}</span> {r.body}
        </p>
      ))}
      <div className="mt-1 flex gap-2 text-xs">
        {role !== "viewer" && (
          <button onClick={() => void patchComment(canvasId, c.id, { status: c.status === "open" ? "resolved" : "open" })}>
            {c.status === "open" ? "Resolve" : "Reopen"}
          </button>
        )}
        {target && <button onClick={() => focus(target)}>Show object</button>}
      </div>
      {role !== "viewer" && (
        <div className="mt-1 flex gap-1">
          <input
            aria-label="Reply"
            placeholder="Leave a reply. Use @ to mention."
            value={reply}
            onChange={(e) => setReply(e.target.value)}
            className="min-w-0 flex-1 rounded border border-border px-1 text-xs"
          />
          <button
            className="text-xs"
            disabled={!reply.trim()}
            onClick={() => void replyTo(canvasId, c, reply, mentionsIn(reply, members), me).then((ok) => ok && setReply(""))}
          >
            Reply
          </button>
        </div>
      )}
    </article>
  );
}

function Tasks() {
  const objects = useBoard((s) => s.objects);
  const role = useBoard((s) => s.role);
  const tasks = [...objects.values()].filter((o) => o.type === "TASK" && !o.hidden);
  const setMeta = (o: BoardObject, patch: Record<string, unknown>) =>
    boardStore.getState().applyBatch({ update: [{ id: o.id, metadata: { ...o.metadata, ...patch } }] }, "task");
  const add = () => {
    const st = boardStore.getState();
    const el = document.querySelector<HTMLElement>("[data-testid=board-canvas]");
    const c = toWorld(st.viewport, { x: (el?.clientWidth ?? 800) / 2, y: (el?.clientHeight ?? 600) / 2 });
    const o = objectFor(
      "task",
      newObjectId(),
      { x: c.x, y: c.y, width: 0, height: 0 },
      false,
      st.toolOptions,
      Math.max(0, ...[...st.objects.values()].map((x) => x.zIndex)) + 1,
    )!;
    st.applyBatch({ create: [o] }, "add task");
  };
  return (
    <div className="flex flex-col gap-2">
      {canEdit(role) && (
        <Button size="sm" variant="secondary" onClick={add}>
          Add task
        </Button>
      )}
      {!tasks.length ? (
        <p className="text-text-muted">No tasks yet — use the task tool, or convert selected objects to real project tasks.</p>
      ) : (
        <ul className="flex flex-col gap-2">
          {tasks.map((t) => (
            <li key={t.id} className="flex items-center gap-2">
              <input
                type="checkbox"
                aria-label="Done"
                disabled={!canEdit(role)}
                checked={t.metadata?.status === "Done"}
                onChange={(e) => setMeta(t, { status: e.target.checked ? "Done" : "Todo" })}
              />
              <button className="truncate text-left" onClick={() => focus(t)}>
                {t.metadata?.title || "Untitled task"}
              </button>
              {t.metadata?.taskId && <span className="text-xs text-text-muted">Linked</span>}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

function Files() {
  const objects = useBoard((s) => s.objects);
  const files = [...objects.values()].filter((o) => ["FILE", "IMAGE", "PDF", "VIDEO"].includes(o.type) && !o.hidden);
  if (!files.length) return <p className="text-text-muted">No files yet — drop one on the board with the file or image tool.</p>;
  return (
    <ul className="flex flex-col gap-2">
      {files.map((f) => (
        <li key={f.id} className="flex items-center gap-2">
          <button className="min-w-0 flex-1 truncate text-left" onClick={() => focus(f)}>
            {f.metadata?.fileName || "Attachment"}
          </button>
          <span className="text-xs text-text-muted">
            {f.type.toLowerCase()}
            {f.metadata?.size ? ` · ${Math.ceil(f.metadata.size / 1024)} KB` : ""}
          </span>
          {f.metadata?.fileId && (
            <Button
              size="sm"
              variant="secondary"
              onClick={() => void downloadStoredFile(f.metadata.fileId!, f.metadata.fileName || "file").catch((e) => errorToast(e))}
            >
              Open
            </Button>
          )}
        </li>
      ))}
    </ul>
  );
}

function History({ canvasId }: { canvasId: string }) {
  const versions = useVersions(canvasId);
  const role = useBoard((s) => s.role);
  const m = useBoardMutations();
  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-center">
        <h3 className="font-semibold">Version history</h3>
        {canEdit(role) && (
          <Button size="sm" variant="secondary" className="ml-auto" onClick={() => m.snapshot.mutate(canvasId)}>
            Snapshot
          </Button>
        )}
      </div>
      {!versions.data?.length && <p className="text-text-muted">No snapshots yet — they appear automatically as the board changes.</p>}
      {versions.data?.map((v) => (
        <div key={v.id} className="flex items-center gap-2">
          <span>
            v{v.version}
            {v.label ? ` · ${v.label}` : ""}
          </span>
          <span className="text-xs text-text-muted">
            {v.trigger} · {formatTime(v.createdAt)}
          </span>
          {canEdit(role) && (
            <Button
              size="sm"
              variant="ghost"
              className="ml-auto"
              onClick={() =>
                m.restore.mutate(
                  { id: canvasId, version: v.version },
                  {
                    onSuccess: (r) => {
                      boardStore.getState().loadRestored(r.objects, r.seq);
                      toast.success(`Restored version ${v.version}`);
                    },
                  },
                )
              }
            >
              Restore
            </Button>
          )}
        </div>
      ))}
    </div>
  );
}

export const SUGGESTIONS = [
  "customer journey: awareness, consideration, purchase, onboarding, retention",
  "sprint plan: backlog, in progress, review, done",
  "system architecture: web app, API gateway, queue, worker, database",
  "decision tree: problem, options, criteria, decision",
];

/** The assistant's answer: only the fields of the action asked for are there. */
interface AiReply {
  summary: string;
  created: unknown[];
  kind: string;
  moved: number;
  count: number;
  risks: { text: string; objectId: string }[];
}

/** The view of the board in world units. */
function viewBox() {
  const st = boardStore.getState();
  const el = document.querySelector<HTMLElement>("[data-testid=board-canvas]");
  const size = { width: el?.clientWidth ?? 800, height: el?.clientHeight ?? 600 };
  const a = toWorld(st.viewport, { x: 0, y: 0 });
  return { x: a.x, y: a.y, width: size.width / st.viewport.zoom, height: size.height / st.viewport.zoom, size };
}

/** A diagram goes into free space in view (or below everything, and the view follows it). */
function diagramAnchor(prompt: string) {
  const st = boardStore.getState();
  const view = viewBox();
  const spot = freeSpot(st.objects.values(), view, diagramSize(prompt));
  if (!spot.inView) st.setViewport(spot.width * st.viewport.zoom > view.size.width ? fitView([spot], view.size) : centreOn(spot, st.viewport.zoom, view.size));
  return { x: Math.round(spot.x), y: Math.round(spot.y) };
}

function AiTab({ canvasId, board, onConvert }: { canvasId: string; board: BoardDetail | null; onConvert(ids: string[]): void }) {
  const role = useBoard((s) => s.role);
  const [ask, setAsk] = useState("");
  const [prompt, setPrompt] = useState("authentication flow: client, gateway, auth service, database");
  const [reply, setReply] = useState("");
  const edit = canEdit(role);
  const run = async (what: string, body?: unknown) => {
    try {
      const r = await apiRequest<AiReply>(`/canvases/${seg(canvasId)}/ai/${what}`, { method: "POST", body });
      if (what === "summarize") setReply(r.summary);
      if (what === "generate") setReply(`Created ${r.created.length} objects (${r.kind}).`);
      if (what === "organize") setReply(`Organized ${r.moved} objects into a grid.`);
      if (what === "risks") {
        setReply(
          r.count
            ? [`Found ${plural(r.count, "potential risk")}:`, ...r.risks.map((x) => "• " + x.text)].join("\n")
            : "No obvious risks found on this whiteboard.",
        );
        if (r.count) boardStore.getState().setSelection(r.risks.map((x) => x.objectId));
      }
    } catch (e) {
      errorToast(e);
    }
  };
  // With a linked project the tasks go there at once; otherwise the user picks one in the dialog.
  const convert = async () => {
    const ids = boardStore.getState().selection;
    if (!ids.length) return setReply("Select objects first, then convert them to tasks.");
    if (!board?.projectId) return onConvert(ids);
    try {
      setReply(`Created ${await convertToTasks(canvasId, ids, board.projectId)} linked task(s).`);
    } catch (e) {
      errorToast(e);
    }
  };
  return (
    <div className="flex flex-col gap-2">
      <h3 className="font-semibold">Whiteboard AI</h3>
      <p className="text-xs text-text-muted">Turn ideas into plans, diagrams and action.</p>
      {edit && (
        <>
          <textarea
            aria-label="Describe what to generate"
            placeholder="Describe what to generate"
            value={prompt}
            onChange={(e) => setPrompt(e.target.value)}
            className="rounded border border-border p-1"
            rows={3}
          />
          <Button size="sm" onClick={() => void run("generate", { prompt, kind: "flowchart", anchor: diagramAnchor(prompt) })}>
            Generate diagram
          </Button>
          <Button
            size="sm"
            variant="secondary"
            onClick={() => {
              const sel = boardStore.getState().selection;
              void run("organize", sel.length ? { objectIds: sel } : {});
            }}
          >
            Organize
          </Button>
          <Button size="sm" variant="secondary" onClick={() => void convert()}>
            Convert to tasks
          </Button>
        </>
      )}
      <Button size="sm" variant="secondary" onClick={() => void run("summarize")}>
        Summarize whiteboard
      </Button>
      <Button size="sm" variant="secondary" onClick={() => void run("risks")}>
        Find risks
      </Button>
      {reply && (
        <p role="status" className="whitespace-pre-wrap rounded bg-surface-elevated p-2">
          {reply}
        </p>
      )}
      {edit && (
        <>
          <h4 className="mt-2 text-xs font-semibold uppercase text-text-muted">Suggestions</h4>
          {SUGGESTIONS.map((p) => (
            <button
              key={p}
              className="rounded border border-border px-2 py-1 text-left text-xs hover:bg-surface-elevated"
              onClick={() => {
                setPrompt(p);
                void run("generate", { prompt: p, kind: "flowchart", anchor: diagramAnchor(p) });
              }}
            >
              {p}
            </button>
          ))}
          <input
            aria-label="Or ask anything…"
            placeholder="Or ask anything…"
            value={ask}
            onChange={(e) => setAsk(e.target.value)}
            className="rounded border border-border px-2 py-1 text-xs"
            onKeyDown={(e) => {
              if (e.key === "Enter" && ask.trim()) {
                void run("generate", { prompt: ask.trim(), kind: "flowchart", anchor: diagramAnchor(ask.trim()) });
                setAsk("");
              }
            }}
          />
        </>
      )}
    </div>
  );
}

// The bug dialog: details, subtasks, comments and activity, the side panel with the
// workflow-limited status select, evidence by drag and drop, and AI assist.
import { Shield } from "lucide-react";
import { useState, type DragEvent, type ReactNode } from "react";
import { copyText } from "@/native/clipboard";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import {
  attachEvidence,
  createBug,
  findDuplicates,
  useBug,
  useBugActivity,
  useBugAttachments,
  useBugComments,
  useBugMutations,
  useProjectBugs,
  useProjectTasks,
  useQaMembers,
  useRefreshBugs,
  useWorkflow,
  type Bug,
} from "./api";
import { FIELD, useMe, useNames } from "./common";
import { evidenceSize } from "./create-body";
import { activityLine, bugLink, daysAgo, rightsOf, type Access } from "./lists";
import { allowedNext, bugStatusLabel } from "./workflow";

type Tab = "Details" | "Subtasks" | "Comments" | "Activity";
const SECURITY_SHARE = "This is a security-classified bug. Sharing with external clients requires confirmation. Proceed?";

export function BugDialog({ projectId, bugId, access, onClose }: { projectId: string; bugId: string; access: Access; onClose: () => void }) {
  const bug = useBug(projectId, bugId);
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title={bug.data ? `${bug.data.bugKey} ${bug.data.title}` : "Bug"}
      className="w-[min(96vw,64rem)] max-h-[92vh] overflow-y-auto"
    >
      {bug.isLoading ? (
        <p className="text-sm text-text-muted">Loading bug…</p>
      ) : !bug.data ? (
        <div role="alert">
          <p className="font-medium">Could not load this bug</p>
          <p className="text-sm text-text-muted">The bug may have been deleted, or you may not have access to it.</p>
        </div>
      ) : (
        <BugBody bug={bug.data} access={access} onClose={onClose} />
      )}
    </Dialog>
  );
}

function BugBody({ bug, access, onClose }: { bug: Bug; access: Access; onClose: () => void }) {
  const { projectId, id } = bug;
  const rights = rightsOf(access);
  const me = useMe();
  const m = useBugMutations(projectId, id);
  const workflow = useWorkflow(projectId).data;
  const members = useQaMembers(projectId).data ?? [];
  const comments = useBugComments(projectId, id).items;
  const subtasks = (useProjectBugs(projectId).data ?? []).filter((b) => b.parentBugId === id);
  const tasks = useProjectTasks(projectId, rights.edit).data ?? [];
  const name = useNames([...members.map((x) => x.userId), bug.reporterId, bug.assigneeId, bug.qaOwnerId]);
  const [tab, setTab] = useState<Tab>("Details");
  const [confirm, setConfirm] = useState<null | { text: string; run: () => void }>(null);
  const next = allowedNext(bug, workflow, access.capability, me?.id ?? "");
  const fail = (e: unknown) => errorToast(e);

  const copyLink = () => copyText(bugLink(projectId, bug.bugKey)).then(() => toast.success("Link copied"), fail);
  const setVisibility = (visibility: string) => {
    const send = () =>
      m.patch.mutate(
        { visibility, ...(visibility === "client_visible" && bug.classification === "security" ? { confirmSecurityShare: true } : {}) },
        { onError: fail },
      );
    if (visibility === "client_visible" && bug.classification === "security") setConfirm({ text: SECURITY_SHARE, run: send });
    else send();
  };
  const side = (label: string, value: ReactNode) => (
    <div className="flex flex-col gap-0.5 text-sm">
      <span className="text-xs text-text-muted">{label}</span>
      <div>{value}</div>
    </div>
  );
  const pick = (label: string, value: string, options: Array<[string, string]>, on: (v: string) => void, enabled: boolean) => (
    <select aria-label={label} className={FIELD} value={value} disabled={!enabled} onChange={(e) => on(e.target.value)}>
      {options.map(([v, l]) => (
        <option key={v} value={v}>
          {l}
        </option>
      ))}
    </select>
  );
  const people: Array<[string, string]> = [["", "Unassigned"], ...members.map((x): [string, string] => [x.userId, name(x.userId)])];
  const patch = (k: string) => (v: string) => m.patch.mutate({ [k]: v }, { onError: fail });

  return (
    <div className="flex gap-6">
      <div className="min-w-0 flex-1">
        <div className="mb-3 flex flex-wrap items-center gap-2 text-sm">
          <span className="font-mono font-semibold">{bug.bugKey}</span>
          {bug.classification === "security" ? <Shield size={16} aria-label="Security bug" className="text-red-500" /> : null}
          <span>{bug.projectName}</span>·<span>{bug.type.replace(/_/g, " ")}</span>·<span data-testid="bug-status">{bugStatusLabel(bug.status)}</span>·
          <span>{bug.priority}</span>
          <div className="ml-auto flex gap-2">
            <Button size="sm" variant="secondary" onClick={() => void copyLink()}>
              Copy link
            </Button>
            {rights.delete ? (
              <Button
                size="sm"
                variant="ghost"
                onClick={() =>
                  setConfirm({
                    text: `Delete ${bug.bugKey}? Audited soft-delete.`,
                    run: () => m.remove.mutate(undefined, { onSuccess: onClose, onError: fail }),
                  })
                }
              >
                Delete bug
              </Button>
            ) : null}
          </div>
        </div>
        <div role="tablist" className="mb-3 flex gap-1 border-b border-border">
          {(["Details", "Subtasks", "Comments", "Activity"] as Tab[]).map((t) => (
            <button
              key={t}
              role="tab"
              aria-selected={tab === t}
              className={`px-3 py-1.5 text-sm ${tab === t ? "border-b-2 border-primary font-medium" : "text-text-muted"}`}
              onClick={() => setTab(t)}
            >
              {t === "Subtasks" ? `Subtasks (${subtasks.length})` : t === "Comments" ? `Comments (${comments.length})` : t}
            </button>
          ))}
        </div>
        {tab === "Details" ? <Details bug={bug} rights={rights} access={access} /> : null}
        {tab === "Subtasks" ? <Subtasks bug={bug} subtasks={subtasks} canCreate={rights.comment} /> : null}
        {tab === "Comments" ? <Comments bug={bug} access={access} canPost={rights.comment} /> : null}
        {tab === "Activity" ? <Activity bug={bug} /> : null}
        {rights.ai ? <AiAssist bug={bug} /> : null}
      </div>
      <aside className="flex w-60 shrink-0 flex-col gap-3" aria-label="Bug fields">
        {side(
          "Status",
          access.external ? (
            bugStatusLabel(bug.status)
          ) : (
            <>
              {pick(
                "Status",
                bug.status,
                [bug.status, ...next].map((s) => [s, workflow?.statuses.find((x) => x.key === s)?.label ?? bugStatusLabel(s)]),
                (s) => m.status.mutate(s, { onError: fail }),
                rights.changeStatus && next.length > 0,
              )}
              {!next.length ? <p className="mt-1 text-xs text-text-muted">No workflow transitions are allowed from this status</p> : null}
            </>
          ),
        )}
        {side(
          "Severity",
          pick(
            "Severity",
            bug.severity,
            ["blocker", "critical", "major", "minor", "trivial"].map((s) => [s, s]),
            patch("severity"),
            rights.edit,
          ),
        )}
        {side(
          "Priority",
          pick(
            "Priority",
            bug.priority,
            ["urgent", "high", "medium", "low"].map((s) => [s, s]),
            patch("priority"),
            rights.edit,
          ),
        )}
        {side("Type", bug.type.replace(/_/g, " "))}
        {side(
          "Assignee",
          pick("Assignee", bug.assigneeId ?? "", people, (v) => m.assign.mutate({ assigneeId: v || null }, { onError: fail }), rights.assign),
        )}
        {side(
          "QA owner",
          pick("QA owner", bug.qaOwnerId ?? "", people, (v) => m.assign.mutate({ qaOwnerId: v || null }, { onError: fail }), rights.assign),
        )}
        {side("Reporter", bug.reporterExternalName || name(bug.reporterId))}
        {!access.external
          ? side(
              "Linked task",
              pick(
                "Linked task",
                bug.taskId ?? "",
                [["", "None"], ...tasks.map((t): [string, string] => [t.id, t.title ?? ""])],
                (v) => (v ? m.linkTask.mutate(v, { onError: fail }) : m.patch.mutate({ taskId: null }, { onError: fail })),
                rights.edit,
              ),
            )
          : null}
        {!access.external
          ? side(
              "Visibility",
              pick(
                "Visibility",
                bug.visibility,
                [
                  ["internal", "Internal"],
                  ["client_visible", "Client visible"],
                ],
                setVisibility,
                rights.manageVisibility,
              ),
            )
          : null}
        {side("Created", daysAgo(bug.createdAt, new Date()))}
        {side("Updated", daysAgo(bug.updatedAt, new Date()))}
        {side("Due", bug.dueDate ? bug.dueDate.slice(0, 10) : "—")}
        {bug.slaResponseBreached || bug.slaResolutionBreached ? <span className="rounded bg-red-600 px-2 py-0.5 text-xs text-white">SLA breached</span> : null}
      </aside>
      {confirm ? (
        <Dialog open onOpenChange={(o) => !o && setConfirm(null)} title="Please confirm" description={confirm.text}>
          <div className="flex justify-end gap-2">
            <Button variant="ghost" onClick={() => setConfirm(null)}>
              Cancel
            </Button>
            <Button
              onClick={() => {
                confirm.run();
                setConfirm(null);
              }}
            >
              Proceed
            </Button>
          </div>
        </Dialog>
      ) : null}
    </div>
  );
}

function EditableText({
  label,
  value,
  empty,
  hint,
  addLabel,
  enabled,
  onSave,
}: {
  label: string;
  value: string | null;
  empty: string;
  hint: string;
  addLabel: string;
  enabled: boolean;
  onSave: (v: string | null) => void;
}) {
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <section className="mb-4">
      <div className="flex items-center justify-between">
        <h3 className="text-sm font-semibold">{label}</h3>
        {enabled && draft === null ? (
          <Button size="sm" variant="ghost" onClick={() => setDraft(value ?? "")}>
            {value ? "Edit" : addLabel}
          </Button>
        ) : null}
      </div>
      {draft !== null ? (
        <div className="mt-1 flex flex-col gap-2">
          <textarea aria-label={label} className={`${FIELD} h-24 py-1`} value={draft} onChange={(e) => setDraft(e.target.value)} />
          <div className="flex gap-2">
            <Button
              size="sm"
              onClick={() => {
                onSave(draft.trim() || null);
                setDraft(null);
              }}
            >
              Save
            </Button>
            <Button size="sm" variant="ghost" onClick={() => setDraft(null)}>
              Cancel
            </Button>
          </div>
        </div>
      ) : value ? (
        <p className="mt-1 whitespace-pre-wrap text-sm">{value}</p>
      ) : (
        <div className="mt-1 text-sm text-text-muted">
          <p>{empty}</p>
          <p className="text-xs">{hint}</p>
        </div>
      )}
    </section>
  );
}

function Details({ bug, rights, access }: { bug: Bug; rights: ReturnType<typeof rightsOf>; access: Access }) {
  const m = useBugMutations(bug.projectId, bug.id);
  const files = useBugAttachments(bug.projectId, bug.id).data ?? [];
  const refresh = useRefreshBugs();
  const [over, setOver] = useState(false);
  const env = [bug.environment, bug.platform, bug.browser, bug.os, bug.appVersion].filter(Boolean).join(" · ");
  const upload = async (list: File[]) => {
    const failed = await attachEvidence(bug.projectId, bug.id, list, access.external ? "client_visible" : "internal");
    if (failed) toast.error("Could not upload the attachment.");
    refresh(bug.projectId, bug.id);
  };
  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    setOver(false);
    if (rights.comment) void upload([...e.dataTransfer.files]);
  };
  return (
    <div>
      <EditableText
        label="Description"
        value={bug.description}
        empty="No description added"
        addLabel="Add"
        enabled={rights.edit}
        hint="Add a clear and concise description of the bug, including expected and actual behaviour."
        onSave={(v) => m.patch.mutate({ description: v }, { onError: (e) => errorToast(e) })}
      />
      <EditableText
        label="Steps to reproduce"
        value={bug.stepsToReproduce}
        empty="No reproduction steps added"
        addLabel="Add steps"
        enabled={rights.edit}
        hint="Add step-by-step instructions to help reproduce this bug."
        onSave={(v) => m.patch.mutate({ stepsToReproduce: v }, { onError: (e) => errorToast(e) })}
      />
      <div className="mb-4 grid grid-cols-2 gap-3 text-sm">
        <div>
          <h3 className="font-semibold">Expected</h3>
          <p>{bug.expectedResult || "—"}</p>
        </div>
        <div>
          <h3 className="font-semibold">Actual</h3>
          <p>{bug.actualResult || "—"}</p>
        </div>
        <div className="col-span-2">
          <h3 className="font-semibold">Environment</h3>
          <p>{env || "—"}</p>
        </div>
      </div>
      <section className="mb-4">
        <h3 className="text-sm font-semibold">Attachments</h3>
        {files.map((f) => (
          <p key={f.id} className="text-sm">
            {f.name || f.fileId}
            {f.size ? ` · ${evidenceSize(f.size)}` : ""}
          </p>
        ))}
        <div
          data-testid="evidence-drop"
          onDragOver={(e) => {
            e.preventDefault();
            setOver(true);
          }}
          onDragLeave={() => setOver(false)}
          onDrop={onDrop}
          className={`mt-2 rounded-md border-2 border-dashed p-4 text-center text-sm ${over ? "border-primary" : "border-border"}`}
        >
          {rights.comment ? (
            <label className="cursor-pointer">
              Drag and drop files here, or <span className="text-primary underline">click to upload</span>
              <input type="file" multiple className="sr-only" aria-label="Upload evidence" onChange={(e) => void upload([...(e.target.files ?? [])])} />
            </label>
          ) : (
            <span>Drag and drop files here, or upload from the bug form</span>
          )}
          <p className="text-xs text-text-muted">Attach screenshots, logs, videos or related files.</p>
        </div>
      </section>
      <Comments bug={bug} access={access} canPost={rights.comment} />
    </div>
  );
}

function Comments({ bug, access, canPost }: { bug: Bug; access: Access; canPost: boolean }) {
  const pages = useBugComments(bug.projectId, bug.id);
  const all = pages.items;
  const m = useBugMutations(bug.projectId, bug.id);
  const [filter, setFilter] = useState("all");
  const [newest, setNewest] = useState(true);
  const [text, setText] = useState("");
  const [visibility, setVisibility] = useState("internal");
  const shown = all
    .filter((c) => filter === "all" || (filter === "client" ? c.visibility === "client_visible" : c.visibility !== "client_visible"))
    .sort((a, b) => (newest ? -1 : 1) * a.createdAt.localeCompare(b.createdAt));
  const post = () => {
    if (!text.trim()) return;
    m.comment.mutate(
      { content: text.trim(), visibility: access.external ? "client_visible" : visibility },
      { onSuccess: () => setText(""), onError: (e) => errorToast(e) },
    );
  };
  return (
    <section className="mb-4" aria-label="Comments">
      <div className="flex items-center gap-2">
        <h3 className="text-sm font-semibold">Comments</h3>
        <select aria-label="Comment filter" className={`${FIELD} ml-auto w-36`} value={filter} onChange={(e) => setFilter(e.target.value)}>
          <option value="all">All comments</option>
          <option value="internal">Internal</option>
          <option value="client">Client</option>
        </select>
        <Button size="sm" variant="ghost" onClick={() => setNewest((n) => !n)}>
          {newest ? "Newest first" : "Oldest first"}
        </Button>
      </div>
      {shown.length ? (
        shown.map((c) => (
          <div key={c.id} className="mt-2 rounded-md bg-surface-elevated p-2 text-sm">
            <p className="text-xs text-text-muted">
              {c.authorName} · {c.visibility === "client_visible" ? "Client visible" : "Internal"}
            </p>
            <p className="whitespace-pre-wrap">{c.content}</p>
          </div>
        ))
      ) : (
        <p className="mt-2 text-sm text-text-muted">No comments yet.</p>
      )}
      {pages.more ? (
        <Button size="sm" variant="ghost" className="mt-1" disabled={pages.loadingMore} onClick={pages.loadMore}>
          Load more comments
        </Button>
      ) : null}
      {canPost ? (
        <div className="mt-2 flex gap-2">
          <input
            aria-label="Add a comment"
            className={FIELD}
            value={text}
            onChange={(e) => setText(e.target.value)}
            onKeyDown={(e) => e.key === "Enter" && post()}
          />
          {!access.external ? (
            <select aria-label="Comment visibility" className={`${FIELD} w-40`} value={visibility} onChange={(e) => setVisibility(e.target.value)}>
              <option value="internal">Internal</option>
              <option value="client_visible">Client visible</option>
            </select>
          ) : null}
          <Button size="sm" onClick={post}>
            Comment
          </Button>
        </div>
      ) : null}
    </section>
  );
}

function Subtasks({ bug, subtasks, canCreate }: { bug: Bug; subtasks: Bug[]; canCreate: boolean }) {
  const [title, setTitle] = useState("");
  const refresh = useRefreshBugs();
  const add = () => {
    if (!title.trim()) return;
    createBug(bug.projectId, { title: title.trim(), parentBugId: bug.id, severity: bug.severity, priority: bug.priority }).then(
      () => {
        setTitle("");
        refresh(bug.projectId);
      },
      (e) => errorToast(e),
    );
  };
  return (
    <div>
      {subtasks.map((s) => (
        <p key={s.id} className="text-sm">
          <span className="font-mono">{s.bugKey}</span> {s.title} · {bugStatusLabel(s.status)}
        </p>
      ))}
      {canCreate ? (
        <input
          className={`${FIELD} mt-2`}
          placeholder="New subtask title…"
          value={title}
          onChange={(e) => setTitle(e.target.value)}
          onKeyDown={(e) => e.key === "Enter" && add()}
        />
      ) : null}
    </div>
  );
}

function Activity({ bug }: { bug: Bug }) {
  const items = useBugActivity(bug.projectId, bug.id).data ?? [];
  return (
    <ul className="text-sm">
      {items.map((a, i) => (
        <li key={i}>{activityLine(a)}</li>
      ))}
    </ul>
  );
}

const AI_ACTIONS: Array<[string, string]> = [
  ["summarize", "Summarize"],
  ["reproduction_steps", "Reproduction steps"],
  ["suggest_severity", "Suggest severity"],
  ["suggest_priority", "Suggest priority"],
  ["test_checklist", "Test checklist"],
];
function AiAssist({ bug }: { bug: Bug }) {
  const m = useBugMutations(bug.projectId, bug.id);
  const [text, setText] = useState<string | null>(null);
  const [dups, setDups] = useState<Array<{ bugKey: string; title: string; score: number }> | null>(null);
  return (
    <section className="mt-4 rounded-md border border-border p-3" aria-label="AI Assist">
      <h3 className="text-sm font-semibold">
        AI Assist <span className="ml-1 rounded bg-primary px-1 text-xs text-on-primary">BETA</span>
      </h3>
      <p className="text-xs text-text-muted">Get AI-powered help to analyze and resolve this bug faster.</p>
      <div className="mt-2 flex flex-wrap gap-1">
        {AI_ACTIONS.map(([a, l]) => (
          <Button key={a} size="sm" variant="secondary" onClick={() => m.ai.mutate(a, { onSuccess: (r) => setText(r.result), onError: (e) => errorToast(e) })}>
            {l}
          </Button>
        ))}
        <Button size="sm" variant="secondary" onClick={() => findDuplicates(bug.projectId, bug.title, bug.id).then(setDups, (e) => errorToast(e))}>
          Detect duplicates
        </Button>
      </div>
      {text ? (
        <p className="mt-2 whitespace-pre-wrap text-sm" data-testid="ai-result">
          {text}
        </p>
      ) : null}
      {dups ? (
        <div className="mt-2 text-sm">
          <p className="font-medium">Possible duplicates</p>
          {dups.map((d) => (
            <p key={d.bugKey}>
              {d.bugKey} {d.title} {Math.round(d.score * 100)}%
            </p>
          ))}
        </div>
      ) : null}
    </section>
  );
}

// "Create Bug" (or "Report a Bug" for external users): duplicates looked up on leaving the title,
// evidence uploaded one by one after the bug exists, failures counted.
import { useState, type ReactNode } from "react";
import { Dialog } from "@/ui/dialog";
import { Button } from "@/ui/button";
import { toast } from "@/store/toasts";
import { attachEvidence, createBug, findDuplicates, useProjectMilestones, useProjectSprints, useProjectTasks, useQaMembers, useRefreshBugs } from "./api";
import { createBody, evidenceFailureText, evidenceSize, type BugForm } from "./create-body";
import { FIELD, useNames } from "./common";
import { rightsOf, type Access } from "./lists";

const SEVERITIES = ["blocker", "critical", "major", "minor", "trivial"];
const PRIORITIES = ["urgent", "high", "medium", "low"];
const TYPES = ["bug", "regression", "ui_issue", "performance", "security", "functional", "compatibility", "data", "integration", "crash", "ux_issue", "other"];
const EMPTY: BugForm = {
  title: "",
  description: "",
  severity: "major",
  priority: "medium",
  type: "bug",
  labels: "",
  components: "",
  assigneeId: "",
  taskId: "",
  sprintId: "",
  milestoneId: "",
  dueDate: "",
  shareWithClient: false,
  stepsToReproduce: "",
  expectedResult: "",
  actualResult: "",
  environment: "",
};

export function CreateBugDialog({
  projectId,
  access,
  parent,
  onClose,
  onCreated,
}: {
  projectId: string;
  access: Access;
  parent?: { id: string } | null;
  onClose: () => void;
  onCreated?: (bug: { id: string; bugKey: string }) => void;
}) {
  const external = access.external;
  const rights = rightsOf(access);
  const [form, setForm] = useState<BugForm>(EMPTY);
  const [files, setFiles] = useState<File[]>([]);
  const [dups, setDups] = useState<Array<{ bugKey: string; title: string; score: number }>>([]);
  const [busy, setBusy] = useState(false);
  const refresh = useRefreshBugs();
  const members = useQaMembers(external ? null : projectId).data ?? [];
  const name = useNames(members.map((m) => m.userId));
  const tasks = useProjectTasks(projectId, !external).data ?? [];
  const sprints = useProjectSprints(projectId, !external).data ?? [];
  const milestones = useProjectMilestones(projectId, !external).data ?? [];
  const set = (k: keyof BugForm) => (e: { target: { value: string } }) => setForm((f) => ({ ...f, [k]: e.target.value }));

  const lookUp = () => {
    if (external || !form.title.trim()) return;
    findDuplicates(projectId, form.title.trim()).then(setDups, () => setDups([]));
  };
  const submit = async () => {
    if (!form.title.trim() || busy) return;
    setBusy(true);
    try {
      const body = createBody({ ...form, title: form.title.trim(), ...(parent ? { parentBugId: parent.id } : {}) }, external);
      const bug = await createBug(projectId, body);
      const failed = await attachEvidence(projectId, bug.id, files, external || form.shareWithClient ? "client_visible" : "internal");
      if (failed) toast.error(evidenceFailureText(failed));
      refresh(projectId, bug.id);
      onCreated?.(bug);
      onClose();
    } catch {
      toast.error("Could not create the bug. Please try again.");
    } finally {
      setBusy(false);
    }
  };
  const row = (label: string, input: ReactNode) => (
    <label className="flex flex-col gap-1 text-sm">
      <span className="font-medium">{label}</span>
      {input}
    </label>
  );
  const pick = (label: string, k: keyof BugForm, options: Array<[string, string]>) =>
    row(
      label,
      <select className={FIELD} aria-label={label} value={String(form[k])} onChange={set(k)}>
        <option value="">None</option>
        {options.map(([v, l]) => (
          <option key={v} value={v}>
            {l}
          </option>
        ))}
      </select>,
    );
  const select = (k: keyof BugForm, options: string[]) => (
    <select className={FIELD} value={String(form[k])} onChange={set(k)}>
      {options.map((o) => (
        <option key={o} value={o}>
          {o.replace(/_/g, " ")}
        </option>
      ))}
    </select>
  );
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title={external ? "Report a Bug" : "Create Bug"}
      description="New bugs start in the New status and follow the project workflow."
      className="w-[min(94vw,44rem)] max-h-[90vh] overflow-y-auto"
    >
      <div className="flex flex-col gap-3">
        {row("Title *", <input className={FIELD} aria-label="Bug title" value={form.title} onChange={set("title")} onBlur={lookUp} />)}
        {dups.length ? (
          <div className="rounded-md border border-amber-500/60 p-2 text-sm" data-testid="duplicates">
            <p className="font-medium">Possible duplicates</p>
            {dups.map((d) => (
              <p key={d.bugKey}>
                {d.bugKey} {d.title} ({Math.round(d.score * 100)}%)
              </p>
            ))}
          </div>
        ) : null}
        {row("Description", <textarea className={`${FIELD} h-20 py-1`} value={String(form.description)} onChange={set("description")} />)}
        <div className="grid grid-cols-3 gap-3">
          {row("Severity", select("severity", SEVERITIES))}
          {row("Priority", select("priority", PRIORITIES))}
          {row("Type", select("type", TYPES))}
        </div>
        {row("Steps to reproduce", <textarea className={`${FIELD} h-16 py-1`} value={String(form.stepsToReproduce)} onChange={set("stepsToReproduce")} />)}
        <div className="grid grid-cols-2 gap-3">
          {row("Expected result", <input className={FIELD} value={String(form.expectedResult)} onChange={set("expectedResult")} />)}
          {row("Actual result", <input className={FIELD} value={String(form.actualResult)} onChange={set("actualResult")} />)}
          {row("Labels", <input className={FIELD} placeholder="comma, separated" value={form.labels} onChange={set("labels")} />)}
          {row("Components", <input className={FIELD} value={form.components} onChange={set("components")} />)}
          {row("Environment", <input className={FIELD} value={String(form.environment)} onChange={set("environment")} />)}
          {row("Due date", <input type="date" className={FIELD} value={form.dueDate} onChange={set("dueDate")} />)}
        </div>
        {!external ? (
          <div className="grid grid-cols-2 gap-3">
            {pick(
              "Assignee",
              "assigneeId",
              members.map((m) => [m.userId, name(m.userId)]),
            )}
            {pick(
              "Linked task",
              "taskId",
              tasks.map((t) => [t.id, t.title ?? ""]),
            )}
            {pick(
              "Sprint",
              "sprintId",
              sprints.map((x) => [x.id, x.name ?? ""]),
            )}
            {pick(
              "Milestone",
              "milestoneId",
              milestones.map((x) => [x.id, x.name ?? ""]),
            )}
          </div>
        ) : null}
        {!external && rights.manageVisibility ? (
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" checked={form.shareWithClient} onChange={(e) => setForm((f) => ({ ...f, shareWithClient: e.target.checked }))} />
            Share with client (external visible)
            {form.type === "security" ? <span className="text-xs text-red-500">security bug — requires explicit confirmation</span> : null}
          </label>
        ) : null}
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Evidence</span>
          <input type="file" multiple aria-label="Evidence files" onChange={(e) => setFiles([...(e.target.files ?? [])])} />
        </label>
        {files.map((f) => (
          <p key={f.name} className="text-xs text-text-muted">
            {f.name} · {evidenceSize(f.size)}
          </p>
        ))}
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!form.title.trim() || busy} onClick={() => void submit()}>
            {busy ? (files.length ? "Creating and uploading…" : "Creating…") : external ? "Report bug" : "Create bug"}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

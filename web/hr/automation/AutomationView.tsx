// Automation rules: the table with each rule's last ten runs, the rule editor, and activate,
// deactivate and delete. Run details and titles are shown as text.
import { Fragment, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Plus, Trash2 } from "lucide-react";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { formatDateTime } from "@/ui/dates";
import { Dialog } from "@/ui/dialog";
import { ActionError } from "@/ui/dialog-action";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { HrError, HrNoAccess, HrPageFrame, StatusBadge } from "../kit/ui";
import { actionTypesText, EVENTS, ruleBody, type ActionDraft, type RuleDraft } from "./rules";

interface Rule {
  id: string;
  name: string;
  eventType: string;
  actions: Array<{ type: string }>;
  isActive: boolean;
  _count: { runs: number };
}
interface Run {
  id: string;
  status: string;
  eventType: string;
  detail: string;
  createdAt: string;
}

const seg = encodeURIComponent;
const messageOf = (e: unknown, fallback: string) => (e instanceof Error && e.message ? e.message : fallback);
const blankAction = (): ActionDraft => ({ type: "notify", recipient: "actor", roleName: "", employeeId: "", title: "", body: "" });
const selectClass = "h-9 rounded-md border border-border bg-background px-2 text-sm";

function RuleEditor({ onClose }: { onClose(saved: boolean): void }) {
  const [r, setR] = useState<RuleDraft>({ name: "", event: EVENTS[0], custom: "", conditions: "", actions: [blankAction()] });
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const setAction = (i: number, patch: Partial<ActionDraft>) => setR((x) => ({ ...x, actions: x.actions.map((a, j) => (j === i ? { ...a, ...patch } : a)) }));
  async function save() {
    const b = ruleBody(r);
    if (!b.ok) return setError(b.error);
    setError(null);
    setBusy(true);
    try {
      await apiRequest("/hrms/automation/rules", { method: "POST", body: b.body });
      onClose(true);
    } catch (e) {
      setError(messageOf(e, "Couldn't create the rule."));
      setBusy(false);
    }
  }
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && !busy && onClose(false)}
      title="New automation rule"
      description="When the event matches, run the actions. {{path}} placeholders interpolate payload fields (e.g. {{payload.employeeName}})."
    >
      <form
        className="flex max-h-[70vh] flex-col gap-3 overflow-auto"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <label className="flex flex-col gap-1 text-sm">
          <span>Rule name</span>
          <Input value={r.name} onChange={(e) => setR({ ...r, name: e.target.value })} />
        </label>
        <label className="flex flex-col gap-1 text-sm">
          <span>When this event arrives</span>
          <select className={selectClass} value={r.event} onChange={(e) => setR({ ...r, event: e.target.value })}>
            {EVENTS.map((ev) => (
              <option key={ev} value={ev}>
                {ev}
              </option>
            ))}
            <option value="custom">Custom subject…</option>
          </select>
        </label>
        {r.event === "custom" && (
          <Input aria-label="Custom subject" placeholder="corvanta.hrms.*" value={r.custom} onChange={(e) => setR({ ...r, custom: e.target.value })} />
        )}
        <label className="flex flex-col gap-1 text-sm">
          <span>Conditions (optional JSON)</span>
          <textarea
            className="min-h-16 rounded-md border border-border bg-background p-2 font-mono text-xs"
            placeholder='[{"path":"payload.type","op":"eq","value":"resignation"}]'
            value={r.conditions}
            onChange={(e) => setR({ ...r, conditions: e.target.value })}
          />
        </label>
        <div className="flex flex-col gap-2">
          <span className="text-sm font-medium">Actions</span>
          {r.actions.map((a, i) => (
            <div key={i} className="flex flex-col gap-2 rounded-md border border-border p-2" data-testid="rule-action">
              <div className="flex gap-2">
                <select
                  aria-label="Action"
                  className={selectClass}
                  value={a.type}
                  onChange={(e) => setAction(i, { type: e.target.value as ActionDraft["type"] })}
                >
                  <option value="notify">Send notification</option>
                  <option value="create_task">Create task</option>
                </select>
                <select
                  aria-label="Recipient"
                  className={selectClass}
                  value={a.recipient}
                  onChange={(e) => setAction(i, { recipient: e.target.value as ActionDraft["recipient"] })}
                >
                  <option value="actor">Event actor</option>
                  <option value="requester">Requester (payload.userId)</option>
                  <option value="role">Role</option>
                  <option value="employee">Specific employee</option>
                </select>
                {r.actions.length > 1 && (
                  <Button
                    type="button"
                    size="icon"
                    variant="ghost"
                    aria-label="Remove action"
                    onClick={() => setR({ ...r, actions: r.actions.filter((_, j) => j !== i) })}
                  >
                    <Trash2 size={14} />
                  </Button>
                )}
              </div>
              {a.recipient === "role" && (
                <Input aria-label="Role name" placeholder="Role name" value={a.roleName} onChange={(e) => setAction(i, { roleName: e.target.value })} />
              )}
              {a.recipient === "employee" && (
                <Input aria-label="Employee ID" placeholder="Employee ID" value={a.employeeId} onChange={(e) => setAction(i, { employeeId: e.target.value })} />
              )}
              <Input aria-label="Title" placeholder="Title" value={a.title} onChange={(e) => setAction(i, { title: e.target.value })} />
              {a.type === "notify" && (
                <Input aria-label="Body (optional)" placeholder="Body (optional)" value={a.body} onChange={(e) => setAction(i, { body: e.target.value })} />
              )}
            </div>
          ))}
          <Button type="button" variant="secondary" size="sm" onClick={() => setR({ ...r, actions: [...r.actions, blankAction()] })}>
            <Plus size={14} /> Add action
          </Button>
        </div>
        <ActionError text={error ?? ""} />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="ghost" disabled={busy} onClick={() => onClose(false)}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy || !r.name.trim()}>
            {busy ? "Creating…" : "Create rule"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

function Runs({ ruleId, cols }: { ruleId: string; cols: number }) {
  const org = useMainStore((s) => s.organisationId);
  const runs = useQuery({
    queryKey: ["hrms", "automation", orgKey(org), "runs", ruleId],
    queryFn: () => apiRequest<Run[]>(`/hrms/automation/runs?ruleId=${seg(ruleId)}`),
    staleTime: 30_000,
  });
  return (
    <tr>
      <td colSpan={cols} className="bg-surface-elevated/40 px-4 py-2" data-testid="rule-runs">
        {runs.isPending ? (
          <Spinner />
        ) : runs.isError ? (
          <HrError error={runs.error} onRetry={() => void runs.refetch()} />
        ) : runs.data.length === 0 ? (
          <p className="text-sm text-text-muted">This rule hasn&apos;t fired yet.</p>
        ) : (
          <ul className="flex flex-col gap-1 text-sm">
            {runs.data.slice(0, 10).map((x) => (
              <li key={x.id} className="flex gap-3" data-testid="rule-run">
                <StatusBadge status={x.status} />
                <span>{x.eventType}</span>
                <span className="text-text-muted">{formatDateTime(x.createdAt)}</span>
                <span>{x.detail}</span>
              </li>
            ))}
          </ul>
        )}
      </td>
    </tr>
  );
}

function Rules() {
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const manage = usePermission("hrms.automation.manage");
  const rules = useQuery({
    queryKey: ["hrms", "automation", orgKey(org), "rules"],
    queryFn: () => apiRequest<Rule[]>("/hrms/automation/rules"),
    staleTime: 60_000,
  });
  const [open, setOpen] = useState<string | null>(null);
  const [editing, setEditing] = useState(false);
  const refresh = () => qc.invalidateQueries({ queryKey: ["hrms", "automation", orgKey(org)] });
  const act = async (call: () => Promise<unknown>) => {
    try {
      await call();
      await refresh();
    } catch (e) {
      toast.error(messageOf(e, "Couldn't change the rule."));
    }
  };
  if (rules.isPending) return <Spinner />;
  if (rules.isError) return <HrError error={rules.error} onRetry={() => void rules.refetch()} />;
  const cols = manage ? 6 : 5;
  return (
    <div className="flex flex-col gap-3" data-testid="automation">
      <div className="flex items-center justify-between">
        <h3 className="font-medium">{`Automation rules (${rules.data.length})`}</h3>
        {manage && (
          <Button onClick={() => setEditing(true)}>
            <Plus size={14} /> New rule
          </Button>
        )}
      </div>
      {rules.data.length === 0 ? (
        <div className="py-10 text-center">
          <p className="font-medium">No automation rules</p>
          <p className="text-sm text-text-muted">Rules run actions — notifications and tasks — when matching HRMS events arrive.</p>
        </div>
      ) : (
        <table className="w-full text-sm">
          <thead>
            <tr className="text-left text-text-muted">
              {["Name", "Event", "Actions", "Runs", "Status"].map((h) => (
                <th key={h} className="px-4 py-2 font-medium">
                  {h}
                </th>
              ))}
              {manage && <th aria-label="Manage" />}
            </tr>
          </thead>
          <tbody>
            {rules.data.map((x) => (
              <Fragment key={x.id}>
                <tr className="cursor-pointer border-t border-border" data-testid="rule-row" onClick={() => setOpen(open === x.id ? null : x.id)}>
                  <td className="px-4 py-2 font-medium">{x.name}</td>
                  <td className="px-4 py-2">{x.eventType}</td>
                  <td className="px-4 py-2">{actionTypesText(x.actions)}</td>
                  <td className="px-4 py-2">{x._count.runs}</td>
                  <td className="px-4 py-2">
                    <StatusBadge status={x.isActive ? "active" : "inactive"} label={x.isActive ? "Active" : "Inactive"} />
                  </td>
                  {manage && (
                    <td className="px-4 py-2 text-right" onClick={(e) => e.stopPropagation()}>
                      <Button
                        size="sm"
                        variant="ghost"
                        onClick={() => void act(() => apiRequest(`/hrms/automation/rules/${seg(x.id)}`, { method: "PATCH", body: { isActive: !x.isActive } }))}
                      >
                        {x.isActive ? "Deactivate" : "Activate"}
                      </Button>
                      <Button
                        size="icon"
                        variant="ghost"
                        aria-label={`Delete ${x.name}`}
                        onClick={async () => {
                          if (await askConfirm({ title: "Delete rule", text: `Delete "${x.name}"?`, confirmLabel: "Delete", destructive: true }))
                            await act(() => apiRequest(`/hrms/automation/rules/${seg(x.id)}`, { method: "DELETE" }));
                        }}
                      >
                        <Trash2 size={14} />
                      </Button>
                    </td>
                  )}
                </tr>
                {open === x.id && <Runs ruleId={x.id} cols={cols} />}
              </Fragment>
            ))}
          </tbody>
        </table>
      )}
      {editing && (
        <RuleEditor
          onClose={(saved) => {
            setEditing(false);
            if (saved) void refresh();
          }}
        />
      )}
    </div>
  );
}

/** The hub's `automation` tab. */
export default function AutomationTab() {
  const allowed = usePermission("hrms.automation.view");
  return allowed ? <Rules /> : <HrNoAccess title="You don't have access to automation" text="Automation rules require the hrms.automation.view permission." />;
}

export function AutomationPage() {
  return (
    <HrPageFrame view="automation" title="Automation">
      <AutomationTab />
    </HrPageFrame>
  );
}

// "Create New Policy": the editor with its letterhead, the acknowledgement, the settings and the
// audience. Publishing remembers the created policy so a retry only repeats the steps that failed.
import { useMemo, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { queryKeys } from "@/api/query";
import { getOrganisations } from "@/api/orgs";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { getDepartments, getEmployees, hrKeys } from "../kit/api";
import { fullName } from "../kit/records";
import { useOrg } from "../kit/time-api";
import { assignPolicy, createPolicy, updatePolicyStatus } from "./api";
import { PolicyEditor, usePolicyEditor } from "./PolicyEditor";
import { formRefusal, NO_PROGRESS, savePolicy, type PublishProgress } from "./publish";
import type { Audience } from "./rules";

export const CATEGORY_SUGGESTIONS = ["Compliance", "Security", "HR", "People", "Finance", "IT", "Travel", "Operations"];
const FIELD = "h-9 w-full rounded-md border border-border bg-background px-2 text-sm";

/** The searchable list of active employees with "{n} selected". */
export function EmployeePicker({ value, onChange }: { value: string[]; onChange(ids: string[]): void }) {
  const org = useOrg();
  const staff = useQuery({ queryKey: hrKeys.employees(org, { status: "active" }), queryFn: () => getEmployees({ status: "active" }) });
  const [search, setSearch] = useState("");
  const q = search.trim().toLowerCase();
  const shown = (staff.data ?? []).filter((e) => !q || `${fullName(e)} ${e.workEmail ?? ""}`.toLowerCase().includes(q));
  return (
    <div className="space-y-1 text-sm" data-testid="employee-picker">
      <div className="flex items-center gap-2">
        <input className={FIELD} placeholder="Search employees" aria-label="Search employees" value={search} onChange={(e) => setSearch(e.target.value)} />
        <span className="whitespace-nowrap text-xs text-text-secondary">{value.length} selected</span>
      </div>
      <div className="max-h-40 overflow-auto rounded-md border border-border">
        {shown.length === 0 && <p className="p-2 text-text-secondary">No employees found.</p>}
        {shown.map((e) => (
          <label key={e.id} className="flex items-center gap-2 px-2 py-1 hover:bg-surface-muted">
            <input
              type="checkbox"
              checked={value.includes(e.id)}
              onChange={(ev) => onChange(ev.target.checked ? [...value, e.id] : value.filter((x) => x !== e.id))}
            />
            <span>{fullName(e)}</span>
            <span className="text-xs text-text-secondary">{e.workEmail}</span>
          </label>
        ))}
      </div>
    </div>
  );
}

export function PolicyForm({ categories, manage, onDone, onCancel }: { categories: string[]; manage: boolean; onDone(): void; onCancel(): void }) {
  const org = useOrg();
  const orgs = useQuery({ queryKey: queryKeys.organisations, queryFn: getOrganisations, staleTime: 60_000 });
  const departments = useQuery({ queryKey: hrKeys.departments(org), queryFn: getDepartments });
  const [title, setTitle] = useState("");
  const [body, setBody] = useState("");
  const [ack, setAck] = useState("");
  const [category, setCategory] = useState("");
  const [audience, setAudience] = useState<Audience>("all");
  const [departmentId, setDepartmentId] = useState("");
  const [effectiveDate, setEffectiveDate] = useState("");
  const [dueDate, setDueDate] = useState("");
  const [employeeIds, setEmployeeIds] = useState<string[]>([]);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState<PublishProgress>(NO_PROGRESS);
  const { editor, flush } = usePolicyEditor("", setBody);
  const o = orgs.data?.find((x) => x.id === org);
  const brand = o?.companyName || o?.name || "Corvanta";
  const suggestions = useMemo(() => [...new Set([...categories, ...CATEGORY_SUGGESTIONS])], [categories]);

  const save = async (publish: boolean) => {
    setError("");
    const refused = formRefusal({ title, category, dueDate, audience, departmentId, employeeIds, manage }, publish);
    if (refused) return setError(refused);
    const content = flush();
    if (!content.trim()) return setError("Policy content is required");
    setBusy(true);
    try {
      await savePolicy(
        {
          title: title.trim(),
          category: category.trim() || "General",
          audience,
          departmentId: audience === "department" ? departmentId : null,
          body: content,
          acknowledgementText: ack.trim() || null,
          effectiveDate: effectiveDate || null,
          signatureDueDate: dueDate || null,
        },
        employeeIds,
        publish,
        progress,
        { create: createPolicy, assign: assignPolicy, publish: (id, due) => updatePolicyStatus(id, "published", due) },
        setProgress,
      );
      toast.success(publish ? "Policy published and assigned." : "Draft saved.");
      onDone();
    } catch (e) {
      setError(errorMessage(e, "Couldn't save the policy."));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="space-y-4 text-text" data-testid="policy-form">
      <div>
        <h2 className="text-lg font-semibold">Create New Policy</h2>
        <p className="text-sm text-text-secondary">Write, format and publish a company policy for employees to read, acknowledge and electronically sign.</p>
      </div>
      {error && (
        <p role="alert" className="text-sm text-error-text">
          {error}
        </p>
      )}
      <div className="grid gap-4 xl:grid-cols-[minmax(0,1fr)_20rem]">
        <div className="min-w-0 space-y-3">
          <label className="block space-y-1 text-sm">
            <span className="font-medium">Policy Title *</span>
            <input
              className={FIELD}
              placeholder="e.g. Code of Conduct and Ethics Policy"
              value={title}
              onChange={(e) => setTitle(e.target.value)}
              disabled={!!progress.policyId}
            />
          </label>
          <div className="space-y-1 text-sm">
            <span className="font-medium">Policy Content *</span>
            <PolicyEditor editor={editor} body={body} letterhead={{ brand, logoUrl: null, title, effectiveDate }} />
          </div>
          <label className="block space-y-1 text-sm">
            <span className="font-medium">Employee Acknowledgement</span>
            <textarea
              className="w-full rounded-md border border-border bg-background p-2 text-sm"
              rows={2}
              value={ack}
              onChange={(e) => setAck(e.target.value)}
            />
            <span className="text-xs text-text-secondary">
              Custom statement employees must agree to when acknowledging this policy. It is also printed on the signed PDF. Leave blank for the default text.
            </span>
          </label>
        </div>
        <aside className="space-y-3 rounded-lg border border-border bg-surface p-4 text-sm">
          <h3 className="font-semibold">Policy Settings</h3>
          <label className="block space-y-1">
            <span>Category *</span>
            <input className={FIELD} list="policy-categories" aria-label="Category" value={category} onChange={(e) => setCategory(e.target.value)} />
            <datalist id="policy-categories">
              {suggestions.map((c) => (
                <option key={c} value={c} />
              ))}
            </datalist>
          </label>
          <label className="block space-y-1">
            <span>Audience *</span>
            <select className={FIELD} aria-label="Audience" value={audience} onChange={(e) => setAudience(e.target.value as Audience)}>
              <option value="all">All Employees</option>
              <option value="department">Department</option>
              <option value="assigned">Selected employees</option>
            </select>
          </label>
          {audience === "department" && (
            <label className="block space-y-1">
              <span>Department *</span>
              <select className={FIELD} aria-label="Department" value={departmentId} onChange={(e) => setDepartmentId(e.target.value)}>
                <option value="">Choose a department</option>
                {(departments.data ?? []).map((d) => (
                  <option key={d.id} value={d.id}>
                    {d.name}
                  </option>
                ))}
              </select>
            </label>
          )}
          <div>Version: v1.0</div>
          <label className="block space-y-1">
            <span>Effective Date</span>
            <input type="date" className={FIELD} aria-label="Effective Date" value={effectiveDate} onChange={(e) => setEffectiveDate(e.target.value)} />
          </label>
          <label className="block space-y-1">
            <span>Signature Due Date *</span>
            <input type="date" className={FIELD} aria-label="Signature Due Date" value={dueDate} onChange={(e) => setDueDate(e.target.value)} />
            <span className="text-xs text-text-secondary">Employees must review, acknowledge and electronically sign by this date.</span>
          </label>
          {audience === "assigned" && (
            <div className="space-y-1">
              <span>Assign employees *</span>
              <EmployeePicker value={employeeIds} onChange={setEmployeeIds} />
            </div>
          )}
          <h3 className="pt-2 font-semibold">Reminder Settings</h3>
          <label className="flex items-start gap-2">
            <input type="checkbox" checked readOnly disabled />
            <span>
              Notify employees when the policy is assigned
              <span className="block text-xs text-text-secondary">Employees are notified once when assigned; HR can send follow-up reminders anytime.</span>
            </span>
          </label>
          <p className="text-xs text-text-secondary">
            This policy will be visible to all assigned employees in Company Policy, where they can read, acknowledge and electronically sign.
          </p>
        </aside>
      </div>
      <div className="flex justify-end gap-2">
        <Button variant="ghost" onClick={onCancel} disabled={busy}>
          Cancel
        </Button>
        <Button variant="secondary" onClick={() => void save(false)} disabled={busy}>
          Save as Draft
        </Button>
        <Button onClick={() => void save(true)} disabled={busy}>
          Publish &amp; Assign
        </Button>
      </div>
    </div>
  );
}

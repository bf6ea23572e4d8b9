// Workforce plans: the plan cards, and a plan's detail with its summary of planned against actual
// headcount, its positions and budgets, and the activate / close moves.
import { useState, type ReactNode } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { ArrowLeft, Pencil, Plus, Trash2 } from "lucide-react";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { HrError, HrPageFrame, StatusBadge } from "../kit/ui";
import { budgetBody, positionBody, summaryColumns, thousands, varianceText, type SummaryRow } from "./rules";

interface Position {
  id: string;
  title: string;
  department?: { name: string } | null;
  headcount: number;
  filled: number;
  status: string;
  salaryBandMin: number | null;
  salaryBandMax: number | null;
}
interface Budget {
  id: string;
  label: string;
  department?: { name: string } | null;
  plannedHeadcount: number;
  salaryBudget: number;
  currency: string;
}
interface Plan {
  id: string;
  name: string;
  fiscalYear: string | null;
  startDate: string;
  endDate: string;
  status: string;
  _count: { positions: number; budgets: number };
  positions?: Position[];
  budgets?: Budget[];
}

const seg = encodeURIComponent;
const messageOf = (e: unknown, fallback: string) => (e instanceof Error && e.message ? e.message : fallback);

function FormDialog({
  title,
  description,
  fields,
  submit,
  onClose,
  initial,
  required,
}: {
  title: string;
  description: string;
  fields: Array<{ key: string; label: string; type?: string; placeholder?: string }>;
  initial: Record<string, string>;
  required: string[];
  submit(values: Record<string, string>): Promise<unknown>;
  onClose(saved: boolean): void;
}) {
  const [values, setValues] = useState(initial);
  const [busy, setBusy] = useState(false);
  const ready = required.every((k) => (values[k] ?? "").trim());
  return (
    <Dialog open onOpenChange={(o) => !o && !busy && onClose(false)} title={title} description={description}>
      <form
        className="flex flex-col gap-3"
        onSubmit={async (e) => {
          e.preventDefault();
          setBusy(true);
          try {
            await submit(values);
            onClose(true);
          } catch (err) {
            toast.error(messageOf(err, "Couldn't save."));
            setBusy(false);
          }
        }}
      >
        {fields.map((f) => (
          <label key={f.key} className="flex flex-col gap-1 text-sm">
            <span>{required.includes(f.key) ? `${f.label} *` : f.label}</span>
            <Input
              type={f.type ?? "text"}
              placeholder={f.placeholder}
              value={values[f.key] ?? ""}
              onChange={(e) => setValues((v) => ({ ...v, [f.key]: e.target.value }))}
            />
          </label>
        ))}
        <div className="mt-2 flex justify-end gap-2">
          <Button type="button" variant="ghost" disabled={busy} onClick={() => onClose(false)}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy || !ready}>
            {title.startsWith("Edit") ? "Save" : "Create"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

function useRefresh() {
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  return () => qc.invalidateQueries({ queryKey: ["hrms", "workforce", orgKey(org)] });
}

function Section({ title, action, children }: { title: string; action?: ReactNode; children: ReactNode }) {
  return (
    <section className="rounded-lg border border-border" aria-label={title}>
      <div className="flex items-center justify-between border-b border-border px-4 py-2">
        <h3 className="font-medium">{title}</h3>
        {action}
      </div>
      {children}
    </section>
  );
}

function Table({ head, rows, empty }: { head: string[]; rows: ReactNode[][]; empty: string }) {
  return (
    <table className="w-full text-sm">
      <thead>
        <tr className="text-left text-text-muted">
          {head.map((h, i) => (
            <th key={i} className="px-4 py-2 font-medium">
              {h}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.length === 0 ? (
          <tr>
            <td colSpan={head.length} className="px-4 py-6 text-center text-text-muted">
              {empty}
            </td>
          </tr>
        ) : (
          rows.map((r, i) => (
            <tr key={i} className="border-t border-border">
              {r.map((c, j) => (
                <td key={j} className="px-4 py-2">
                  {c}
                </td>
              ))}
            </tr>
          ))
        )}
      </tbody>
    </table>
  );
}

function PlanDetail({ id, onBack }: { id: string; onBack(): void }) {
  const org = useMainStore((s) => s.organisationId);
  const manage = usePermission("hrms.workforce.manage");
  const refresh = useRefresh();
  const plan = useQuery({ queryKey: ["hrms", "workforce", orgKey(org), "plan", id], queryFn: () => apiRequest<Plan>(`/hrms/workforce/plans/${seg(id)}`) });
  const summary = useQuery({
    queryKey: ["hrms", "workforce", orgKey(org), "summary", id],
    queryFn: () => apiRequest<{ departments: SummaryRow[] }>(`/hrms/workforce/plans/${seg(id)}/summary`),
  });
  const [dialog, setDialog] = useState<"position" | "budget" | Position | null>(null);
  if (plan.isPending) return <Spinner />;
  if (plan.isError) return <HrError error={plan.error} onRetry={() => void plan.refetch()} />;
  const p = plan.data;
  const act = async (call: () => Promise<unknown>, question?: string) => {
    if (question && !(await askConfirm({ title: "Delete", text: question, confirmLabel: "Delete", destructive: true }))) return;
    try {
      await call();
      await refresh();
    } catch (e) {
      toast.error(messageOf(e, "Couldn't save."));
    }
  };
  const setStatus = (status: string) => act(() => apiRequest(`/hrms/workforce/plans/${seg(p.id)}`, { method: "PATCH", body: { status } }));
  const rows = summary.data?.departments ?? [];
  const cols = summaryColumns(rows);
  const band = (x: Position) => (x.salaryBandMin === null && x.salaryBandMax === null ? "—" : `${thousands(x.salaryBandMin)} – ${thousands(x.salaryBandMax)}`);
  return (
    <div className="flex flex-col gap-4" data-testid="plan-detail">
      <div className="flex items-center gap-3">
        <Button size="icon" variant="ghost" aria-label="Back to plans" onClick={onBack}>
          <ArrowLeft size={16} />
        </Button>
        <div className="flex-1">
          <div className="flex items-center gap-2">
            <h2 className="text-lg font-semibold">{p.name}</h2>
            <StatusBadge status={p.status} />
          </div>
          <p className="text-sm text-text-muted">
            {p.fiscalYear ? `${p.fiscalYear} · ` : ""}
            {p.startDate} → {p.endDate}
          </p>
        </div>
        {manage && p.status === "draft" && <Button onClick={() => void setStatus("active")}>Activate plan</Button>}
        {manage && p.status === "active" && (
          <Button variant="secondary" onClick={() => void setStatus("closed")}>
            Close plan
          </Button>
        )}
      </div>
      <Section title="Planned vs actual headcount">
        {summary.isPending ? (
          <Spinner />
        ) : (
          <div data-testid="plan-summary">
            <Table
              head={cols}
              empty="Add positions or budgets to see the forecast."
              rows={rows.map((r) => {
                const v = varianceText(r.headcountVariance);
                const cells: ReactNode[] = [
                  r.departmentName,
                  r.plannedHeadcount,
                  r.actualHeadcount,
                  r.openPositions,
                  <span key="v" className={v.warning ? "text-amber-700 dark:text-amber-400" : ""}>
                    {v.text}
                  </span>,
                ];
                if (cols.length > 5) cells.push(thousands(r.salaryBudget), thousands(r.actualSalaryCost));
                return cells;
              })}
            />
          </div>
        )}
      </Section>
      <Section
        title="Planned positions"
        action={
          manage && (
            <Button size="sm" onClick={() => setDialog("position")}>
              <Plus size={14} /> New position
            </Button>
          )
        }
      >
        <Table
          head={["Title", "Department", "Headcount", "Filled", "Status", "Salary band", ""]}
          empty="No positions planned"
          rows={(p.positions ?? []).map((x) => [
            x.title,
            x.department?.name ?? "—",
            x.headcount,
            x.filled,
            <StatusBadge key="s" status={x.status} />,
            band(x),
            manage ? (
              <span key="a" className="flex justify-end">
                <Button size="icon" variant="ghost" aria-label={`Edit ${x.title}`} onClick={() => setDialog(x)}>
                  <Pencil size={14} />
                </Button>
                <Button
                  size="icon"
                  variant="ghost"
                  aria-label={`Delete ${x.title}`}
                  onClick={() => void act(() => apiRequest(`/hrms/workforce/positions/${seg(x.id)}`, { method: "DELETE" }), `Delete position "${x.title}"?`)}
                >
                  <Trash2 size={14} />
                </Button>
              </span>
            ) : null,
          ])}
        />
      </Section>
      <Section
        title="Headcount budgets"
        action={
          manage && (
            <Button size="sm" onClick={() => setDialog("budget")}>
              <Plus size={14} /> New budget
            </Button>
          )
        }
      >
        <Table
          head={["Label", "Department", "Planned", "Salary budget", ""]}
          empty="No budgets defined for this plan."
          rows={(p.budgets ?? []).map((x) => [
            x.label,
            x.department?.name ?? "—",
            x.plannedHeadcount,
            `${thousands(x.salaryBudget)} ${x.currency}`,
            manage ? (
              <Button
                key="d"
                size="icon"
                variant="ghost"
                aria-label={`Delete ${x.label}`}
                onClick={() => void act(() => apiRequest(`/hrms/workforce/budgets/${seg(x.id)}`, { method: "DELETE" }), `Delete budget "${x.label}"?`)}
              >
                <Trash2 size={14} />
              </Button>
            ) : null,
          ])}
        />
      </Section>
      {dialog === "budget" && (
        <FormDialog
          title="New headcount budget"
          description="Department-level headcount and salary budgets."
          fields={[
            { key: "label", label: "Label", placeholder: "e.g. FY27 Engineering" },
            { key: "planned", label: "Planned headcount", type: "number" },
            { key: "budget", label: "Salary budget", type: "number" },
          ]}
          initial={{ label: "", planned: "0", budget: "" }}
          required={["label"]}
          submit={(v) =>
            apiRequest(`/hrms/workforce/plans/${seg(p.id)}/budgets`, {
              method: "POST",
              body: budgetBody({ label: v.label, planned: v.planned, budget: v.budget }),
            })
          }
          onClose={(saved) => {
            setDialog(null);
            if (saved) void refresh();
          }}
        />
      )}
      {dialog && dialog !== "budget" && (
        <FormDialog
          title={dialog === "position" ? "New position" : "Edit position"}
          description="Planned openings roll up into the headcount forecast."
          fields={[
            { key: "title", label: "Title" },
            { key: "headcount", label: "Headcount", type: "number" },
            { key: "min", label: "Salary band min", type: "number" },
            { key: "max", label: "Salary band max", type: "number" },
          ]}
          initial={
            dialog === "position"
              ? { title: "", headcount: "1", min: "", max: "" }
              : {
                  title: dialog.title,
                  headcount: String(dialog.headcount),
                  min: dialog.salaryBandMin?.toString() ?? "",
                  max: dialog.salaryBandMax?.toString() ?? "",
                }
          }
          required={["title"]}
          submit={(v) => {
            const body = positionBody({ title: v.title, headcount: v.headcount, min: v.min, max: v.max });
            return dialog === "position"
              ? apiRequest(`/hrms/workforce/plans/${seg(p.id)}/positions`, { method: "POST", body })
              : apiRequest(`/hrms/workforce/positions/${seg(dialog.id)}`, { method: "PATCH", body });
          }}
          onClose={(saved) => {
            setDialog(null);
            if (saved) void refresh();
          }}
        />
      )}
    </div>
  );
}

function Plans() {
  const org = useMainStore((s) => s.organisationId);
  const manage = usePermission("hrms.workforce.manage");
  const refresh = useRefresh();
  const plans = useQuery({ queryKey: ["hrms", "workforce", orgKey(org), "plans"], queryFn: () => apiRequest<Plan[]>("/hrms/workforce/plans") });
  const [open, setOpen] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  if (open) return <PlanDetail id={open} onBack={() => setOpen(null)} />;
  if (plans.isPending) return <Spinner />;
  if (plans.isError) return <HrError error={plans.error} onRetry={() => void plans.refetch()} />;
  async function remove(p: Plan) {
    if (!(await askConfirm({ title: "Delete plan", text: `Delete plan "${p.name}"?`, confirmLabel: "Delete", destructive: true }))) return;
    try {
      await apiRequest(`/hrms/workforce/plans/${seg(p.id)}`, { method: "DELETE" });
      await refresh();
    } catch (e) {
      toast.error(messageOf(e, "Couldn't delete the plan."));
    }
  }
  return (
    <div className="flex flex-col gap-3" data-testid="workforce">
      <div className="flex items-center justify-between">
        <h3 className="font-medium">Workforce plans</h3>
        {manage && (
          <Button onClick={() => setCreating(true)}>
            <Plus size={14} /> New plan
          </Button>
        )}
      </div>
      {plans.data.length === 0 ? (
        <div className="py-10 text-center">
          <p className="font-medium">No workforce plans</p>
          <p className="text-sm text-text-muted">Create a plan to forecast headcount and salary budgets.</p>
        </div>
      ) : (
        <div className="grid gap-3 sm:grid-cols-2 xl:grid-cols-3">
          {plans.data.map((p) => (
            <div key={p.id} className="flex items-start gap-2 rounded-lg border border-border bg-surface p-4" data-testid="plan-card">
              <button type="button" className="flex-1 text-left" onClick={() => setOpen(p.id)}>
                <div className="flex items-center gap-2">
                  <span className="font-medium">{p.name}</span>
                  <StatusBadge status={p.status} />
                </div>
                <div className="text-sm text-text-muted">
                  {p.fiscalYear ? `${p.fiscalYear} · ` : ""}
                  {p.startDate} → {p.endDate}
                </div>
                <div className="text-sm text-text-muted">{`${p._count.positions} positions · ${p._count.budgets} budgets`}</div>
              </button>
              {manage && p.status === "draft" && (
                <Button size="icon" variant="ghost" aria-label={`Delete ${p.name}`} onClick={() => void remove(p)}>
                  <Trash2 size={14} />
                </Button>
              )}
            </div>
          ))}
        </div>
      )}
      {creating && (
        <FormDialog
          title="New workforce plan"
          description="Plan headcount and salary budgets across departments for a period."
          fields={[
            { key: "name", label: "Name", placeholder: "e.g. FY27 hiring plan" },
            { key: "fiscalYear", label: "Fiscal year", placeholder: "e.g. FY27" },
            { key: "startDate", label: "Start date", type: "date" },
            { key: "endDate", label: "End date", type: "date" },
          ]}
          initial={{ name: "", fiscalYear: "", startDate: "", endDate: "" }}
          required={["name", "startDate", "endDate"]}
          submit={(v) =>
            apiRequest("/hrms/workforce/plans", {
              method: "POST",
              body: { name: v.name.trim(), ...(v.fiscalYear.trim() ? { fiscalYear: v.fiscalYear.trim() } : {}), startDate: v.startDate, endDate: v.endDate },
            })
          }
          onClose={(saved) => {
            setCreating(false);
            if (saved) void refresh();
          }}
        />
      )}
    </div>
  );
}

/** The hub's `workforce` tab. */
export default function WorkforceTab() {
  return <Plans />;
}

export function WorkforcePage() {
  return (
    <HrPageFrame view="workforce" title="Workforce">
      <Plans />
    </HrPageFrame>
  );
}

// The hub's "Onboarding": status filter, the instances with their progress, a row expanding to its
// checklist, the templates table, and the manager's actions ("Import CSV" is filled by the import
// module through the kit's slot and stays hidden until then).
import { Fragment, useState } from "react";
import { errorMessage } from "@/api/errors";
import { usePermission } from "@/shell/member-context";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { formatDate } from "@/ui/dates";
import { Spinner } from "@/ui/misc";
import { ImportSlot } from "../kit/import-slot";
import { cancelOnboardingInstance, setOnboardingTaskStatus, useLifecycleRefresh, useOnboarding } from "../kit/lifecycle";
import { HrError, StatusBadge } from "../kit/ui";
import { canConvert, ConvertDialog, StartDialog, TemplateEditor, TemplateList } from "./parts";
import { displayName, onboardingProgress, type OnboardingInstance, type OnboardingTemplate } from "./rules";

const FILTERS: Array<[string, string]> = [
  ["", "All statuses"],
  ["pending", "Pending"],
  ["in_progress", "In progress"],
  ["completed", "Completed"],
  ["cancelled", "Cancelled"],
];

export function useOnboardingCall() {
  const refresh = useLifecycleRefresh();
  return async (call: () => Promise<unknown>, change: "onboarding" | "onboarding-start" = "onboarding-start") => {
    try {
      await call();
      await refresh(change);
      return true;
    } catch (e) {
      toast.error(errorMessage(e));
      return false;
    }
  };
}

export async function cancelOnboarding(x: OnboardingInstance, text: string, run: ReturnType<typeof useOnboardingCall>) {
  if (await askConfirm({ title: "Cancel onboarding", text, confirmLabel: "Cancel onboarding", destructive: true }))
    await run(() => cancelOnboardingInstance(x.id), "onboarding");
}

export function Checklist({ x, manage, onConvert }: { x: OnboardingInstance; manage: boolean; onConvert: () => void }) {
  const run = useOnboardingCall();
  const p = onboardingProgress(x);
  return (
    <div className="space-y-2 p-3" data-testid="onboarding-checklist">
      <div className="flex flex-wrap items-center justify-between gap-2 text-sm">
        <span>{`${p.done}/${p.total} tasks · ${p.pct}%`}</span>
        {manage ? (
          <span className="flex gap-2">
            {canConvert(x) ? (
              <Button size="sm" onClick={onConvert}>
                Convert to employee
              </Button>
            ) : null}
            {x.status !== "completed" && x.status !== "cancelled" ? (
              <Button size="sm" variant="secondary" onClick={() => void cancelOnboarding(x, "Cancel this onboarding?", run)}>
                Cancel onboarding
              </Button>
            ) : null}
          </span>
        ) : null}
      </div>
      <ul className="divide-y divide-border rounded-md border border-border">
        {x.tasks.map((t) => (
          <li key={t.id} className="flex items-center justify-between gap-2 px-3 py-1.5 text-sm" data-testid="onboarding-task">
            <span>
              {t.status === "completed" ? "✓ " : ""}
              <span className={t.status === "completed" ? "line-through text-text-muted" : ""}>{t.title}</span>
              {t.category ? <span className="ml-2 text-xs text-text-muted">{t.category}</span> : null}
              <span className="ml-2 text-xs text-text-muted">
                {t.completedAt ? formatDate(t.completedAt) : t.dueDate ? `due ${formatDate(t.dueDate)}` : ""}
              </span>
            </span>
            {manage && x.status !== "cancelled" ? (
              <Button
                size="sm"
                variant="ghost"
                onClick={() => void run(() => setOnboardingTaskStatus(x.id, t.id, t.status === "completed" ? "reopen" : "complete"))}
              >
                {t.status === "completed" ? "Reopen" : "Complete"}
              </Button>
            ) : null}
          </li>
        ))}
      </ul>
    </div>
  );
}

export default function OnboardingTab() {
  const view = usePermission("hrms.onboarding.view");
  const manage = usePermission("hrms.onboarding.manage");
  const canImport = usePermission("hrms.employee.create");
  const [status, setStatus] = useState("");
  const list = useOnboarding(status, view);
  const [expanded, setExpanded] = useState<string | null>(null);
  const [showTemplates, setShowTemplates] = useState(false);
  const [template, setTemplate] = useState<OnboardingTemplate | null | "new">(null);
  const [start, setStart] = useState(false);
  const [convert, setConvert] = useState<OnboardingInstance | null>(null);
  if (!view)
    return (
      <div className="py-10 text-center">
        <h2 className="text-base font-semibold">You don&apos;t have access to onboarding</h2>
        <p className="mt-1 text-sm text-text-muted">Onboarding requires the hrms.onboarding.view permission.</p>
      </div>
    );
  return (
    <div className="space-y-3">
      <div className="flex flex-wrap items-center gap-2">
        <select
          aria-label="Status"
          className="h-9 rounded-md border border-border bg-background px-2 text-sm"
          value={status}
          onChange={(e) => setStatus(e.target.value)}
        >
          {FILTERS.map(([v, l]) => (
            <option key={v} value={v}>
              {l}
            </option>
          ))}
        </select>
        <span className="ml-auto flex gap-2">
          {canImport ? <ImportSlot /> : null}
          {manage ? (
            <>
              <Button variant="secondary" onClick={() => setShowTemplates(!showTemplates)}>
                Templates
              </Button>
              <Button variant="secondary" onClick={() => setTemplate("new")}>
                New template
              </Button>
              <Button onClick={() => setStart(true)}>Start onboarding</Button>
            </>
          ) : null}
        </span>
      </div>
      {showTemplates ? <TemplateList manage={manage} onEdit={setTemplate} /> : null}
      {list.isPending ? (
        <Spinner />
      ) : list.isError ? (
        <HrError error={list.error} onRetry={() => void list.refetch()} />
      ) : !list.data.length ? (
        <div className="py-10 text-center">
          <h2 className="text-base font-semibold">No onboarding in progress</h2>
          <p className="mt-1 text-sm text-text-muted">Start an onboarding to generate a checklist for a new joiner.</p>
        </div>
      ) : (
        <table className="w-full text-sm" data-testid="onboarding-table">
          <thead>
            <tr className="border-b border-border text-left text-xs uppercase tracking-wide text-text-muted">
              {["Name", "Template", "Progress", "Status", "Start date"].map((h) => (
                <th key={h} className="px-3 py-2 font-medium">
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {list.data.map((x) => {
              const p = onboardingProgress(x);
              return (
                <Fragment key={x.id}>
                  <tr
                    data-testid="onboarding-row"
                    data-id={x.id}
                    className="cursor-pointer border-b border-border hover:bg-surface-elevated"
                    onClick={() => setExpanded(expanded === x.id ? null : x.id)}
                  >
                    <td className="px-3 py-2 font-medium">{displayName(x)}</td>
                    <td className="px-3 py-2">{x.template?.name ?? "Default"}</td>
                    <td className="px-3 py-2">
                      <span className="flex items-center gap-2">
                        <span className="h-1.5 w-24 overflow-hidden rounded-full bg-surface-elevated">
                          <span className="block h-full bg-primary" style={{ width: `${p.pct}%` }} />
                        </span>
                        <span className="tabular-nums">{`${p.done}/${p.total}`}</span>
                      </span>
                    </td>
                    <td className="px-3 py-2">
                      <StatusBadge status={x.status} />
                    </td>
                    <td className="px-3 py-2">{x.startDate ? formatDate(x.startDate) : "—"}</td>
                  </tr>
                  {expanded === x.id ? (
                    <tr>
                      <td colSpan={5}>
                        <Checklist x={x} manage={manage} onConvert={() => setConvert(x)} />
                      </td>
                    </tr>
                  ) : null}
                </Fragment>
              );
            })}
          </tbody>
        </table>
      )}
      {template ? <TemplateEditor template={template === "new" ? null : template} onClose={() => setTemplate(null)} /> : null}
      {start ? <StartDialog onClose={() => setStart(false)} /> : null}
      {convert ? <ConvertDialog x={convert} onClose={() => setConvert(null)} /> : null}
    </div>
  );
}

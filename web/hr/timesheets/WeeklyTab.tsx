// The hub tab "Timesheets": the weeks with their status filter, "Open week", manual lines while the
// owner may edit, "Submit", and "Approve" / "Reject" for holders of hrms.timesheet.manage (never on
// their own sheet: the service refuses a self-review).
import { useState } from "react";
import { useMutation, useQuery } from "@tanstack/react-query";
import { getMe } from "@/api/auth";
import { errorMessage } from "@/api/errors";
import { queryKeys } from "@/api/query";
import { getDisplayTimeZone } from "@/api/timezone";
import { usePermission } from "@/shell/member-context";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askNote } from "@/ui/confirm";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { EmptyState, Spinner } from "@/ui/misc";
import { useOrg } from "../kit/time-api";
import { HrError, StatusBadge } from "../kit/ui";
import {
  addTimesheetLine,
  getTimesheets,
  openTimesheetWeek,
  removeTimesheetLine,
  reviewTimesheet,
  sheetKeys,
  submitTimesheet,
  useSheetRefresh,
  type Timesheet,
} from "./api";
import { currentMonday, lineMinutes, rejectWithNote, sheetTotal } from "./mine";

const STATUSES: Array<[string, string]> = [
  ["", "All statuses"],
  ["draft", "Draft"],
  ["submitted", "Submitted"],
  ["approved", "Approved"],
  ["rejected", "Rejected"],
];
const NOTE = { title: "Reject", label: "Rejection note (optional)", confirmLabel: "Reject", destructive: true };

export default function WeeklyTab() {
  const org = useOrg();
  const [status, setStatus] = useState("");
  const [opening, setOpening] = useState(false);
  const sheets = useQuery({ queryKey: sheetKeys.sheets(org, status), queryFn: () => getTimesheets(status ? { status } : {}), staleTime: 30_000 });
  const list = sheets.data ?? [];
  return (
    <div className="space-y-4" data-testid="weekly-timesheets">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h3 className="text-base font-semibold">Timesheets ({list.length})</h3>
        <div className="flex gap-2">
          <select
            aria-label="Status"
            className="h-9 rounded-md border border-border bg-background px-2 text-sm"
            value={status}
            onChange={(e) => setStatus(e.target.value)}
          >
            {STATUSES.map(([v, l]) => (
              <option key={v} value={v}>
                {l}
              </option>
            ))}
          </select>
          <Button onClick={() => setOpening(true)}>Open week</Button>
        </div>
      </div>
      {sheets.isError ? (
        <HrError error={sheets.error} onRetry={() => void sheets.refetch()} />
      ) : sheets.isPending ? (
        <Spinner />
      ) : list.length === 0 ? (
        <EmptyState title="No timesheets" description="Open a week to record time — your project time entries are pulled in automatically when you submit." />
      ) : (
        <ul className="space-y-2">
          {list.map((s) => (
            <SheetRow key={s.id} sheet={s} />
          ))}
        </ul>
      )}
      {opening ? <OpenWeekDialog onClose={() => setOpening(false)} /> : null}
    </div>
  );
}

function SheetRow({ sheet }: { sheet: Timesheet }) {
  const me = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 }).data?.id ?? null;
  const mayReview = usePermission("hrms.timesheet.manage");
  const refresh = useSheetRefresh();
  const [open, setOpen] = useState(false);
  const owner = !!me && sheet.employee.userId === me;
  const editable = owner && (sheet.status === "draft" || sheet.status === "rejected");
  const act = useMutation({
    mutationFn: (fn: () => Promise<unknown>) => fn(),
    meta: { suppressErrorToast: true },
    onSuccess: () => refresh("sheet"),
    onError: (e) => toast.error(errorMessage(e, "Couldn't update the timesheet.")),
  });
  const name = `${sheet.employee.firstName ?? ""} ${sheet.employee.lastName ?? ""}`.trim();
  return (
    <li className="rounded-lg border border-border bg-surface" data-testid="timesheet-row" data-status={sheet.status}>
      <button
        type="button"
        className="flex w-full items-center justify-between gap-2 p-3 text-left text-sm"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        <span className="font-medium">{"Week of " + sheet.weekStart + " — " + name}</span>
        <span className="flex items-center gap-3">
          <span>{sheetTotal(sheet.totalMinutes)}</span>
          <StatusBadge status={sheet.status} />
        </span>
      </button>
      {open ? (
        <div className="space-y-3 border-t border-border p-3 text-sm">
          <div className="flex flex-wrap items-center justify-between gap-2">
            <span className="font-medium">{"Total " + sheetTotal(sheet.totalMinutes)}</span>
            <div className="flex gap-2">
              {editable ? (
                <Button size="sm" disabled={act.isPending} onClick={() => act.mutate(() => submitTimesheet(sheet.id))}>
                  Submit
                </Button>
              ) : null}
              {mayReview && !owner && sheet.status === "submitted" ? (
                <>
                  <Button size="sm" disabled={act.isPending} onClick={() => act.mutate(() => reviewTimesheet(sheet.id, "approved"))}>
                    Approve
                  </Button>
                  <Button
                    size="sm"
                    variant="ghost"
                    disabled={act.isPending}
                    onClick={() =>
                      void rejectWithNote(
                        () => askNote(NOTE),
                        (note) => act.mutateAsync(() => reviewTimesheet(sheet.id, "rejected", note)),
                      )
                    }
                  >
                    Reject
                  </Button>
                </>
              ) : null}
            </div>
          </div>
          {sheet.reviewNote ? <p className="text-text-secondary">{"Review note: " + sheet.reviewNote}</p> : null}
          {sheet.lines.length === 0 ? (
            <p className="text-text-muted">No lines yet — project time entries are pulled in on submit, or add manual lines below.</p>
          ) : (
            <ul className="divide-y divide-border" data-testid="timesheet-lines">
              {sheet.lines.map((l) => (
                <li key={l.id} className="flex items-center gap-3 py-1.5" data-testid="timesheet-line">
                  <span className="w-24 text-text-muted">{l.date}</span>
                  <span className="flex-1">{l.label || "Work"}</span>
                  {l.billable ? <span className="rounded-full bg-badge-success px-2 text-xs text-white">billable</span> : null}
                  <span className="rounded-full bg-surface-elevated px-2 text-xs">{l.source}</span>
                  <span className="w-16 text-right">{sheetTotal(l.minutes)}</span>
                  {editable && l.source === "manual" ? (
                    <Button
                      size="sm"
                      variant="ghost"
                      aria-label={`Remove ${l.label || "Work"}`}
                      disabled={act.isPending}
                      onClick={() => act.mutate(() => removeTimesheetLine(sheet.id, l.id))}
                    >
                      ×
                    </Button>
                  ) : null}
                </li>
              ))}
            </ul>
          )}
          {editable ? <AddLine sheet={sheet} /> : null}
        </div>
      ) : null}
    </li>
  );
}

function AddLine({ sheet }: { sheet: Timesheet }) {
  const refresh = useSheetRefresh();
  const [f, setF] = useState({ date: sheet.weekStart, hours: "", label: "" });
  const minutes = lineMinutes(f.hours);
  const add = useMutation({
    mutationFn: () => addTimesheetLine(sheet.id, { date: f.date, minutes: minutes!, ...(f.label.trim() ? { label: f.label.trim() } : {}) }),
    meta: { suppressErrorToast: true },
    onSuccess: () => {
      setF({ ...f, hours: "", label: "" });
      void refresh("sheet");
    },
  });
  return (
    <form
      className="flex flex-wrap items-end gap-2"
      onSubmit={(e) => {
        e.preventDefault();
        if (minutes !== null) add.mutate();
      }}
    >
      <label className="flex flex-col gap-1">
        <span className="text-xs font-medium">Date</span>
        <Input type="date" aria-label="Date" value={f.date} onChange={(e) => setF({ ...f, date: e.target.value })} />
      </label>
      <label className="flex flex-col gap-1">
        <span className="text-xs font-medium">Hours</span>
        <Input
          type="number"
          aria-label="Hours"
          step={0.5}
          // The browser counts steps from the minimum: 0.25 would refuse whole and half hours.
          // The quarter-hour floor is lineMinutes'.
          min={0}
          className="w-24!"
          value={f.hours}
          onChange={(e) => setF({ ...f, hours: e.target.value })}
        />
      </label>
      <label className="flex flex-1 flex-col gap-1">
        <span className="text-xs font-medium">Label</span>
        <Input aria-label="Label" placeholder="What did you work on?" value={f.label} onChange={(e) => setF({ ...f, label: e.target.value })} />
      </label>
      <Button type="submit" size="sm" disabled={add.isPending || minutes === null}>
        Add
      </Button>
      {add.isError ? <ActionError text={errorMessage(add.error, "Couldn't add the line.")} /> : null}
    </form>
  );
}

function OpenWeekDialog({ onClose }: { onClose(): void }) {
  const refresh = useSheetRefresh();
  const [week, setWeek] = useState(() => currentMonday(new Date(), getDisplayTimeZone()));
  const action = useDialogAction(true, "Couldn't open the week.");
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title="Open a timesheet week"
      description="Pick the Monday the week starts on. You can edit until you submit."
    >
      <form
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          void action.run(async () => {
            await openTimesheetWeek(week);
            await refresh("sheet");
            onClose();
          });
        }}
      >
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Week starting *</span>
          <Input type="date" aria-label="Week starting *" value={week} onChange={(e) => setWeek(e.target.value)} />
        </label>
        <ActionError text={action.error} />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={!week || action.busy}>
            Open week
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

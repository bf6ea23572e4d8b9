// The shift dialog (new or edit) and the assign dialog. A failed save keeps the dialog open with the
// service's message.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { getDisplayTimeZone, dayOf } from "@/api/timezone";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { getEmployees, hrKeys, STALE_MS } from "../kit/api";
import { fullName } from "../kit/records";
import { Choice } from "../kit/ui";
import { useOrg } from "../kit/time-api";
import { assignShift, createShift, updateShift } from "./api";
import { canSaveShift, emptyShiftForm, formOfShift, SHORT_DAYS, shiftBody, toggleDay, type Shift, type ShiftForm } from "./rules";

function Field({
  label,
  value,
  onChange,
  type = "text",
  placeholder,
}: {
  label: string;
  value: string;
  onChange(v: string): void;
  type?: string;
  placeholder?: string;
}) {
  return (
    <label className="flex flex-col gap-1 text-sm">
      <span className="font-medium">{label}</span>
      <Input type={type} value={value} placeholder={placeholder} onChange={(e) => onChange(e.target.value)} />
    </label>
  );
}

export function ShiftDialog({ shift, onClose }: { shift: Shift | null; onClose(saved: boolean): void }) {
  const [f, setF] = useState<ShiftForm>(() => (shift ? formOfShift(shift) : emptyShiftForm()));
  const { busy, error, run } = useDialogAction(true, "Couldn't save the shift.");
  const set = (patch: Partial<ShiftForm>) => setF((x) => ({ ...x, ...patch }));
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && !busy && onClose(false)}
      title={shift ? "Edit shift" : "New shift"}
      description="Work schedule used for late arrival and leave working-day calculations."
    >
      <form
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          void run(async () => {
            if (shift) await updateShift(shift.id, shiftBody(f));
            else await createShift(shiftBody(f));
            onClose(true);
          });
        }}
      >
        <div className="grid grid-cols-2 gap-3">
          <Field label="Name *" value={f.name} placeholder="General shift" onChange={(name) => set({ name })} />
          <Field label="Code" value={f.code} onChange={(code) => set({ code })} />
          <Field label="Start *" type="time" value={f.startTime} onChange={(startTime) => set({ startTime })} />
          <Field label="End *" type="time" value={f.endTime} onChange={(endTime) => set({ endTime })} />
          <Field label="Grace (min)" type="number" value={f.graceMinutes} onChange={(graceMinutes) => set({ graceMinutes })} />
          <Field label="Break (min)" type="number" value={f.breakMinutes} onChange={(breakMinutes) => set({ breakMinutes })} />
        </div>
        <fieldset className="flex flex-col gap-1 text-sm">
          <legend className="mb-1 font-medium">Weekly off</legend>
          <div className="flex flex-wrap gap-1">
            {SHORT_DAYS.map((d, i) => {
              const on = f.weeklyOff.includes(i);
              return (
                <button
                  key={d}
                  type="button"
                  aria-pressed={on}
                  onClick={() => set({ weeklyOff: toggleDay(f.weeklyOff, i) })}
                  className={`rounded-md border px-2 py-1 text-xs ${on ? "border-primary bg-primary text-white" : "border-border text-text-secondary"}`}
                >
                  {d}
                </button>
              );
            })}
          </div>
        </fieldset>
        <ActionError text={error} />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="ghost" disabled={busy} onClick={() => onClose(false)}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy || !canSaveShift(f)}>
            {shift ? "Save" : "Create"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

export function AssignDialog({ shift, onClose }: { shift: Shift; onClose(saved: boolean): void }) {
  const org = useOrg();
  const employees = useQuery({ queryKey: hrKeys.employees(org), queryFn: () => getEmployees(), staleTime: STALE_MS.employees });
  const [employeeId, setEmployeeId] = useState("");
  const [from, setFrom] = useState(() => dayOf(new Date(), getDisplayTimeZone()) ?? "");
  const [to, setTo] = useState("");
  const { busy, error, run } = useDialogAction(true, "Couldn't assign the shift.");
  const people = (employees.data ?? []).filter((e) => e.status !== "terminated");
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && !busy && onClose(false)}
      title={`Assign ${shift.name}`}
      description="The employee's attendance will be checked against this schedule."
    >
      <form
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          void run(async () => {
            await assignShift(shift.id, { employeeId, effectiveFrom: from, ...(to ? { effectiveTo: to } : {}) });
            onClose(true);
          });
        }}
      >
        <Choice
          label="Employee *"
          value={employeeId}
          onChange={setEmployeeId}
          options={[["", "Select employee…"], ...people.map((e) => [e.id, fullName(e)] as const)]}
        />
        <div className="grid grid-cols-2 gap-3">
          <Field label="Effective from *" type="date" value={from} onChange={setFrom} />
          <Field label="Effective to" type="date" value={to} onChange={setTo} />
        </div>
        <ActionError text={error} />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="ghost" disabled={busy} onClick={() => onClose(false)}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy || !employeeId || !from}>
            Assign
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

// "New job requisition": the draft's fields, sent as the service reads them (ids or null, numbers or
// null, the reason left out when blank).
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { getDepartments, getDesignations, getEmployees, hrKeys, STALE_MS } from "../kit/api";
import { designationTitle, fullName } from "../kit/records";
import { Choice } from "../kit/ui";
import { apiRequest } from "@/api/client";
import { createRequisition, reqKeys } from "./api";
import { EMPLOYMENT_TYPES, requisitionBody, type RequisitionDraft } from "./rules";

const BLANK: RequisitionDraft = {
  title: "",
  departmentId: "",
  designationId: "",
  locationId: "",
  hiringManagerEmployeeId: "",
  headcount: "1",
  employmentType: "full_time",
  salaryBandMin: "",
  salaryBandMax: "",
  targetStartDate: "",
  reason: "",
};

function Text({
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
      <Input type={type} value={value} placeholder={placeholder} min={type === "number" ? 0 : undefined} onChange={(e) => onChange(e.target.value)} />
    </label>
  );
}

export function NewRequisitionDialog({ onClose }: { onClose(created: boolean): void }) {
  const org = useMainStore((s) => s.organisationId);
  const staff = usePermission("hrms.employee.view");
  const [d, setD] = useState<RequisitionDraft>(BLANK);
  const { busy, error, run } = useDialogAction(true, "Couldn't create the requisition.");
  const departments = useQuery({ queryKey: hrKeys.departments(org), queryFn: getDepartments, staleTime: STALE_MS.catalogues });
  const designations = useQuery({ queryKey: hrKeys.designations(org), queryFn: getDesignations, staleTime: STALE_MS.catalogues });
  const locations = useQuery({
    queryKey: reqKeys.locations(org),
    queryFn: () => apiRequest<Array<{ id: string; name: string }>>("/hrms/locations"),
    staleTime: 60_000,
  });
  const employees = useQuery({ queryKey: hrKeys.employees(org), queryFn: () => getEmployees(), staleTime: STALE_MS.employees, enabled: staff });
  const none: [string, string] = ["", "None"];
  const set = (patch: Partial<RequisitionDraft>) => setD((x) => ({ ...x, ...patch }));
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && !busy && onClose(false)}
      title="New job requisition"
      description="Request approval to hire. Approval posts the opening to the interview pipeline."
      className="w-[min(92vw,40rem)]"
    >
      <form
        className="flex max-h-[70vh] flex-col gap-3 overflow-auto pr-1"
        onSubmit={(e) => {
          e.preventDefault();
          void run(async () => {
            await createRequisition(requisitionBody(d));
            onClose(true);
          });
        }}
      >
        <Text label="Title *" value={d.title} placeholder="e.g. Senior Backend Engineer" onChange={(title) => set({ title })} />
        <div className="grid grid-cols-2 gap-3">
          <Choice
            label="Department"
            value={d.departmentId}
            onChange={(departmentId) => set({ departmentId })}
            options={[none, ...(departments.data ?? []).map((x) => [x.id, x.name] as const)]}
          />
          <Choice
            label="Designation"
            value={d.designationId}
            onChange={(designationId) => set({ designationId })}
            options={[none, ...(designations.data ?? []).map((x) => [x.id, designationTitle(x)] as const)]}
          />
          <Choice
            label="Location"
            value={d.locationId}
            onChange={(locationId) => set({ locationId })}
            options={[none, ...(locations.data ?? []).map((x) => [x.id, x.name] as const)]}
          />
          <Choice
            label="Hiring manager"
            value={d.hiringManagerEmployeeId}
            onChange={(hiringManagerEmployeeId) => set({ hiringManagerEmployeeId })}
            options={[none, ...(employees.data ?? []).map((x) => [x.id, fullName(x)] as const)]}
          />
          <Text label="Headcount" type="number" value={d.headcount} onChange={(headcount) => set({ headcount })} />
          <Choice label="Employment type" value={d.employmentType} onChange={(employmentType) => set({ employmentType })} options={EMPLOYMENT_TYPES} />
          <Text label="Salary band min" type="number" placeholder="e.g. 1800000" value={d.salaryBandMin} onChange={(salaryBandMin) => set({ salaryBandMin })} />
          <Text label="Salary band max" type="number" placeholder="e.g. 2800000" value={d.salaryBandMax} onChange={(salaryBandMax) => set({ salaryBandMax })} />
          <Text label="Target start date" type="date" value={d.targetStartDate} onChange={(targetStartDate) => set({ targetStartDate })} />
        </div>
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Business reason</span>
          <textarea
            className="min-h-16 rounded-md border border-border bg-background p-2 text-sm"
            placeholder="Backfill / growth / new role…"
            value={d.reason}
            onChange={(e) => set({ reason: e.target.value })}
          />
        </label>
        <ActionError text={error} />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="ghost" disabled={busy} onClick={() => onClose(false)}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy || !d.title.trim()}>
            Create draft
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

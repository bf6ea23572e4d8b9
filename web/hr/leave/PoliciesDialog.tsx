// "Leave Policies": the leave-type form and table (a used type is deactivated, not deleted) and the
// organisation's holidays.
import { useState } from "react";
import { useMutation, useQuery } from "@tanstack/react-query";
import { Pencil, Trash2 } from "lucide-react";
import { errorMessage } from "@/api/errors";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { formatDate } from "@/ui/dates";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import {
  createHoliday,
  createLeaveType,
  deleteHoliday,
  deleteLeaveType,
  getHolidays,
  getLeaveTypes,
  TIME_STALE_MS,
  timeKeys,
  updateHoliday,
  updateLeaveType,
  useOrg,
  useRefresh,
} from "../kit/time-api";
import { StatusBadge } from "../kit/ui";
import { CREDITING, deactivatedText, newTypeForm, tableQuota, typeBody, typeFormOf, type Holiday, type LeaveType, type TypeForm } from "./rules";

const select = "h-9 rounded-md border border-border bg-background px-2 text-sm";
const field = "flex flex-col gap-1 text-sm";

export function PoliciesDialog({ onClose }: { onClose(): void }) {
  const [tab, setTab] = useState<"types" | "holidays">("types");
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title="Leave Policies"
      description="Manage leave types and organisation holidays."
      className="w-[min(92vw,52rem)]"
    >
      <div role="tablist" className="mb-3 flex gap-1 border-b border-border">
        {(
          [
            ["types", "Leave Types"],
            ["holidays", "Holidays"],
          ] as const
        ).map(([id, label]) => (
          <button
            key={id}
            role="tab"
            type="button"
            aria-selected={tab === id}
            onClick={() => setTab(id)}
            className={`-mb-px border-b-2 px-3 py-2 text-sm ${tab === id ? "border-primary font-medium" : "border-transparent text-text-secondary"}`}
          >
            {label}
          </button>
        ))}
      </div>
      {tab === "types" ? <TypesTab /> : <HolidaysTab />}
    </Dialog>
  );
}

function TypesTab() {
  const org = useOrg();
  const refresh = useRefresh();
  const types = useQuery({ queryKey: timeKeys.types(org), queryFn: getLeaveTypes, staleTime: TIME_STALE_MS.types });
  const [form, setForm] = useState<TypeForm>(newTypeForm);
  const [editing, setEditing] = useState<LeaveType | null>(null);
  const set = (patch: Partial<TypeForm>) => setForm((f) => ({ ...f, ...patch }));
  const body = typeBody(form);
  const save = useMutation({
    mutationFn: () => (editing ? updateLeaveType(editing.id, body!) : createLeaveType(body!)),
    meta: { suppressErrorToast: true },
    onSuccess: () => {
      void refresh("leave-type");
      setEditing(null);
      setForm(newTypeForm());
    },
    onError: (e) => toast.error(errorMessage(e)),
  });
  const remove = useMutation({
    mutationFn: (t: LeaveType) => deleteLeaveType(t.id),
    meta: { suppressErrorToast: true },
    onSuccess: (reply, t) => {
      void refresh("leave-type");
      if (reply?.deactivated) toast.info(deactivatedText(t.name));
    },
    onError: () => toast.error("Failed to delete leave type."),
  });
  const list = types.data ?? [];
  return (
    <div className="space-y-4">
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        <label className={field}>
          <span className="font-medium">Name</span>
          <Input aria-label="Name" placeholder="e.g. Sick Leave" value={form.name} onChange={(e) => set({ name: e.target.value })} />
        </label>
        <label className={field}>
          <span className="font-medium">Code</span>
          <Input aria-label="Code" placeholder="e.g. SL" value={form.code} onChange={(e) => set({ code: e.target.value })} />
        </label>
        <label className={field}>
          <span className="font-medium">Quota</span>
          <Input type="number" aria-label="Quota" placeholder="Days" value={form.quota} onChange={(e) => set({ quota: e.target.value })} />
        </label>
        <label className={field}>
          <span className="font-medium">Period</span>
          <select aria-label="Period" className={select} value={form.period} onChange={(e) => set({ period: e.target.value as TypeForm["period"] })}>
            <option value="month">Per month</option>
            <option value="year">Per year</option>
          </select>
        </label>
        {form.period === "year" ? (
          <label className={field}>
            <span className="font-medium">Credited</span>
            <select aria-label="Credited" className={select} value={form.credited} onChange={(e) => set({ credited: e.target.value })}>
              {CREDITING.map(([k, l]) => (
                <option key={k} value={k}>
                  {l}
                </option>
              ))}
            </select>
          </label>
        ) : null}
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={form.isPaid} onChange={(e) => set({ isPaid: e.target.checked })} /> Paid
        </label>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={form.isActive} onChange={(e) => set({ isActive: e.target.checked })} /> Active
        </label>
        <div className="flex items-end gap-2">
          <Button disabled={!body || save.isPending} onClick={() => save.mutate()}>
            {editing ? "Update" : "Add"}
          </Button>
          {editing ? (
            <Button
              variant="ghost"
              onClick={() => {
                setEditing(null);
                setForm(newTypeForm());
              }}
            >
              Cancel
            </Button>
          ) : null}
        </div>
      </div>
      {list.length === 0 ? (
        <p className="text-sm text-text-muted">No leave types configured.</p>
      ) : (
        <div className="max-h-72 overflow-auto">
          <table className="w-full text-sm" data-testid="types-table">
            <thead className="text-left text-xs text-text-muted">
              <tr>
                {["Name", "Code", "Quota", "Paid", "Status", "Actions"].map((h) => (
                  <th key={h} className="px-2 py-1 font-medium">
                    {h}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {list.map((t) => (
                <tr key={t.id} className="border-t border-border" data-testid="type-row">
                  <td className="px-2 py-1">{t.name}</td>
                  <td className="px-2 py-1">{t.code}</td>
                  <td className="px-2 py-1">{tableQuota(t)}</td>
                  <td className="px-2 py-1">{t.isPaid ? "Yes" : "No"}</td>
                  <td className="px-2 py-1">
                    <StatusBadge status={t.isActive === false ? "Inactive" : "active"} />
                  </td>
                  <td className="whitespace-nowrap px-2 py-1">
                    <Button
                      size="icon"
                      variant="ghost"
                      aria-label={`Edit ${t.name}`}
                      onClick={() => {
                        setEditing(t);
                        setForm(typeFormOf(t));
                      }}
                    >
                      <Pencil size={14} />
                    </Button>
                    <Button size="icon" variant="ghost" aria-label={`Delete ${t.name}`} disabled={remove.isPending} onClick={() => remove.mutate(t)}>
                      <Trash2 size={14} />
                    </Button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}

function HolidaysTab() {
  const org = useOrg();
  const refresh = useRefresh();
  const holidays = useQuery({ queryKey: timeKeys.holidays(org), queryFn: getHolidays, staleTime: TIME_STALE_MS.holidays });
  const [form, setForm] = useState({ name: "", date: "", isRecurring: false });
  const [editing, setEditing] = useState<Holiday | null>(null);
  const save = useMutation({
    mutationFn: () => (editing ? updateHoliday(editing.id, { ...form, name: form.name.trim() }) : createHoliday({ ...form, name: form.name.trim() })),
    meta: { suppressErrorToast: true },
    onSuccess: () => {
      void refresh("holiday");
      setEditing(null);
      setForm({ name: "", date: "", isRecurring: false });
    },
    onError: (e) => toast.error(errorMessage(e)),
  });
  const remove = useMutation({
    mutationFn: (h: Holiday) => deleteHoliday(h.id),
    meta: { suppressErrorToast: true },
    onSuccess: () => refresh("holiday"),
    onError: (e) => toast.error(errorMessage(e)),
  });
  const list = holidays.data ?? [];
  return (
    <div className="space-y-4">
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        <label className={field}>
          <span className="font-medium">Name</span>
          <Input aria-label="Holiday name" placeholder="e.g. Diwali" value={form.name} onChange={(e) => setForm({ ...form, name: e.target.value })} />
        </label>
        <label className={field}>
          <span className="font-medium">Date</span>
          <Input type="date" aria-label="Date" value={form.date} onChange={(e) => setForm({ ...form, date: e.target.value })} />
        </label>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={form.isRecurring} onChange={(e) => setForm({ ...form, isRecurring: e.target.checked })} /> Recurring
        </label>
        <div className="flex items-end gap-2">
          <Button disabled={!form.name.trim() || !form.date || save.isPending} onClick={() => save.mutate()}>
            {editing ? "Update" : "Add"}
          </Button>
        </div>
      </div>
      {list.length === 0 ? (
        <p className="text-sm text-text-muted">No holidays configured.</p>
      ) : (
        <div className="max-h-72 overflow-auto">
          <table className="w-full text-sm" data-testid="holidays-table">
            <thead className="text-left text-xs text-text-muted">
              <tr>
                {["Name", "Date", "Recurring", "Actions"].map((h) => (
                  <th key={h} className="px-2 py-1 font-medium">
                    {h}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {list.map((h) => (
                <tr key={h.id} className="border-t border-border" data-testid="holiday-row">
                  <td className="px-2 py-1">{h.name}</td>
                  <td className="px-2 py-1">{formatDate(h.date.slice(0, 10))}</td>
                  <td className="px-2 py-1">{h.isRecurring ? "Yes" : "No"}</td>
                  <td className="whitespace-nowrap px-2 py-1">
                    <Button
                      size="icon"
                      variant="ghost"
                      aria-label={`Edit ${h.name}`}
                      onClick={() => {
                        setEditing(h);
                        setForm({ name: h.name, date: h.date.slice(0, 10), isRecurring: !!h.isRecurring });
                      }}
                    >
                      <Pencil size={14} />
                    </Button>
                    <Button size="icon" variant="ghost" aria-label={`Delete ${h.name}`} disabled={remove.isPending} onClick={() => remove.mutate(h)}>
                      <Trash2 size={14} />
                    </Button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}

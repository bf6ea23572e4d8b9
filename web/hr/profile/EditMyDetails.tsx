// "Edit my details": the self-service dialog of an employee viewing his own record.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { refreshAfter } from "../kit/api";
import { GENDER_CHOICES } from "../kit/form";
import type { EditMyDetailsProps } from "../kit/profile-slots";
import { Choice } from "../kit/ui";
import { myDetailsBody, MY_DETAILS_KEYS, type Values } from "./account";
import { updateMyEmployee } from "./api";

const LABELS: Record<(typeof MY_DETAILS_KEYS)[number], string> = {
  firstName: "First name",
  lastName: "Last name",
  phone: "Phone",
  personalEmail: "Personal email",
  dateOfBirth: "Birthday",
  gender: "Gender",
  address: "Address",
  emergencyContactName: "Emergency contact name",
  emergencyContactPhone: "Emergency contact phone",
};

export function EditMyDetails({ employee: e, onClose }: EditMyDetailsProps) {
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const [v, setV] = useState<Values>(() =>
    Object.fromEntries(MY_DETAILS_KEYS.map((k) => [k, k === "dateOfBirth" ? (e.dateOfBirth ?? "").slice(0, 10) : String(e[k] ?? "")])),
  );
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const set = (k: string, value: string) => setV((o) => ({ ...o, [k]: value }));

  async function save() {
    setBusy(true);
    setError("");
    try {
      await updateMyEmployee(myDetailsBody(v));
      await refreshAfter(qc, "employee", org);
      onClose();
    } catch (err) {
      setError(errorMessage(err, "Couldn't save your profile."));
      setBusy(false);
    }
  }

  return (
    <Dialog
      open
      onOpenChange={(o) => !o && !busy && onClose()}
      title="Edit my details"
      description="Update your personal details. Role, team and compensation are managed by HR."
    >
      <form
        className="grid max-h-[65vh] gap-3 overflow-auto pr-1 sm:grid-cols-2"
        onSubmit={(ev) => {
          ev.preventDefault();
          if (v.firstName.trim() && !busy) void save();
        }}
      >
        {MY_DETAILS_KEYS.map((k) =>
          k === "gender" ? (
            <Choice key={k} label="Gender" value={v.gender} onChange={(x) => set(k, x)} options={[["", "None"], ...GENDER_CHOICES]} />
          ) : (
            <label key={k} className="flex flex-col gap-1 text-sm">
              <span className="font-medium">
                {LABELS[k]}
                {k === "firstName" ? <span aria-hidden> *</span> : null}
              </span>
              <Input aria-label={LABELS[k]} type={k === "dateOfBirth" ? "date" : "text"} value={v[k]} onChange={(ev) => set(k, ev.target.value)} />
            </label>
          ),
        )}
        {error ? (
          <p role="alert" className="text-sm text-red-600 sm:col-span-2 dark:text-red-400">
            {error}
          </p>
        ) : null}
        <div className="flex justify-end gap-2 sm:col-span-2">
          <Button variant="ghost" onClick={onClose} disabled={busy}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy || !v.firstName.trim()}>
            Save
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

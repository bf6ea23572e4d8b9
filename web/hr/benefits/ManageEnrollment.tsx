// "Manage enrollment": an enrollment's dependents with remove and an add row, and "Cancel enrollment"
// while it is active. Dependents change only on active enrollments (the service refuses the rest).
import { useState } from "react";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { formatDate } from "@/ui/dates";
import { Input } from "@/ui/input";
import { addBenefitDependent, type FullEnrollment } from "./api";
import { RELATIONSHIPS } from "./rules";

/** An enrollment's dependents; removable only while the enrollment is active. */
export function Dependents({ enrollment, empty, onRemove }: { enrollment: FullEnrollment; empty: string; onRemove(id: string): void }) {
  const list = enrollment.dependents ?? [];
  if (!list.length) return <p className="text-sm text-text-secondary">{empty}</p>;
  return (
    <ul className="space-y-1">
      {list.map((d) => (
        <li key={d.id} data-testid="dependent" className="flex items-center gap-3 text-sm">
          <span className="flex-1">{d.name}</span>
          <span>{d.relationship}</span>
          <span className="text-text-secondary">{d.dateOfBirth ? formatDate(d.dateOfBirth) : "—"}</span>
          {enrollment.status === "active" && (
            <Button size="sm" variant="ghost" aria-label={`Remove ${d.name}`} onClick={() => onRemove(d.id)}>
              Remove
            </Button>
          )}
        </li>
      ))}
    </ul>
  );
}

export function ManageEnrollment({
  enrollment: e,
  onClose,
  onDone,
  onRemove,
  onCancel,
}: {
  enrollment: FullEnrollment;
  onClose(): void;
  onDone(): void;
  onRemove(id: string): void;
  onCancel(): Promise<void>;
}) {
  const [name, setName] = useState("");
  const [relationship, setRelationship] = useState("Spouse");
  const [dateOfBirth, setDateOfBirth] = useState("");
  const action = useDialogAction(true, "Couldn't add the dependent.");
  const active = e.status === "active";
  const add = () =>
    void action.run(async () => {
      await addBenefitDependent(e.id, { name: name.trim(), relationship, ...(dateOfBirth ? { dateOfBirth } : {}) });
      setName("");
      setDateOfBirth("");
      onDone();
    });
  return (
    <Dialog
      open
      title="Manage enrollment"
      description={`${e.plan?.name ?? "Plan"} — update dependents or cancel coverage.`}
      onOpenChange={(o) => !o && onClose()}
    >
      <div className="space-y-4">
        <Dependents enrollment={e} empty="No dependents on this enrollment." onRemove={onRemove} />
        {active && (
          <div className="flex flex-wrap items-end gap-2" data-testid="add-dependent-row">
            <Input aria-label="Name" placeholder="Name" className="min-w-0 flex-1" value={name} onChange={(x) => setName(x.target.value)} />
            <select
              aria-label="Relationship"
              className="h-9 rounded-md border border-border bg-background px-2 text-sm"
              value={relationship}
              onChange={(x) => setRelationship(x.target.value)}
            >
              {RELATIONSHIPS.map((r) => (
                <option key={r}>{r}</option>
              ))}
            </select>
            <Input aria-label="Date of birth" type="date" className="w-40" value={dateOfBirth} onChange={(x) => setDateOfBirth(x.target.value)} />
            <Button size="sm" disabled={!name.trim() || action.busy} onClick={add}>
              Add
            </Button>
          </div>
        )}
        <ActionError text={action.error} />
        <div className="flex justify-between gap-2">
          {active ? (
            <Button variant="secondary" onClick={() => void onCancel()}>
              Cancel enrollment
            </Button>
          ) : (
            <span />
          )}
          <Button onClick={onClose}>Done</Button>
        </div>
      </div>
    </Dialog>
  );
}

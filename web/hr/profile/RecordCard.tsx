// One card and one dialog for every kind of personal record, both read from the kinds' table: the
// card lists the records with their add, edit and delete buttons for editors; the dialog edits one.
import { useId, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Pencil, Plus, Trash2 } from "lucide-react";
import { errorMessage } from "@/api/errors";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import type { EmployeeProfile, StatutoryProfile } from "../kit/types";
import { Choice } from "../kit/ui";
import { deleteRecord, getSkills, refreshProfile, saveRecord, skillsKey } from "./api";
import {
  deleteQuestion,
  keepsExisting,
  KEEP_EXISTING,
  recordsOf,
  skillSuggestions,
  SPECS,
  statutoryLines,
  type Field,
  type Form,
  type KindSpec,
  type RecordKind,
} from "./records";

type Rec = Record<string, unknown> & { id?: string };

export interface RecordCardProps {
  kind: RecordKind;
  employeeId: string;
  profile: EmployeeProfile;
  canEdit: boolean;
  /** The card draws its own title (My Account); inside a titled section it does not. */
  titled?: boolean;
  /** The add button's label where the screen words it its own way. */
  addLabel?: string;
  hideEmpty?: boolean;
  /** My Account removes skills rather than deleting them. */
  verb?: "Delete" | "Remove";
}

export function RecordCard({ kind, employeeId, profile, canEdit, titled, addLabel, hideEmpty, verb = "Delete" }: RecordCardProps) {
  const k = SPECS[kind];
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const [open, setOpen] = useState<{ stored: Rec | null } | null>(null);
  const records = recordsOf(k, profile);
  const statutory = k.kind === "statutory";

  async function remove(r: Rec) {
    if (!(await askConfirm({ title: verb === "Delete" ? deleteQuestion(k, r) : `${verb} ${k.deleteLabel(r)}?`, confirmLabel: verb, destructive: true })))
      return;
    try {
      await deleteRecord(k, employeeId, r.id!);
      await refreshProfile(qc, org, employeeId, k.kind === "skills");
    } catch (e) {
      toast.error(errorMessage(e, "Couldn't delete. Try again."));
    }
  }

  const add = canEdit ? (
    <Button size="sm" variant="secondary" onClick={() => setOpen({ stored: statutory ? (records[0] ?? null) : null })}>
      {statutory && records.length ? <Pencil size={14} /> : <Plus size={14} />}
      {statutory ? (records.length ? "Edit" : "Add") : (addLabel ?? "Add")}
    </Button>
  ) : null;

  return (
    <div className="space-y-2" data-testid={`records-${kind}`}>
      <div className="flex items-center justify-between gap-2">
        {titled ? <h3 className="text-sm font-semibold">{k.title}</h3> : <span />}
        {add}
      </div>
      {!records.length ? (
        hideEmpty ? null : (
          <p className="text-sm text-text-muted">{k.empty}</p>
        )
      ) : statutory ? (
        <dl className="grid grid-cols-2 gap-x-6 gap-y-2 text-sm sm:grid-cols-4" data-testid="statutory-values">
          {statutoryLines(records[0] as StatutoryProfile).map(([label, value]) => (
            <div key={label}>
              <dt className="text-xs text-text-muted">{label}</dt>
              <dd className="break-words">{value}</dd>
            </div>
          ))}
        </dl>
      ) : (
        <ul className="divide-y divide-border text-sm">
          {records.map((r) => {
            const line = k.line(r);
            return (
              <li key={r.id} className="flex items-start gap-2 py-2" data-testid="record">
                <div className="min-w-0 flex-1">
                  <div className="flex flex-wrap items-center gap-2">
                    <span className="font-medium">{line.title}</span>
                    {line.badges.map((b) => (
                      <span key={b} className="rounded-full bg-surface-elevated px-2 py-0.5 text-xs capitalize text-text-secondary">
                        {b}
                      </span>
                    ))}
                  </div>
                  {line.detail ? <div className="break-words text-text-muted">{line.detail}</div> : null}
                  {line.extra ? <div className="break-words text-text-secondary">{line.extra}</div> : null}
                </div>
                {canEdit ? (
                  <>
                    <Button size="sm" variant="ghost" aria-label={`Edit ${k.deleteLabel(r)}`} onClick={() => setOpen({ stored: r })}>
                      <Pencil size={14} />
                    </Button>
                    <Button size="sm" variant="ghost" aria-label={`${verb} ${k.deleteLabel(r)}`} onClick={() => void remove(r)}>
                      <Trash2 size={14} />
                    </Button>
                  </>
                ) : null}
              </li>
            );
          })}
        </ul>
      )}
      {open ? <RecordDialog spec={k} employeeId={employeeId} profile={profile} stored={open.stored} onClose={() => setOpen(null)} /> : null}
    </div>
  );
}

export function RecordDialog({
  spec: k,
  employeeId,
  profile,
  stored,
  onClose,
}: {
  spec: KindSpec;
  employeeId: string;
  profile: EmployeeProfile;
  stored: Rec | null;
  onClose(): void;
}) {
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const adding = k.kind === "statutory" ? !stored : !stored?.id;
  const [f, setF] = useState<Form>(() => k.initial(stored));
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const fields = k.fields.filter((x) => !x.only || x.only === (adding ? "add" : "edit"));

  async function save() {
    setBusy(true);
    setError("");
    try {
      await saveRecord(k, employeeId, k.kind === "statutory" ? null : (stored?.id ?? null), k.body(f, adding, stored));
      await refreshProfile(qc, org, employeeId, k.kind === "skills");
      onClose();
    } catch (e) {
      setError(errorMessage(e, "Couldn't save. Try again."));
      setBusy(false);
    }
  }

  return (
    <Dialog open onOpenChange={(o) => !o && !busy && onClose()} title={adding ? k.addTitle : k.editTitle(stored ?? {})} description={k.description}>
      <form
        className="grid max-h-[65vh] gap-3 overflow-auto pr-1"
        onSubmit={(ev) => {
          ev.preventDefault();
          if (k.canSave(f, adding) && !busy) void save();
        }}
      >
        {fields.map((x) => (
          <FieldInput
            key={x.key}
            field={x}
            required={x.required || (k.kind === "bank" && x.key === "accountNumber" && adding)}
            placeholder={keepsExisting(k, x.key, stored) ? KEEP_EXISTING : x.placeholder}
            value={f[x.key]}
            onChange={(v) => setF((old) => ({ ...old, [x.key]: v }))}
            profile={profile}
          />
        ))}
        {error ? (
          <p role="alert" className="text-sm text-red-600 dark:text-red-400">
            {error}
          </p>
        ) : null}
        <div className="flex justify-end gap-2 pt-1">
          <Button variant="ghost" onClick={onClose} disabled={busy}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy || !k.canSave(f, adding)}>
            Save
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

function FieldInput({
  field: x,
  required,
  placeholder,
  value,
  onChange,
  profile,
}: {
  field: Field;
  required?: boolean;
  placeholder?: string;
  value: string | boolean | undefined;
  onChange(v: string | boolean): void;
  profile: EmployeeProfile;
}) {
  const list = useId();
  if (x.kind === "check")
    return (
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" checked={value === true} onChange={(e) => onChange(e.target.checked)} />
        {x.label}
      </label>
    );
  if (x.kind === "select") return <Choice label={x.label} value={String(value ?? "")} onChange={onChange} options={x.options ?? []} />;
  return (
    <label className="flex flex-col gap-1 text-sm">
      <span className="font-medium">
        {x.label}
        {required ? <span aria-hidden> *</span> : null}
      </span>
      <Input
        aria-label={x.label}
        type={x.kind === "number" ? "number" : x.kind === "date" ? "date" : "text"}
        step={x.step}
        placeholder={placeholder}
        list={x.kind === "skill" ? list : undefined}
        value={typeof value === "string" ? value : ""}
        onChange={(e) => onChange(e.target.value)}
      />
      {x.kind === "skill" ? <SkillOptions id={list} profile={profile} /> : null}
    </label>
  );
}

/** The catalogue's names that are not yet on the profile. */
function SkillOptions({ id, profile }: { id: string; profile: EmployeeProfile }) {
  const org = useMainStore((s) => s.organisationId);
  const q = useQuery({ queryKey: skillsKey(org), queryFn: getSkills, staleTime: 60_000 });
  const names = skillSuggestions(
    (q.data ?? []).map((s) => s.name),
    profile.skills,
  );
  return (
    <datalist id={id} data-testid="skill-suggestions">
      {names.map((n) => (
        <option key={n} value={n} />
      ))}
    </datalist>
  );
}

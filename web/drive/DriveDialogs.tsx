// The drive page's small dialogs: a name (rename, new folder, new file), move, template, new
// shared drive and storage details.
import { useState, type FormEvent } from "react";
import { Dialog } from "@/ui/dialog";
import { Button } from "@/ui/button";
import { Field } from "@/ui/input";
import { driveSize } from "@/files/sizes";
import { TEMPLATES, type Template } from "./rules";
import type { SharedDrive, Usage } from "./api";

function Actions({ onCancel, submit, busy }: { onCancel(): void; submit: string; busy?: boolean }) {
  return (
    <div className="mt-4 flex justify-end gap-2">
      <Button variant="secondary" onClick={onCancel}>
        Cancel
      </Button>
      <Button type="submit" disabled={busy}>
        {submit}
      </Button>
    </div>
  );
}

export function NameDialog({
  title,
  description,
  label,
  placeholder,
  initial = "",
  submit,
  onSubmit,
  onClose,
}: {
  title: string;
  description?: string;
  label: string;
  placeholder?: string;
  initial?: string;
  submit: string;
  onSubmit(name: string): Promise<void>;
  onClose(): void;
}) {
  const [name, setName] = useState(initial);
  const [busy, setBusy] = useState(false);
  const go = async (e: FormEvent) => {
    e.preventDefault();
    setBusy(true);
    try {
      await onSubmit(name);
      onClose();
    } catch {
      // the caller showed the error
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title={title} description={description}>
      <form onSubmit={go}>
        <Field label={label} placeholder={placeholder} value={name} onChange={(e) => setName(e.target.value)} autoFocus />
        <Actions onCancel={onClose} submit={submit} busy={busy} />
      </form>
    </Dialog>
  );
}

export interface MoveTarget {
  label: string;
  folderId: string | null;
}

export function MoveDialog({ name, targets, onMove, onClose }: { name: string; targets: MoveTarget[]; onMove(t: MoveTarget): Promise<void>; onClose(): void }) {
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Move to…" description={`Move “${name}” to a new location.`}>
      <ul className="flex max-h-72 flex-col gap-1 overflow-auto">
        {targets.map((t) => (
          <li key={t.folderId ?? "root"}>
            <button
              type="button"
              className="w-full rounded px-3 py-2 text-left text-sm hover:bg-surface-elevated"
              onClick={() => onMove(t).then(onClose, () => {})}
            >
              {t.label}
            </button>
          </li>
        ))}
      </ul>
      <div className="mt-4 flex justify-end">
        <Button variant="secondary" onClick={onClose}>
          Cancel
        </Button>
      </div>
    </Dialog>
  );
}

export function TemplateDialog({ onPick, onClose }: { onPick(t: Template): Promise<void>; onClose(): void }) {
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title="Create from template"
      description="Pick a template — the document is created in the current folder."
    >
      <div className="grid grid-cols-2 gap-2">
        {TEMPLATES.map((t) => (
          <button
            key={t.name}
            type="button"
            className="rounded-md border border-border p-3 text-left hover:bg-surface-elevated"
            onClick={() => onPick(t).then(onClose, () => {})}
          >
            <span className="block text-sm font-medium">{t.name}</span>
            <span className="block text-xs text-text-muted">{t.description}</span>
          </button>
        ))}
      </div>
    </Dialog>
  );
}

export function NewDriveDialog({ onCreate, onClose }: { onCreate(name: string, description: string): Promise<void>; onClose(): void }) {
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [busy, setBusy] = useState(false);
  const go = async (e: FormEvent) => {
    e.preventDefault();
    if (!name.trim()) return;
    setBusy(true);
    try {
      await onCreate(name.trim(), description.trim());
      onClose();
    } catch {
      // shown by the caller
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="New shared drive" description="Creates an organisation-owned shared drive you manage.">
      <form onSubmit={go} className="flex flex-col gap-3">
        <Field label="Name" placeholder="e.g. Engineering" value={name} onChange={(e) => setName(e.target.value)} autoFocus />
        <Field label="Description" placeholder="Description (optional)" value={description} onChange={(e) => setDescription(e.target.value)} />
        <Actions onCancel={onClose} submit="Create" busy={busy} />
      </form>
    </Dialog>
  );
}

export function StorageDialog({ usage, drives, onClose }: { usage?: Usage; drives: SharedDrive[]; onClose(): void }) {
  const o = usage?.organisation;
  const u = usage?.user;
  return (
    <Dialog open onOpenChange={(x) => !x && onClose()} title="Storage details">
      <div className="flex flex-col gap-4 text-sm">
        <section>
          <h3 className="font-medium">Organisation storage</h3>
          {o ? (
            <>
              <p>{`${driveSize(o.usedBytes)} of ${driveSize(o.limitBytes)}`}</p>
              <p className="text-text-muted">{`${o.memberCount} members · ${driveSize(o.remainingBytes)} remaining`}</p>
            </>
          ) : null}
        </section>
        <section>
          <h3 className="font-medium">Your files</h3>
          {u ? <p>{`${driveSize(u.usedBytes)} of ${driveSize(u.limitBytes)}`}</p> : null}
        </section>
        <section>
          <h3 className="font-medium">Shared drives</h3>
          <ul>
            {drives.map((d) => (
              <li key={d.id} className="flex justify-between">
                <span>{d.name}</span>
                <span className="text-text-muted">{d.quotaBytes ? `${driveSize(d.quotaBytes)} quota` : "No quota"}</span>
              </li>
            ))}
          </ul>
        </section>
        <div className="flex justify-end">
          <Button variant="secondary" onClick={onClose}>
            Close
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

// The vault's upload and edit dialogs.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { addEmployeeDocument, refreshAfter, updateDocument } from "../kit/api";
import { fullName } from "../kit/records";
import type { Employee } from "../kit/types";
import { Choice } from "../kit/ui";
import { capitalise, DEFAULT_CATEGORIES, type Rights, type VaultDocument } from "./rules";

const CATEGORY_CHOICES = DEFAULT_CATEGORIES.map((c) => [c, capitalise(c)] as const);

function Failure({ text }: { text: string }) {
  return text ? (
    <p role="alert" className="text-sm text-red-600 dark:text-red-400">
      {text}
    </p>
  ) : null;
}

export function UploadDocumentDialog({ rights, employees, onClose }: { rights: Rights; employees: readonly Employee[]; onClose(): void }) {
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const [file, setFile] = useState<File | null>(null);
  // Without the upload right the document goes to the user's own record.
  const [employeeId, setEmployeeId] = useState(rights.upload ? "" : (rights.ownEmployeeId ?? ""));
  const [category, setCategory] = useState("identity");
  const [expiresAt, setExpiresAt] = useState("");
  const [visibility, setVisibility] = useState("employee");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");

  async function upload() {
    if (!file || !employeeId) return;
    setBusy(true);
    setError("");
    try {
      await addEmployeeDocument(file, { employeeId, category, visibility: rights.upload ? visibility : "employee", ...(expiresAt ? { expiresAt } : {}) });
      await refreshAfter(qc, "document", org);
      onClose();
    } catch {
      setError("The upload failed — please try again.");
      setBusy(false);
    }
  }

  return (
    <Dialog open onOpenChange={(o) => !o && !busy && onClose()} title="Upload document" description="Add a file to an employee's document vault record.">
      <div className="grid gap-3">
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">File *</span>
          <input aria-label="Choose a file…" type="file" className="text-sm" onChange={(e) => setFile(e.target.files?.[0] ?? null)} />
        </label>
        {rights.upload ? (
          <Choice
            label="Employee *"
            value={employeeId}
            onChange={setEmployeeId}
            options={[["", "Select…"], ...employees.map((e) => [e.id, fullName(e)] as const)]}
          />
        ) : null}
        <Choice label="Category" value={category} onChange={setCategory} options={CATEGORY_CHOICES} />
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Expiry date</span>
          <Input aria-label="Expiry date" type="date" value={expiresAt} onChange={(e) => setExpiresAt(e.target.value)} />
        </label>
        {rights.upload ? (
          <Choice
            label="Visibility"
            value={visibility}
            onChange={setVisibility}
            options={[
              ["employee", "Visible to employee"],
              ["hr_only", "HR only"],
            ]}
          />
        ) : null}
        <Failure text={error} />
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose} disabled={busy}>
            Cancel
          </Button>
          <Button disabled={!file || !employeeId || busy} onClick={() => void upload()}>
            Upload
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

export function EditDocumentDialog({ doc: d, onClose }: { doc: VaultDocument; rights: Rights; onClose(): void }) {
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const [name, setName] = useState(d.name ?? "");
  const [category, setCategory] = useState(d.category || "other");
  const [visibility, setVisibility] = useState<string>(d.visibility ?? "employee");
  const [expiresAt, setExpiresAt] = useState((d.expiresAt ?? "").slice(0, 10));
  const [status, setStatus] = useState(d.status || "active");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const categories = [...new Set<string>([...DEFAULT_CATEGORIES, category])].map((c) => [c, capitalise(c)] as const);
  const statuses = [...new Set<string>(["active", "expired", "archived", status])].map((x) => [x, capitalise(x)] as const);

  async function save() {
    setBusy(true);
    setError("");
    try {
      await updateDocument(d.id, { ...(name.trim() ? { name: name.trim() } : {}), category, visibility, expiresAt: expiresAt || null, status });
      await refreshAfter(qc, "document", org);
      onClose();
    } catch (e) {
      setError(errorMessage(e, "Couldn't save. Try again."));
      setBusy(false);
    }
  }

  return (
    <Dialog open onOpenChange={(o) => !o && !busy && onClose()} title="Edit document" description="Update document metadata — the file itself stays unchanged.">
      <div className="grid gap-3">
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Name</span>
          <Input aria-label="Name" value={name} onChange={(e) => setName(e.target.value)} />
        </label>
        <Choice label="Category" value={category} onChange={setCategory} options={categories} />
        <Choice
          label="Visibility"
          value={visibility}
          onChange={setVisibility}
          options={[
            ["employee", "Employee"],
            ["hr_only", "HR only"],
          ]}
        />
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Expires</span>
          <Input aria-label="Expires" type="date" value={expiresAt} onChange={(e) => setExpiresAt(e.target.value)} />
        </label>
        <Choice label="Status" value={status} onChange={setStatus} options={statuses} />
        <Failure text={error} />
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose} disabled={busy}>
            Cancel
          </Button>
          <Button disabled={busy} onClick={() => void save()}>
            Save
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

// My Account's "Documents": the own documents with upload, download and, for what the user uploaded,
// delete.
import { useState } from "react";
import { useQueryClient, type UseQueryResult } from "@tanstack/react-query";
import { Download, Trash2, Upload } from "lucide-react";
import { errorMessage } from "@/api/errors";
import { downloadStoredFile } from "@/desktop/save-file";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { formatDate } from "@/ui/dates";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { ErrorPanel, Spinner } from "@/ui/misc";
import { addEmployeeDocument, deleteEmployeeDocument, refreshAfter } from "../kit/api";
import type { EmployeeDocument } from "../kit/types";
import { Choice } from "../kit/ui";

const CATEGORIES = [
  ["identity", "Identity"],
  ["contract", "Contract"],
  ["certificate", "Certificate"],
  ["payslip", "Payslip"],
  ["other", "Other"],
] as const;

/** "{name} · {category} · uploaded {date} · expires {date}" as far as known. */
export function documentLine(d: EmployeeDocument, date: (iso: string) => string): string {
  return [d.category || "other", d.createdAt ? `uploaded ${date(d.createdAt)}` : null, d.expiresAt ? `expires ${date(d.expiresAt.slice(0, 10))}` : null]
    .filter(Boolean)
    .join(" · ");
}

export function MyDocuments({ employeeId, userId, query }: { employeeId: string; userId: string | null; query: UseQueryResult<EmployeeDocument[] | null> }) {
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const [uploading, setUploading] = useState(false);

  async function remove(d: EmployeeDocument) {
    if (!(await askConfirm({ title: `Delete ${d.name || "this document"}?`, confirmLabel: "Delete", destructive: true }))) return;
    try {
      await deleteEmployeeDocument(d.id);
      await refreshAfter(qc, "document", org);
    } catch (e) {
      toast.error(errorMessage(e, "Couldn't delete the document."));
    }
  }

  return (
    <section className="rounded-lg border border-border bg-surface p-4" data-testid="my-documents">
      <div className="mb-3 flex items-center justify-between">
        <h3 className="text-sm font-semibold">Documents</h3>
        <Button size="sm" onClick={() => setUploading(true)}>
          <Upload size={14} /> Upload
        </Button>
      </div>
      {query.isPending ? (
        <Spinner />
      ) : query.isError ? (
        <ErrorPanel message="Couldn't load your documents." onRetry={() => void query.refetch()} />
      ) : !query.data?.length ? (
        <p className="text-sm text-text-muted">No documents uploaded yet.</p>
      ) : (
        <ul className="divide-y divide-border text-sm">
          {(query.data ?? []).map((d) => (
            <li key={d.id} className="flex items-center gap-2 py-2" data-testid="my-document">
              <div className="min-w-0 flex-1">
                <div className="truncate font-medium">{d.name || "Document"}</div>
                <div className="text-xs text-text-muted">{documentLine(d, (x) => formatDate(x))}</div>
              </div>
              <Button
                size="sm"
                variant="ghost"
                aria-label={`Download ${d.name || "Document"}`}
                disabled={!d.fileId}
                onClick={() => void downloadStoredFile(d.fileId!, d.file?.originalName || d.name || "document", "Download failed.")}
              >
                <Download size={14} />
              </Button>
              {userId && d.uploadedBy === userId ? (
                <Button size="sm" variant="ghost" aria-label={`Delete ${d.name || "Document"}`} onClick={() => void remove(d)}>
                  <Trash2 size={14} />
                </Button>
              ) : null}
            </li>
          ))}
        </ul>
      )}
      {uploading ? <UploadDialog employeeId={employeeId} onClose={() => setUploading(false)} /> : null}
    </section>
  );
}

function UploadDialog({ employeeId, onClose }: { employeeId: string; onClose(): void }) {
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const [file, setFile] = useState<File | null>(null);
  const [category, setCategory] = useState("identity");
  const [expiresAt, setExpiresAt] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");

  async function upload() {
    if (!file) return;
    setBusy(true);
    setError("");
    try {
      await addEmployeeDocument(file, { employeeId, category, visibility: "employee", ...(expiresAt ? { expiresAt } : {}) });
      await refreshAfter(qc, "document", org);
      onClose();
    } catch {
      setError("The upload failed — please try again.");
      setBusy(false);
    }
  }

  return (
    <Dialog open onOpenChange={(o) => !o && !busy && onClose()} title="Upload document" description="Add a file to your document vault.">
      <div className="grid gap-3">
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">File *</span>
          <input aria-label="File" type="file" className="text-sm" onChange={(e) => setFile(e.target.files?.[0] ?? null)} />
        </label>
        <Choice label="Category" value={category} onChange={setCategory} options={CATEGORIES} />
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Expiry date</span>
          <Input aria-label="Expiry date" type="date" value={expiresAt} onChange={(e) => setExpiresAt(e.target.value)} />
        </label>
        {error ? (
          <p role="alert" className="text-sm text-red-600 dark:text-red-400">
            {error}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose} disabled={busy}>
            Cancel
          </Button>
          <Button disabled={!file || busy} onClick={() => void upload()}>
            Upload
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

// A task's files in the side sheet: previews through the shared attachment card; "Browse files"
// uploads under the project and links the file to the task; "App files" links a file already stored.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { apiRequest } from "@/api/client";
import { uploadFile } from "@/desktop/upload";
import { AttachmentCard, type StoredFile } from "@/files";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import type { Project } from "./api";
import { appFiles, kbText } from "./app-files";

const seg = encodeURIComponent;

export function TaskAttachments({ taskId, project, canEdit }: { taskId: string; project: Project; canEdit: boolean }) {
  const qc = useQueryClient();
  const key = ["task-attachments", taskId];
  const list = useQuery({ queryKey: key, queryFn: () => apiRequest<Array<{ id: string; fileId: string }>>(`/tasks/${seg(taskId)}/attachments`) });
  const [busy, setBusy] = useState(false);
  const refresh = () => {
    void qc.invalidateQueries({ queryKey: key });
    void qc.invalidateQueries({ queryKey: ["project-activity", project.id] });
  };
  const browse = async (file: File) => {
    setBusy(true);
    let fileId: string;
    try {
      fileId = (await uploadFile(file, { resourceType: "project", resourceId: project.id, metadata: { projectName: project.name } })).id;
    } catch {
      setBusy(false);
      return toast.error("Couldn't upload the file");
    }
    try {
      await apiRequest(`/tasks/${seg(taskId)}/attachments`, { method: "POST", body: { fileId } });
    } catch {
      toast.error("Couldn't attach the file");
    }
    setBusy(false);
    refresh();
  };
  const [picking, setPicking] = useState(false);
  const orgFiles = useQuery({ queryKey: ["org-files"], queryFn: () => apiRequest<StoredFile[]>("/files"), enabled: picking, staleTime: 30_000 });
  const attach = (fileId: string) =>
    apiRequest(`/tasks/${seg(taskId)}/attachments`, { method: "POST", body: { fileId } }).then(
      () => {
        setPicking(false);
        refresh();
      },
      () => toast.error("Couldn't attach the file"),
    );
  const remove = (fileId: string) =>
    apiRequest(`/tasks/${seg(taskId)}/attachments/${seg(fileId)}`, { method: "DELETE" }).then(refresh, () => toast.error("Couldn't remove the attachment"));
  const files = list.data ?? [];
  return (
    <section aria-label="Attachments">
      <h3 className="mb-1 text-sm font-semibold">Attachments</h3>
      {files.map((a) => (
        <div key={a.id} className="mb-1 flex items-center gap-2" data-attachment={a.fileId}>
          <AttachmentCard fileId={a.fileId} className="flex-1" />
          {canEdit ? (
            <Button size="sm" variant="ghost" onClick={() => void remove(a.fileId)}>
              Remove
            </Button>
          ) : null}
        </div>
      ))}
      {canEdit ? (
        <div className="mt-1 flex gap-2">
          <label className="inline-flex cursor-pointer items-center rounded-md border border-border px-3 py-1 text-sm">
            {busy ? "Uploading…" : "Browse files"}
            <input
              type="file"
              className="sr-only"
              aria-label="Browse files"
              disabled={busy}
              onChange={(e) => {
                const f = e.target.files?.[0];
                e.target.value = "";
                if (f) void browse(f);
              }}
            />
          </label>
          <Button size="sm" variant="secondary" aria-expanded={picking} onClick={() => setPicking((p) => !p)}>
            App files
          </Button>
        </div>
      ) : null}
      {picking ? (
        <AppFilePicker
          files={appFiles(orgFiles.data ?? [], project.id, new Set(files.map((a) => a.fileId)))}
          loading={orgFiles.isLoading}
          onPick={(id) => void attach(id)}
        />
      ) : null}
    </section>
  );
}

function AppFilePicker({ files, loading, onPick }: { files: StoredFile[]; loading: boolean; onPick: (id: string) => void }) {
  if (loading) return <p className="mt-2 text-sm text-text-muted">Loading…</p>;
  if (!files.length) return <p className="mt-2 text-sm text-text-muted">No other files available.</p>;
  return (
    <ul aria-label="App files" className="mt-2 max-h-48 overflow-y-auto rounded-md border border-border text-sm">
      {files.map((f) => (
        <li key={f.id}>
          <button className="flex w-full justify-between gap-2 px-2 py-1.5 text-left hover:bg-surface-elevated" onClick={() => onPick(f.id)}>
            <span className="truncate">{f.originalName}</span>
            <span className="shrink-0 text-text-muted">{kbText(f.size)}</span>
          </button>
        </li>
      ))}
    </ul>
  );
}

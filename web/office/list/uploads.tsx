// Uploads from the office list: refused before any transfer, else each file uploads at once with its
// own progress and cancel; the panel can be dismissed when nothing is running.
import { useCallback, useState } from "react";
import { X } from "lucide-react";
import { uploadFile } from "@/desktop/upload";
import { friendlyAuthMessage } from "@/api/errors";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { uploadRefusal } from "../rules";

interface Row {
  id: number;
  name: string;
  progress: number;
  status: "uploading" | "done" | "cancelled" | "error";
  error?: string;
  abort: AbortController;
}
let counter = 0;

export function useOfficeUploads(onDone: () => void) {
  const [rows, setRows] = useState<Row[]>([]);
  const patch = (id: number, p: Partial<Row>) => setRows((rs) => rs.map((r) => (r.id === id ? { ...r, ...p } : r)));
  const add = useCallback(
    (files: FileList | File[] | null) => {
      for (const file of Array.from(files ?? [])) {
        const refusal = uploadRefusal(file);
        if (refusal) {
          toast.error(refusal);
          continue;
        }
        const row: Row = { id: ++counter, name: file.name, progress: 0, status: "uploading", abort: new AbortController() };
        setRows((rs) => [...rs, row]);
        uploadFile(file, undefined, undefined, (p) => patch(row.id, { progress: p }), row.abort.signal).then(
          () => {
            patch(row.id, { status: "done", progress: 100 });
            onDone();
          },
          (e) => patch(row.id, row.abort.signal.aborted ? { status: "cancelled" } : { status: "error", error: friendlyAuthMessage(e, "Upload failed") }),
        );
      }
    },
    [onDone],
  );
  return { rows, add, cancel: (id: number) => rows.find((r) => r.id === id)?.abort.abort(), clear: () => setRows([]) };
}

const stateText = (r: Row) =>
  r.status === "done" ? "Done" : r.status === "cancelled" ? "Cancelled" : r.status === "error" ? `Failed: ${r.error}` : `${r.progress}%`;

export function OfficeUploadPanel({ rows, onCancel, onClear }: { rows: Row[]; onCancel(id: number): void; onClear(): void }) {
  if (!rows.length) return null;
  const busy = rows.some((r) => r.status === "uploading");
  return (
    <section
      aria-label="Uploads"
      className="fixed bottom-4 right-4 z-20 flex w-80 flex-col gap-2 rounded-lg border border-border bg-surface p-3 text-sm shadow-lg"
    >
      <div className="flex items-center justify-between">
        <span className="font-medium">Uploads</span>
        {!busy && (
          <Button size="sm" variant="ghost" aria-label="Dismiss uploads" onClick={onClear}>
            <X size={14} />
          </Button>
        )}
      </div>
      {rows.map((r) => (
        <div key={r.id} data-testid="office-upload" data-status={r.status} className="flex items-center gap-2">
          <span className="min-w-0 flex-1 truncate">{r.name}</span>
          <span className="text-xs text-text-muted">{stateText(r)}</span>
          {r.status === "uploading" && (
            <button aria-label={`Cancel upload of ${r.name}`} onClick={() => onCancel(r.id)}>
              <X size={14} />
            </button>
          )}
        </div>
      ))}
    </section>
  );
}

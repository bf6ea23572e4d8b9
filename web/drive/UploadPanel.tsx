// Upload rows: name, bar, state text, cancel while uploading, retry after an error.
import { X } from "lucide-react";
import { Button } from "@/ui/button";
import type { UploadRow } from "./uploads";

const stateText = (r: UploadRow) =>
  r.status === "done" ? "Done" : r.status === "error" ? "Failed" : r.status === "cancelled" ? "Cancelled" : `${r.progress}%`;

export function UploadPanel({
  rows,
  onCancel,
  onRetry,
  onClear,
}: {
  rows: UploadRow[];
  onCancel(id: string): void;
  onRetry(id: string): void;
  onClear(): void;
}) {
  if (!rows.length) return null;
  const busy = rows.some((r) => r.status === "uploading");
  return (
    <div
      data-testid="uploads"
      className="absolute bottom-4 right-4 z-20 flex w-80 flex-col gap-2 rounded-lg border border-border bg-surface p-3 text-sm shadow-lg"
    >
      <div className="flex items-center justify-between">
        <span className="font-medium">Uploads</span>
        <Button size="sm" variant="ghost" disabled={busy} onClick={onClear}>
          Clear finished
        </Button>
      </div>
      <ul className="flex max-h-64 flex-col gap-2 overflow-auto">
        {rows.map((r) => (
          <li key={r.id} data-testid="upload-row" data-name={r.name} data-status={r.status} className="flex flex-col gap-1">
            <div className="flex items-center gap-2">
              <span className="min-w-0 flex-1 truncate">{r.name}</span>
              <span className={`text-xs ${r.status === "error" ? "text-error-text" : "text-text-muted"}`} title={r.error}>
                {stateText(r)}
              </span>
              {r.status === "uploading" ? (
                <button type="button" aria-label={`Cancel upload of ${r.name}`} className="text-text-muted hover:text-text" onClick={() => onCancel(r.id)}>
                  <X size={14} />
                </button>
              ) : null}
              {r.status === "error" ? (
                <Button size="sm" variant="ghost" onClick={() => onRetry(r.id)}>
                  Retry
                </Button>
              ) : null}
            </div>
            <div className="h-1 overflow-hidden rounded bg-surface-elevated">
              <div
                role="progressbar"
                aria-label={`Upload of ${r.name}`}
                aria-valuenow={r.progress}
                className={`h-full ${r.status === "error" ? "bg-error" : r.status === "done" ? "bg-success" : "bg-primary"}`}
                ref={(el) => {
                  // At least 4 % while uploading, so a started upload is visible.
                  if (el) el.style.width = (r.status === "uploading" ? Math.max(4, r.progress) : r.status === "done" ? 100 : r.progress) + "%";
                }}
              />
            </div>
          </li>
        ))}
      </ul>
    </div>
  );
}

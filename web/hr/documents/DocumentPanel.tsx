// The vault's detail panel: "Details" with a preview (an image as a thumbnail, anything else opens
// the file viewer), "Versions (n)" and "Activity".
import { useState } from "react";
import { X } from "lucide-react";
import { getDisplayTimeZone } from "@/api/timezone";
import { fetchFileBlob, PreviewDialog, useBlobUrl } from "@/files";
import { Button } from "@/ui/button";
import { formatDate, formatDateTime } from "@/ui/dates";
import { activity, derivedState, expiryDetail, mayDelete, mayWrite, sizeText, stateLabel, versionsOf, type Rights, type VaultDocument } from "./rules";

const day = (v: string | null | undefined) => (v ? formatDate(v.slice(0, 10)) : "—");

export function DocumentPanel({
  doc: d,
  all,
  rights,
  people,
  onClose,
  onDownload,
  onEdit,
  onDelete,
}: {
  doc: VaultDocument;
  all: readonly VaultDocument[];
  rights: Rights;
  /** The employees the user sees, to name an uploader. */
  people: ReadonlyArray<{ userId?: string | null; firstName: string; lastName: string }>;
  onClose(): void;
  onDownload(): void;
  onEdit(): void;
  onDelete(): void;
}) {
  const [tab, setTab] = useState<"details" | "versions" | "activity">("details");
  const zone = getDisplayTimeZone();
  const now = new Date();
  const versions = versionsOf(d, all);
  const state = derivedState(d, now, zone);
  const uploader = d.uploadedBy ? people.find((p) => p.userId === d.uploadedBy) : undefined;
  const events = activity(versions);
  const tabs: Array<[typeof tab, string]> = [
    ["details", "Details"],
    ["versions", `Versions (${versions.length})`],
    ["activity", "Activity"],
  ];
  return (
    <aside
      className="w-80 shrink-0 space-y-3 rounded-lg border border-border bg-surface p-4 text-sm"
      data-testid="document-panel"
      aria-label="Document details"
    >
      <div className="flex items-start gap-2">
        <div className="min-w-0 flex-1">
          <h2 className="break-words font-semibold">{d.name || "Document"}</h2>
          <span className="text-xs text-text-muted">v{d.version ?? 1}</span>
        </div>
        <Button size="sm" variant="ghost" aria-label="Close details" onClick={onClose}>
          <X size={14} />
        </Button>
      </div>
      <div role="tablist" className="flex gap-1 border-b border-border">
        {tabs.map(([id, label]) => (
          <button
            key={id}
            role="tab"
            type="button"
            aria-selected={tab === id}
            className={`-mb-px border-b-2 px-2 py-1.5 text-xs ${tab === id ? "border-primary font-medium" : "border-transparent text-text-muted"}`}
            onClick={() => setTab(id)}
          >
            {label}
          </button>
        ))}
      </div>
      {tab === "details" ? (
        <div className="space-y-3">
          <Preview doc={d} />
          <dl className="grid grid-cols-[7rem_1fr] gap-x-2 gap-y-1.5">
            <Fact label="Employee" value={d.employee ? [d.employee.firstName, d.employee.lastName].filter(Boolean).join(" ") : "—"} />
            <Fact label="Category" value={d.category || "other"} />
            <Fact label="Expiry Date" value={d.expiresAt ? expiryDetail(day(d.expiresAt), state) : "—"} />
            <Fact label="Visibility" value={d.visibility === "hr_only" ? "HR only" : "Employee"} />
            <Fact label="File" value={d.file ? `${d.file.originalName ?? "—"}${d.file.size != null ? ` (${sizeText(d.file.size)})` : ""}` : "—"} />
            <Fact label="Status" value={d.status || "active"} />
            <Fact label="Uploaded On" value={formatDateTime(d.createdAt)} />
            <Fact label="Uploaded By" value={uploader ? [uploader.firstName, uploader.lastName].join(" ") : d.uploadedBy ? "HR" : "—"} />
          </dl>
        </div>
      ) : tab === "versions" ? (
        <ul className="space-y-2" data-testid="document-versions">
          {versions.map((v) => (
            <li key={v.id} className="flex items-center gap-2 rounded-md border border-border p-2">
              <span className="font-medium">v{v.version ?? 1}</span>
              <div className="min-w-0 flex-1">
                <div className="truncate">{v.name || "Document"}</div>
                <div className="text-xs text-text-muted">{day(v.createdAt)}</div>
              </div>
              <span className="text-xs">{v.id === d.id ? "Current" : stateLabel(derivedState(v, now, zone))}</span>
            </li>
          ))}
        </ul>
      ) : events.length ? (
        <ul className="space-y-1.5" data-testid="document-activity">
          {events.map((a, i) => (
            <li key={i} className="flex justify-between gap-2">
              <span>{a.text}</span>
              <span className="text-xs text-text-muted">{formatDateTime(a.at)}</span>
            </li>
          ))}
        </ul>
      ) : (
        <p className="text-text-muted">No activity recorded.</p>
      )}
      <div className="flex flex-wrap gap-2 border-t border-border pt-3">
        <Button size="sm" variant="secondary" onClick={onDownload}>
          Download
        </Button>
        {mayWrite(d, rights) ? (
          <Button size="sm" variant="secondary" onClick={onEdit}>
            Edit
          </Button>
        ) : null}
        {mayDelete(d, rights) ? (
          <Button size="sm" variant="secondary" onClick={onDelete}>
            Delete
          </Button>
        ) : null}
      </div>
    </aside>
  );
}

function Fact({ label, value }: { label: string; value: string }) {
  return (
    <>
      <dt className="text-text-muted">{label}</dt>
      <dd className="min-w-0 break-words">{value}</dd>
    </>
  );
}

/** An image shows as a thumbnail; anything else names its file, and a click opens the file viewer. */
function Preview({ doc: d }: { doc: VaultDocument }) {
  const [open, setOpen] = useState(false);
  const image = !!d.file?.mimeType?.startsWith("image/");
  const thumb = useBlobUrl(image ? `document-thumb:${d.fileId}` : null, (signal) => fetchFileBlob(d.fileId, signal));
  return (
    <>
      <button
        type="button"
        className="flex h-36 w-full flex-col items-center justify-center gap-1 rounded-md border border-dashed border-border bg-surface-elevated p-2 text-xs text-text-secondary hover:text-text"
        onClick={() => setOpen(true)}
        data-testid="document-preview"
      >
        {image && thumb.url ? (
          <img src={thumb.url} alt={d.name ?? ""} className="max-h-24 max-w-full object-contain" />
        ) : (
          <span className="break-all text-center">{d.file?.originalName || "No preview available"}</span>
        )}
        <span>Click to open</span>
      </button>
      {open ? <PreviewDialog fileId={d.fileId} open onOpenChange={(o) => !o && setOpen(false)} /> : null}
    </>
  );
}

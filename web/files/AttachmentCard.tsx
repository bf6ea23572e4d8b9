// The card of an attached stored file, used wherever files are attached (chat, meeting chat, …):
// images show a thumbnail, videos a thumbnail with a play mark, others an icon; each opens the
// preview dialog and has a download button.
import { useState } from "react";
import { Download, Play } from "lucide-react";
import { isApiError } from "@/desktop/app-core";
import { toast } from "@/store/toasts";
import { downloadFile, useStoredFile } from "./api";
import { FileIcon } from "./FileIcon";
import { previewKind } from "./kinds";
import { cardSize } from "./sizes";
import { ImagePreview, VideoThumbnail } from "./MediaPreview";
import { PreviewDialog } from "./PreviewDialog";

export interface AttachmentCardProps {
  fileId: string;
  className?: string;
}

export function AttachmentCard({ fileId, className = "" }: AttachmentCardProps) {
  const q = useStoredFile(fileId);
  const [open, setOpen] = useState(false);
  const file = q.data;
  const name = file?.originalName ?? "";
  const download = async () => {
    if (!file) return;
    try {
      await downloadFile(file);
    } catch {
      toast.error("Couldn't download attachment");
    }
  };

  if (!file) {
    const missing = q.isError && isApiError(q.error) && q.error.status === 404;
    const text = q.isLoading ? "Loading attachment…" : missing ? "Unavailable attachment" : "Unable to load file";
    return (
      <div data-testid="attachment-card" className={`flex w-72 items-center gap-3 rounded-lg border border-border bg-surface p-3 text-sm ${className}`}>
        <FileIcon file={{}} />
        <span className="truncate text-text-muted">{text}</span>
      </div>
    );
  }

  const kind = previewKind(file);
  const downloadButton = (
    <button
      type="button"
      aria-label={`Download ${name}`}
      onClick={download}
      className="rounded p-1.5 text-text-muted hover:bg-surface-elevated hover:text-text"
    >
      <Download size={16} />
    </button>
  );
  return (
    <div data-testid="attachment-card" className={`w-72 overflow-hidden rounded-lg border border-border bg-surface text-sm ${className}`}>
      {kind === "image" ? (
        <button type="button" aria-label={`Preview ${name}`} onClick={() => setOpen(true)} className="block h-40 w-full bg-surface-elevated">
          <ImagePreview file={file} className="h-40 w-full object-cover" />
        </button>
      ) : kind === "video" ? (
        <button type="button" aria-label={`Play ${name}`} onClick={() => setOpen(true)} className="relative block h-40 w-full">
          <VideoThumbnail file={file} className="h-40 w-full object-cover" />
          <span className="absolute inset-0 flex items-center justify-center">
            <span className="rounded-full bg-black/60 p-3 text-white">
              <Play size={20} />
            </span>
          </span>
        </button>
      ) : null}
      <div className="flex items-center gap-3 p-3">
        {kind === "image" || kind === "video" ? null : <FileIcon file={file} size={24} />}
        <button
          type="button"
          onClick={() => setOpen(true)}
          className="min-w-0 flex-1 text-left"
          aria-label={kind === "image" || kind === "video" ? undefined : `Preview ${name}`}
        >
          <span className="block truncate font-medium">{name}</span>
          <span className="block text-xs text-text-muted">{cardSize(file.size)}</span>
        </button>
        {downloadButton}
      </div>
      {open ? <PreviewDialog fileId={file.id} file={file} open={open} onOpenChange={setOpen} /> : null}
    </div>
  );
}

// The preview dialog of a stored file: every kind rendered inside the interface.
import { useState } from "react";
import * as D from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import { Button } from "@/ui/button";
import { Spinner } from "@/ui/misc";
import { downloadFile, useStoredFile, type StoredFile } from "./api";
import { previewKind } from "./kinds";
import { cardSize } from "./sizes";
import { ImagePreview, MediaPlayer } from "./MediaPreview";
import { PdfPages } from "./PdfView";
import { DocumentRenderer, TextPreview, DOCUMENT_EMPTY } from "./DocumentRenderer";
import { ArchiveEntries } from "./ArchiveEntries";

export const NO_PREVIEW = "No preview available for this file type — download it to view.";

function PreviewBody({ file }: { file: StoredFile }) {
  switch (previewKind(file)) {
    case "image":
      return <ImagePreview file={file} failed={NO_PREVIEW} />;
    case "video":
      return <MediaPlayer file={file} kind="video" failed={NO_PREVIEW} />;
    case "audio":
      return <MediaPlayer file={file} kind="audio" failed={NO_PREVIEW} />;
    case "pdf":
      return <PdfPages file={file} />;
    case "document":
      return <DocumentRenderer file={file} />;
    case "text":
      return <TextPreview text={file.metadata?.textPreview} empty={DOCUMENT_EMPTY} />;
    case "archive":
      return <ArchiveEntries file={file} />;
    default:
      return <p className="p-4 text-sm text-text-muted">{NO_PREVIEW}</p>;
  }
}

export interface PreviewDialogProps {
  /** The file to show; its record is fetched (and cached) when not given. */
  fileId: string;
  file?: StoredFile | null;
  open: boolean;
  onOpenChange(open: boolean): void;
  /** The size text of the place that opened the dialog (the drive page's own); cards' whole kilobytes otherwise. */
  sizeText?(bytes: number): string;
}

/** Closing the dialog unmounts its body, which aborts downloads and releases object URLs. */
export function PreviewDialog({ fileId, file: given, open, onOpenChange, sizeText = cardSize }: PreviewDialogProps) {
  const query = useStoredFile(open && !given ? fileId : null);
  const file = given ?? query.data ?? null;
  const [downloading, setDownloading] = useState(false);
  const download = async () => {
    if (!file) return;
    setDownloading(true);
    try {
      await downloadFile(file);
    } finally {
      setDownloading(false);
    }
  };
  return (
    <D.Root open={open} onOpenChange={onOpenChange}>
      <D.Portal>
        <D.Overlay className="fixed inset-0 z-40 bg-black/60" />
        <D.Content
          data-testid="preview-dialog"
          className="fixed left-1/2 top-1/2 z-50 flex max-h-[92vh] w-[min(94vw,56rem)] -translate-x-1/2 -translate-y-1/2 flex-col rounded-lg border border-border bg-surface text-text shadow-xl"
        >
          <div className="flex items-start gap-3 border-b border-border p-4">
            <div className="min-w-0 flex-1">
              <D.Title className="truncate text-base font-semibold">{file?.originalName || "Attachment"}</D.Title>
              <D.Description className="text-xs text-text-muted">{file ? `${sizeText(file.size)} · ${file.mimeType || "unknown"}` : "Loading…"}</D.Description>
            </div>
            <Button size="sm" variant="secondary" onClick={download} disabled={!file || downloading}>
              {downloading ? "Downloading…" : "Download"}
            </Button>
            <D.Close asChild>
              <Button size="icon" variant="ghost" aria-label="Close">
                <X size={16} />
              </Button>
            </D.Close>
          </div>
          <div className="flex min-h-48 flex-1 justify-center overflow-auto bg-surface-elevated/40 p-2">
            {open && file ? <div className="w-full">{<PreviewBody file={file} />}</div> : <Spinner label="Loading" />}
          </div>
        </D.Content>
      </D.Portal>
    </D.Root>
  );
}

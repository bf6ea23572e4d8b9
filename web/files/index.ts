// The shared file kit. Areas that show stored files import from here only:
//
//   <AttachmentCard fileId={id} />            card of an attached file: thumbnail or icon, name, size,
//                                             download; opens the preview dialog.
//   <PreviewDialog fileId open onOpenChange /> preview of any stored file (pass `file` when the
//                                             record is at hand; otherwise it is fetched).
//   <DocumentRenderer file />, <PdfFirstPage file />, <PdfPages file />, <ImagePreview file />,
//   <MediaPlayer file kind />                 the renderers, for panels of their own.
//   useStoredFile(id), getFile(id), fileKey(id) the record, cached five minutes under ["file", id].
//   downloadFile(file)                        through the host's Save dialog.
//   driveKind / previewKind / renderKind, driveSize / cardSize: the kind tables and size texts.
//
// Heavy libraries (PDF, DOCX, sheets, CSV) load only when a preview needs them.
export * from "./kinds";
export * from "./sizes";
export { fileKey, getFile, useStoredFile, fetchFileBlob, fetchPreviewBlob, downloadFile, FILE_STALE_MS, type StoredFile } from "./api";
export { useBlobUrl, useLoaded } from "./object-url";
export { FileIcon } from "./FileIcon";
export { AttachmentCard, type AttachmentCardProps } from "./AttachmentCard";
export { PreviewDialog, NO_PREVIEW, type PreviewDialogProps } from "./PreviewDialog";
export { DocumentRenderer, TextPreview, TableView, DOCUMENT_EMPTY, DOCUMENT_FAILED } from "./DocumentRenderer";
export { PdfFirstPage, PdfPages, PDF_FAILED } from "./PdfView";
export { ImagePreview, MediaPlayer, VideoThumbnail } from "./MediaPreview";
export { ArchiveEntries, archiveMoreText } from "./ArchiveEntries";

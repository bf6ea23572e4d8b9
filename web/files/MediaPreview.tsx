// Images, video and audio from fetched bytes as blob URLs: the policy allows media and images only
// from the app itself and blob:. Downloads stop and URLs are released when the preview goes away.
import { Spinner } from "@/ui/misc";
import { fetchFileBlob, fetchPreviewBlob, firstBlob, type StoredFile } from "./api";
import { useBlobUrl } from "./object-url";

type Pick2 = Pick<StoredFile, "id" | "originalName" | "version">;
const keyOf = (f: Pick2, what: string) => `${f.id}:${f.version ?? ""}:${what}`;

/** The service's preview image, else the file itself. */
export function ImagePreview({ file, className = "max-h-[70vh] max-w-full object-contain", failed }: { file: Pick2; className?: string; failed?: string }) {
  const img = useBlobUrl(keyOf(file, "image"), (s) => firstBlob([(x) => fetchPreviewBlob(file.id, "preview", x), (x) => fetchFileBlob(file.id, x)], s));
  if (img.loading) return <Spinner label="Loading image" />;
  if (!img.url) return failed ? <p className="p-4 text-sm text-text-muted">{failed}</p> : null;
  return <img src={img.url} alt={file.originalName} className={className} />;
}

export function MediaPlayer({ file, kind, failed }: { file: Pick2; kind: "video" | "audio"; failed?: string }) {
  const media = useBlobUrl(keyOf(file, "media"), (s) => fetchFileBlob(file.id, s));
  if (media.loading) return <Spinner label={kind === "video" ? "Loading video" : "Loading audio"} />;
  if (!media.url) return failed ? <p className="p-4 text-sm text-text-muted">{failed}</p> : null;
  return kind === "video" ? (
    <video src={media.url} controls className="max-h-[70vh] max-w-full" aria-label={file.originalName} />
  ) : (
    <audio src={media.url} controls className="w-full" aria-label={file.originalName} />
  );
}

/** A video's small thumbnail (the service draws it); nothing when there is none. */
export function VideoThumbnail({ file, className }: { file: Pick2; className?: string }) {
  const img = useBlobUrl(keyOf(file, "thumb"), (s) => fetchPreviewBlob(file.id, "thumbnail", s));
  if (!img.url) return <div className={`bg-black/80 ${className ?? ""}`} />;
  return <img src={img.url} alt="" className={className} />;
}

// The media library's rules: kinds, sizes, sorts, "Recent", and the thumbnail's loader (the
// service's thumbnail, retried twice, then the whole image when it is small enough).
import type { MediaAsset } from "./api";

export type MediaKind = "image" | "design" | "video" | "audio" | "document";
export const WHOLE_IMAGE_LIMIT = 26_214_400;
export const THUMBNAIL_RETRIES_MS = [2500, 5000];
export const RECENT_MS = 7 * 86_400_000;

export function mediaKind(a: Pick<MediaAsset, "mimeType" | "name">): MediaKind {
  const type = a.mimeType.toLowerCase();
  if (type.startsWith("image/")) return /figma|design|psd|ai|sketch/i.test(a.name) ? "design" : "image";
  if (type.startsWith("video/")) return "video";
  if (type.startsWith("audio/")) return "audio";
  return "document";
}

export function mediaSize(bytes: number): string {
  if (bytes >= 1_073_741_824) return `${(bytes / 1_073_741_824).toFixed(1)} GB`;
  if (bytes >= 1_048_576) return `${(bytes / 1_048_576).toFixed(1)} MB`;
  return `${(bytes / 1024).toFixed(1)} KB`;
}

export const SORTS = ["Newest First", "Oldest First", "Name", "Size"] as const;
export type Sort = (typeof SORTS)[number];
export function sortMedia(list: MediaAsset[], sort: Sort): MediaAsset[] {
  const by: Record<Sort, (a: MediaAsset, b: MediaAsset) => number> = {
    "Newest First": (a, b) => b.createdAt.localeCompare(a.createdAt),
    "Oldest First": (a, b) => a.createdAt.localeCompare(b.createdAt),
    Name: (a, b) => a.name.localeCompare(b.name),
    Size: (a, b) => b.size - a.size,
  };
  return [...list].sort(by[sort]);
}

export const isRecent = (a: Pick<MediaAsset, "createdAt">, now = Date.now()) => now - new Date(a.createdAt).getTime() <= RECENT_MS;

const wait = (ms: number, signal?: AbortSignal) =>
  new Promise<void>((resolve, reject) => {
    const t = setTimeout(resolve, ms);
    signal?.addEventListener("abort", () => (clearTimeout(t), reject(signal.reason)), { once: true });
  });

export interface ThumbnailSources {
  thumbnail(signal?: AbortSignal): Promise<Blob>;
  whole(signal?: AbortSignal): Promise<Blob>;
}

/** The asset's picture: its thumbnail, asked again after 2.5 s and 5 s, then the whole image up to 25 MiB. */
export async function loadThumbnail(asset: Pick<MediaAsset, "mimeType" | "size" | "name">, src: ThumbnailSources, signal?: AbortSignal): Promise<Blob> {
  let last: unknown;
  for (let i = 0; i <= THUMBNAIL_RETRIES_MS.length; i++) {
    if (i > 0) await wait(THUMBNAIL_RETRIES_MS[i - 1]!, signal);
    try {
      return await src.thumbnail(signal);
    } catch (e) {
      if (signal?.aborted) throw e;
      last = e;
    }
  }
  if (asset.mimeType.toLowerCase().startsWith("image/") && asset.size <= WHOLE_IMAGE_LIMIT) return src.whole(signal);
  throw last;
}

/** The address a member can hand to others: the web app's, not this window's loopback origin. */
export const shareUrl = (webAppOrigin: string, fileId: string) => `${webAppOrigin.replace(/\/$/, "")}/files/${encodeURIComponent(fileId)}/download`;

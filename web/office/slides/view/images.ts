// Stored pictures as blob: URLs: each file is fetched once while the deck is open (stored download
// addresses are not loadable under the page's policy) and released when the editor closes.
import { useEffect, useState } from "react";
import { fetchFileBlob } from "@/files/api";

export class ImageCache {
  private urls = new Map<string, Promise<string>>();
  private made: string[] = [];
  private closed = false;
  constructor(private load: (fileId: string) => Promise<Blob> = (id) => fetchFileBlob(id)) {}

  get(fileId: string): Promise<string> {
    let p = this.urls.get(fileId);
    if (!p) {
      p = this.load(fileId).then((b) => {
        const url = URL.createObjectURL(b);
        if (this.closed) URL.revokeObjectURL(url);
        else this.made.push(url);
        return url;
      });
      // A failure may be retried the next time the picture is drawn.
      p.catch(() => this.urls.delete(fileId));
      this.urls.set(fileId, p);
    }
    return p;
  }

  dispose() {
    this.closed = true;
    this.made.splice(0).forEach((u) => URL.revokeObjectURL(u));
    this.urls.clear();
  }
}

/** The picture's blob: URL once known; null while loading or when it cannot be had. */
export function useImageUrl(cache: ImageCache, fileId: string | undefined): string | null {
  const [url, setUrl] = useState<{ id: string; url: string } | null>(null);
  useEffect(() => {
    if (!fileId) return;
    let live = true;
    cache.get(fileId).then(
      (u) => live && setUrl({ id: fileId, url: u }),
      () => live && setUrl(null),
    );
    return () => void (live = false);
  }, [cache, fileId]);
  return url && url.id === fileId ? url.url : null;
}

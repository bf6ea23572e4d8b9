// The library's grid of assets, shared by the library screen and the composer's picker. Each
// thumbnail is fetched bytes shown through an object URL that is revoked when the tile goes.
import { useEffect, useRef, useState } from "react";
import { FileText, Film, Music, Star } from "lucide-react";
import { fetchFileBlob, fetchPreviewBlob, useBlobUrl } from "@/files";
import type { MediaAsset } from "./api";
import { loadThumbnail, mediaKind, mediaSize } from "./media";

// One observer for every tile: a library of hundreds of assets would otherwise make one each.
const watched = new Map<Element, () => void>();
let observer: IntersectionObserver | null = null;
function watch(el: Element, onNear: () => void): () => void {
  observer ??= new IntersectionObserver(
    (entries) => {
      for (const e of entries)
        if (e.isIntersecting) {
          watched.get(e.target)?.();
          watched.delete(e.target);
          observer?.unobserve(e.target);
        }
    },
    { rootMargin: "100px" },
  );
  watched.set(el, onNear);
  observer.observe(el);
  return () => {
    watched.delete(el);
    observer?.unobserve(el);
  };
}

/** Whether the element is on screen or close to it; once true it stays true. */
function useNearView<T extends Element>(): [React.RefObject<T | null>, boolean] {
  const ref = useRef<T>(null);
  const [near, setNear] = useState(false);
  useEffect(() => {
    const el = ref.current;
    if (!el || near) return;
    if (typeof IntersectionObserver === "undefined") return setNear(true);
    return watch(el, () => setNear(true));
  }, [near]);
  return [ref, near];
}

/** The first tiles at once and more as the member scrolls near the end, so the first screen paints first. */
const TILES_STEP = 60;
function useProgressive(count: number): [number, React.RefObject<HTMLLIElement | null>] {
  const [shown, setShown] = useState(TILES_STEP);
  const endRef = useRef<HTMLLIElement>(null);
  useEffect(() => {
    const el = endRef.current;
    if (!el || shown >= count) return;
    if (typeof IntersectionObserver === "undefined") return setShown(count);
    return watch(el, () => setShown((n) => n + TILES_STEP));
  }, [shown, count]);
  return [shown, endRef];
}

export function Thumbnail({ asset, className = "" }: { asset: MediaAsset; className?: string }) {
  const kind = mediaKind(asset);
  const pictured = kind === "image" || kind === "design" || kind === "video";
  // A large library asks only for the thumbnails the member can see, so the first screen comes first.
  const [ref, near] = useNearView<HTMLSpanElement>();
  const img = useBlobUrl(pictured && near ? `social-thumb:${asset.fileId}` : null, (signal) =>
    loadThumbnail(
      asset,
      {
        thumbnail: (s) => fetchPreviewBlob(asset.fileId, "thumbnail", s),
        whole: (s) => fetchFileBlob(asset.fileId, s),
      },
      signal,
    ),
  );
  const Icon = kind === "video" ? Film : kind === "audio" ? Music : FileText;
  return (
    <span ref={ref} className={`flex h-full w-full items-center justify-center text-text-muted ${className}`} aria-busy={img.loading || undefined}>
      {img.url ? <img src={img.url} alt={asset.name} data-testid="media-thumbnail" className="h-full w-full object-cover" /> : <Icon size={28} aria-hidden />}
    </span>
  );
}

export function MediaGrid({
  assets,
  picked,
  selected,
  starred,
  onOpen,
}: {
  assets: MediaAsset[];
  /** The composer's picker: the order each asset was picked in. */
  picked?: string[];
  selected?: string | null;
  starred?: Set<string>;
  onOpen(asset: MediaAsset): void;
}) {
  const [shown, endRef] = useProgressive(assets.length);
  return (
    <ul aria-label="Media" className="grid grid-cols-[repeat(auto-fill,minmax(9rem,1fr))] gap-3">
      {assets.slice(0, shown).map((a) => {
        const order = picked ? picked.indexOf(a.id) + 1 : 0;
        return (
          <li key={a.id}>
            <button
              type="button"
              aria-pressed={picked ? order > 0 : selected === a.id}
              aria-label={a.name}
              onClick={() => onOpen(a)}
              className={`relative block w-full overflow-hidden rounded-md border text-left ${order > 0 || selected === a.id ? "border-primary ring-2 ring-primary" : "border-border"}`}
            >
              <span className="block aspect-video bg-surface-elevated">
                <Thumbnail asset={a} />
              </span>
              {order > 0 ? (
                <span className="absolute left-1 top-1 rounded-full bg-primary px-1.5 text-xs font-semibold text-on-primary" data-testid="pick-order">
                  {order}
                </span>
              ) : null}
              {starred?.has(a.id) ? <Star size={14} aria-label="Starred" className="absolute right-1 top-1 fill-amber-400 text-amber-500" /> : null}
              <span className="block truncate px-2 pt-1 text-xs font-medium">{a.name}</span>
              <span className="block px-2 pb-1 text-xs text-text-muted">
                {mediaKind(a)} · {mediaSize(a.size)}
              </span>
            </button>
          </li>
        );
      })}
      {shown < assets.length ? <li ref={endRef} aria-hidden className="h-1" /> : null}
    </ul>
  );
}

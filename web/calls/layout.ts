// Where the room's tiles go: the gallery's column count, tile size and pages.
export const GALLERY_PAGE = 8;
export const GALLERY_GAP = 12;
const RATIO = 16 / 9;

export interface GalleryLayout {
  columns: number;
  rows: number;
  /** Tile width and height in pixels, 0 before the grid's size is known. */
  tileWidth: number;
  tileHeight: number;
}

/**
 * For n tiles in a grid of W × H: the column count from 1 to min(4, n) with at most two rows whose
 * 16:9 tiles are largest (the smaller count on a tie); before the size is known, half of n (1–4).
 */
export function galleryLayout(n: number, W: number, H: number): GalleryLayout {
  if (n <= 0) return { columns: 1, rows: 0, tileWidth: 0, tileHeight: 0 };
  if (!(W > 0 && H > 0)) {
    const columns = Math.min(4, Math.max(1, Math.ceil(n / 2)));
    return { columns, rows: Math.ceil(n / columns), tileWidth: 0, tileHeight: 0 };
  }
  let best: GalleryLayout | null = null;
  let bestArea = -1;
  for (let c = 1; c <= Math.min(4, n); c++) {
    const r = Math.ceil(n / c);
    if (r > 2) continue;
    const width = Math.max(0, Math.min((W - (c - 1) * GALLERY_GAP) / c, (RATIO * (H - (r - 1) * GALLERY_GAP)) / r));
    const area = (width * width) / RATIO;
    if (area > bestArea) {
      bestArea = area;
      best = { columns: c, rows: r, tileWidth: width, tileHeight: width / RATIO };
    }
  }
  // More than 8 tiles never reach here (pages hold 8); keep a sane answer anyway.
  return best ?? { columns: 4, rows: Math.ceil(n / 4), tileWidth: 0, tileHeight: 0 };
}

export interface GalleryPage<T> {
  tiles: T[];
  page: number;
  pages: number;
  /** "1–8 of 9", or "" with a single page. */
  label: string;
}

export function galleryPage<T>(tiles: T[], page: number): GalleryPage<T> {
  const pages = Math.max(1, Math.ceil(tiles.length / GALLERY_PAGE));
  const p = Math.min(Math.max(0, page), pages - 1);
  const first = p * GALLERY_PAGE;
  const shown = tiles.slice(first, first + GALLERY_PAGE);
  const label = pages > 1 ? `${first + 1}–${first + shown.length} of ${tiles.length}` : "";
  return { tiles: shown, page: p, pages, label };
}

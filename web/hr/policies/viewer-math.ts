// The policy PDF viewer's arithmetic: each page's drawing scale and pixel ratio, zoom steps and the
// page the scroll position is on.

export const PIXEL_CAP = 16_000_000;
export const ZOOM_MIN = 0.5;
export const ZOOM_MAX = 2.5;
export const ZOOM_STEP = 0.25;

/** The scale a page is drawn at and the pixel ratio of its canvas. */
export function pageScale(
  viewerWidth: number,
  pageWidth: number,
  pageHeight: number,
  zoom: number,
  devicePixelRatio: number,
): { scale: number; ratio: number } {
  const ratio = Math.min(devicePixelRatio || 1, 2);
  const fit = Math.max(0.1, (viewerWidth - 48) / pageWidth) * zoom;
  const cap = Math.sqrt(PIXEL_CAP / (pageWidth * pageHeight)) / ratio;
  return { scale: Math.min(fit, cap), ratio };
}

export const zoomIn = (z: number) => Math.min(ZOOM_MAX, Math.round((z + ZOOM_STEP) * 100) / 100);
export const zoomOut = (z: number) => Math.max(ZOOM_MIN, Math.round((z - ZOOM_STEP) * 100) / 100);
export const rotate = (r: number) => (r + 90) % 360;
export const pageRotation = (own: number, chosen: number) => (((own + chosen) % 360) + 360) % 360;

/** 1-based: the last page whose top is at or above the scroll position + 32 px. */
export function currentPage(tops: number[], scrollTop: number): number {
  let page = 1;
  for (let i = 0; i < tops.length; i++) if (tops[i]! <= scrollTop + 32) page = i + 1;
  return page;
}

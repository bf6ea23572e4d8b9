// The colour palettes of the board's toolbars and Properties panel.
export const FILLS = [
  "#eef4ff",
  "#ffffff",
  "#f1f5f9",
  "#fee2e2",
  "#dcfce7",
  "#fef9c3",
  "#e0e7ff",
  "#fce7f3",
  "#1769e8",
  "#16a34a",
  "#f59e0b",
  "#dc2626",
  "#7c3aed",
  "#273248",
];
export const TEXT_COLORS = ["#273248", "#68758a", "#1769e8", "#16a34a", "#dc2626", "#f59e0b", "#7c3aed", "#be123c"];
export const DEFAULT_LINE = "#68758a";
export const DEFAULT_PEN = "#465168";
/**
 * The colour a line is drawn in. The default connector and pen colours are stored as they are but
 * drawn through the board's theme variables (BOARD_THEME_VARS): a 1.8-pixel connector in the stored
 * grey stands at 4.5:1 on the light board and 4:1 on the dark one, where it all but vanishes, and
 * the pen's grey falls to 2:1 there. A colour the user chose is drawn as chosen.
 */
export function drawnColour(stored: unknown, fallback: typeof DEFAULT_LINE | typeof DEFAULT_PEN): string {
  const s = typeof stored === "string" && stored ? stored.toLowerCase() : fallback;
  if (s !== fallback) return s;
  return `var(${fallback === DEFAULT_LINE ? "--wb-line" : "--wb-pen"}, ${fallback})`;
}
/** The themed default line colours, set on the canvas: 5.5:1 and more against either board background. */
export const BOARD_THEME_VARS = "[--wb-line:#5b6779] [--wb-pen:#465168] dark:[--wb-line:#9aa6b8] dark:[--wb-pen:#c3cad6]";

export const LINE_COLORS = ["#68758a", "#27324a", "#1769e8", "#16a34a", "#dc2626", "#f59e0b", "#7c3aed"];

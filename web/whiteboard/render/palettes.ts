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
export const LINE_COLORS = ["#68758a", "#27324a", "#1769e8", "#16a34a", "#dc2626", "#f59e0b", "#7c3aed"];

// The workbook's shared structures in the collaboration document, and their record shapes.
import * as Y from "yjs";

export interface SheetRecord {
  id: string;
  name: string;
}
export interface MergeRange {
  r1: number;
  c1: number;
  r2: number;
  c2: number;
}
export type ValidationKind = "list" | "checkbox" | "date" | "number";
export interface ValidationRule extends MergeRange {
  id: string;
  kind: ValidationKind;
  options?: string;
  min?: number | null;
  max?: number | null;
}
export type CfKind = "gt" | "lt" | "eq" | "between" | "dataBar" | "colorScale";
export interface CfRule extends MergeRange {
  id: string;
  kind: CfKind;
  v1?: string;
  v2?: string;
  color?: string;
  color2?: string;
}
export interface ChartRecord {
  id: string;
  sheetId: string;
  r1: number;
  r2: number;
  c1: number;
  c2: number;
}
export interface ViewRecord {
  colWidths: Record<string, number>;
  rowHeights: Record<string, number>;
  freezeAt: { r: number; c: number } | null;
  filterText: string;
}

export function structures(doc: Y.Doc) {
  return {
    sheets: doc.getArray<SheetRecord>("sheet.sheets"),
    cells: doc.getMap<string>("sheet.cells"),
    merges: doc.getMap<string>("sheet.merges"),
    validations: doc.getMap<string>("sheet.validations"),
    cf: doc.getMap<string>("sheet.cf"),
    charts: doc.getArray<ChartRecord>("sheet.charts"),
    view: doc.getMap<string>("sheet.view"),
  };
}
export type Structures = ReturnType<typeof structures>;

/** The origin of this user's own transactions; only these are undone. */
export const LOCAL_ORIGIN = { sheetEditor: "local" };

/** The sheet list in tab order; records with one id count once (the first). */
export function sheetList(s: Structures): SheetRecord[] {
  const seen = new Set<string>();
  const out: SheetRecord[] = [];
  for (const rec of s.sheets.toArray()) {
    if (!rec || typeof rec.id !== "string" || seen.has(rec.id)) continue;
    seen.add(rec.id);
    out.push({ id: rec.id, name: typeof rec.name === "string" ? rec.name : rec.id });
  }
  return out;
}

/** A JSON list stored under a sheet id; anything unreadable is an empty list. */
export function readList<T>(map: Y.Map<string>, sheetId: string): T[] {
  const raw = map.get(sheetId);
  if (typeof raw !== "string") return [];
  try {
    const v = JSON.parse(raw) as unknown;
    return Array.isArray(v) ? (v as T[]) : [];
  } catch {
    return [];
  }
}

export const viewKey = (sheetId: string) => `view:${sheetId}`;

export function readView(s: Structures, sheetId: string): ViewRecord {
  const empty: ViewRecord = { colWidths: {}, rowHeights: {}, freezeAt: null, filterText: "" };
  const raw = s.view.get(viewKey(sheetId));
  if (typeof raw !== "string") return empty;
  try {
    const v = JSON.parse(raw) as Partial<ViewRecord>;
    return {
      colWidths: v.colWidths && typeof v.colWidths === "object" ? v.colWidths : {},
      rowHeights: v.rowHeights && typeof v.rowHeights === "object" ? v.rowHeights : {},
      freezeAt: v.freezeAt && typeof v.freezeAt.r === "number" && typeof v.freezeAt.c === "number" ? v.freezeAt : null,
      filterText: typeof v.filterText === "string" ? v.filterText : "",
    };
  } catch {
    return empty;
  }
}

export function newId(prefix: string): string {
  return prefix + Math.random().toString(36).slice(2, 10);
}

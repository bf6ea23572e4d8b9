// Opening the workbook of a collaboration session: reads start at once, the first sheet record and
// the legacy key move wait for the room's first answer.
import type * as Y from "yjs";
import { Workbook } from "./workbook";

export interface SheetSession {
  doc: Y.Doc;
  synced: Promise<void>;
}

export function openWorkbook(session: SheetSession): { book: Workbook; ready: Promise<void> } {
  const book = new Workbook(session.doc);
  const ready = session.synced.then(() => book.ensureSheets());
  return { book, ready };
}

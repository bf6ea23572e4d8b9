// One evaluation pass over a whole sheet of the workbook: the values its cells show.
import { Evaluation } from "../formula/evaluate";
import type { CellValue } from "../formula/values";
import type { Workbook } from "./workbook";

export function sheetValues(book: Workbook, sheet: string): Map<number, CellValue> {
  const ev = new Evaluation(book.source());
  book.index.forEach(sheet, (r, c, cell) => {
    if (cell.v !== "") ev.value(sheet, r, c);
  });
  // The pass's memory of the sheet holds every value it shows (and nothing for empty cells).
  return ev.sheetMemo(sheet);
}

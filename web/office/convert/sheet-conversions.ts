// The spreadsheet's import and export as the editor calls them. An import reads, converts and asks
// every question in memory first; only then is the source kept (upload, then the record) and the
// content replaced, so a cancel or an unreadable file leaves no upload, no record and the same cells.
import { toast } from "@/store/toasts";
import type { Workbook } from "../sheet/model/workbook";
import { inspectPackage } from "./inspect";
import { keepSource } from "./keep-source";
import { checkSize, scanPackage } from "./package-scan";
import { askConfirm, showReport } from "./prompts";
import { applyImport, planImport } from "./sheet-import";
import { exportedSheets, exportIssues, MIME, NOTHING_TO_EXPORT, writeCsv, writeOds, writeXlsx, type ExportFormat } from "./sheet-export";
import { readSpreadsheet } from "./sheet-read";
import { saveBlob, saveText } from "./save";
import { counted, exportFileName, extensionOf, type Issue } from "./shared";
import type { ConvertTarget } from "./target";

/** Imports into the workbook; a whole-workbook import answers the sheet whose A1 becomes active. */
export async function importSheetFile(doc: ConvertTarget, file: File, book: Workbook, active: string): Promise<{ toA1Of: string } | undefined> {
  checkSize(file);
  const bytes = new Uint8Array(await file.arrayBuffer());
  const ext = extensionOf(file.name);
  const separated = ext === "csv" || ext === "tsv";
  const issues: Issue[] = [];
  // Every zip package is checked before a library sees it; legacy binary and text files are not zips.
  if (!separated && ext !== "xls") {
    const started = performance.now();
    const entries = await scanPackage(file.name, bytes);
    if (ext !== "ods")
      issues.push(
        ...inspectPackage(
          "xlsx",
          file.size,
          entries.map((e) => e.name),
          "",
          started,
        ).issues,
      );
  }
  const read = await readSpreadsheet(file.name, bytes);
  issues.push(...read.issues);
  const plan = await planImport(book, active, read, askConfirm);
  if (!plan) return undefined;
  if (!separated && ext !== "xls" && ext !== "ods") await keepSource(doc, file, "xlsx");
  const { message, sheet } = applyImport(book, plan);
  toast.success(message);
  if (issues.length) showReport("Import report", issues);
  return plan.kind === "workbook" ? { toA1Of: sheet } : undefined;
}

export async function exportSheet(doc: ConvertTarget, format: ExportFormat, book: Workbook): Promise<void> {
  const sheets = exportedSheets(book);
  if (!sheets.some((s) => s.cells.length)) {
    toast.info(NOTHING_TO_EXPORT);
    return;
  }
  const issues = exportIssues(format, sheets);
  const name = exportFileName(doc.title(), format);
  const saved =
    format === "csv"
      ? await saveText(writeCsv(sheets[0]!), name, MIME.csv)
      : await saveBlob(
          new Blob([(format === "ods" ? await writeOds(sheets) : await writeXlsx(sheets)) as Uint8Array<ArrayBuffer>], { type: MIME[format] }),
          name,
        );
  if (saved === null) return;
  toast.success(format === "csv" ? "Exported .csv" : `Exported .${format} (${counted(sheets.length, "sheet")})`);
  if (issues.length) showReport(`Export report (.${format})`, issues);
}

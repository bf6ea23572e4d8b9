// Import and export of the office editors. The conversions load on first use (and their format
// libraries only then), so the document view carries only these small wrappers.
import { isApiError } from "@/desktop/app-core";
import { errorToast, toast } from "@/store/toasts";
import type { Editor } from "@tiptap/core";
import type { SheetConversions } from "../sheet/index";
import type { SlidesConversions } from "../slides/index";
import type { ConvertTarget } from "./target";

export { ConvertPrompts } from "./prompts";
export type { ConvertTarget } from "./target";

/** Service errors are worded by the toast helper; the conversions' own errors carry the user's text. */
export function reportFailure(e: unknown): void {
  if (isApiError(e)) errorToast(e);
  else toast.error(e instanceof Error && e.message ? e.message : "Couldn't convert the file");
}

export function sheetConversions(doc: ConvertTarget): SheetConversions {
  const load = () => import("./sheet-conversions");
  return {
    importFile: (file, book, active) =>
      load()
        .then((m) => m.importSheetFile(doc, file, book, active))
        .catch((e: unknown) => void reportFailure(e)),
    exportAs: (format, book) =>
      load()
        .then((m) => m.exportSheet(doc, format, book))
        .catch(reportFailure),
  };
}

export interface WordConversions {
  importFile(file: File, editor: Editor): Promise<void>;
  exportAs(kind: "html" | "txt" | "docx", editor: Editor): Promise<void>;
}

export function wordConversions(doc: ConvertTarget): WordConversions {
  const load = () => import("./word-conversions");
  return {
    importFile: (file, editor) =>
      load()
        .then((m) => m.importDocumentFile(doc, file, editor))
        .catch(reportFailure),
    exportAs: (kind, editor) =>
      load()
        .then((m) => m.exportDocument(doc, kind, editor))
        .catch(reportFailure),
  };
}

export function deckConversions(doc: ConvertTarget): SlidesConversions {
  const load = () => import("./deck-conversions");
  return {
    importFile: (file, replaceAll) =>
      load()
        .then((m) => m.importDeckFile(doc, file, replaceAll))
        .catch(reportFailure),
    exportAs: (slides) =>
      load()
        .then((m) => m.exportDeck(doc, slides))
        .catch(reportFailure),
  };
}

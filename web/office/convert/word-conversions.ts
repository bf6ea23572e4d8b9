// The document editor's import and exports. An import reads and converts in memory first, then
// keeps a Word source (upload, then the record), then replaces the content in one transaction.
import type { Editor } from "@tiptap/core";
import { toast } from "@/store/toasts";
import { cleanCopy } from "../word/tracking";
import { keepSource } from "./keep-source";
import { saveBlob, saveText } from "./save";
import { exportFileName } from "./shared";
import type { ConvertTarget } from "./target";
import { readDocumentFile } from "./word-import";
import { toDocx, toHtml, toText } from "./word-export";
import { fetchPicture } from "./word-pictures";

export type WordExport = "html" | "txt" | "docx";

export async function importDocumentFile(target: ConvertTarget, file: File, editor: Editor): Promise<void> {
  const { doc, report } = await readDocumentFile(editor.schema, file);
  if (report) await keepSource(target, file, "docx");
  const { state } = editor;
  editor.view.dispatch(state.tr.replaceWith(0, state.doc.content.size, doc.content));
  if (report?.unsupported.length) toast.info(`Imported with limitations: ${report.unsupported.join(", ")}`);
  toast.success(`Imported ${file.name}`);
}

export async function exportDocument(target: ConvertTarget, kind: WordExport, editor: Editor): Promise<void> {
  const clean = cleanCopy(editor.getJSON());
  const name = exportFileName(target.title(), kind);
  if (kind === "html") await saveText(toHtml(editor.schema, clean, target.title()), name, "text/html");
  else if (kind === "txt") await saveText(toText(clean), name);
  else {
    const bytes = await toDocx(clean, fetchPicture);
    const blob = new Blob([bytes], { type: "application/vnd.openxmlformats-officedocument.wordprocessingml.document" });
    if ((await saveBlob(blob, name)) !== null) toast.success("Exported .docx");
  }
}

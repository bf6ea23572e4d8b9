// The document editor's import and exports. An import reads and converts in memory first, then
// keeps a Word source (upload, then the record), then stores its pictures, then replaces the content in one transaction.
import type { Editor } from "@tiptap/core";
import { uploadFile } from "@/desktop/upload";
import { toast } from "@/store/toasts";
import { cleanCopy } from "../word/tracking";
import { keepSource } from "./keep-source";
import { saveBlob, saveText } from "./save";
import { counted, exportFileName } from "./shared";
import type { ConvertTarget } from "./target";
import { attachPictures, readDocumentFile, type WordPicture } from "./word-import";
import { toDocx, toHtml, toText } from "./word-export";
import { fetchPicture } from "./word-pictures";

export type WordExport = "html" | "txt" | "docx";

export async function importDocumentFile(target: ConvertTarget, file: File, editor: Editor): Promise<void> {
  const read = await readDocumentFile(editor.schema, file);
  const { report } = read;
  if (report) await keepSource(target, file, "docx");
  const upload = async (p: WordPicture) => {
    const rec = await uploadFile(new File([p.bytes], p.name, { type: p.type }), { resourceType: "office_doc", resourceId: target.id });
    return { id: rec.id, src: typeof rec.downloadUrl === "string" ? rec.downloadUrl : "" };
  };
  const { doc, failed } = await attachPictures(read.doc, read.pictures, upload);
  const { state } = editor;
  editor.view.dispatch(state.tr.replaceWith(0, state.doc.content.size, doc.content));
  const limits = [...(report?.unsupported ?? []), ...(failed ? [`Pictures (${counted(failed, "picture")} not uploaded)`] : [])];
  if (limits.length) toast.info(`Imported with limitations: ${limits.join(", ")}`);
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

// The slides editor's import and export. An import reads the package in memory first, then keeps
// the source (upload, then the record), then stores the pictures, then replaces the deck in one go.
import { uploadFile } from "@/desktop/upload";
import { fetchFileBlob } from "@/files";
import { toast } from "@/store/toasts";
import type { SlideData } from "../slides/deck/ops";
import { pictureData, writePresentation } from "./deck-export";
import { attachPictures, readPresentation, type PackagePicture } from "./deck-import";
import { inspectPackage } from "./inspect";
import { keepSource } from "./keep-source";
import { checkSize, scanPackage } from "./package-scan";
import { saveBlob } from "./save";
import { exportFileName, extensionOf } from "./shared";
import type { ConvertTarget } from "./target";

const PICTURE_TYPES: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  bmp: "image/bmp",
  svg: "image/svg+xml",
  webp: "image/webp",
};

export async function importDeckFile(doc: ConvertTarget, file: File, replaceAll: (slides: SlideData[]) => void): Promise<void> {
  checkSize(file);
  const started = performance.now();
  const bytes = new Uint8Array(await file.arrayBuffer());
  const entries = await scanPackage(file.name, bytes);
  const report = inspectPackage(
    "pptx",
    file.size,
    entries.map((e) => e.name),
    "",
    started,
  );
  const read = await readPresentation(bytes);
  await keepSource(doc, file, "pptx");
  const upload = async (p: PackagePicture) => {
    const type = PICTURE_TYPES[extensionOf(p.name)] ?? "application/octet-stream";
    const rec = await uploadFile(new File([p.data as Uint8Array<ArrayBuffer>], p.name, { type }), { resourceType: "office_doc", resourceId: doc.id });
    return rec.id;
  };
  replaceAll(await attachPictures(read, upload));
  if (report.unsupported.length) toast.info(`Imported with limitations: ${report.unsupported.join(", ")}`);
  toast.success(`Imported ${file.name}`);
}

export async function exportDeck(doc: ConvertTarget, slides: SlideData[]): Promise<void> {
  const blob = await writePresentation(slides, await pictureData(slides, (id) => fetchFileBlob(id)));
  if ((await saveBlob(blob, exportFileName(doc.title(), "pptx"))) !== null) toast.success("Exported .pptx");
}

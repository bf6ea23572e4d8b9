// The format libraries, each loaded on first use only, so the app's first screens do not carry them.
// The file previews and the office conversions share them.
// One loader per library: a second caller gets the same module promise.
type Loader<T> = () => Promise<T>;

function once<T>(load: Loader<T>): Loader<T> {
  let p: Promise<T> | null = null;
  return () => {
    p ??= load().catch((e: unknown) => {
      p = null;
      throw e;
    });
    return p;
  };
}

export const loadFflate = once(() => import("fflate"));
export const loadExcelJs = once(async () => (await import("exceljs")).default);
export const loadSheetJs = once(() => import("@e965/xlsx"));
export const loadPapa = once(async () => (await import("papaparse")).default);
export const loadMammoth = once(async () => (await import("mammoth")).default);
export const loadDocx = once(() => import("docx"));
export const loadPptx = once(async () => (await import("pptxgenjs")).default);

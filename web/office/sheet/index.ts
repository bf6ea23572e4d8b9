// The spreadsheet editor, loaded on demand by the office document view.
export { SheetEditor as default, type SheetEditorProps, type SheetConversions } from "./grid/SheetEditor";
export type { SheetEditorSession } from "./grid/controller";

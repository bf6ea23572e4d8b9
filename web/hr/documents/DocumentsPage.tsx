// The `documents` page.
export { DocumentsPage as default } from "./DocumentsView";

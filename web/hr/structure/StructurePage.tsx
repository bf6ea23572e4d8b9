// The `structure` page.
export { StructurePage as default } from "./StructureView";

// The slides editor, loaded on demand by the office document view.
export { SlidesEditor as default, type SlidesEditorProps, type SlidesConversions } from "./view/SlidesEditor";

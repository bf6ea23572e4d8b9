// The rich-text editor's shared parts: the link rule, the link dialog and the base styles (the
// policy refuses styles the editor would inject, so every editor keeps `injectCSS: false`).
import "./rich-text.css";

export { isAllowedLink } from "./link";
export { LinkDialog, LINK_REFUSED } from "./LinkDialog";
export { setEditorHtml } from "./content";

export { DraftsPage as default } from "./ListPages";

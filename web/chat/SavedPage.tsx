export { SavedPage as default } from "./ListPages";

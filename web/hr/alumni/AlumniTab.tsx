// The hub's "Alumni" tab.
export { AlumniTab as default } from "./AlumniViews";

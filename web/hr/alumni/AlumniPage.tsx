// The `alumni` page.
export { AlumniPage as default } from "./AlumniViews";

// The `shifts` page.
export { ShiftsPage as default } from "./ShiftsView";

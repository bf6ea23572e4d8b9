// The `requisitions` page.
export { RequisitionsPage as default } from "./RequisitionsView";

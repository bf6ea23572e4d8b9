// The `workforce` page.
export { WorkforcePage as default } from "./WorkforceView";

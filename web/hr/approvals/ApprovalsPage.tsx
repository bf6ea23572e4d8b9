// The `approvals` page.
export { ApprovalsPage as default } from "./ApprovalsView";

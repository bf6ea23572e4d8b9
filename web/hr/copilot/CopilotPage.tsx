// The `hr-copilot` page.
export { CopilotPage as default } from "./CopilotView";

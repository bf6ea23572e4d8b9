// The `automation` page.
export { AutomationPage as default } from "./AutomationView";

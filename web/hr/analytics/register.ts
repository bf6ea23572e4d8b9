// HR analytics lent to administration's Analytics section.
import { registerPanel } from "@/shell/panel-registry";

export function registerHrAnalyticsPanel(): void {
  registerPanel("hrms.analytics", () => import("./AnalyticsView"));
}

// The home area's panels that other areas' pages show by name (the HR dashboard's brief and check-in).
import { registerPanel } from "@/shell/panel-registry";

export function registerHomePanels(): void {
  registerPanel("home.daily-brief", async () => ({ default: (await import("./DailyBrief")).DailyBriefCard }));
  registerPanel("home.check-in", async () => ({ default: (await import("./CheckIn")).CheckInCard }));
}

// The boards recruiting lends other areas' pages (administration's Recruitment section).
import { registerPanel } from "@/shell/panel-registry";

export function registerRecruitingPanels(): void {
  registerPanel("recruiting.jobs", async () => ({ default: (await import("./JobsPage")).JobsBody }));
  registerPanel("recruiting.candidates", async () => ({ default: (await import("./TalentPoolPage")).TalentPoolBody }));
  registerPanel("recruiting.sessions", async () => ({ default: (await import("./InterviewsPage")).InterviewsBody }));
}

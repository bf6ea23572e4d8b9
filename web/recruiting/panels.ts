// The boards recruiting lends other areas' pages (administration's Recruitment section).
import { registerPanel } from "@/shell/panel-registry";

export function registerRecruitingPanels(): void {
  registerPanel("recruiting.jobs", () => import("./JobsPage").then((m) => ({ default: m.JobsBody })));
  registerPanel("recruiting.candidates", () => import("./TalentPoolPage").then((m) => ({ default: m.TalentPoolBody })));
  registerPanel("recruiting.sessions", () => import("./InterviewsPage").then((m) => ({ default: m.InterviewsBody })));
}

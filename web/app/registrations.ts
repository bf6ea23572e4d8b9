// What the areas lend the shell, registered as the signed-in screens load, before their first
// render: the page map, the dialogs one area offers others and the areas' details panels. The
// modules themselves load on use.
import { registerDialog } from "@/shell/dialog-registry";
import { registerDetailsPanel } from "@/shell/details-panels";
import { registerIntegrations } from "@/hr/integrations/register";
import { registerProfile } from "@/hr/profile/register";
import { registerRecruitingPanels } from "@/recruiting/panels";
import { registerHomePanels } from "@/home/panels";
import { registerHrAnalyticsPanel } from "@/hr/analytics/register";
import { registerCareer } from "@/hr/career/register";
import { registerPerformance } from "@/hr/performance/register";
import { registerWhiteboard } from "@/whiteboard/register";
import { lazyModule } from "@/shell/lazy-module";
import { registerPageMap } from "./pages";

export function registerAreas(): void {
  registerPageMap();
  // Recruiting's dialogs for the recruiter home.
  registerDialog("recruiting.job-create", () => import("@/recruiting/JobFormDialog"));
  registerDialog("recruiting.candidate-create", () => import("@/recruiting/CandidateDialog"));
  // Recruiting's boards for administration's Recruitment section.
  registerRecruitingPanels();
  // HR's quick import behind the onboarding screens' "Import CSV", and the settings section `migration`.
  registerIntegrations();
  // HR's personal record cards on the employee views, "Edit my details" and the settings section `account`.
  registerProfile();
  // Home's brief and check-in for the HR dashboard; HR analytics for administration's Analytics section.
  registerHomePanels();
  registerHrAnalyticsPanel();
  // Career's first reads, started as My Career or the career page opens.
  registerCareer();
  // The review cycle page's reads, started as it opens.
  registerPerformance();
  // The board's read, started as a board's page opens.
  registerWhiteboard();
  // Administration's end state after deleting the organisation, kept while the gate moves off it.
  registerDialog("admin.organisation-deleted", () => import("@/admin/DeletedDialog"));
  registerDetailsPanel(
    "channel",
    lazyModule(() => import("@/chat/details/ChatDetails").then((m) => ({ default: m.ChannelDetails }))),
  );
  registerDetailsPanel(
    "dm",
    lazyModule(() => import("@/chat/details/ChatDetails").then((m) => ({ default: m.ConversationDetails }))),
  );
}

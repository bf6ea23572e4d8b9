// The growth view: the section menu (by the area's permission rule, with the "Settings" group and
// the two badges) and the shown section, the company page or the campaign page.
import { useEffect, useMemo } from "react";
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { EmptyState } from "@/ui/misc";
import { usePendingTotal, useReviewTotal } from "./api";
import { handover, listedSections, parseGrowthTab, type Section } from "./nav";
import { DiscoverView } from "./DiscoverView";
import { CompaniesView } from "./CompaniesView";
import { CompanyPage } from "./CompanyPage";
import { PeopleView } from "./PeopleView";
import { PipelineView } from "./PipelineView";
import { ReviewView } from "./ReviewView";
import { ResearchView } from "./ResearchView";
import { IcpView } from "./IcpView";
import { CampaignsView } from "./CampaignsView";
import { CampaignPage } from "./CampaignPage";
import { OutreachView } from "./OutreachView";
import { DashboardView } from "./DashboardView";
import { AnalyticsView } from "./AnalyticsView";
import { IntegrationsView } from "./IntegrationsView";
import { AiSettingsView } from "./AiSettingsView";
import { EmailSettingsView } from "./EmailSettingsView";
import { AuditView, DataSourcesView, TeamView } from "./SettingsViews";

export default function GrowthPage() {
  const member = useMemberContext();
  const tab = useMainStore((s) => s.growthTab);
  const setTab = useMainStore((s) => s.setGrowthTab);
  const listed = useMemo(() => listedSections((p) => !!member?.hasAreaPermission(p)), [member]);
  const shown = parseGrowthTab(tab, listed);
  const holds = (id: string) => listed.some((s) => s.id === id);
  const reviewTotal = useReviewTotal(holds("review"));
  const pendingTotal = usePendingTotal(holds("outreach"));

  // A section's query is handed to its screen once; the tab keeps the section alone.
  const query = shown?.kind === "section" ? shown.query.toString() : "";
  const section = shown?.kind === "section" ? shown.section : null;
  if (section && query) handover.give(section, new URLSearchParams(query));
  useEffect(() => {
    if (section && query) setTab(section);
  }, [section, query, setTab]);

  if (!shown) {
    return <EmptyState title="No growth sections" description="Your role opens none of the growth sections." />;
  }
  const active = shown.kind === "section" ? shown.section : shown.kind === "company" ? "companies" : "campaigns";
  const badge = (id: string) => (id === "review" ? reviewTotal.data : id === "outreach" ? pendingTotal.data : undefined);
  const item = (s: Section) => (
    <button
      key={s.id}
      type="button"
      aria-current={active === s.id ? "page" : undefined}
      onClick={() => setTab(s.id)}
      className={`flex w-full items-center justify-between rounded-md px-3 py-1.5 text-left text-sm ${active === s.id ? "bg-primary text-on-primary" : "text-text hover:bg-surface-elevated"}`}
    >
      <span>{s.label}</span>
      {badge(s.id) ? (
        <span aria-label={`${badge(s.id)} open`} className="rounded-full bg-red-600 px-1.5 text-xs text-white">
          {badge(s.id)}
        </span>
      ) : null}
    </button>
  );
  const main = listed.filter((s) => !s.settings);
  const settings = listed.filter((s) => s.settings);
  return (
    <div className="flex h-full min-h-0 bg-background text-text">
      <nav aria-label="Growth sections" className="flex w-52 shrink-0 flex-col gap-0.5 overflow-y-auto border-r border-border p-2">
        {main.map(item)}
        {settings.length ? (
          <>
            <div className="mt-3 px-3 pb-1 text-xs font-semibold uppercase text-text-muted">Settings</div>
            {settings.map(item)}
          </>
        ) : null}
      </nav>
      <div className="min-w-0 flex-1 overflow-y-auto">
        {shown.kind === "company" ? (
          <CompanyPage key={shown.id} id={shown.id} />
        ) : shown.kind === "campaign" ? (
          <CampaignPage key={shown.id} id={shown.id} />
        ) : (
          <SectionView id={shown.section} label={listed.find((s) => s.id === shown.section)?.label ?? ""} />
        )}
      </div>
    </div>
  );
}

function SectionView({ id, label }: { id: string; label: string }) {
  switch (id) {
    case "discover":
      return <DiscoverView />;
    case "companies":
      return <CompaniesView />;
    case "people":
      return <PeopleView />;
    case "pipeline":
      return <PipelineView />;
    case "review":
      return <ReviewView />;
    case "research":
      return <ResearchView />;
    case "campaigns":
      return <CampaignsView />;
    case "outreach":
      return <OutreachView />;
    case "settings-icp":
      return <IcpView />;
    case "dashboard":
      return <DashboardView />;
    case "analytics":
      return <AnalyticsView />;
    case "settings-integrations":
      return <IntegrationsView />;
    case "settings-ai":
      return <AiSettingsView />;
    case "settings-email":
      return <EmailSettingsView />;
    case "settings-data-sources":
      return <DataSourcesView />;
    case "settings-users":
      return <TeamView />;
    case "settings-audit-logs":
      return <AuditView />;
    default:
      return <Later label={label} />;
  }
}

// Sections built later show their heading over an empty panel.
function Later({ label }: { label: string }) {
  return (
    <section className="p-6">
      <h1 className="text-xl font-semibold">{label}</h1>
    </section>
  );
}

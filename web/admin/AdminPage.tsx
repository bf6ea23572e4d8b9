// The administration view: the header with the section's description and the workspace search,
// the side menu of the sections the member sees (by group), and the shown section.
import { useEffect, type ComponentType } from "react";
import { Search, ShieldOff } from "lucide-react";
import { useMainStore } from "@/store/main";
import { useMemberContext } from "@/shell/member-context";
import { ADMIN_GROUPS, shownAdminSection, visibleAdminSections } from "@/shell/admin-sections";
import { Button } from "@/ui/button";
import { EmptyState } from "@/ui/misc";
import { OverviewSection } from "./Overview";
import { OrganisationSection } from "./Organisation";
import { PeopleSection } from "./People";
import { IntegrationsSection, NotificationsSection } from "./Integrations";
import { SettingsSection } from "./Settings";
import { SecuritySection } from "./Security";
import { AiSection } from "./Ai";
import { AuditSection } from "./Audit";
import { AnalyticsSection, HrmsSection, RecruitmentSection } from "./Links";
import { CollaborationSection, FilesSection, MeetingsSection, WorkSection } from "./Operations";

const SECTIONS: Record<string, ComponentType> = {
  overview: OverviewSection,
  organisation: OrganisationSection,
  people: PeopleSection,
  integrations: IntegrationsSection,
  notifications: NotificationsSection,
  settings: SettingsSection,
  security: SecuritySection,
  ai: AiSection,
  collaboration: CollaborationSection,
  work: WorkSection,
  meetings: MeetingsSection,
  files: FilesSection,
  hrms: HrmsSection,
  recruitment: RecruitmentSection,
  analytics: AnalyticsSection,
  audit: AuditSection,
};

export default function AdminPage() {
  const member = useMemberContext()?.member;
  const stored = useMainStore((s) => s.adminSection);
  const setSection = useMainStore((s) => s.setAdminSection);
  const openSearch = useMainStore((s) => s.setSearchOpen);
  const visible = visibleAdminSections(member);
  const shown = shownAdminSection(stored, visible);

  // The store follows the section actually shown, so a hidden or unknown one is not kept.
  useEffect(() => {
    if (shown && shown.id !== stored) setSection(shown.id);
  }, [shown, stored, setSection]);

  const Body = shown ? SECTIONS[shown.id] : undefined;
  return (
    <div data-testid="page" data-view="admin" className="flex h-full min-h-0 flex-col">
      <header className="flex items-center justify-between gap-4 border-b border-border px-6 py-4">
        <div className="min-w-0">
          <h1 className="text-xl font-semibold">Administration</h1>
          <p className="text-sm text-text-muted" data-testid="admin-description">
            {shown?.description ?? "Manage this workspace."}
          </p>
        </div>
        <Button variant="secondary" onClick={() => openSearch(true)}>
          <Search size={14} /> Search workspace
          <kbd className="rounded border border-border px-1 text-xs text-text-muted">⌘K</kbd>
        </Button>
      </header>
      {!shown ? (
        <EmptyState
          icon={<ShieldOff size={28} />}
          title="No administrative access"
          description="Your role doesn't grant any administrative capabilities for this organisation."
        />
      ) : (
        <div className="flex min-h-0 flex-1">
          <nav aria-label="Administration sections" className="w-56 shrink-0 overflow-auto border-r border-border p-3">
            {ADMIN_GROUPS.map((g) => {
              const inGroup = visible.filter((s) => s.group === g);
              if (!inGroup.length) return null;
              return (
                <div key={g} className="mb-3">
                  <h2 className="px-2 pb-1 text-xs font-semibold uppercase tracking-wide text-text-muted">{g}</h2>
                  <ul className="flex flex-col gap-px">
                    {inGroup.map((s) => (
                      <li key={s.id}>
                        <button
                          type="button"
                          aria-current={shown.id === s.id ? "page" : undefined}
                          onClick={() => setSection(s.id)}
                          className={`w-full rounded-md px-2.5 py-1.5 text-left text-sm ${shown.id === s.id ? "bg-primary-subtle font-medium text-primary" : "text-text-secondary hover:bg-surface-elevated hover:text-text"}`}
                        >
                          {s.label}
                        </button>
                      </li>
                    ))}
                  </ul>
                </div>
              );
            })}
          </nav>
          <div className="min-w-0 flex-1 overflow-auto p-6" data-testid="admin-section" data-section={shown.id}>
            <div className="mx-auto flex max-w-5xl flex-col gap-4">{Body ? <Body /> : <EmptyState title={shown.label} description={shown.description} />}</div>
          </div>
        </div>
      )}
    </div>
  );
}

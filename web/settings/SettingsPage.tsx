// The settings view: the section menu and the chosen section as a titled card.
import { Suspense, useEffect, type ComponentType } from "react";
import { useMainStore } from "@/store/main";
import { useMemberContext } from "@/shell/member-context";
import { preloadSettingsSections, SETTINGS_SECTION_PAGES } from "@/shell/settings-sections";
import { AboutSection } from "./About";
import { AppearanceSection } from "./Appearance";
import { MeetingsSection } from "./Meetings";
import { NotificationsSection, ShortcutsSection } from "./Notifications";
import { PrivacySection } from "./Privacy";
import { DevicesSection, SessionsSection } from "./Sessions";
import { shownSection, visibleSections } from "./rules";
import { SectionCard } from "./Switch";

const OWN: Record<string, ComponentType> = {
  appearance: AppearanceSection,
  notifications: NotificationsSection,
  shortcuts: ShortcutsSection,
  privacy: PrivacySection,
  devices: DevicesSection,
  sessions: SessionsSection,
  meetings: MeetingsSection,
  about: AboutSection,
};

export default function SettingsPage() {
  const member = useMemberContext()?.member;
  const section = useMainStore((s) => s.settingsSection);
  const setSection = useMainStore((s) => s.setSettingsSection);
  const shown = shownSection(section, member);
  const Own = shown ? OWN[shown.id] : undefined;
  const Other = shown ? SETTINGS_SECTION_PAGES[shown.id] : undefined;
  useEffect(preloadSettingsSections, []);
  return (
    <div data-testid="page" data-view="settings" className="flex h-full min-h-0">
      <nav aria-label="Settings sections" className="w-56 shrink-0 overflow-auto border-r border-border p-3">
        <h1 className="px-2 pb-2 text-lg font-semibold">Settings</h1>
        <ul className="flex flex-col gap-px">
          {visibleSections(member).map((s) => (
            <li key={s.id}>
              <button
                type="button"
                aria-current={shown?.id === s.id ? "page" : undefined}
                onClick={() => setSection(s.id)}
                className={`w-full rounded-md px-2.5 py-1.5 text-left text-sm ${shown?.id === s.id ? "bg-primary-subtle font-medium text-primary" : "text-text-secondary hover:bg-surface-elevated hover:text-text"}`}
              >
                {s.label}
              </button>
            </li>
          ))}
        </ul>
      </nav>
      <div data-testid="settings-content" className="min-w-0 flex-1 overflow-auto p-6">
        <div className="mx-auto max-w-3xl">
          {Own ? <Own /> : null}
          {!Own && Other ? (
            <SectionCard title={shown!.label}>
              <Suspense fallback={null}>
                <Other />
              </Suspense>
            </SectionCard>
          ) : null}
          {!Own && !Other && shown ? <SectionCard title={shown.label}>{null}</SectionCard> : null}
        </div>
      </div>
    </div>
  );
}

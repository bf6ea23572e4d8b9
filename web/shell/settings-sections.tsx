// Settings sections whose content belongs to another area (profile, company, integrations,
// migration). The app registers an area's page here at start once the area is built; until then the
// section's card is empty.
import type { ComponentType, LazyExoticComponent } from "react";

type SectionPage = LazyExoticComponent<ComponentType>;

export const SETTINGS_SECTION_PAGES: Partial<Record<string, SectionPage>> = {};

/** e.g. registerSettingsSection("account", lazy(() => import(…the profile area's account page))). */
export function registerSettingsSection(id: string, page: SectionPage): void {
  SETTINGS_SECTION_PAGES[id] = page;
}

// Settings sections whose content belongs to another area (profile, company, integrations,
// migration). The app registers an area's page here at start once the area is built; until then the
// section's card is empty.
import type { ComponentType } from "react";

/** A lazy component (shown under a suspense boundary) or one that renders nothing until its chunk is in. */
type SectionPage = ComponentType;

export const SETTINGS_SECTION_PAGES: Partial<Record<string, SectionPage>> = {};
const preloads: Array<() => unknown> = [];

/**
 * e.g. registerSettingsSection("account", lazy(() => import(…the profile area's account page))).
 * `preload` fetches the page's chunk; the settings view runs it on opening, so a section chosen later
 * shows at once.
 */
export function registerSettingsSection(id: string, page: SectionPage, preload?: () => unknown): void {
  SETTINGS_SECTION_PAGES[id] = page;
  if (preload) preloads.push(preload);
}

export function preloadSettingsSections(): void {
  for (const p of preloads) p();
}

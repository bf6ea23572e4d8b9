// Settings sections whose content belongs to another area (profile, company, integrations,
// migration). Areas register their page here as they are built; until then the section's card is
// empty.
import type { ComponentType, LazyExoticComponent } from "react";

type SectionPage = LazyExoticComponent<ComponentType>;

// e.g. account: lazy(() => import("@/profile/MyAccount")).
export const SETTINGS_SECTION_PAGES: Partial<Record<string, SectionPage>> = {};

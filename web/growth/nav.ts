// The growth area's frame: the sections with their permissions, which are listed and which is
// shown, `growthTab` parsing, and where a link inside the area leads.
import { isOpenableUrl } from "@/native/opener";

export interface Section {
  id: string;
  label: string;
  permission: string;
  settings?: boolean;
}
export const SECTIONS: Section[] = [
  { id: "dashboard", label: "Dashboard", permission: "growth.dashboard.view" },
  { id: "discover", label: "Discover", permission: "growth.discovery.view" },
  { id: "companies", label: "Companies", permission: "growth.company.view" },
  { id: "people", label: "People", permission: "growth.contact.view" },
  { id: "campaigns", label: "Campaigns", permission: "growth.campaign.view" },
  { id: "outreach", label: "Outreach", permission: "growth.outreach.view" },
  { id: "pipeline", label: "Pipeline", permission: "growth.pipeline.view" },
  { id: "review", label: "Manual Review", permission: "growth.review.view" },
  { id: "research", label: "AI Research", permission: "growth.research.view" },
  { id: "analytics", label: "Analytics", permission: "growth.analytics.view" },
  { id: "settings-icp", label: "ICP Profiles", permission: "growth.icp.view", settings: true },
  { id: "settings-integrations", label: "Integrations", permission: "growth.integration.view", settings: true },
  { id: "settings-users", label: "Team members", permission: "growth.team.view", settings: true },
  { id: "settings-audit-logs", label: "Audit logs", permission: "growth.audit.view", settings: true },
  { id: "settings-ai", label: "AI settings", permission: "growth.settings.manage", settings: true },
  { id: "settings-email", label: "Email", permission: "growth.settings.manage", settings: true },
  { id: "settings-data-sources", label: "Data sources", permission: "growth.settings.manage", settings: true },
];

export const listedSections = (holds: (permission: string) => boolean) => SECTIONS.filter((s) => holds(s.permission));

export type GrowthTab = { kind: "section"; section: string; query: URLSearchParams } | { kind: "company"; id: string } | { kind: "campaign"; id: string };

/** "section?query", "company:{id}" or "campaign:{id}"; an unlisted section falls back to the first listed one outside the settings. */
export function parseGrowthTab(tab: string | null | undefined, listed: Section[]): GrowthTab | null {
  const t = tab ?? "dashboard";
  for (const kind of ["company", "campaign"] as const) {
    if (t.startsWith(`${kind}:`) && t.length > kind.length + 1) return { kind, id: t.slice(kind.length + 1) };
  }
  const q = t.indexOf("?");
  const id = q < 0 ? t : t.slice(0, q);
  const query = new URLSearchParams(q < 0 ? "" : t.slice(q + 1));
  if (listed.some((s) => s.id === id)) return { kind: "section", section: id, query };
  const first = listed.find((s) => !s.settings);
  return first ? { kind: "section", section: first.id, query: new URLSearchParams() } : null;
}

export type LinkTarget = { kind: "tab"; tab: string } | { kind: "external"; url: string } | { kind: "text" };

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;
// A bare host such as "acme.in" or "www.acme.co.uk/about" as scraped providers store websites.
const BARE_HOST = /^[a-z0-9-]+(\.[a-z0-9-]+)*\.[a-z]{2,}(:\d+)?([/?#].*)?$/i;

/**
 * Where a link leads: an internal path becomes a tab ("/companies/{id}" → "company:{id}",
 * "/campaigns/{id}" → "campaign:{id}", "/settings/{name}" → "settings-{name}", any other path
 * without its "/", empty → "dashboard", with its query); an outside web, mail or phone address
 * leaves the app; a bare host is a web address; anything else stays text.
 */
export function linkTarget(href: string | null | undefined): LinkTarget {
  const h = (href ?? "").trim();
  if (!h) return { kind: "text" };
  if (h.startsWith("/") && !h.startsWith("//")) {
    const q = h.indexOf("?");
    const path = (q < 0 ? h : h.slice(0, q)).replace(/\/+$/, "");
    const query = q < 0 ? "" : h.slice(q);
    const parts = path.split("/").filter(Boolean);
    if (parts.length === 2 && parts[0] === "companies") return { kind: "tab", tab: `company:${parts[1]}` };
    if (parts.length === 2 && parts[0] === "campaigns") return { kind: "tab", tab: `campaign:${parts[1]}` };
    if (parts.length === 2 && parts[0] === "settings") return { kind: "tab", tab: `settings-${parts[1]}${query}` };
    const rest = parts.join("/");
    return { kind: "tab", tab: `${rest || "dashboard"}${query}` };
  }
  if (h.startsWith("//")) return isOpenableUrl(`https:${h}`) ? { kind: "external", url: `https:${h}` } : { kind: "text" };
  if (SCHEME.test(h) && !BARE_HOST.test(h)) return isOpenableUrl(h) ? { kind: "external", url: h } : { kind: "text" };
  if (BARE_HOST.test(h) && isOpenableUrl(`https://${h}`)) return { kind: "external", url: `https://${h}` };
  return { kind: "text" };
}

/**
 * The query values a link hands to the next screen, taken once: the screen reads them as it opens
 * (`peek`, which may run twice while it mounts) and then drops them (`drop`), so a later visit or a
 * filter the user changes is not overridden by them.
 */
export function createHandover() {
  let pending: { section: string; values: Record<string, string> } | null = null;
  return {
    give(section: string, query: URLSearchParams) {
      pending = { section, values: Object.fromEntries(query) };
    },
    peek(section: string): Record<string, string> {
      return pending && pending.section === section ? pending.values : {};
    },
    drop(section: string) {
      if (pending?.section === section) pending = null;
    },
  };
}
export const handover = createHandover();

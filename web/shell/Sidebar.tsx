import { useEffect, useRef, type ReactNode } from "react";
import { useQuery } from "@tanstack/react-query";
import { ChevronsLeft, ChevronsRight, MessageSquarePlus, Moon, Sun, type LucideIcon } from "lucide-react";
import { apiRequest } from "@/api/client";
import { queryKeys } from "@/api/query";
import { useMainStore } from "@/store/main";
import { isViewAllowed } from "@/store/views";
import { ScrollArea } from "@/ui/scroll-area";
import { Tooltip } from "@/ui/misc";
import { sidebarLists, type NavGroup, type NavItem } from "./nav";
import { useMemberContext } from "./member-context";
import { OrgSwitcher } from "./OrgSwitcher";
import { viewIcon } from "./view-meta";

export function sidebarWidthFor(collapsed: boolean, windowWidth: number): number {
  if (collapsed) return 56;
  if (windowWidth >= 1280) return 302;
  if (windowWidth >= 1024) return 256;
  return 224;
}

/** The user's preferences, which decide a few sidebar entries. */
export function usePreferences(): Record<string, unknown> {
  const prefs = useQuery({
    queryKey: queryKeys.preferences,
    queryFn: () => apiRequest<Record<string, unknown>>("/auth/preferences"),
    staleTime: 60_000,
    meta: { suppressErrorToast: true },
  });
  return prefs.data ?? {};
}

/** One row of the sidebar: icon and label, or the icon alone with the label as tooltip. */
function Row({
  icon: Icon,
  label,
  active,
  collapsed,
  onClick,
  view,
}: {
  icon: LucideIcon;
  label: string;
  active?: boolean;
  collapsed: boolean;
  onClick: () => void;
  view?: string;
}) {
  const button = (
    <button
      type="button"
      data-view={view}
      data-tour-id={view === "files" ? "nav-files" : undefined}
      aria-current={active ? "page" : undefined}
      aria-label={label}
      onClick={onClick}
      className={`flex h-[30px] w-full shrink-0 scroll-my-7 items-center gap-2.5 rounded-md text-left text-[13px] leading-none transition-colors ${collapsed ? "justify-center" : "px-2.5"} ${
        active ? "bg-primary-subtle font-medium text-on-primary-subtle" : "text-text-secondary hover:bg-surface-elevated hover:text-text"
      }`}
    >
      <Icon size={16} strokeWidth={active ? 2.25 : 1.75} className="shrink-0" />
      {collapsed ? null : <span className="truncate">{label}</span>}
    </button>
  );
  return collapsed ? <Tooltip label={label}>{button}</Tooltip> : button;
}

function Groups({ groups, render }: { groups: NavGroup[]; render: (item: NavItem, key: string) => ReactNode }) {
  return (
    <>
      {groups.map((g, i) => (
        <div key={g.id} data-group={g.id} className={`flex flex-col gap-px ${i > 0 ? "mt-1 border-t border-border pt-1" : ""}`}>
          {g.items.map((item) => render(item, g.id + item.view))}
        </div>
      ))}
    </>
  );
}

export function Sidebar({ windowWidth, isPlatformOrganisation }: { windowWidth: number; isPlatformOrganisation: boolean }) {
  const member = useMemberContext()!.member;
  const collapsed = useMainStore((s) => s.sidebarCollapsed);
  const activeView = useMainStore((s) => s.activeView);
  const setActiveView = useMainStore((s) => s.setActiveView);
  const toggleSidebar = useMainStore((s) => s.toggleSidebar);
  const theme = useMainStore((s) => s.theme);
  const setTheme = useMainStore((s) => s.setTheme);
  const prefs = usePreferences();
  const { top, bottom } = sidebarLists(member, prefs, isPlatformOrganisation);
  const navRef = useRef<HTMLElement>(null);
  // The highlighted entry stays in sight, also when a link opens a page far down the list.
  // At the next frame, where the page is laid out anyway: at the commit it forced a layout of the
  // whole new page before that page's answers could be taken.
  useEffect(() => {
    const frame = requestAnimationFrame(() => navRef.current?.querySelector('[aria-current="page"]')?.scrollIntoView?.({ block: "nearest" }));
    return () => cancelAnimationFrame(frame);
  }, [activeView, collapsed]);
  const dark = theme === "dark" || (theme === "system" && !!window.matchMedia?.("(prefers-color-scheme: dark)").matches);

  const entry = (item: NavItem, key: string) => (
    <Row
      key={key}
      view={item.view}
      icon={viewIcon(item.view)}
      label={item.label}
      active={activeView === item.view || (item.activeViews ?? []).includes(activeView)}
      collapsed={collapsed}
      onClick={() => setActiveView(item.view)}
    />
  );

  return (
    <nav
      ref={navRef}
      aria-label="Navigation"
      className="flex h-full shrink-0 flex-col border-r border-border bg-surface"
      style={{ width: sidebarWidthFor(collapsed, windowWidth) }}
    >
      <div className={`flex h-12 shrink-0 items-center gap-2.5 ${collapsed ? "justify-center" : "px-4"}`}>
        <img src="/corvanta-mark.png" alt="" width={26} height={26} data-testid="sidebar-logo" />
        {collapsed ? null : <span className="text-[15px] font-semibold tracking-tight">Corvanta</span>}
      </div>
      <div className={`shrink-0 pb-2.5 ${collapsed ? "px-2" : "px-3"}`}>
        <OrgSwitcher collapsed={collapsed} />
      </div>
      {/* One scroll area for every group; the self-service group ends it, at the bottom when there is room. */}
      <ScrollArea label="Sections" className={`flex-1 border-t border-border py-2 ${collapsed ? "px-2" : "px-3"}`}>
        <div className="flex min-h-full flex-col">
          <Groups groups={top} render={entry} />
          {bottom.length ? (
            <div data-testid="self-service" className="mt-auto pt-1">
              <div className="border-t border-border pt-1">
                <Groups groups={bottom} render={entry} />
              </div>
            </div>
          ) : null}
        </div>
      </ScrollArea>
      <div className={`flex shrink-0 flex-col gap-px border-t border-border py-2 ${collapsed ? "px-2" : "px-3"}`}>
        {isViewAllowed("members", member) ? entry({ view: "members", label: "Users" }, "b-members") : null}
        {isViewAllowed("dm", member) ? <Row icon={MessageSquarePlus} label="New message" collapsed={collapsed} onClick={() => setActiveView("dm")} /> : null}
        {/* The theme switch and the collapse button share the last row: the button shows its label as a tooltip. */}
        <div className={collapsed ? "flex flex-col gap-px" : "flex items-center gap-1"}>
          <div className="min-w-0 flex-1">
            <Row icon={dark ? Sun : Moon} label="Toggle theme" collapsed={collapsed} onClick={() => setTheme(theme === "dark" ? "light" : "dark")} />
          </div>
          <div className={collapsed ? "" : "w-[30px] shrink-0"}>
            <Row icon={collapsed ? ChevronsRight : ChevronsLeft} label={collapsed ? "Expand sidebar" : "Collapse sidebar"} collapsed onClick={toggleSidebar} />
          </div>
        </div>
      </div>
    </nav>
  );
}

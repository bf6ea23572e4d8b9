import { useQuery } from "@tanstack/react-query";
import { ChevronsLeft, ChevronsRight, Circle, MessageSquarePlus, Moon, Users } from "lucide-react";
import { apiRequest } from "@/api/client";
import { queryKeys } from "@/api/query";
import { useMainStore } from "@/store/main";
import { isViewAllowed } from "@/store/views";
import { Tooltip } from "@/ui/misc";
import { sidebarLists, type NavItem } from "./nav";
import { useMemberContext } from "./member-context";

export function sidebarWidthFor(collapsed: boolean, windowWidth: number): number {
  if (collapsed) return 56;
  if (windowWidth >= 1280) return 302;
  if (windowWidth >= 1024) return 256;
  return 224;
}

export function Sidebar({ windowWidth, isPlatformOrganisation }: { windowWidth: number; isPlatformOrganisation: boolean }) {
  const member = useMemberContext()!.member;
  const collapsed = useMainStore((s) => s.sidebarCollapsed);
  const activeView = useMainStore((s) => s.activeView);
  const setActiveView = useMainStore((s) => s.setActiveView);
  const toggleSidebar = useMainStore((s) => s.toggleSidebar);
  const theme = useMainStore((s) => s.theme);
  const setTheme = useMainStore((s) => s.setTheme);
  const prefs = useQuery({ queryKey: queryKeys.preferences, queryFn: () => apiRequest<Record<string, unknown>>("/auth/preferences"), staleTime: 60_000, meta: { suppressErrorToast: true } });
  const { top, bottom } = sidebarLists(member, prefs.data ?? {}, isPlatformOrganisation);

  const entry = (item: NavItem, key: string) => {
    const active = activeView === item.view || (item.activeViews ?? []).includes(activeView);
    const button = (
      <button
        key={key}
        type="button"
        data-view={item.view}
        aria-current={active ? "page" : undefined}
        aria-label={item.label}
        onClick={() => setActiveView(item.view)}
        className={`flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm ${active ? "bg-primary/15 font-medium text-primary" : "hover:bg-surface-elevated"}`}
      >
        <Circle size={14} className="shrink-0" />
        {collapsed ? null : <span className="truncate">{item.label}</span>}
      </button>
    );
    return collapsed ? <Tooltip key={key} label={item.label}>{button}</Tooltip> : button;
  };
  const groups = (gs: typeof top) =>
    gs.map((g, i) => (
      <div key={g.id} className={`flex flex-col gap-0.5 ${i > 0 ? "mt-2 border-t border-border pt-2" : ""}`}>
        {g.items.map((item) => entry(item, g.id + item.view))}
      </div>
    ));

  return (
    <nav aria-label="Navigation" className="flex h-full shrink-0 flex-col border-r border-border bg-surface" style={{ width: sidebarWidthFor(collapsed, windowWidth) }}>
      <div className="flex h-12 items-center gap-2 px-3 font-semibold">
        <img src="/favicon.png" alt="" width={24} height={24} onError={(e) => (e.currentTarget.style.display = "none")} />
        {collapsed ? null : <span>Corvanta</span>}
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-2">{groups(top)}</div>
      {bottom.length ? <div className="max-h-[35%] overflow-y-auto border-t border-border px-2 pt-2">{groups(bottom)}</div> : null}
      <div className="flex flex-col gap-0.5 border-t border-border p-2">
        {isViewAllowed("members", member) ? entry({ view: "members", label: "Users" }, "b-members") : null}
        {isViewAllowed("dm", member) ? (
          <button type="button" onClick={() => setActiveView("dm")} className="flex items-center gap-2 rounded-md px-2 py-1.5 text-sm hover:bg-surface-elevated" aria-label="New message">
            <MessageSquarePlus size={14} />
            {collapsed ? null : "New message"}
          </button>
        ) : null}
        <button type="button" onClick={() => setTheme(theme === "dark" ? "light" : "dark")} className="flex items-center gap-2 rounded-md px-2 py-1.5 text-sm hover:bg-surface-elevated" aria-label="Toggle theme">
          <Moon size={14} />
          {collapsed ? null : "Toggle theme"}
        </button>
        <button type="button" onClick={toggleSidebar} className="flex items-center gap-2 rounded-md px-2 py-1.5 text-sm hover:bg-surface-elevated" aria-label={collapsed ? "Expand sidebar" : "Collapse sidebar"}>
          {collapsed ? <ChevronsRight size={14} /> : <ChevronsLeft size={14} />}
          {collapsed ? null : "Collapse sidebar"}
        </button>
      </div>
      <Users className="hidden" />
    </nav>
  );
}

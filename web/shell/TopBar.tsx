import * as Menu from "@radix-ui/react-dropdown-menu";
import { useQuery } from "@tanstack/react-query";
import { Bell, HelpCircle, Search, Settings } from "lucide-react";
import { apiRequest } from "@/api/client";
import { getMe, logout } from "@/api/auth";
import { queryKeys } from "@/api/query";
import { displayName } from "@/api/users";
import { useMainStore } from "@/store/main";
import { Avatar } from "@/ui/misc";
import { Button } from "@/ui/button";

export const isMac = () => typeof navigator !== "undefined" && /mac/i.test(navigator.platform || navigator.userAgent);

export async function signOutAndReload(): Promise<void> {
  await logout();
  window.location.reload();
}

export function TopBar() {
  const orgId = useMainStore((s) => s.organisationId);
  const setActiveView = useMainStore((s) => s.setActiveView);
  const setSearchOpen = useMainStore((s) => s.setSearchOpen);
  const me = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 });
  const unread = useQuery({
    queryKey: queryKeys.unreadCount(orgId),
    queryFn: () => apiRequest<{ count: number }>("/notifications/count/unread"),
    refetchInterval: 30_000,
    retry: 2,
    enabled: !!orgId,
  });
  const name = displayName(me.data, "…");
  return (
    <header className="flex h-12 shrink-0 items-center gap-2 border-b border-border px-3">
      <button type="button" onClick={() => setSearchOpen(true)} className="flex h-8 w-72 items-center gap-2 rounded-md border border-border px-2 text-sm text-text-muted">
        <Search size={14} />
        <span className="flex-1 text-left">Search</span>
        <kbd className="text-xs">{isMac() ? "⌘ K" : "Ctrl + K"}</kbd>
      </button>
      <div className="flex-1" />
      <Button variant="ghost" size="icon" aria-label="Help" onClick={() => setActiveView("help")}>
        <HelpCircle size={16} />
      </Button>
      <Button variant="ghost" size="icon" aria-label="Settings" onClick={() => setActiveView("settings")}>
        <Settings size={16} />
      </Button>
      <Button variant="ghost" size="icon" aria-label="Notifications" onClick={() => setActiveView("inbox")} className="relative">
        <Bell size={16} />
        {(unread.data?.count ?? 0) > 0 ? <span data-testid="unread-dot" className="absolute right-2 top-2 h-2 w-2 rounded-full bg-red-500" /> : null}
      </Button>
      <Menu.Root>
        <Menu.Trigger aria-label="User menu" className="rounded-full">
          <Avatar name={name} />
        </Menu.Trigger>
        <Menu.Portal>
          <Menu.Content align="end" className="z-50 min-w-48 rounded-md border border-border bg-surface p-1 text-sm shadow-lg">
            <div className="px-2 py-1.5 text-text-muted">{name}</div>
            <Menu.Item className="cursor-pointer rounded px-2 py-1.5 outline-none hover:bg-surface-elevated" onSelect={() => setActiveView("settings")}>
              Profile &amp; settings
            </Menu.Item>
            <Menu.Item className="cursor-pointer rounded px-2 py-1.5 outline-none hover:bg-surface-elevated" onSelect={() => void signOutAndReload()}>
              Sign out
            </Menu.Item>
          </Menu.Content>
        </Menu.Portal>
      </Menu.Root>
    </header>
  );
}

import * as Menu from "@radix-ui/react-dropdown-menu";
import { useQuery } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { Bell, Search, Settings } from "lucide-react";
import { apiRequest } from "@/api/client";
import { getMe } from "@/api/auth";
import { signOutAndReload } from "./sign-out";
import { queryKeys } from "@/api/query";
import { shownPresence, type PresenceStatus } from "@/api/presence";
import { displayName } from "@/api/users";
import { useMainStore } from "@/store/main";
import { Avatar } from "@/ui/misc";
import { Button } from "@/ui/button";

export const isMac = () => typeof navigator !== "undefined" && /mac/i.test(navigator.platform || navigator.userAgent);

const PRESENCE: Record<PresenceStatus, { label: string; className: string }> = {
  online: { label: "Online", className: "bg-online" },
  away: { label: "Away", className: "bg-away" },
  busy: { label: "Busy", className: "bg-busy" },
  offline: { label: "Offline", className: "bg-offline" },
};

/** The signed-in user's avatar with the presence dot at its lower right. */
function OwnAvatar({ name, userId }: { name: string; userId?: string }) {
  const orgId = useMainStore((s) => s.organisationId);
  const entry = useMainStore((s) => (userId ? s.presenceByUser[userId] : undefined));
  const status = PRESENCE[shownPresence(entry, orgId)];
  return (
    <span className="relative inline-flex">
      <Avatar name={name} size={30} />
      <span
        data-testid="presence-dot"
        data-status={status.label.toLowerCase()}
        title={status.label}
        className={`absolute -bottom-px -right-px h-2.5 w-2.5 rounded-full ring-2 ring-surface ${status.className}`}
      />
    </span>
  );
}

/** `help` is the page help button the app puts beside the settings button. */
export function TopBar({ help }: { help?: ReactNode }) {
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
    <header data-testid="top-bar" className="flex h-[48px] shrink-0 items-center gap-1 border-b border-border bg-surface px-3">
      <button
        type="button"
        onClick={() => setSearchOpen(true)}
        className="flex h-[32px] w-[min(20rem,40%)] items-center gap-2 rounded-md border border-border bg-surface-elevated px-2.5 text-[13px] text-text-secondary hover:border-text-muted"
      >
        <Search size={14} className="shrink-0" />
        <span className="flex-1 truncate text-left">Search</span>
        <kbd className="shrink-0 rounded border border-border bg-surface px-1.5 py-px font-sans text-[11px]">{isMac() ? "⌘ K" : "Ctrl + K"}</kbd>
      </button>
      <div className="flex-1" />
      {help}
      <Button variant="ghost" size="bar" aria-label="Settings" className="text-text-secondary" onClick={() => setActiveView("settings")}>
        <Settings size={16} />
      </Button>
      <Button variant="ghost" size="bar" aria-label="Notifications" onClick={() => setActiveView("inbox")} className="relative text-text-secondary">
        <Bell size={16} />
        {(unread.data?.count ?? 0) > 0 ? (
          <span data-testid="unread-dot" className="absolute right-[7px] top-[7px] h-2 w-2 rounded-full bg-busy ring-2 ring-surface" />
        ) : null}
      </Button>
      <Menu.Root modal={false}>
        <Menu.Trigger aria-label="User menu" className="ml-1 rounded-full">
          <OwnAvatar name={name} userId={me.data?.id} />
        </Menu.Trigger>
        <Menu.Portal>
          <Menu.Content align="end" sideOffset={6} className="z-50 min-w-48 rounded-lg border border-border bg-surface p-1 text-sm text-text shadow-lg">
            <div className="px-2 py-1.5 text-text-muted">{name}</div>
            <Menu.Item
              className="cursor-pointer rounded-md px-2 py-1.5 outline-none data-[highlighted]:bg-surface-elevated"
              onSelect={() => setActiveView("settings")}
            >
              Profile &amp; settings
            </Menu.Item>
            <Menu.Item
              className="cursor-pointer rounded-md px-2 py-1.5 outline-none data-[highlighted]:bg-surface-elevated"
              onSelect={() => void signOutAndReload()}
            >
              Sign out
            </Menu.Item>
          </Menu.Content>
        </Menu.Portal>
      </Menu.Root>
    </header>
  );
}

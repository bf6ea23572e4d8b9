// The desktop layout: banner, sidebar, top bar, page, details panel, status bar and overlays.
import { lazy, Suspense, useEffect, useRef, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { queryKeys } from "@/api/query";
import type { Organisation, Workspace } from "@/api/orgs";
import { getWorkspaces } from "@/api/orgs";
import { useMainStore } from "@/store/main";
import { Sidebar } from "@/shell/Sidebar";
import { TopBar } from "@/shell/TopBar";
import { StatusBar } from "@/shell/StatusBar";
import { DetailsPanel } from "@/shell/DetailsPanel";
import { PageArea } from "@/shell/PageArea";
import { EmailPrompt } from "@/shell/EmailPrompt";
import { applyUnreadBadge } from "@/shell/title-badge";
import { flushPendingLinks } from "@/shell/link-routing";
import { NotificationToasts } from "@/desktop/realtime-toasts";
import { useRealtime } from "@/desktop/realtime-provider";
import { RegisteredDialogs } from "@/shell/dialog-registry";
import { ConfirmHost } from "@/ui/confirm";
import { HelpHost } from "@/help/HelpHost";
import { ContextHelpButton } from "@/help/ContextHelp";

// Loaded the first time an assistant action is to be reviewed.
const ActionDialog = lazy(() => import("@/ai/ActionDialog"));
// Search and the update dialog are their own chunks, fetched once the layout is up.
const GlobalSearch = lazy(() => import("@/shell/GlobalSearch").then((m) => ({ default: m.GlobalSearch })));
// Meeting reminders and the ringing screens, over every page.
const ReminderBanners = lazy(() => import("@/meetings/ReminderBanners"));
const CallScreens = lazy(() => import("@/calls/ring/CallScreens"));
const CallLayer = lazy(() => import("@/calls/CallLayer"));
const UpdateDialog = lazy(() => import("@/desktop/update/UpdateDialog").then((m) => ({ default: m.UpdateDialog })));

export function Layout({ organisation, isPlatformOrganisation }: { organisation?: Organisation; isPlatformOrganisation: boolean }) {
  const orgId = useMainStore((s) => s.organisationId);
  const connection = useMainStore((s) => s.connection);
  const rightPanelOpen = useMainStore((s) => s.rightPanelOpen);
  const [width, setWidth] = useState(() => window.innerWidth);
  const autoCollapsed = useRef(false);

  const workspaces = useQuery({ queryKey: queryKeys.workspaces(orgId), queryFn: () => getWorkspaces(orgId!), enabled: !!orgId, staleTime: 60_000, retry: 2 });
  const counts = useQuery({
    queryKey: queryKeys.notificationCounts(orgId),
    queryFn: async () => {
      const list = await apiRequest<Array<{ resourceType?: string; read?: boolean }>>("/notifications?unread=true&limit=1000");
      const counts: Record<string, number> = {};
      for (const n of list ?? []) counts[n.resourceType ?? "other"] = (counts[n.resourceType ?? "other"] ?? 0) + 1;
      return { total: (list ?? []).length, counts };
    },
    enabled: !!orgId,
    meta: { suppressErrorToast: true },
  });

  useEffect(() => {
    void applyUnreadBadge(counts.data?.total ?? 0);
  }, [counts.data?.total]);

  useEffect(() => flushPendingLinks(), []);

  // The assistant proposes an action: show it, filtered to its type.
  const realtime = useRealtime().connection;
  const aiActionsOpen = useMainStore((s) => s.aiActionsOpen);
  useEffect(
    () =>
      realtime.onRealtimeEvent("ai.action.requested", (p: { actionType?: string } | null) => {
        const st = useMainStore.getState();
        st.setPendingActionFilter(p?.actionType ?? null);
        st.setAiActionsOpen(true);
      }),
    [realtime],
  );

  useEffect(() => {
    const s = useMainStore.getState();
    if (!navigator.onLine) s.setConnection("offline");
    const offline = () => useMainStore.getState().setConnection("offline");
    const online = () => useMainStore.getState().setConnection("connecting");
    const resize = () => {
      const w = window.innerWidth;
      setWidth(w);
      const st = useMainStore.getState();
      st.fitWidthsToWindow();
      if (w < 1024 && !st.sidebarCollapsed) {
        st.setSidebarCollapsed(true);
        autoCollapsed.current = true;
      } else if (w >= 1280 && autoCollapsed.current) {
        st.setSidebarCollapsed(false);
        autoCollapsed.current = false;
      }
      if (w < 768 && st.rightPanelOpen) st.setRightPanelOpen(false);
    };
    const keys = (e: KeyboardEvent) => {
      const mod = e.ctrlKey || e.metaKey;
      if (mod && !e.shiftKey && e.key.toLowerCase() === "k") {
        e.preventDefault();
        useMainStore.getState().setSearchOpen(true);
      } else if (mod && e.shiftKey && (e.key === "]" || e.key === "}" || e.code === "BracketRight")) {
        e.preventDefault();
        useMainStore.getState().setActiveView("inbox");
      }
    };
    window.addEventListener("offline", offline);
    window.addEventListener("online", online);
    window.addEventListener("resize", resize);
    window.addEventListener("keydown", keys);
    resize();
    return () => {
      window.removeEventListener("offline", offline);
      window.removeEventListener("online", online);
      window.removeEventListener("resize", resize);
      window.removeEventListener("keydown", keys);
    };
  }, []);

  return (
    <div data-testid="layout" className="flex h-screen flex-col bg-background text-text">
      {connection === "offline" ? (
        <div role="status" className="bg-amber-500 px-3 py-1 text-center text-xs text-black">
          You're offline — messages are queued locally and will send when you reconnect.
        </div>
      ) : null}
      {connection === "syncing" ? (
        <div role="status" className="bg-primary px-3 py-1 text-center text-xs text-on-primary">
          Syncing pending changes…
        </div>
      ) : null}
      <div className="flex min-h-0 flex-1">
        <Sidebar windowWidth={width} isPlatformOrganisation={isPlatformOrganisation} />
        <div className="flex min-w-0 flex-1 flex-col">
          <TopBar help={<ContextHelpButton />} />
          <main className="min-h-0 flex-1 overflow-auto">
            <PageArea />
          </main>
        </div>
        {rightPanelOpen ? <DetailsPanel /> : null}
      </div>
      <StatusBar organisation={organisation} workspaces={(workspaces.data as Workspace[] | undefined) ?? []} />
      <Suspense fallback={null}>
        <GlobalSearch />
      </Suspense>
      <EmailPrompt />
      <NotificationToasts />
      <Suspense fallback={null}>
        <UpdateDialog />
      </Suspense>
      <RegisteredDialogs />
      <ConfirmHost />
      <HelpHost />
      <Suspense fallback={null}>
        <ReminderBanners />
        <CallLayer />
        <CallScreens />
      </Suspense>
      {aiActionsOpen ? (
        <Suspense fallback={null}>
          <ActionDialog />
        </Suspense>
      ) : null}
    </div>
  );
}

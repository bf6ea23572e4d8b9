// Notification toasts (bottom right, newest last): each stays 10 s, fades for 300 ms and goes; a
// click opens what the notification is about, the close button only removes it.
import { useEffect, useState } from "react";
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { X } from "lucide-react";
import { useMainStore } from "@/store/main";
import { setActiveOrganisation } from "@/api/active-org";
import { routeNotification, type RoutableNotification } from "@/api/notifications-routing";

export const TOAST_STAY_MS = 10_000;
export const TOAST_FADE_MS = 300;

/** Opens the page a notification leads to (the inbox when it leads nowhere). */
export function openNotification(n: RoutableNotification, qc: QueryClient): void {
  const store = useMainStore.getState();
  const orgs = qc.getQueryData<Array<{ id: string }>>(["organisations"]) ?? [];
  const channels = qc.getQueryData<Array<{ id: string; type?: string }>>(["channels", store.organisationId ?? "none"]) ?? [];
  const route = routeNotification(n, {
    organisationId: store.organisationId,
    memberOrganisationIds: orgs.map((o) => o.id),
    isDirectChannel: (id) => channels.some((c) => c.id === id && c.type === "direct"),
  });
  if (route?.switchOrganisation) {
    setActiveOrganisation(route.switchOrganisation);
    store.setOrganisation(route.switchOrganisation);
  }
  useMainStore.getState().setActiveView(route?.view ?? "inbox", route?.params);
}

interface ToastItem {
  id: string;
  title: string;
  body?: string;
  resourceType?: string;
  link?: string | null;
}

function NotificationToastView({ toast, onOpen }: { toast: ToastItem; onOpen: (t: ToastItem) => void }) {
  const remove = useMainStore((s) => s.removeNotificationToast);
  const [leaving, setLeaving] = useState(false);
  useEffect(() => {
    setLeaving(false);
    const fade = setTimeout(() => setLeaving(true), TOAST_STAY_MS);
    const gone = setTimeout(() => remove(toast.id), TOAST_STAY_MS + TOAST_FADE_MS);
    return () => {
      clearTimeout(fade);
      clearTimeout(gone);
    };
  }, [toast, remove]);
  return (
    <div
      role="status"
      data-testid="notification-toast"
      className={
        "pointer-events-auto flex w-80 cursor-pointer items-start gap-2 rounded-lg border border-neutral-200 bg-white p-3 text-sm shadow-lg transition-opacity duration-300 dark:border-neutral-700 dark:bg-neutral-900 " +
        (leaving ? "opacity-0" : "opacity-100")
      }
      onClick={() => {
        remove(toast.id);
        onOpen(toast);
      }}
    >
      <div className="min-w-0 flex-1">
        <div className="truncate font-medium">{toast.title}</div>
        {toast.body ? <div className="mt-0.5 line-clamp-3 text-neutral-600 dark:text-neutral-300">{toast.body}</div> : null}
      </div>
      <button
        type="button"
        aria-label="Close notification"
        className="shrink-0 rounded p-0.5 text-neutral-500 hover:bg-neutral-100 dark:hover:bg-neutral-800"
        onClick={(e) => {
          e.stopPropagation();
          remove(toast.id);
        }}
      >
        <X size={14} />
      </button>
    </div>
  );
}

export function NotificationToasts() {
  const toasts = useMainStore((s) => s.notificationToasts);
  const qc = useQueryClient();
  if (toasts.length === 0) return null;
  return (
    <div className="pointer-events-none fixed bottom-4 right-4 z-50 flex flex-col gap-2">
      {toasts.map((t) => (
        <NotificationToastView key={t.id} toast={t} onOpen={(n) => openNotification(n, qc)} />
      ))}
    </div>
  );
}

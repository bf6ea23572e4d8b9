// The inbox: the member's notifications with chips and an unread switch; a click marks read and
// goes where the notification leads (staying here when it leads nowhere).
import { useState } from "react";
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey, queryKeys } from "@/api/query";
import { describeChannels } from "@/api/realtime-notifications";
import { routeNotification } from "@/api/notifications-routing";
import { openNotification } from "@/desktop/realtime-toasts";
import { displayName } from "@/api/users";
import { Button } from "@/ui/button";
import { Empty } from "./Section";
import { useMembers, useNotificationCounts, useNotifications, useOrg, type Notification } from "./queries";
import { CHIPS, chipCount, inboxTitle, matchesChip } from "./inbox-rules";
import { shortAge } from "./rules";

export default function InboxPage() {
  const O = useOrg();
  const qc = useQueryClient();
  const [unreadOnly, setUnreadOnly] = useState(false);
  const [chip, setChip] = useState("all");
  const list = useNotifications(unreadOnly);
  const counts = useNotificationCounts();
  const members = useMembers();
  const channels = qc.getQueryData<Array<{ id: string; name?: string; type?: string }>>(queryKeys.channels(O)) ?? [];
  const findChannel = (id: string) => channels.find((c) => c.id === id);
  const actorName = (id?: string | null) => {
    const m = id ? (members.data ?? []).find((x) => x.userId === id) : undefined;
    return m?.user ? displayName(m.user) : undefined;
  };
  const invalidate = () => {
    for (const key of [["notifications", orgKey(O)], queryKeys.unreadCount(O), queryKeys.notificationCounts(O)]) void qc.invalidateQueries({ queryKey: key });
  };
  const markRead = useMutation({
    mutationFn: (id: string) => apiRequest(`/notifications/${encodeURIComponent(id)}/read`, { method: "PATCH" }),
    onSuccess: invalidate,
  });
  const markAll = useMutation({ mutationFn: () => apiRequest("/notifications/read-all", { method: "PATCH" }), onSuccess: invalidate });

  const open = (n: Notification) => {
    if (!n.read) markRead.mutate(n.id);
    const orgs = qc.getQueryData<Array<{ id: string }>>(["organisations"]) ?? [];
    const route = routeNotification(n, {
      organisationId: O,
      memberOrganisationIds: orgs.map((o) => o.id),
      isDirectChannel: (id) => findChannel(id)?.type === "direct",
    });
    // An unrouted notification keeps the inbox open.
    if (route) openNotification(n, qc);
  };

  const shown = (list.data ?? []).filter((n) => matchesChip(chip, n.resourceType));
  return (
    <div data-testid="page" data-view="inbox" className="mx-auto max-w-3xl space-y-4 p-6">
      <header className="flex flex-wrap items-center justify-between gap-2">
        <h1 className="text-xl font-semibold">
          Inbox{" "}
          <span data-testid="inbox-unread" className="ml-1 rounded-full bg-primary px-2 text-sm text-on-primary">
            {counts.data?.total ?? 0}
          </span>
        </h1>
        <div className="flex items-center gap-2">
          <div role="group" aria-label="States" className="flex rounded-md border border-border text-sm">
            <button
              type="button"
              aria-pressed={!unreadOnly}
              onClick={() => setUnreadOnly(false)}
              className={`px-3 py-1 ${!unreadOnly ? "bg-primary text-on-primary" : ""}`}
            >
              All states
            </button>
            <button
              type="button"
              aria-pressed={unreadOnly}
              onClick={() => setUnreadOnly(true)}
              className={`px-3 py-1 ${unreadOnly ? "bg-primary text-on-primary" : ""}`}
            >
              Unread
            </button>
          </div>
          <Button size="sm" variant="secondary" disabled={markAll.isPending} onClick={() => markAll.mutate()}>
            Mark all read
          </Button>
        </div>
      </header>
      <div className="flex flex-wrap gap-2">
        {CHIPS.map(([id, label]) => (
          <button
            key={id}
            type="button"
            data-testid={`chip-${id}`}
            aria-pressed={chip === id}
            onClick={() => setChip(id)}
            className={`rounded-full border px-3 py-1 text-sm ${chip === id ? "border-primary bg-primary/10 text-primary" : "border-border"}`}
          >
            {label} <span data-testid={`chip-${id}-count`}>{chipCount(id, counts.data)}</span>
          </button>
        ))}
      </div>
      {list.isError ? (
        <p role="alert" className="text-sm text-red-600">
          Couldn't load notifications.
        </p>
      ) : list.isPending ? (
        <p className="text-sm text-text-muted">Loading…</p>
      ) : shown.length === 0 ? (
        <Empty title="No notifications" text="You're all caught up." />
      ) : (
        <ul className="divide-y divide-border rounded-lg border border-border bg-surface">
          {shown.map((n) => {
            const actor = actorName(n.actorId);
            return (
              <li key={n.id}>
                <button
                  type="button"
                  data-testid="inbox-row"
                  data-read={n.read ? "true" : "false"}
                  onClick={() => open(n)}
                  className="flex w-full items-start gap-3 p-3 text-left hover:bg-surface-elevated"
                >
                  <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-full bg-primary/15 text-sm font-semibold text-primary">
                    {(actor ?? n.title).charAt(0).toUpperCase()}
                  </span>
                  <span className="min-w-0 flex-1">
                    <span className="block font-medium">{inboxTitle(n, actor, findChannel)}</span>
                    <span className="block truncate text-sm text-text-muted">{describeChannels(n.body ?? "", findChannel)}</span>
                  </span>
                  <span className="text-xs text-text-muted">{shortAge(n.createdAt)}</span>
                  {!n.read ? <span aria-label="Unread" className="mt-1 h-2 w-2 rounded-full bg-primary" /> : null}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}

// The `channel` and `dm` pages: the list of channels or conversations beside the open one.
import { useEffect, useMemo, useState } from "react";
import { Bookmark, FileText, Hash, Lock, Plus, MessageSquarePlus } from "lucide-react";
import { useMainStore } from "@/store/main";
import { useMemberContext } from "@/shell/member-context";
import { useChannels, useMe, useUserDirectory } from "./queries";
import { conversationLabel, conversationStatus, conversationSubtitle, lastActivity, listTime, otherMembers, sortConversations } from "./rules";
import { useRealtime } from "@/desktop/realtime-provider";
import { useChatScope } from "./scope";
import { MessagePane } from "./MessagePane";
import { usePresenceOf, DOT } from "./presence";
import { CreateChannelDialog, NewDirectMessageDialog } from "./Dialogs";
import type { Channel } from "./types";

function Badge({ n }: { n: number | undefined }) {
  if (!n) return null;
  return (
    <span data-testid="unread-badge" className="ml-auto rounded-full bg-unread px-1.5 text-[11px] font-semibold text-on-primary">
      {n > 99 ? "99+" : n}
    </span>
  );
}

export default function ChatPage() {
  const view = useMainStore((s) => s.activeView);
  const direct = view === "dm";
  const activeId = useMainStore((s) => s.activeChannelId);
  const setActiveView = useMainStore((s) => s.setActiveView);
  const unread = useMainStore((s) => s.unreadByChannel);
  const me = useMe();
  useChatScope(me?.id ?? null);
  const channels = useChannels();
  const member = useMemberContext();
  const presenceOf = usePresenceOf();
  const [showAll, setShowAll] = useState(false);
  const [creating, setCreating] = useState(false);

  // Messages that arrive after the list was read move their conversation's time and place at once.
  const rt = useRealtime();
  const [seen, setSeen] = useState<ReadonlyMap<string, string>>(new Map());
  useEffect(
    () =>
      rt.onRealtimeEvent("message.created", (raw) => {
        const m = (raw ?? {}) as { channelId?: unknown; createdAt?: unknown };
        if (typeof m.channelId !== "string" || typeof m.createdAt !== "string") return;
        const [id, at] = [m.channelId, m.createdAt];
        setSeen((prev) => (prev.get(id) && Date.parse(prev.get(id)!) >= Date.parse(at) ? prev : new Map(prev).set(id, at)));
      }),
    [rt],
  );
  const list = useMemo(() => {
    const all = channels.data ?? [];
    return direct
      ? sortConversations(
          all.filter((c) => c.type === "direct"),
          seen,
        )
      : all.filter((c) => c.type !== "direct");
  }, [channels.data, direct, seen]);
  const userIds = useMemo(() => (direct ? list.flatMap((c) => c.members.map((m) => m.userId)) : []), [list, direct]);
  const dir = useUserDirectory(userIds);
  const active = list.find((c) => c.id === activeId) ?? list[0] ?? null;
  const shownId = active?.id ?? null;

  // Opening the page without a channel shows the first one as the active channel, so its unread
  // count clears and new messages there are not counted.
  useEffect(() => {
    if (shownId && shownId !== activeId) setActiveView(view, { channelId: shownId });
  }, [shownId, activeId, view, setActiveView]);

  const open = (c: Channel) => setActiveView(view, { channelId: c.id });
  const shown = direct || showAll ? list : list.slice(0, 5);

  return (
    <div data-testid="page" data-view={view} className="flex h-full min-h-0">
      <aside className="flex w-64 shrink-0 flex-col border-r border-border bg-surface">
        <div className="flex items-center justify-between px-3 py-3">
          <h2 className="text-sm font-semibold">{direct ? "Messages" : "Channels"}</h2>
          {direct ? (
            <button
              type="button"
              aria-label="New direct message"
              title="New direct message"
              className="rounded p-1 hover:bg-surface-elevated"
              onClick={() => setCreating(true)}
            >
              <MessageSquarePlus size={16} />
            </button>
          ) : (
            member?.can("collaboration.channel.create") && (
              <button
                type="button"
                aria-label="Create channel"
                title="Create channel"
                className="rounded p-1 hover:bg-surface-elevated"
                onClick={() => setCreating(true)}
              >
                <Plus size={16} />
              </button>
            )
          )}
        </div>
        <nav className="min-h-0 flex-1 overflow-y-auto px-2 pb-3" aria-label={direct ? "Conversations" : "Channels"}>
          {channels.isPending && <div className="px-2 text-xs text-text-muted">Loading…</div>}
          {direct && !channels.isPending && list.length === 0 && <div className="px-2 text-xs text-text-muted">No conversations yet.</div>}
          {shown.map((c) => {
            const selected = c.id === active?.id;
            const base = `flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm ${selected ? "bg-primary-subtle text-primary" : "hover:bg-surface-elevated"}`;
            if (!direct) {
              return (
                <button
                  key={c.id}
                  type="button"
                  data-testid="channel-entry"
                  data-channel-id={c.id}
                  className={base}
                  onClick={() => open(c)}
                  aria-current={selected ? "page" : undefined}
                >
                  {c.type === "private" ? <Lock size={14} /> : <Hash size={14} />}
                  <span className="truncate">{c.name}</span>
                  <Badge n={unread[c.id]} />
                </button>
              );
            }
            const others = otherMembers(c, me?.id ?? null);
            const status = conversationStatus(others, presenceOf);
            return (
              <button
                key={c.id}
                type="button"
                data-testid="channel-entry"
                data-channel-id={c.id}
                className={base}
                onClick={() => open(c)}
                aria-current={selected ? "page" : undefined}
              >
                <span className={`h-2 w-2 shrink-0 rounded-full ${DOT[status]}`} data-testid="presence-dot" data-status={status} />
                <span className="min-w-0 flex-1">
                  <span className="flex items-baseline gap-2">
                    <span className="truncate font-medium">{conversationLabel(c, me?.id ?? null, (id) => dir.name(id))}</span>
                    <span className="ml-auto shrink-0 text-[11px] text-text-muted">{listTime(lastActivity(c, seen))}</span>
                  </span>
                  <span className="block truncate text-xs text-text-muted">{conversationSubtitle(c, me?.id ?? null, (id) => dir.user(id)?.email)}</span>
                </span>
                <Badge n={unread[c.id]} />
              </button>
            );
          })}
          {!direct && list.length > 5 && (
            <button type="button" className="mt-1 px-2 text-xs text-text-muted hover:text-text" onClick={() => setShowAll((v) => !v)}>
              {showAll ? "Show fewer" : `Show all (${list.length})`}
            </button>
          )}
        </nav>
        <div className="border-t border-border p-2 text-sm">
          <button
            type="button"
            className="flex w-full items-center gap-2 rounded-md px-2 py-1 hover:bg-surface-elevated"
            onClick={() => setActiveView("saved")}
          >
            <Bookmark size={14} /> Saved items
          </button>
          <button
            type="button"
            className="flex w-full items-center gap-2 rounded-md px-2 py-1 hover:bg-surface-elevated"
            onClick={() => setActiveView("drafts")}
          >
            <FileText size={14} /> Drafts
          </button>
        </div>
      </aside>
      <section className="flex min-h-0 min-w-0 flex-1 flex-col bg-background">
        {active ? (
          <MessagePane key={active.id} channel={active} me={me} />
        ) : (
          <div className="m-auto text-sm text-text-muted">{channels.isPending ? "Loading…" : direct ? "No conversations yet." : "No channels yet."}</div>
        )}
      </section>
      {direct ? (
        <NewDirectMessageDialog open={creating} onOpenChange={setCreating} onCreated={(c) => open(c)} />
      ) : (
        <CreateChannelDialog open={creating} onOpenChange={setCreating} onCreated={(c) => open(c)} />
      )}
    </div>
  );
}

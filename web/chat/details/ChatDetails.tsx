// The details panel's chat content: a channel's About, Members, Files and Links tabs, and a
// conversation's partner, facts, shared files and links. Links open through the system's opener.
import { useMemo, useState, type ReactNode } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { ExternalLink, Phone, Video } from "lucide-react";
import { AttachmentCard } from "@/files";
import { queryKeys } from "@/api/query";
import { openExternal } from "@/native/opener";
import { useMainStore } from "@/store/main";
import { errorToast } from "@/store/toasts";
import { useMemberContext } from "@/shell/member-context";
import { Avatar } from "@/ui/misc";
import { addChannelModerator, getFiles, removeChannelModerator } from "../api";
import { decodeMentions } from "../markup/mentions";
import { flattenPages, useChannels, useMe, useMessages, useOrgMembers, useUserDirectory } from "../queries";
import { usePinned } from "../pins/Pins";
import { conversationLabel, otherMembers } from "../rules";
import { channelPowers, creatorOf } from "../settings/rules";
import type { Channel } from "../types";
import { useChannelCall } from "../calls";
import { displayName } from "@/api/users";
import { messageLinks, moderatorAction, pinExcerpt } from "./rules";

const RECENT_FILES = 5;
const dateOf = (iso: string) => new Date(iso).toLocaleDateString([], { day: "numeric", month: "short", year: "numeric" });

/** The channel or conversation the page shows (the same choice as the page's own). */
function useShownChannel(direct: boolean): Channel | null {
  const activeId = useMainStore((s) => s.activeChannelId);
  const list = (useChannels().data ?? []).filter((c) => (c.type === "direct") === direct);
  return list.find((c) => c.id === activeId) ?? list[0] ?? null;
}

function useChannelFiles(channelId: string) {
  return useQuery({ queryKey: ["files", "channel", channelId], queryFn: () => getFiles("channel", channelId), staleTime: 60_000 });
}

function useLinks(channelId: string) {
  const q = useMessages(channelId);
  return useMemo(() => messageLinks(flattenPages(q.data)), [q.data]);
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-1">
      <h3 className="text-xs font-semibold text-text-muted">{title}</h3>
      {children}
    </section>
  );
}

function LinkList({ links }: { links: string[] }) {
  if (links.length === 0) return <div className="text-xs text-text-muted">No links yet.</div>;
  return (
    <ul className="flex flex-col gap-1" data-testid="details-links">
      {links.map((url) => (
        <li key={url}>
          <button
            type="button"
            className="flex w-full items-center gap-1 truncate text-left text-xs text-primary hover:underline"
            onClick={() => void openExternal(url)}
          >
            <ExternalLink size={12} className="shrink-0" />
            <span className="truncate">{url}</span>
          </button>
        </li>
      ))}
    </ul>
  );
}

function FileList({ channelId, limit }: { channelId: string; limit?: number }) {
  const files = useChannelFiles(channelId);
  const list = (files.data ?? []).slice(0, limit);
  if (files.isPending) return <div className="text-xs text-text-muted">Loading…</div>;
  if (list.length === 0) return <div className="text-xs text-text-muted">No files yet.</div>;
  return (
    <div className="flex flex-col gap-1" data-testid="details-files">
      {list.map((f) => (
        <AttachmentCard key={f.id} fileId={f.id} />
      ))}
    </div>
  );
}

const TABS = ["About", "Members", "Files", "Links"] as const;

export function ChannelDetails() {
  const ch = useShownChannel(false);
  if (!ch) return <div className="p-3 text-sm text-text-muted">No channel selected.</div>;
  return <ChannelDetailsOf key={ch.id} ch={ch} />;
}

function ChannelDetailsOf({ ch }: { ch: Channel }) {
  const qc = useQueryClient();
  const org = useMainStore((s) => s.organisationId);
  const me = useMe();
  const myId = me?.id ?? null;
  const member = useMemberContext();
  const powers = channelPowers(ch, myId, (p) => member?.can(p) ?? false);
  const [tab, setTab] = useState<(typeof TABS)[number]>("About");
  const pinned = usePinned(ch.id).data ?? [];
  const links = useLinks(ch.id);
  const creator = creatorOf(ch);
  const dir = useUserDirectory([creator, ...ch.members.map((m) => m.userId)]);
  const nameOf = (id: string) => (dir.known(id) ? dir.name(id) : undefined);
  const [busy, setBusy] = useState<string | null>(null);

  const moderate = async (userId: string, action: "Moderator" | "Demote") => {
    setBusy(userId);
    try {
      const updated = await (action === "Moderator" ? addChannelModerator(ch.id, userId) : removeChannelModerator(ch.id, userId));
      // The answer is the channel as it now is; the list shows it at once.
      qc.setQueryData<Channel[]>(queryKeys.channels(org), (list) => list?.map((c) => (c.id === updated.id ? { ...c, ...updated } : c)));
      void qc.invalidateQueries({ queryKey: queryKeys.channels(org) });
    } catch (e) {
      errorToast(e);
    } finally {
      setBusy(null);
    }
  };

  return (
    <div className="flex flex-col gap-3 px-3 pb-3" data-testid="channel-details">
      {/* The panel may be as narrow as 220 px: the tabs wrap rather than scroll it sideways. */}
      <div role="tablist" className="flex flex-wrap gap-x-1 border-b border-border text-xs">
        {TABS.map((t) => (
          <button
            key={t}
            type="button"
            role="tab"
            aria-selected={tab === t}
            className={`whitespace-nowrap px-2 py-1.5 ${tab === t ? "border-b-2 border-primary font-semibold text-primary" : "text-text-muted hover:text-text"}`}
            onClick={() => setTab(t)}
          >
            {t === "Members" ? `Members (${ch.members.length})` : t}
          </button>
        ))}
      </div>
      {tab === "About" && (
        <div className="flex flex-col gap-3 text-sm">
          <div>
            <div className="font-semibold">#{ch.name}</div>
            <div className="text-xs text-text-muted">
              Created by {dir.name(creator)} on {dateOf(ch.createdAt)}
            </div>
          </div>
          <div className="text-xs">
            <span className="capitalize">{ch.type}</span> channel · {pinned.length} pinned
          </div>
          <Section title="Pinned Messages">
            {pinned.length === 0 ? (
              <div className="text-xs text-text-muted">No pinned messages.</div>
            ) : (
              <ul className="flex flex-col gap-1 text-xs" data-testid="details-pinned">
                {pinned.map((m) => (
                  <li key={m.id} className="rounded bg-surface-elevated px-2 py-1">
                    {pinExcerpt(decodeMentions(m.content, nameOf))}
                  </li>
                ))}
              </ul>
            )}
          </Section>
          <Section title="Recent Files">
            <FileList channelId={ch.id} limit={RECENT_FILES} />
          </Section>
        </div>
      )}
      {tab === "Members" && (
        <ul className="flex flex-col gap-1 text-sm" data-testid="details-members">
          {ch.members.map((m) => {
            const action = moderatorAction(ch, powers.moderate, myId, m.userId);
            return (
              <li key={m.userId} className="flex items-center gap-2" data-user-id={m.userId}>
                <Avatar name={dir.name(m.userId)} size={24} />
                <span className="min-w-0 flex-1 truncate">{m.userId === myId ? "You" : dir.name(m.userId)}</span>
                {m.role !== "member" && <span className="text-xs capitalize text-text-muted">{m.role}</span>}
                {action && (
                  <button
                    type="button"
                    disabled={busy === m.userId}
                    className="rounded border border-border px-2 py-0.5 text-xs hover:bg-surface-elevated"
                    onClick={() => void moderate(m.userId, action)}
                  >
                    {action}
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      )}
      {tab === "Files" && <FileList channelId={ch.id} />}
      {tab === "Links" && <LinkList links={links} />}
    </div>
  );
}

export function ConversationDetails() {
  const ch = useShownChannel(true);
  if (!ch) return <div className="p-3 text-sm text-text-muted">No conversation selected.</div>;
  return <ConversationDetailsOf key={ch.id} ch={ch} />;
}

function ConversationDetailsOf({ ch }: { ch: Channel }) {
  const me = useMe();
  const myId = me?.id ?? null;
  const others = otherMembers(ch, myId);
  const ids = ch.members.map((m) => m.userId);
  const dir = useUserDirectory(ids);
  const roles = useOrgMembers().data ?? [];
  const files = useChannelFiles(ch.id).data ?? [];
  const links = useLinks(ch.id);
  const partner = others.length === 1 ? others[0]! : null;
  const roleName = partner ? roles.find((m) => m.userId === partner)?.role?.name : undefined;
  const title = partner ? dir.name(partner) : "Group conversation";
  const label = conversationLabel(ch, myId, (id) => dir.name(id));
  const call = useChannelCall(ch, label, myId, me ? displayName(me) : "");
  const mayCall = useMemberContext()?.can("collaboration.meeting.create") ?? false;
  return (
    <div className="flex flex-col gap-4 px-3 pb-3 text-sm" data-testid="conversation-details">
      <div className="flex items-center gap-3">
        <Avatar name={partner ? dir.name(partner) : label} size={40} />
        <div className="min-w-0">
          <div className="truncate font-semibold">{title}</div>
          {!partner && <div className="truncate text-xs text-text-muted">{label}</div>}
        </div>
      </div>
      {mayCall && (
        <div className="flex gap-2">
          <button
            type="button"
            className="inline-flex items-center gap-1 rounded-md border border-border px-3 py-1 hover:bg-surface-elevated"
            onClick={() => void call("audio")}
          >
            <Phone size={14} /> Call
          </button>
          <button
            type="button"
            className="inline-flex items-center gap-1 rounded-md border border-border px-3 py-1 hover:bg-surface-elevated"
            onClick={() => void call("video")}
          >
            <Video size={14} /> Video
          </button>
        </div>
      )}
      <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1 text-xs">
        {partner && (
          <>
            <dt className="text-text-muted">E-mail</dt>
            <dd className="truncate">{dir.user(partner)?.email ?? "—"}</dd>
            <dt className="text-text-muted">Role</dt>
            <dd>{roleName ?? "—"}</dd>
          </>
        )}
        <dt className="text-text-muted">Participants</dt>
        <dd>{ch.members.length}</dd>
        <dt className="text-text-muted">Created</dt>
        <dd>{dateOf(ch.createdAt)}</dd>
      </dl>
      <Section title={`Shared files (${files.length})`}>
        <FileList channelId={ch.id} />
      </Section>
      <Section title={`Shared links (${links.length})`}>
        <LinkList links={links} />
      </Section>
      {ch.members.length > 2 && (
        <Section title={`Participants (${ch.members.length})`}>
          <ul className="flex flex-col gap-1" data-testid="details-participants">
            {ids.map((id) => (
              <li key={id} className="flex items-center gap-2">
                <Avatar name={dir.name(id)} size={20} />
                {id === myId ? "You" : dir.name(id)}
              </li>
            ))}
          </ul>
        </Section>
      )}
    </div>
  );
}

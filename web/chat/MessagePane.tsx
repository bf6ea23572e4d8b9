// The open channel or conversation: header, messages, typing line, "Seen" and the composer.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { Info, Phone, UserPlus, Users, Video } from "lucide-react";
import type { User } from "@/api/auth";
import { displayName } from "@/api/users";
import { useRealtime } from "@/desktop/realtime-provider";
import { uploadFile, type FileRecord } from "@/desktop/upload";
import { errorToast } from "@/store/toasts";
import { useMainStore } from "@/store/main";
import { useMemberContext } from "@/shell/member-context";
import { Avatar } from "@/ui/misc";
import { Composer, type Quote } from "./composer/Composer";
import { channelDraftKey } from "./drafts";
import { decodeMentions, mentionedIds } from "./markup/mentions";
import { MessageList, type MessageListHandle } from "./MessageList";
import { useUserDirectory } from "./queries";
import { conversationLabel, isSeen, otherMembers, readReceiptTarget, timeOfDay, typingLine } from "./rules";
import { sendOrQueue } from "./send";
import { useChannelCall } from "./calls";
import { PinnedBar, pinnedKey } from "./pins/Pins";
import { ThreadPanel } from "./thread/ThreadPanel";
import { ChannelMembersDialog, ChannelSettingsDialog } from "./settings/ChannelDialogs";
import { channelPowers } from "./settings/rules";
import { usePresenceOf, DOT } from "./presence";
import type { Channel, Message } from "./types";

const TYPING_EXPIRY_MS = 4000;

export function MessagePane({ channel, me }: { channel: Channel; me: User | null }) {
  const qc = useQueryClient();
  const rt = useRealtime();
  const myId = me?.id ?? null;
  const direct = channel.type === "direct";
  const member = useMemberContext();
  const can = useCallback((p: string) => member?.can(p) ?? false, [member]);
  const presence = useMainStore((s) => s.presenceByUser);
  const presenceOf = usePresenceOf();
  const toggleRightPanel = useMainStore((s) => s.toggleRightPanel);
  const [loaded, setLoaded] = useState<Message[]>([]);
  const [quoted, setQuoted] = useState<Message | null>(null);
  const lastQuote = useRef<Message | null>(null);
  const [typing, setTyping] = useState<string[]>([]);
  const [readAt, setReadAt] = useState<Record<string, string>>({});
  const list = useRef<MessageListHandle>(null);
  const [dialog, setDialog] = useState<"settings" | "members" | null>(null);
  // The open thread (channels only), by its parent's id so the row's newest state is shown.
  const [threadId, setThreadId] = useState<string | null>(null);
  const threadSeen = useRef<Message | null>(null);
  const [ready, setReady] = useState(false);
  const pendingThread = useMainStore((s) => s.pendingThreadMessageId);
  const setPendingThread = useMainStore((s) => s.setPendingThreadMessageId);
  // Files attached in the composer: uploaded at once, their ids sent with the next message.
  const [attached, setAttached] = useState<FileRecord[]>([]);
  const [uploading, setUploading] = useState(0);
  const attach = (file: File) => {
    setUploading((n) => n + 1);
    uploadFile(file, { resourceType: "channel", resourceId: channel.id, workspaceId: channel.workspaceId ?? null })
      .then((rec) => setAttached((a) => [...a, rec]))
      .catch((e) => errorToast(e))
      .finally(() => setUploading((n) => n - 1));
  };
  const powers = channelPowers(channel, myId, can);
  const acked = useRef<string | null>(null);

  const ids = useMemo(() => {
    const s = new Set(channel.members.map((m) => m.userId));
    for (const m of loaded) {
      s.add(m.senderId);
      for (const id of mentionedIds(m.content)) s.add(id);
      if (m.metadata?.replyTo) s.add(m.metadata.replyTo.senderId);
    }
    if (myId) s.add(myId);
    return [...s];
  }, [channel.members, loaded, myId]);
  const dir = useUserDirectory(ids);
  const nameOf = useCallback((id: string) => (dir.known(id) ? dir.name(id) : undefined), [dir]);
  const myName = me ? displayName(me) : "";
  const others = otherMembers(channel, myId);
  const candidates = useMemo(
    () =>
      others
        .filter((id) => dir.known(id))
        .map((id) => ({ id, name: dir.name(id) }))
        .filter((c) => c.name.trim()),
    // Keyed on the members' ids, not the array, which is new on every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [others.join(","), dir],
  );

  // Typing: other members of this room, each dropped again after 4 s.
  useEffect(() => {
    const room = "channel:" + channel.id;
    const timers = new Map<string, ReturnType<typeof setTimeout>>();
    const off = rt.onRealtimeEvent("typing", (raw) => {
      const p = raw as { room?: string; userId?: string; isTyping?: boolean };
      if (p.room !== room || !p.userId || p.userId === myId) return;
      const uid = p.userId;
      clearTimeout(timers.get(uid));
      if (p.isTyping) {
        setTyping((t) => (t.includes(uid) ? t : [...t, uid]));
        timers.set(
          uid,
          setTimeout(() => setTyping((t) => t.filter((x) => x !== uid)), TYPING_EXPIRY_MS),
        );
      } else setTyping((t) => t.filter((x) => x !== uid));
    });
    const offRead = rt.onRealtimeEvent("read-receipt", (raw) => {
      const p = raw as { room?: string; userId?: string; readAt?: string };
      if (p.room !== room || !p.userId || p.userId === myId || !p.readAt) return;
      setReadAt((r) => ({ ...r, [p.userId!]: p.readAt! }));
    });
    // A pin that starts or ends elsewhere arrives as an update of its message.
    const offUpdated = rt.onRealtimeEvent("message.updated", (raw) => {
      if ((raw as { channelId?: string })?.channelId === channel.id) void qc.invalidateQueries({ queryKey: pinnedKey(channel.id) });
    });
    return () => {
      off();
      offRead();
      offUpdated();
      timers.forEach(clearTimeout);
    };
  }, [rt, qc, channel.id, myId]);

  // Conversations acknowledge the newest message when it is someone else's, once per message.
  useEffect(() => {
    if (!direct) return;
    const target = readReceiptTarget(loaded, myId);
    if (target && acked.current !== target && rt.connected) {
      acked.current = target;
      rt.sendReadReceipt(channel.id, target);
    }
  }, [direct, loaded, myId, rt, rt.connected, channel.id]);

  // A link to a message opens its thread: seek it through older pages (at most 20); found or not,
  // the request is done.
  useEffect(() => {
    if (!pendingThread || !ready) return;
    if (direct) return setPendingThread(null);
    let live = true;
    void (list.current?.jumpTo(pendingThread) ?? Promise.resolve(false)).then((found) => {
      if (!live) return;
      if (found) setThreadId(pendingThread);
      setPendingThread(null);
    });
    return () => {
      live = false;
    };
  }, [pendingThread, ready, direct, setPendingThread]);
  const threadParent = threadId ? (loaded.find((m) => m.id === threadId) ?? threadSeen.current) : null;
  if (threadParent) threadSeen.current = threadParent;
  const onReady = useCallback(() => setReady(true), []);

  const label = direct ? conversationLabel(channel, myId, (id) => dir.name(id)) : channel.name;
  const partner = direct && others.length === 1 ? others[0]! : null;
  const call = useChannelCall(channel, label, myId, myName);
  const mayCall = can("collaboration.meeting.create");
  const partnerStatus = partner ? presenceOf(partner) : null;
  const typingNames = typing.map((id) => dir.name(id, "Someone"));

  const onSend = async (content: string) => {
    const q = quoted;
    lastQuote.current = q;
    setQuoted(null);
    const files = attached;
    setAttached([]);
    const out = await sendOrQueue(
      qc,
      { channelId: channel.id, content, attachmentIds: files.map((f) => f.id), parentMessageId: null, replyToMessageId: q?.id ?? null },
      { id: myId, replyTo: q ? { id: q.id, senderId: q.senderId, content: q.content, createdAt: q.createdAt } : undefined },
    );
    if (out === "refused") setAttached((a) => [...files, ...a]);
    return out;
  };

  const quote: Quote | null = quoted
    ? { author: quoted.senderId === myId ? "You" : dir.name(quoted.senderId), content: decodeMentions(quoted.content, nameOf) }
    : null;
  const seen = direct && isSeen(loaded, myId, others, readAt);

  return (
    <div className="flex min-h-0 flex-1 flex-col" data-testid="message-pane" data-channel-id={channel.id}>
      <header className="flex items-center gap-3 border-b border-border bg-surface px-4 py-2">
        <div className="min-w-0 flex-1">
          <h1 className="truncate text-base font-semibold" data-testid="channel-title">
            {direct ? label : "#" + channel.name}
          </h1>
          <div className="truncate text-xs text-text-muted">
            {direct ? (
              <>
                {typing.length ? (
                  "typing…"
                ) : partnerStatus ? (
                  <span className="inline-flex items-center gap-1">
                    <span className={`h-2 w-2 rounded-full ${DOT[partnerStatus]}`} />
                    {partnerStatus}
                  </span>
                ) : (
                  `${channel.members.length} members`
                )}
                {partner && partnerStatus !== "online" && presence[partner] ? " · last seen " + timeOfDay(new Date(presence[partner]!.at).toISOString()) : ""}
              </>
            ) : (
              `${channel.type} channel · ${channel.members.length} members`
            )}
          </div>
        </div>
        {/* The avatars overlap; a ring in the header's colour keeps their letters apart. */}
        {!direct && (
          <button
            type="button"
            className="flex items-center -space-x-1"
            title="View channel members"
            aria-label="View channel members"
            onClick={() => setDialog("members")}
          >
            {channel.members.slice(0, 3).map((m) => (
              <Avatar key={m.userId} name={dir.name(m.userId)} size={24} className="ring-2 ring-surface" />
            ))}
            {channel.members.length > 3 && <span className="pl-3 text-xs text-text-muted">+{channel.members.length - 3}</span>}
          </button>
        )}
        {!direct && (
          <button
            type="button"
            aria-label="View and add channel participants"
            title="View and add channel participants"
            className="rounded p-1 hover:bg-surface-elevated"
            onClick={() => setDialog("members")}
          >
            <Users size={16} />
          </button>
        )}
        {!direct && (powers.manage || powers.delete) && (
          <button
            type="button"
            aria-label="Add people"
            title="Add people"
            className="rounded p-1 hover:bg-surface-elevated"
            onClick={() => setDialog("settings")}
          >
            <UserPlus size={16} />
          </button>
        )}
        {mayCall && (
          <>
            <button
              type="button"
              aria-label="Start voice call"
              title="Start voice call"
              className="rounded p-1 hover:bg-surface-elevated"
              onClick={() => void call("audio")}
            >
              <Phone size={16} />
            </button>
            <button
              type="button"
              aria-label="Start video call"
              title="Start video call"
              className="rounded p-1 hover:bg-surface-elevated"
              onClick={() => void call("video")}
            >
              <Video size={16} />
            </button>
          </>
        )}
        <button
          type="button"
          aria-label={direct ? "Conversation details" : "Channel details"}
          title={direct ? "Conversation details" : "Channel details"}
          className="rounded p-1 hover:bg-surface-elevated"
          onClick={toggleRightPanel}
        >
          <Info size={16} />
        </button>
      </header>
      {!direct && (
        <>
          <ChannelSettingsDialog channel={channel} open={dialog === "settings"} onClose={() => setDialog(null)} mayDelete={powers.delete} />
          <ChannelMembersDialog
            channel={channel}
            open={dialog === "members"}
            onClose={() => setDialog(null)}
            myId={myId}
            canAdd={can("collaboration.channel.view")}
          />
        </>
      )}
      <div className="flex min-h-0 flex-1">
        <div className="flex min-h-0 min-w-0 flex-1 flex-col">
          <PinnedBar channelId={channel.id} nameOf={nameOf} onJump={(id) => void list.current?.jumpTo(id)} />
          <MessageList
            ref={list}
            channel={channel}
            myId={myId}
            myName={myName}
            nameOf={nameOf}
            members={candidates}
            can={can}
            onQuote={setQuoted}
            onMessages={setLoaded}
            onThread={direct ? undefined : (m) => setThreadId(m.id)}
            onCallBack={mayCall ? (kind) => void call(kind) : undefined}
            onReady={onReady}
            footer={
              seen ? (
                <div className="px-4 text-right text-xs text-text-muted" data-testid="seen">
                  Seen
                </div>
              ) : null
            }
          />
          <div className="h-5 px-4 text-xs text-text-muted" data-testid="typing-line" aria-live="polite">
            {typingLine(typingNames)}
          </div>
          {(attached.length > 0 || uploading > 0) && (
            <div className="flex flex-wrap gap-2 border-t border-border bg-surface px-4 pt-2 text-xs" data-testid="attached-files">
              {attached.map((f) => (
                <span key={f.id} className="inline-flex items-center gap-1 rounded border border-border px-2 py-0.5">
                  {f.originalName}
                  <button type="button" aria-label={"Remove " + f.originalName} onClick={() => setAttached((a) => a.filter((x) => x.id !== f.id))}>
                    ×
                  </button>
                </span>
              ))}
              {uploading > 0 && <span className="text-text-muted">Uploading…</span>}
            </div>
          )}
          <Composer
            onAttach={can("collaboration.file.upload") ? attach : undefined}
            sending={uploading > 0}
            hasAttachments={attached.length > 0}
            placeholder={direct ? "Message " + label : "Message #" + channel.name}
            draftKey={channelDraftKey(channel.id)}
            channelId={channel.id}
            members={candidates}
            disabled={!can("collaboration.message.send")}
            onSend={onSend}
            quote={quote}
            onCancelQuote={() => setQuoted(null)}
            onRestoreQuote={() => setQuoted(lastQuote.current)}
            onTyping={(on) => rt.sendTyping(channel.id, on)}
          />
        </div>
        {threadParent && (
          <ThreadPanel
            key={threadParent.id}
            channel={channel}
            parent={threadParent}
            myId={myId}
            myName={myName}
            nameOf={nameOf}
            members={candidates}
            can={can}
            onClose={() => setThreadId(null)}
          />
        )}
      </div>
    </div>
  );
}

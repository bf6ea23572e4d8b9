// The message list of a channel: newest page first from the service, shown oldest first; follows
// the bottom while the view is near it, loads older pages on demand, and seeks a message by id.
import { forwardRef, useCallback, useEffect, useImperativeHandle, useMemo, useRef, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { ArrowDown } from "lucide-react";
import { useRealtime } from "@/desktop/realtime-provider";
import * as queue from "@/desktop/offline-queue";
import { flattenPages, messagesKey, queuedMessage, useMessages, useQueuedRecords } from "./queries";
import { useRowActions } from "./row-actions";
import { CreateTaskDialog } from "@/ui/create-task/CreateTaskDialog";
import { useWindowedList } from "./useWindowedList";
import { MessageRow } from "./MessageRow";
import { dayDividers, messageRights } from "./rules";
import { useSaved } from "./keep";
import { usePinAction } from "./pins/Pins";
import { useForwarding } from "./forward/Selection";
import { isSelectable } from "./forward/plan";
import { decodeMentions, type Candidate } from "./markup/mentions";
import type { Channel, Message } from "./types";

export const FOLLOW_PX = 80;
export const SEEK_PAGES = 20;
export const SEEK_WAIT_MS = 120;
export const HIGHLIGHT_MS = 1500;

export interface MessageListHandle {
  jumpTo(id: string): Promise<boolean>;
}

interface Props {
  channel: Channel;
  myId: string | null;
  myName: string;
  nameOf(id: string): string | undefined;
  members: Candidate[];
  can(permission: string): boolean;
  onQuote(msg: Message): void;
  onMessages?: (list: Message[]) => void;
  /** Channels open a message's thread; conversations have none. */
  onThread?: (msg: Message) => void;
  /** Offered on call records where the user may start calls: video for a video call, else voice. */
  onCallBack?: (kind: "audio" | "video") => void;
  /** Called once the first page is in, so seeking can start. */
  onReady?: () => void;
  footer?: React.ReactNode;
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

export const MessageList = forwardRef<MessageListHandle, Props>(function MessageList(p, ref) {
  const qc = useQueryClient();
  const { joinRealtimeChannel, leaveRealtimeChannel } = useRealtime();
  const channelId = p.channel.id;
  const q = useMessages(channelId);
  const { records, refused } = useQueuedRecords(channelId);
  const savedList = useSaved();
  const savedIds = useMemo(() => new Set(savedList.map((s) => s.id)), [savedList]);
  const [highlight, setHighlight] = useState<string | null>(null);
  const pins = usePinAction(channelId);
  const mayPin = p.can("collaboration.message.edit");
  const fwd = useForwarding(channelId, p.nameOf);
  const act = useRowActions();
  const [taskFor, setTaskFor] = useState<Message | null>(null);
  const mayTask = p.can("collaboration.task.create");

  // The room of the channel while the list is shown (the connection re-joins it after reconnects).
  useEffect(() => {
    joinRealtimeChannel(channelId);
    return () => leaveRealtimeChannel(channelId);
  }, [joinRealtimeChannel, leaveRealtimeChannel, channelId]);

  const messages = useMemo(() => {
    const list = flattenPages(q.data);
    const inCache = new Set(list.map((m) => m.queueId).filter(Boolean));
    const shown = list.map((m) => (m.queueId && refused.has(m.queueId) ? { ...m, refused: refused.get(m.queueId) } : m));
    for (const r of records) if (!inCache.has(r.id)) shown.push(queuedMessage(r, p.myId, refused.get(r.id)));
    return shown;
  }, [q.data, records, refused, p.myId]);

  // A day's divider is drawn at the end of the row before it (the first day's above the rows): a row
  // that gained or lost one at its own top, as older messages of its day load, would move the
  // message the reader is looking at.
  const dividers = useMemo(() => {
    const first = dayDividers(messages);
    const after = new Map<string, string>();
    for (let i = 1; i < messages.length; i++) {
      const day = first.get(messages[i]!.id);
      if (day) after.set(messages[i - 1]!.id, day);
    }
    return { top: messages.length ? first.get(messages[0]!.id) : undefined, after };
  }, [messages]);

  const onMessages = p.onMessages;
  useEffect(() => onMessages?.(messages), [messages, onMessages]);
  const onReady = p.onReady;
  const ready = !q.isPending;
  useEffect(() => {
    if (ready) onReady?.();
  }, [ready, onReady]);

  const ids = useMemo(() => messages.map((m) => m.id), [messages]);
  const win = useWindowedList(ids, FOLLOW_PX);
  const centre = win.centre;
  const idsRef = useRef(ids);
  idsRef.current = ids;

  const loadOlder = useCallback(async () => {
    if (!q.hasNextPage || q.isFetchingNextPage) return;
    await q.fetchNextPage();
  }, [q]);

  const jumpTo = useCallback(
    async (id: string) => {
      for (let i = 0; !idsRef.current.includes(id) && i < SEEK_PAGES; i++) {
        const data = qc.getQueryData<{ pages: Array<{ nextCursor: string | null }> }>(messagesKey(channelId));
        const last = data?.pages[data.pages.length - 1];
        if (!last?.nextCursor) break;
        await q.fetchNextPage();
        await sleep(SEEK_WAIT_MS);
      }
      if (!(await centre(id))) return false;
      setHighlight(id);
      setTimeout(() => setHighlight((h) => (h === id ? null : h)), HIGHLIGHT_MS);
      return true;
    },
    [qc, q, channelId, centre],
  );
  useImperativeHandle(ref, () => ({ jumpTo }), [jumpTo]);

  if (q.isPending) return <div className="flex flex-1 items-center justify-center text-sm text-text-muted">Loading…</div>;

  return (
    <div className="relative flex min-h-0 flex-1 flex-col">
      {fwd.bar(messages)}
      <div
        ref={win.scroller}
        data-testid="message-list"
        data-count={messages.length}
        className="relative min-h-0 flex-1 overflow-y-auto [overflow-anchor:none]"
        onScroll={win.onScroll}
      >
        <div className="py-2">
          {q.hasNextPage && (
            <div className="flex justify-center py-2">
              <button
                type="button"
                className="rounded-md border border-border px-3 py-1 text-xs"
                onClick={() => void loadOlder()}
                disabled={q.isFetchingNextPage}
              >
                {q.isFetchingNextPage ? "Loading…" : "Load older messages"}
              </button>
            </div>
          )}
          {messages.length === 0 ? (
            <div className="py-10 text-center text-sm text-text-muted">{p.channel.type === "direct" ? "No messages yet." : "No messages yet. Say hello."}</div>
          ) : (
            <>
              {dividers.top ? <DateDivider text={dividers.top} /> : null}
              <div ref={win.rows}>
                <div style={{ height: win.before }} aria-hidden />
                {messages.slice(win.start, win.end).map((m) => (
                  <div key={m.id} ref={win.measureRef(m.id)} data-row-id={m.id}>
                    <MessageRow
                      msg={m}
                      myId={p.myId}
                      myName={p.myName}
                      nameOf={p.nameOf}
                      members={p.members}
                      rights={messageRights(m, p.channel, p.myId, p.can)}
                      saved={savedIds.has(m.id)}
                      highlighted={highlight === m.id}
                      onReact={(emoji) => act.react(m, emoji)}
                      onQuote={() => p.onQuote(m)}
                      onEdit={(content) => act.edit(m, content)}
                      onDelete={() => act.remove(m)}
                      onToggleSave={() => act.toggleSave(m)}
                      onCopy={act.copy}
                      onJump={(id) => void jumpTo(id)}
                      onForward={() => fwd.start(m)}
                      onCreateTask={mayTask ? () => setTaskFor(m) : undefined}
                      onReplyInThread={p.onThread && !m.pending ? () => p.onThread!(m) : undefined}
                      onCallBack={
                        p.onCallBack && m.type === "call" && !m.deletedAt ? () => p.onCallBack!(m.metadata?.kind === "video" ? "video" : "audio") : undefined
                      }
                      selecting={!!fwd.selected}
                      selected={fwd.selected?.has(m.id) ?? false}
                      onSelect={isSelectable(m) ? () => fwd.toggle(m.id) : undefined}
                      onPin={mayPin && m.type !== "system" ? () => pins.onPin(m) : undefined}
                      onDiscard={
                        m.refused && m.queueId
                          ? () => void queue.discard(m.queueId!).then(() => qc.invalidateQueries({ queryKey: messagesKey(channelId) }))
                          : undefined
                      }
                    />
                    {dividers.after.has(m.id) ? <DateDivider text={dividers.after.get(m.id)!} /> : null}
                  </div>
                ))}
                <div style={{ height: win.after }} aria-hidden />
              </div>
            </>
          )}
          {p.footer}
        </div>
      </div>
      {win.showJump && (
        <button
          type="button"
          aria-label="Jump to latest message"
          className="absolute bottom-3 right-4 inline-flex h-8 w-8 items-center justify-center rounded-full border border-border bg-surface shadow"
          onClick={win.toBottom}
        >
          <ArrowDown size={16} />
        </button>
      )}
      {pins.dialog}
      <CreateTaskDialog message={taskFor && { ...taskFor, content: decodeMentions(taskFor.content, p.nameOf) }} onClose={() => setTaskFor(null)} />
    </div>
  );
});

// Padding, not margin: a margin would collapse out of the row's box, which the list measures.
function DateDivider({ text }: { text: string }) {
  return (
    <div data-testid="date-divider" className="py-2 text-center text-xs text-text-muted">
      {text}
    </div>
  );
}

// The thread beside a channel's messages: the parent and its replies (older ones on demand), who
// follows it, its composer with a draft of its own, and what can be made of it (a channel, a task,
// a link).
import { useEffect, useMemo, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { Check, Hash, Link2, ListTodo, UserPlus, X } from "lucide-react";
import { uploadFile, type FileRecord } from "@/desktop/upload";
import { toast } from "@/store/toasts";
import { copyText } from "@/native/clipboard";
import { errorToast } from "@/store/toasts";
import { Composer } from "../composer/Composer";
import { threadDraftKey } from "../drafts";
import { decodeMentions, type Candidate } from "../markup/mentions";
import { MessageRow } from "../MessageRow";
import { flattenPages, queuedMessage, threadParticipantsKey, useQueuedRecords, useThread, useThreadParticipants } from "../queries";
import { useRowActions } from "../row-actions";
import { messageRights } from "../rules";
import { sendOrQueue } from "../send";
import { useSaved } from "../keep";
import { useWindowedList } from "../useWindowedList";
import { updateThreadParticipants } from "../api";
import type { Channel, Message } from "../types";
import { channelNameFromThread, followers, messageLink, threadTask } from "./rules";
import { AddPeopleDialog, ChannelFromThreadDialog, ThreadTaskDialog, type Person } from "./ThreadDialogs";

const LINK_COPIED_MS = 2000;
/** Within this distance of the bottom the panel follows new replies. */
const FOLLOW_PX = 80;

interface Props {
  channel: Channel;
  parent: Message;
  myId: string | null;
  myName: string;
  nameOf(id: string): string | undefined;
  members: Candidate[];
  can(permission: string): boolean;
  onClose(): void;
}

export function ThreadPanel(p: Props) {
  const qc = useQueryClient();
  const { channel, parent, myId } = p;
  const q = useThread(parent.id);
  const participants = useThreadParticipants(parent);
  const { records, refused } = useQueuedRecords(channel.id, parent.id);
  const act = useRowActions();
  const savedList = useSaved();
  const savedIds = useMemo(() => new Set(savedList.map((s) => s.id)), [savedList]);
  const [dialog, setDialog] = useState<"people" | "channel" | "task" | null>(null);
  const [copied, setCopied] = useState(false);
  const [quoted, setQuoted] = useState<Message | null>(null);
  const [attached, setAttached] = useState<FileRecord[]>([]);
  const [uploading, setUploading] = useState(0);

  const replies = useMemo(() => {
    const list = flattenPages(q.data);
    const inCache = new Set(list.map((m) => m.queueId).filter(Boolean));
    for (const r of records) if (!inCache.has(r.id)) list.push(queuedMessage(r, myId, refused.get(r.id)));
    return list;
  }, [q.data, records, refused, myId]);

  // Long threads draw only the replies near the view; new ones keep it at the bottom unless the
  // reader scrolled up.
  const ids = useMemo(() => replies.map((m) => m.id), [replies]);
  const win = useWindowedList(ids, FOLLOW_PX);
  useEffect(() => {
    if (!copied) return;
    const t = setTimeout(() => setCopied(false), LINK_COPIED_MS);
    return () => clearTimeout(t);
  }, [copied]);

  const followerIds = participants.data?.userIds ?? [];
  const following = !!myId && followerIds.includes(myId);
  const setFollowers = async (ids: string[]) => {
    const res = await updateThreadParticipants(parent.id, ids);
    qc.setQueryData(threadParticipantsKey(parent.id), res);
  };
  const toggleFollow = () => {
    if (!myId) return;
    void setFollowers(followers(followerIds, following ? { unfollow: myId } : { follow: myId })).catch((e) => errorToast(e, "Couldn't update participants."));
  };

  const name = (id: string) => (id === myId ? p.myName || "You" : (p.nameOf(id) ?? "Unknown"));
  const people: Person[] = channel.members
    .map((m) => m.userId)
    .map((id) => ({ id, name: name(id), note: id === parent.senderId ? "Owner" : followerIds.includes(id) ? "In thread" : undefined }))
    .sort((a, b) => a.name.localeCompare(b.name));
  const parentText = decodeMentions(parent.content, p.nameOf);

  const attach = (file: File) => {
    setUploading((n) => n + 1);
    uploadFile(file, { resourceType: "channel", resourceId: channel.id, workspaceId: channel.workspaceId ?? null })
      .then((rec) => setAttached((a) => [...a, rec]))
      .catch(() => toast.error("Couldn't upload the file"))
      .finally(() => setUploading((n) => n - 1));
  };
  const onSend = async (content: string) => {
    const files = attached;
    const q = quoted;
    setAttached([]);
    setQuoted(null);
    win.toBottom();
    const out = await sendOrQueue(
      qc,
      { channelId: channel.id, content, attachmentIds: files.map((f) => f.id), parentMessageId: parent.id, replyToMessageId: q?.id ?? null },
      { id: myId, replyTo: q ? { id: q.id, senderId: q.senderId, content: q.content, createdAt: q.createdAt } : undefined },
    );
    if (out === "refused") {
      setAttached((a) => [...files, ...a]);
      setQuoted(q);
    }
    return out;
  };

  const row = (m: Message) => (
    <MessageRow
      key={m.id}
      msg={m}
      myId={myId}
      myName={p.myName}
      nameOf={p.nameOf}
      members={p.members}
      rights={messageRights(m, channel, myId, p.can)}
      saved={savedIds.has(m.id)}
      highlighted={false}
      onReact={(emoji) => act.react(m, emoji)}
      onQuote={() => setQuoted(m)}
      onEdit={(content) => act.edit(m, content)}
      onDelete={() => act.remove(m)}
      onToggleSave={() => act.toggleSave(m)}
      onCopy={act.copy}
      onJump={(id) =>
        void win.centre(id).then((found) => {
          if (!found) win.scroller.current?.querySelector(`[data-message-id="${CSS.escape(id)}"]`)?.scrollIntoView({ block: "center" });
        })
      }
    />
  );

  const iconButton = (label: string, icon: React.ReactNode, onClick: () => void) => (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={onClick}
      className="inline-flex h-7 w-7 items-center justify-center rounded hover:bg-surface-elevated"
    >
      {icon}
    </button>
  );

  return (
    <aside
      className="flex min-h-0 w-96 shrink-0 flex-col border-l border-border bg-surface"
      data-testid="thread-panel"
      data-parent-id={parent.id}
      aria-label="Thread"
    >
      <header className="flex items-center gap-1 border-b border-border px-3 py-2">
        <h2 className="flex-1 text-sm font-semibold">Thread</h2>
        {iconButton(
          copied ? "Link copied" : "Copy link",
          copied ? <Check size={15} /> : <Link2 size={15} />,
          () =>
            void copyText(messageLink(channel.id, parent.id))
              .then(() => setCopied(true))
              .catch((e) => errorToast(e)),
        )}
        {p.can("collaboration.channel.create") && iconButton("Create channel from thread", <Hash size={15} />, () => setDialog("channel"))}
        {p.can("collaboration.task.create") && iconButton("Convert to task", <ListTodo size={15} />, () => setDialog("task"))}
        {iconButton("Close thread", <X size={15} />, p.onClose)}
      </header>
      <div className="flex items-center gap-2 border-b border-border px-3 py-1.5 text-xs" data-testid="thread-participants">
        <span className="min-w-0 flex-1 truncate text-text-muted">{followerIds.map(name).join(", ")}</span>
        {following && <span className="text-primary">Following</span>}
        <button type="button" className="rounded border border-border px-2 py-0.5 hover:bg-surface-elevated" onClick={toggleFollow}>
          {following ? "Unfollow thread" : "Follow thread"}
        </button>
        {iconButton("Add people", <UserPlus size={14} />, () => setDialog("people"))}
      </div>
      <div
        ref={win.scroller}
        className="min-h-0 flex-1 overflow-y-auto py-2 [overflow-anchor:none]"
        data-testid="thread-replies"
        data-count={replies.length}
        onScroll={win.onScroll}
      >
        {row(parent)}
        <div className="mx-4 my-1 border-t border-border" />
        {q.hasNextPage && (
          <div className="flex justify-center py-1">
            <button
              type="button"
              className="rounded-md border border-border px-3 py-1 text-xs"
              disabled={q.isFetchingNextPage}
              onClick={() => void q.fetchNextPage()}
            >
              {q.isFetchingNextPage ? "Loading…" : "Load older replies"}
            </button>
          </div>
        )}
        {q.isPending ? (
          <div className="px-4 text-xs text-text-muted">Loading…</div>
        ) : replies.length === 0 ? (
          <div className="px-4 py-4 text-center text-xs text-text-muted">No replies yet.</div>
        ) : (
          <div ref={win.rows}>
            <div style={{ height: win.before }} aria-hidden />
            {replies.slice(win.start, win.end).map((m) => (
              <div key={m.id} ref={win.measureRef(m.id)} data-row-id={m.id}>
                {row(m)}
              </div>
            ))}
            <div style={{ height: win.after }} aria-hidden />
          </div>
        )}
      </div>
      {(attached.length > 0 || uploading > 0) && (
        <div className="flex flex-wrap gap-2 border-t border-border px-3 pt-2 text-xs">
          {attached.map((f) => (
            <span key={f.id} className="rounded border border-border px-2 py-0.5">
              {f.originalName}
            </span>
          ))}
          {uploading > 0 && <span className="text-text-muted">Uploading…</span>}
        </div>
      )}
      <Composer
        placeholder="Reply in thread"
        draftKey={threadDraftKey(channel.id, parent.id)}
        channelId={channel.id}
        members={p.members}
        disabled={!p.can("collaboration.message.send")}
        sending={uploading > 0}
        hasAttachments={attached.length > 0}
        onAttach={p.can("collaboration.file.upload") ? attach : undefined}
        onSend={onSend}
        quote={quoted ? { author: quoted.senderId === myId ? "You" : name(quoted.senderId), content: decodeMentions(quoted.content, p.nameOf) } : null}
        onCancelQuote={() => setQuoted(null)}
      />
      <AddPeopleDialog
        open={dialog === "people"}
        onClose={() => setDialog(null)}
        people={people}
        onAdd={(ids) => setFollowers(followers(followerIds, { add: ids }))}
      />
      <ChannelFromThreadDialog
        open={dialog === "channel"}
        onClose={() => setDialog(null)}
        suggested={channelNameFromThread(parent.content)}
        people={people}
        preselected={followerIds}
        myId={myId}
      />
      <ThreadTaskDialog open={dialog === "task"} onClose={() => setDialog(null)} task={threadTask(parentText)} />
    </aside>
  );
}

// The `saved` and `drafts` pages: what the user kept, newest first, each opening its channel.
import { useMemo } from "react";
import { Bookmark, FileText, Trash2, X } from "lucide-react";
import { useMainStore } from "@/store/main";
import { EmptyState } from "@/ui/misc";
import { Markup } from "./markup/Markup";
import { decodeMentions, mentionedIds } from "./markup/mentions";
import { useChannels, useMe, useUserDirectory } from "./queries";
import { drafts, saved, useDrafts, useSaved } from "./keep";
import { useChatScope } from "./scope";
import { draftTarget } from "./drafts";
import { conversationLabel, listTime, timeOfDay } from "./rules";
import type { Channel } from "./types";

function useChannelNames(myId: string | null) {
  const data = useChannels().data;
  const channels = useMemo(() => data ?? [], [data]);
  const ids = useMemo(() => channels.filter((c) => c.type === "direct").flatMap((c) => c.members.map((m) => m.userId)), [channels]);
  const dir = useUserDirectory(ids);
  return {
    dir,
    find: (id: string) => channels.find((c) => c.id === id),
    label: (c: Channel) => (c.type === "direct" ? conversationLabel(c, myId, (id) => dir.name(id)) : "#" + c.name),
  };
}

function useOpen() {
  const setActiveView = useMainStore((s) => s.setActiveView);
  // A thread draft opens its thread (the page seeks the parent as it does for a message link).
  return (c: Channel | undefined, threadParentId?: string) =>
    c && setActiveView(c.type === "direct" ? "dm" : "channel", { channelId: c.id, ...(threadParentId ? { messageId: threadParentId } : {}) });
}

export function SavedPage() {
  const me = useMe();
  useChatScope(me?.id ?? null);
  const list = useSaved();
  const names = useChannelNames(me?.id ?? null);
  const open = useOpen();
  const ids = useMemo(() => list.flatMap((e) => [e.senderId, ...mentionedIds(e.content)]), [list]);
  const people = useUserDirectory(ids);
  const nameOf = (id: string) => (people.known(id) ? people.name(id) : undefined);
  const sorted = [...list].sort((a, b) => b.savedAt.localeCompare(a.savedAt));
  return (
    <div data-testid="page" data-view="saved" className="h-full overflow-y-auto p-6">
      <h1 className="mb-4 text-lg font-semibold">Saved items</h1>
      {sorted.length === 0 ? (
        <EmptyState
          icon={<Bookmark size={32} />}
          title="Nothing saved"
          description="Save messages from any channel or conversation using the bookmark action."
        />
      ) : (
        <ul className="space-y-2">
          {sorted.map((e) => {
            const c = names.find(e.channelId);
            return (
              <li key={e.id} data-testid="saved-entry" className="group flex gap-3 rounded-md border border-border bg-surface p-3">
                <button type="button" className="min-w-0 flex-1 text-left" onClick={() => open(c)}>
                  <div className="flex gap-2 text-xs text-text-muted">
                    <span className="font-medium text-text">{c ? names.label(c) : "Unknown channel"}</span>
                    <span>{listTime(e.createdAt)}</span>
                  </div>
                  <div className="text-sm">
                    <Markup content={e.content} myName="" myId={me?.id ?? null} nameOf={nameOf} />
                  </div>
                </button>
                <button
                  type="button"
                  aria-label="Remove from saved items"
                  title="Remove from saved items"
                  className="self-start rounded p-1 hover:bg-surface-elevated"
                  onClick={() => saved.remove(e.id)}
                >
                  <X size={14} />
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}

export function DraftsPage() {
  const me = useMe();
  useChatScope(me?.id ?? null);
  const all = useDrafts();
  const names = useChannelNames(me?.id ?? null);
  const open = useOpen();
  const entries = Object.entries(all).sort(([, a], [, b]) => b.updatedAt.localeCompare(a.updatedAt));
  return (
    <div data-testid="page" data-view="drafts" className="h-full overflow-y-auto p-6">
      <h1 className="mb-4 text-lg font-semibold">Drafts</h1>
      {entries.length === 0 ? (
        <EmptyState icon={<FileText size={32} />} title="No drafts" description="Unsent messages are saved here automatically while you type." />
      ) : (
        <ul className="space-y-2">
          {entries.map(([key, d]) => {
            const target = draftTarget(key);
            const c = target ? names.find(target.channelId) : undefined;
            const title = c ? names.label(c) : target?.thread ? "Thread reply" : "Unknown channel";
            return (
              <li key={key} data-testid="draft-entry" className="flex gap-3 rounded-md border border-border bg-surface p-3">
                <button type="button" className="min-w-0 flex-1 text-left" onClick={() => open(c, target?.parentId)}>
                  <div className="flex gap-2 text-xs text-text-muted">
                    <span className="font-medium text-text">{title}</span>
                    {d.updatedAt && (
                      <span>
                        {listTime(d.updatedAt)} {timeOfDay(d.updatedAt)}
                      </span>
                    )}
                  </div>
                  <div className="whitespace-pre-wrap text-sm">{decodeMentions(d.value, (id) => (names.dir.known(id) ? names.dir.name(id) : undefined))}</div>
                </button>
                <button
                  type="button"
                  aria-label="Delete draft"
                  title="Delete draft"
                  className="self-start rounded p-1 hover:bg-surface-elevated"
                  onClick={() => drafts.remove(key)}
                >
                  <Trash2 size={14} />
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}

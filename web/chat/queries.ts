// Chat queries: keys and freshness as the pages share them with the realtime provider.
import { useEffect, useMemo, useState } from "react";
import { skipToken, useInfiniteQuery, useQuery, type InfiniteData, type QueryClient } from "@tanstack/react-query";
import { queryKeys } from "@/api/query";
import { getUsers, displayName } from "@/api/users";
import { getMe, type User } from "@/api/auth";
import { getMembers } from "@/api/members";
import { useMainStore } from "@/store/main";
import * as queue from "@/desktop/offline-queue";
import { getChannels, getMessages, getThreadMessages, getThreadParticipants } from "./api";
import type { Channel, Message, MessagePage } from "./types";

export const messagesKey = (channelId: string) => ["messages", channelId] as const;

export function useChannels() {
  const org = useMainStore((s) => s.organisationId);
  return useQuery({ queryKey: queryKeys.channels(org), queryFn: getChannels, staleTime: 60_000, retry: 2 });
}

export function useMe(): User | null {
  return useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 }).data ?? null;
}

export function useMessages(channelId: string | null) {
  return useInfiniteQuery({
    queryKey: ["messages", channelId ?? ""],
    queryFn: channelId ? ({ pageParam }) => getMessages(channelId, pageParam) : skipToken,
    initialPageParam: null as string | null,
    getNextPageParam: (last: MessagePage) => last.nextCursor ?? undefined,
    staleTime: 10_000,
    retry: 2,
  });
}

/** Pages are newest first; the list shows them oldest first. */
export function flattenPages(data: InfiniteData<MessagePage> | undefined): Message[] {
  if (!data) return [];
  return [...data.pages].reverse().flatMap((p) => p.items ?? []);
}

export const threadKey = (parentId: string) => ["thread", parentId] as const;
export const threadParticipantsKey = (parentId: string) => ["thread-participants", parentId] as const;

/** Where a message belongs in the cache: its thread's pages for a reply, else its channel's. */
export const pagesKeyOf = (msg: Pick<Message, "channelId" | "parentMessageId">) =>
  msg.parentMessageId ? threadKey(msg.parentMessageId) : messagesKey(msg.channelId);

export function useThread(parentId: string) {
  return useInfiniteQuery({
    queryKey: threadKey(parentId),
    queryFn: ({ pageParam }) => getThreadMessages(parentId, pageParam),
    initialPageParam: null as string | null,
    getNextPageParam: (last: MessagePage) => last.nextCursor ?? undefined,
    staleTime: 10_000,
    retry: 2,
  });
}

export function useThreadParticipants(parent: Message) {
  return useQuery({
    queryKey: threadParticipantsKey(parent.id),
    queryFn: () => getThreadParticipants(parent.id),
    staleTime: 10_000,
    placeholderData: parent.threadParticipants ? { userIds: parent.threadParticipants.map((p) => p.userId) } : undefined,
  });
}

export function appendMessage(qc: QueryClient, msg: Message) {
  qc.setQueryData<InfiniteData<MessagePage>>(pagesKeyOf(msg), (d) => {
    if (!d || d.pages.length === 0) return d;
    if (d.pages.some((p) => p.items.some((m) => m.id === msg.id))) return d;
    const [first, ...rest] = d.pages;
    return { ...d, pages: [{ ...first!, items: [...first!.items, msg] }, ...rest] };
  });
}

export function patchCachedMessage(qc: QueryClient, channelId: string, id: string, fn: (m: Message) => Message) {
  qc.setQueryData<InfiniteData<MessagePage>>(messagesKey(channelId), (d) =>
    d ? { ...d, pages: d.pages.map((p) => ({ ...p, items: p.items.map((m) => (m.id === id ? fn(m) : m)) })) } : d,
  );
}

/** User records of the ids in view, fetched in batches; a name look-up over them. */
export function useUserDirectory(ids: string[]) {
  const key = useMemo(() => [...new Set(ids.filter(Boolean))].sort(), [ids.join(",")]); // eslint-disable-line react-hooks/exhaustive-deps
  const q = useQuery({ queryKey: queryKeys.users(key), queryFn: key.length ? () => getUsers(key) : skipToken, staleTime: 60_000 });
  return useMemo(() => {
    const byId = new Map((q.data ?? []).map((u) => [u.id, u]));
    return {
      user: (id: string) => byId.get(id),
      name: (id: string, fallback = "Unknown") => displayName(byId.get(id), fallback),
      known: (id: string) => byId.has(id),
    };
  }, [q.data]);
}

export function useOrgMembers() {
  const org = useMainStore((s) => s.organisationId);
  return useQuery({ queryKey: queryKeys.members(org), queryFn: org ? () => getMembers(org) : skipToken, staleTime: 60_000 });
}

/** Queued records of a channel or of one of its threads (this run's or an earlier one's) and the service's refusals. */
export function useQueuedRecords(channelId: string | null, parentId: string | null = null) {
  const pendingCount = useMainStore((s) => s.pendingCount);
  const [records, setRecords] = useState<queue.QueueRecord[]>([]);
  const [refusals, setRefusals] = useState(0);
  useEffect(() => queue.onRefusalsChanged(() => setRefusals((n) => n + 1)), []);
  useEffect(() => {
    let live = true;
    void queue
      .list()
      .then((all) => live && setRecords(all.filter((r) => r.payload.channelId === channelId && (r.payload.parentMessageId ?? null) === parentId)))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [channelId, parentId, pendingCount, refusals]);
  const refused = queue.refusedRecords();
  return { records, refused };
}

/** A queued record shown as a message. */
export function queuedMessage(r: queue.QueueRecord, myId: string | null, refusal?: string): Message {
  return {
    id: "local-" + r.id,
    queueId: r.id,
    channelId: r.payload.channelId,
    senderId: myId ?? "me",
    parentMessageId: r.payload.parentMessageId ?? null,
    content: r.payload.content,
    createdAt: r.createdAt,
    updatedAt: r.createdAt,
    attachments: [],
    reactions: [],
    pending: true,
    refused: refusal,
  };
}

export type { Channel };

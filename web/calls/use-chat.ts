// The in-call chat: history, realtime changes (relayed to the room for guests, who have no
// realtime socket), sending, reactions, edits, deletions, uploads and the unread count.
import { useCallback, useEffect, useRef, useState } from "react";
import { useRealtime } from "@/desktop/realtime-provider";
import type { CallEngine } from "@/media/engine";
import { toast } from "@/store/toasts";
import { createMeetingMessage, deleteMeetingMessage, getMeetingMessages, reactToMeetingMessage, updateMeetingMessage, type ChatMessage } from "./api";

const at = (m: ChatMessage) => Date.parse(m.createdAt) || 0;

/** History joined with what arrived while it loaded (sent or realtime): a late answer loses nothing. */
export function mergeHistory(history: ChatMessage[], live: ChatMessage[]): ChatMessage[] {
  const ids = new Set(live.map((m) => m.id));
  return [...history.filter((m) => !ids.has(m.id)), ...live].sort((a, b) => at(a) - at(b));
}

/** The room event relaying a new message. */
export function chatRelay(m: ChatMessage) {
  return {
    kind: "chat",
    message: {
      id: m.id,
      userId: m.userId,
      name: m.senderName ?? m.name ?? "",
      content: m.content,
      attachments: m.attachments ?? [],
      replyToId: m.replyToId ?? null,
      replyTo: m.replyTo ?? null,
      reactions: m.reactions ?? [],
      createdAt: m.createdAt,
    },
  };
}

export function useChat(opts: { meetingId: string; engine: CallEngine; myUserId: string | null; inRoom: boolean; open: boolean }) {
  const { meetingId, engine, myUserId } = opts;
  const rt = useRealtime();
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [seenAt, setSeenAt] = useState(0);
  const loaded = useRef(false);

  const upsert = useCallback((m: ChatMessage) => {
    setMessages((list) => {
      const i = list.findIndex((x) => x.id === m.id);
      if (i < 0) return [...list, { ...m, reactions: m.reactions ?? [], attachments: m.attachments ?? [] }].sort((a, b) => at(a) - at(b));
      const next = [...list];
      next[i] = { ...next[i]!, ...m };
      return next;
    });
  }, []);
  const patch = useCallback((id: string, p: Partial<ChatMessage>) => setMessages((list) => list.map((x) => (x.id === id ? { ...x, ...p } : x))), []);
  const remove = useCallback((id: string) => setMessages((list) => list.filter((x) => x.id !== id)), []);

  useEffect(() => {
    if (!opts.inRoom || loaded.current) return;
    loaded.current = true;
    getMeetingMessages(meetingId)
      .then((r) => setMessages((list) => mergeHistory(r?.items ?? [], list)))
      .catch(() => console.warn("Failed to load meeting messages"));
  }, [opts.inRoom, meetingId]);

  useEffect(() => {
    const mine = (p: { meetingId?: unknown } | null) => String(p?.meetingId ?? "") === meetingId;
    const offs = [
      rt.onRealtimeEvent("meeting.chat.created", (p: { meetingId?: unknown; message?: ChatMessage } | null) => {
        if (!mine(p) || !p?.message?.id) return;
        upsert(p.message);
        engine.sendRoomEvent(chatRelay(p.message));
      }),
      rt.onRealtimeEvent("meeting.chat.updated", (p: { meetingId?: unknown; message?: ChatMessage } | null) => {
        if (!mine(p) || !p?.message?.id) return;
        const m = p.message as ChatMessage;
        patch(m.id, { content: m.content, updatedAt: m.updatedAt, reactions: m.reactions ?? [] });
        engine.sendRoomEvent({ kind: "chat_update", message: { id: m.id, content: m.content, updatedAt: m.updatedAt, reactions: m.reactions ?? [] } });
      }),
      rt.onRealtimeEvent("meeting.chat.deleted", (p: { meetingId?: unknown; messageId?: unknown } | null) => {
        if (!mine(p) || typeof p?.messageId !== "string") return;
        remove(p.messageId);
        engine.sendRoomEvent({ kind: "chat_delete", messageId: p.messageId });
      }),
    ];
    return () => offs.forEach((off) => off());
  }, [rt, meetingId, engine, upsert, patch, remove]);

  // The panel marks everything read while it is open.
  useEffect(() => {
    if (opts.open) setSeenAt(Date.now());
  }, [opts.open, messages.length]);
  const unread = opts.open ? 0 : messages.filter((m) => m.userId !== myUserId && at(m) > seenAt).length;

  const send = async (content: string, replyToId: string | null, attachments?: ChatMessage["attachments"]) => {
    try {
      const m = await createMeetingMessage(meetingId, { content, replyToId, ...(attachments ? { attachments } : {}) });
      upsert(m);
      return true;
    } catch {
      toast.error(attachments ? "Couldn't share the file. Please try again." : "Couldn't send your message. Please try again.");
      return false;
    }
  };
  const react = async (id: string, emoji: string) => {
    try {
      const r = await reactToMeetingMessage(meetingId, id, emoji);
      patch(id, { reactions: r.reactions ?? [] });
    } catch {
      toast.error("Couldn't add your reaction.");
    }
  };
  const edit = async (id: string, content: string) => {
    try {
      const m = await updateMeetingMessage(meetingId, id, content);
      patch(id, { content: m.content, updatedAt: m.updatedAt });
    } catch {
      toast.error("Couldn't edit your message. Please try again.");
    }
  };
  const del = async (id: string) => {
    try {
      await deleteMeetingMessage(meetingId, id);
      remove(id);
    } catch {
      toast.error("Couldn't delete the message. Please try again.");
    }
  };
  const upload = async (file: File) => {
    try {
      const { uploadFile } = await import("@/desktop/upload");
      const rec = await uploadFile(file, { resourceType: "meeting", resourceId: meetingId });
      await send("", null, [{ fileId: rec.id, name: file.name, mimeType: file.type || "application/octet-stream", size: file.size }]);
    } catch {
      toast.error("Couldn't share the file. Please try again.");
    }
  };

  return { messages, unread, send, react, edit, del, upload };
}

export type ChatModel = ReturnType<typeof useChat>;

// The guest's chat while in the call: a poll at once and every 8 seconds, members' relays in
// between, sending (text or one file), reactions, own edits and deletions, and the unread count.
import { useCallback, useEffect, useRef, useState } from "react";
import type { CallEngine } from "@/media/engine";
import { toast } from "@/store/toasts";
import {
  createGuestMeetingMessage,
  deleteGuestMeetingMessage,
  getGuestMeetingMessages,
  reactToGuestMeetingMessage,
  updateGuestMeetingMessage,
  uploadGuestMeetingAttachment,
  type GuestJoinAnswer,
} from "./api";
import { addOwn, applyRelay, EMPTY_CHAT, mergePoll, patchMessage, POLL_MS, removeMessage, type ChatList } from "./chat";

export function useGuestChat(opts: { token: string; answer: GuestJoinAnswer | null; engine: CallEngine; open: boolean }) {
  const { token, answer, engine } = opts;
  const [list, setList] = useState<ChatList>(EMPTY_CHAT);
  const [seen, setSeen] = useState<Set<string> | null>(null);
  const [sending, setSending] = useState(false);
  // Ticks order polls against relays without reading the clock twice.
  const tick = useRef(0);

  useEffect(() => {
    if (!answer) return;
    let alive = true;
    const poll = async () => {
      const startedAt = ++tick.current;
      try {
        const r = await getGuestMeetingMessages(token);
        if (alive) setList((l) => mergePoll(l, r?.items ?? [], startedAt));
      } catch {
        // The next poll retries.
      }
    };
    void poll();
    const timer = setInterval(() => void poll(), POLL_MS);
    const off = engine.onRoomEvent((ev) => setList((l) => applyRelay(l, ev, ++tick.current)));
    return () => {
      alive = false;
      clearInterval(timer);
      off();
    };
  }, [token, answer, engine]);

  // Messages present when the chat first loads, and everything while it is open, count as read.
  useEffect(() => {
    if (seen === null && list.polled.size + list.messages.length > 0) setSeen(new Set(list.messages.map((m) => m.id)));
  }, [list, seen]);
  useEffect(() => {
    if (opts.open) setSeen(new Set(list.messages.map((m) => m.id)));
  }, [opts.open, list]);
  const unread = opts.open || !seen ? 0 : list.messages.filter((m) => m.userId !== answer?.userId && !seen.has(m.id)).length;

  const auth = answer?.token ?? "";

  const send = useCallback(
    async (text: string, file: File | null, replyToId: string | null): Promise<boolean> => {
      if (sending) return false;
      const content = text.trim();
      if (!content && !file) return false;
      setSending(true);
      try {
        const m = file
          ? await uploadGuestMeetingAttachment(token, auth, file, content, replyToId)
          : await createGuestMeetingMessage(token, auth, content, replyToId);
        if (m?.id) setList((l) => addOwn(l, m));
        return true;
      } catch {
        toast.error("Couldn't send the message");
        return false;
      } finally {
        setSending(false);
      }
    },
    [sending, token, auth],
  );

  const react = async (id: string, emoji: string) => {
    try {
      const r = await reactToGuestMeetingMessage(token, auth, id, emoji);
      setList((l) => patchMessage(l, id, { reactions: r?.reactions ?? [] }));
    } catch {
      toast.error("Couldn't react");
    }
  };
  const edit = async (id: string, content: string): Promise<boolean> => {
    try {
      await updateGuestMeetingMessage(token, auth, id, content);
      setList((l) => patchMessage(l, id, { content, updatedAt: new Date().toISOString() }));
      return true;
    } catch {
      toast.error("Couldn't edit the message");
      return false;
    }
  };
  const del = async (id: string) => {
    try {
      await deleteGuestMeetingMessage(token, auth, id);
      setList((l) => removeMessage(l, id));
    } catch {
      toast.error("Couldn't delete the message");
    }
  };

  return { messages: list.messages, unread, sending, send, react, edit, del };
}

export type GuestChatModel = ReturnType<typeof useGuestChat>;

// Send or queue: a message goes to the service only when the browser is online and the socket is
// connected; otherwise (or on a network failure) it waits in the offline queue, shown as pending.
import type { QueryClient } from "@tanstack/react-query";
import { useMainStore } from "@/store/main";
import { errorToast } from "@/store/toasts";
import * as queue from "@/desktop/offline-queue";
import { sendMessage, type SendPayload } from "./api";
import { appendMessage, messagesKey, threadKey, threadParticipantsKey } from "./queries";
import { failureRoute, sendRoute } from "./rules";
import type { Message } from "./types";

export const SEND_FAILED = "Couldn't send your message. Please try again.";

export type SendOutcome = "sent" | "queued" | "refused";

export async function sendOrQueue(
  qc: QueryClient,
  payload: SendPayload,
  me: { id: string | null; replyTo?: NonNullable<Message["metadata"]>["replyTo"] },
): Promise<SendOutcome> {
  const store = useMainStore.getState();
  if (sendRoute(navigator.onLine, store.connection) === "send") {
    try {
      const msg = await sendMessage(payload);
      appendMessage(qc, msg.parentMessageId ? msg : { ...msg, parentMessageId: payload.parentMessageId });
      void qc.invalidateQueries({ queryKey: messagesKey(payload.channelId) });
      const parent = payload.parentMessageId ?? msg.parentMessageId;
      if (parent) {
        void qc.invalidateQueries({ queryKey: threadKey(parent) });
        void qc.invalidateQueries({ queryKey: threadParticipantsKey(parent) });
      }
      return "sent";
    } catch (e) {
      if (failureRoute(e) === "refused") {
        console.error("Failed to send message", e);
        errorToast(e, SEND_FAILED);
        // The caller puts the text back: a refused message is not lost.
        return "refused";
      }
    }
  }
  const record = await queue.enqueue(payload);
  const now = new Date().toISOString();
  appendMessage(qc, {
    id: "local-" + crypto.randomUUID(),
    queueId: record.id,
    channelId: payload.channelId,
    senderId: me.id ?? "me",
    parentMessageId: payload.parentMessageId,
    content: payload.content,
    metadata: me.replyTo ? { replyTo: me.replyTo } : null,
    createdAt: now,
    updatedAt: now,
    attachments: [],
    reactions: [],
    pending: true,
  });
  const st = useMainStore.getState();
  st.setPendingCount(await queue.count().catch(() => st.pendingCount + 1));
  st.setConnection("offline");
  return "queued";
}

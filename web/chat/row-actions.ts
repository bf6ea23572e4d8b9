// What a message row's actions do, shared by the channel's list and the thread panel: each change
// refreshes the pages the message lives in (its thread's for a reply, else its channel's).
import { useMemo } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { toast, errorToast } from "@/store/toasts";
import { copyText } from "@/native/clipboard";
import { deleteMessage, toggleMessageReaction, updateMessage } from "./api";
import { pagesKeyOf, patchCachedMessage } from "./queries";
import { saved } from "./keep";
import type { Message } from "./types";

export function useRowActions() {
  const qc = useQueryClient();
  return useMemo(() => {
    const refresh = (m: Message) => qc.invalidateQueries({ queryKey: pagesKeyOf(m) });
    return {
      react: (m: Message, emoji: string) =>
        void toggleMessageReaction(m.id, emoji)
          .then((res) => {
            // The returned reactions replace the cached ones; threads show them after a refetch.
            if (!m.parentMessageId) patchCachedMessage(qc, m.channelId, m.id, (old) => ({ ...old, reactions: res.reactions ?? [] }));
            void qc.invalidateQueries({ queryKey: ["thread"] });
          })
          .catch((e) => errorToast(e)),
      edit: (m: Message, content: string) =>
        void updateMessage(m.id, content)
          .then(() => refresh(m))
          .catch((e) => errorToast(e)),
      remove: (m: Message) =>
        void deleteMessage(m.id)
          .then(() => refresh(m))
          .catch((e) => errorToast(e)),
      toggleSave: (m: Message) => saved.toggle({ id: m.id, channelId: m.channelId, content: m.content, senderId: m.senderId, createdAt: m.createdAt }),
      copy: (text: string) =>
        void copyText(text)
          .then(() => toast.success("Message copied"))
          .catch((e) => errorToast(e)),
    };
  }, [qc]);
}

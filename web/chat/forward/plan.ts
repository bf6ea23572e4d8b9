// Forwarding: which messages may be picked, the requests in the order they are made (target by
// target, each target's messages in list order), and the toast texts.
import type { ForwardPayload } from "../api";
import type { Message } from "../types";

export const FORWARD_FAILED = "Couldn't forward messages";

export const isSelectable = (m: Message) => !m.deletedAt && !m.pending && m.type !== "call" && m.type !== "system";

export function forwardPlan(
  listed: Message[],
  selected: ReadonlySet<string>,
  targets: string[],
  from: { channelId: string; withSender: boolean; nameOf(id: string): string | undefined },
): ForwardPayload[] {
  const picked = listed.filter((m) => selected.has(m.id) && isSelectable(m));
  return targets.flatMap((channelId) =>
    picked.map((m) => {
      const forwarded: ForwardPayload["metadata"]["forwarded"] = { channelId: from.channelId, messageId: m.id };
      if (from.withSender) {
        forwarded.senderId = m.senderId;
        const name = from.nameOf(m.senderId);
        if (name) forwarded.senderName = name;
      }
      return { channelId, content: m.content, attachmentIds: (m.attachments ?? []).map((a) => a.fileId), metadata: { forwarded } };
    }),
  );
}

export const forwardedText = (count: number) => "Forwarded " + count + " message" + (count === 1 ? "" : "s");

/** Sends one request after the other; the first failure stops the rest. Answers how many went. */
export async function runForward(plan: ForwardPayload[], send: (p: ForwardPayload) => Promise<unknown>): Promise<{ sent: number; error?: unknown }> {
  let sent = 0;
  for (const p of plan) {
    try {
      await send(p);
    } catch (error) {
      return { sent, error };
    }
    sent++;
  }
  return { sent };
}

// A seeded history in #general: 300 messages over the last four days, one of them a code snippet
// and the newest a quoted reply to a message six pages back, so paging and jumps have real work.
import type { Ctx } from "../context.ts";
import { IDS } from "../seed.ts";
import { messageRecord, messagesOf, type Message } from "../messages-store.ts";

export const HISTORY_SIZE = 300;
/** Index of the message the newest one quotes (pages of 50 from the end: the sixth page). */
export const QUOTED_INDEX = 30;

export const historyId = (n: number) => `000000e1-0000-4000-8000-${n.toString().padStart(12, "0")}`;

const LINES = [
  "Morning all, stand-up in ten minutes.",
  "The release notes are in the shared folder.",
  "Can someone review the onboarding checklist?",
  "Lunch is on the third floor today.",
  "I moved the planning meeting to Thursday.",
  "Thanks, that fixed it!",
  "Who has the keys to the meeting room?",
  "Reminder: timesheets are due on Friday.",
];

const SNIPPET = 'Here is the config we talked about\n```json|settings\n{\n  "retries": 3,\n  "timeoutMs": 5000\n}\n```';

export function seedHistory(ctx: Ctx, at = Date.now()): void {
  const senders = [IDS.users.admin, IDS.users.member, IDS.users.hr, IDS.users.recruiter];
  const messages = messagesOf(ctx);
  const start = at - HISTORY_SIZE * 20 * 60_000;
  const made: Message[] = [];
  for (let i = 0; i < HISTORY_SIZE; i++) {
    const createdAt = new Date(start + i * 20 * 60_000).toISOString();
    let content = `${LINES[i % LINES.length]} (#${i + 1})`;
    let metadata: Message["metadata"] = null;
    if (i === 150) content = SNIPPET;
    if (i === HISTORY_SIZE - 1) {
      const q = made[QUOTED_INDEX]!;
      content = "Picking this up again.";
      metadata = { replyTo: { id: q.id, senderId: q.senderId, content: q.content, createdAt: q.createdAt } };
    }
    const msg = messageRecord({ id: historyId(i + 1), channelId: IDS.channelGeneral, senderId: senders[i % senders.length]!, content, metadata, createdAt });
    made.push(msg);
    messages.set(msg.id, msg);
  }
  const general = ctx.store.channels.get(IDS.channelGeneral);
  if (general) general.updatedAt = made[made.length - 1]!.createdAt;
}

export function register(ctx: Ctx): void {
  seedHistory(ctx);
  ctx.onReset(() => seedHistory(ctx));
}

// Inbox texts and chip counts.
import { describeChannels } from "@/api/realtime-notifications";

export const CHIPS: Array<[string, string, string[] | null]> = [
  ["all", "All", null],
  ["messages", "Messages", ["message", "direct-message"]],
  ["tasks", "Tasks", ["task"]],
  ["meetings", "Meetings", ["meeting"]],
  ["approvals", "Approvals", ["approval"]],
];

export function chipCount(chip: string, counts: { total: number; counts: Record<string, number> } | undefined): number {
  const types = CHIPS.find(([id]) => id === chip)?.[2];
  if (!counts) return 0;
  if (!types) return counts.total;
  return types.reduce((a, t) => a + (counts.counts[t] ?? 0), 0);
}

export function matchesChip(chip: string, resourceType: string | null | undefined): boolean {
  const types = CHIPS.find(([id]) => id === chip)?.[2];
  return !types || types.includes(resourceType ?? "other");
}

type FindChannel = Parameters<typeof describeChannels>[1];

export function inboxTitle(n: { title: string }, actorName: string | undefined, findChannel: FindChannel): string {
  if (n.title === "New message" && actorName) return `Message from ${actorName}`;
  return describeChannels(n.title, findChannel);
}

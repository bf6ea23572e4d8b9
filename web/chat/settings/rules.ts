// Who may change a channel, and how its members are listed.
import type { Channel } from "../types";

const roleOf = (ch: Channel, userId: string | null) => ch.members.find((m) => m.userId === userId)?.role ?? null;

export function channelPowers(ch: Channel, userId: string | null, can: (p: string) => boolean) {
  const role = roleOf(ch, userId);
  const leads = role === "owner" || role === "moderator";
  return {
    manage: leads && can("collaboration.channel.manage"),
    delete: role === "owner" && can("collaboration.channel.delete"),
    moderate: role === "owner" && can("collaboration.channel.manage"),
  };
}

export const creatorOf = (ch: Channel) => ch.createdBy ?? ch.members.find((m) => m.role === "owner")?.userId ?? "";

/** Ticking in the settings: the creator stays ticked whatever is clicked. */
export function toggleTicked(ticked: string[], id: string, creator: string): string[] {
  if (id === creator) return ticked.includes(id) ? ticked : [...ticked, id];
  return ticked.includes(id) ? ticked.filter((x) => x !== id) : [...ticked, id];
}

export const isExternalRole = (roleName: string | null | undefined) => /client|external/i.test(roleName ?? "");

/** The members dialog's order: the user first, then by display name. */
export function memberOrder(ids: string[], myId: string | null, nameOf: (id: string) => string): string[] {
  return [...ids].sort((a, b) => (a === myId ? -1 : b === myId ? 1 : nameOf(a).localeCompare(nameOf(b))));
}

// Calls from a channel or conversation: the title rule and the start, shared by the header, the
// conversation's details and "Call back" on call records.
import { useCallback } from "react";
import { startCall } from "@/desktop/calls";
import { useRealtime } from "@/desktop/realtime-provider";
import { errorToast } from "@/store/toasts";
import type { Channel } from "./types";

export type CallKind = "audio" | "video";

/** "<channel> voice" / "<channel> video call" for channels; "<label> voice call" / "<label> video call" for conversations. */
export function callTitle(kind: CallKind, direct: boolean, name: string): string {
  if (kind === "video") return name + " video call";
  return name + (direct ? " voice call" : " voice");
}

/** Starts a call with every member of the channel but the user; errors come back as toasts. */
export function useChannelCall(channel: Channel, label: string, myId: string | null, myName: string): (kind: CallKind) => Promise<void> {
  const rt = useRealtime();
  return useCallback(
    async (kind: CallKind) => {
      const direct = channel.type === "direct";
      try {
        await startCall(
          {
            kind,
            title: callTitle(kind, direct, direct ? label : channel.name),
            workspaceId: channel.workspaceId ?? null,
            channelId: channel.id,
            callerName: myName,
            inviteeIds: channel.members.map((m) => m.userId).filter((id) => id !== myId),
          },
          (r) => rt.sendCallRing(r),
        );
      } catch (e) {
        errorToast(e);
      }
    },
    [channel, label, myId, myName, rt],
  );
}

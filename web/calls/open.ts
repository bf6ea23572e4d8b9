// Opening a meeting: the call layer takes over from the store's active meeting (view `meeting`, or
// `voice` for voice rooms, with the meeting id).
import { useMainStore } from "@/store/main";
import type { CallMeeting } from "./api";

export function openMeeting(m: Pick<CallMeeting, "id" | "type">): void {
  useMainStore.getState().setActiveView(m.type === "voice_room" ? "voice" : "meeting", { meetingId: m.id });
}

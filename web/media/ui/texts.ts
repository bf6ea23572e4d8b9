// The fixed texts of a meeting call and of a voice room.
export function callTexts(voice: boolean) {
  return {
    loading: voice ? "Loading voice room..." : "Loading meeting...",
    loadFailed: voice ? "Couldn't load the voice room — please try again." : "Couldn't load the meeting — please try again.",
    ended: voice ? "Voice room has ended" : "Meeting has ended",
    joinFailed: voice ? "Couldn't join the call — please try again." : "Couldn't join the meeting — please try again.",
    connectFailed: voice ? "Couldn't connect your audio — please try again." : "Couldn't connect your audio and video — please try again.",
    /** Where closing the call goes. */
    home: voice ? "home" : "meeting",
  } as const;
}

export const NOT_VOICE_ROOM = "Selected item is not a voice room";
export const ENGINE_ENDED = "The meeting has ended or you no longer have access.";
export const REACTIONS = ["👍", "❤️", "😂", "😮", "😢", "🎉", "🙏", "🔥"] as const;
export const REACTION_MS = 2500;

/** The toast of "meeting.ended" by its reason. */
export const endedToast = (reason: unknown) => (reason === "participant_left" ? "The call has ended." : "The meeting has been ended by the host.");

// Which simulcast layer to receive of each remote video: the full one for screens and the active
// speaker, the smallest for everyone in a crowded room, the half one otherwise.
export type Rid = "f" | "h" | "q";

export const CROWDED_ABOVE = 6;

export function chooseLayer(isScreen: boolean, isActiveSpeaker: boolean, remoteParticipants: number): Rid {
  if (isScreen || isActiveSpeaker) return "f";
  return remoteParticipants > CROWDED_ABOVE ? "q" : "h";
}

/** The "layer" messages to send: only tracks whose choice changed since the last one sent. */
export function layerChanges(
  tracks: Array<{ trackId: string; owner: string; isScreen: boolean }>,
  activeSpeakerId: string | null,
  remoteParticipants: number,
  lastSent: Map<string, Rid>,
): Array<{ track_id: string; rid: Rid }> {
  const out: Array<{ track_id: string; rid: Rid }> = [];
  for (const t of tracks) {
    const rid = chooseLayer(t.isScreen, !!activeSpeakerId && t.owner === activeSpeakerId, remoteParticipants);
    if (lastSent.get(t.trackId) === rid) continue;
    lastSent.set(t.trackId, rid);
    out.push({ track_id: t.trackId, rid });
  }
  return out;
}

// Which simulcast layer to receive of each remote video: the full one for screens, the active
// speaker and whatever the screen shows large (the featured tile, wide gallery tiles), the
// smallest for everyone else in a crowded room, the half one otherwise.
export type Rid = "f" | "h" | "q";

export const CROWDED_ABOVE = 6;

export function chooseLayer(isScreen: boolean, isActiveSpeaker: boolean, remoteParticipants: number, shownLarge = false): Rid {
  if (isScreen || isActiveSpeaker || shownLarge) return "f";
  return remoteParticipants > CROWDED_ABOVE ? "q" : "h";
}

/**
 * The "layer" messages to send: only tracks whose choice changed since the last one sent. `large`
 * holds the remote entries (participant ids, "screen-" ids) the room shows large.
 */
export function layerChanges(
  tracks: Array<{ trackId: string; owner: string; isScreen: boolean; entry?: string }>,
  activeSpeakerId: string | null,
  remoteParticipants: number,
  lastSent: Map<string, Rid>,
  large: ReadonlySet<string> = new Set(),
): Array<{ track_id: string; rid: Rid }> {
  const out: Array<{ track_id: string; rid: Rid }> = [];
  for (const t of tracks) {
    const rid = chooseLayer(t.isScreen, !!activeSpeakerId && t.owner === activeSpeakerId, remoteParticipants, large.has(t.entry ?? t.owner));
    if (lastSent.get(t.trackId) === rid) continue;
    lastSent.set(t.trackId, rid);
    out.push({ track_id: t.trackId, rid });
  }
  return out;
}

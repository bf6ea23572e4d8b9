// Who is who in a call: the participant list without the user's own entries, which participant a
// received track belongs to, and which streams a participant may take away.

export interface Participant {
  id: string;
  displayName: string;
  userId: string | null;
}

export interface ServerParticipant {
  id?: string;
  participant_id?: string;
  display_name?: string;
  user_id?: string | null;
}

/** Adds `p` unless it is the user (own participant id or user id) or its user is already listed. */
export function addParticipant(list: Participant[], p: Participant, myParticipantId: string | null, myUserId: string | null): Participant[] {
  if (!p.id || p.id === myParticipantId || (p.userId && myUserId && p.userId === myUserId)) return list;
  const same = (x: Participant) => (p.userId ? x.userId === p.userId : x.id === p.id);
  return [...list.filter((x) => !same(x)), p];
}

export function participantsFromServer(list: ServerParticipant[], myParticipantId: string | null, myUserId: string | null): Participant[] {
  let out: Participant[] = [];
  for (const s of list) out = addParticipant(out, fromServer(s), myParticipantId, myUserId);
  return out;
}

export function fromServer(s: ServerParticipant): Participant {
  return { id: String(s.id ?? s.participant_id ?? ""), displayName: String(s.display_name ?? ""), userId: s.user_id ? String(s.user_id) : null };
}

/**
 * The participant a received track belongs to: the stream id when it is a screen ("screen-…") or a
 * known participant; else the participant whose id + "::" starts the track id or whose "-" + id
 * ends it; else the stream id; else the track id.
 */
export function participantOfTrack(trackId: string, streamId: string | undefined, known: string[]): string {
  if (streamId && (streamId.startsWith("screen-") || known.includes(streamId))) return streamId;
  const byTrack = known.find((id) => trackId.startsWith(id + "::") || trackId.endsWith("-" + id));
  return byTrack ?? streamId ?? trackId;
}

/** True when a stream (entry id or track id) belongs to participant `from`. */
export function streamBelongsTo(streamId: string, from: string): boolean {
  return !!from && (streamId === from || streamId === "screen-" + from || streamId.startsWith(from + "::"));
}

/** Whether a remote entry id names a current participant (or its screen). */
export function entryIsKnown(entryId: string, known: string[]): boolean {
  const id = entryId.startsWith("screen-") ? entryId.slice("screen-".length) : entryId;
  return known.includes(id);
}

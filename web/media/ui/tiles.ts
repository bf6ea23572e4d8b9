// Who is in the room and which tiles the room shows, from the meeting record and the engine.
import type { Participant } from "../participants";
import type { RemoteStream } from "../engine";

export interface MeetingPeople {
  createdBy: string;
  invitees?: Array<{ userId: string }>;
  participants?: Array<{ userId: string; guestName?: string | null; leftAt?: string | null }>;
}

export interface Attendees {
  invited: string[];
  joined: string[];
  waiting: string[];
  guests: Array<{ userId: string; name: string }>;
}

const isGuest = (id: string) => id.startsWith("guest:");

/** Invited = creator + invitees + member participants; joined = the user + remote users; waiting = the rest. */
export function attendees(m: MeetingPeople, myUserId: string | null, remote: Participant[]): Attendees {
  const invited = [
    ...new Set([m.createdBy, ...(m.invitees ?? []).map((i) => i.userId), ...(m.participants ?? []).map((p) => p.userId)].filter((id) => !!id && !isGuest(id))),
  ];
  const joined = [...new Set([myUserId, ...remote.map((p) => p.userId)].filter((x): x is string => !!x))];
  const waiting = invited.filter((id) => !joined.includes(id));
  const guests = (m.participants ?? []).filter((p) => isGuest(p.userId) && !!p.guestName).map((p) => ({ userId: p.userId, name: p.guestName! }));
  return { invited, joined, waiting, guests };
}

/** Distinct people of a meeting: creator, invitees and participants. */
export function peopleCount(m: MeetingPeople): number {
  return new Set([m.createdBy, ...(m.invitees ?? []).map((i) => i.userId), ...(m.participants ?? []).map((p) => p.userId)].filter(Boolean)).size;
}

export interface RemoteMediaState {
  audioEnabled: boolean;
  videoEnabled: boolean;
  screenSharing: boolean;
}

export interface Tile {
  key: string;
  participantId: string | null;
  userId: string | null;
  name: string;
  you: boolean;
  screen: boolean;
  stream: MediaStream | null;
  videoOn: boolean;
  audioOn: boolean;
  speaking: boolean;
}

const liveEnabled = (tracks: MediaStreamTrack[]) => tracks.some((t) => t.readyState === "live" && t.enabled && !t.muted);

export interface TileInputs {
  me: { name: string; userId: string | null; participantId: string | null; stream: MediaStream | null; audioOn: boolean; videoOn: boolean };
  participants: Participant[];
  remoteStreams: RemoteStream[];
  mediaStates: Record<string, RemoteMediaState>;
  activeSpeakerId: string | null;
}

/** Screen tiles, then the user, then remote participants with the speaking one first. */
export function buildTiles(x: TileInputs): Tile[] {
  const streamOf = (id: string) => x.remoteStreams.find((r) => r.participantId === id)?.stream ?? null;
  const screens: Tile[] = x.remoteStreams
    .filter((r) => r.participantId.startsWith("screen-"))
    .map((r) => {
      const owner = x.participants.find((p) => p.id === r.participantId.slice(7));
      return {
        key: r.participantId,
        participantId: r.participantId,
        userId: owner?.userId ?? null,
        name: owner?.displayName || "Screen",
        you: false,
        screen: true,
        stream: r.stream,
        videoOn: true,
        audioOn: false,
        speaking: false,
      };
    });
  const mine: Tile = {
    key: "me",
    participantId: x.me.participantId,
    userId: x.me.userId,
    name: x.me.name,
    you: true,
    screen: false,
    stream: x.me.stream,
    videoOn: x.me.videoOn,
    audioOn: x.me.audioOn,
    speaking: false,
  };
  const remote: Tile[] = x.participants.map((p) => {
    const stream = streamOf(p.id);
    const st = x.mediaStates[p.id];
    return {
      key: p.id,
      participantId: p.id,
      userId: p.userId,
      name: p.displayName || "Participant",
      you: false,
      screen: false,
      stream,
      videoOn: st ? st.videoEnabled && !!stream?.getVideoTracks().length : liveEnabled(stream?.getVideoTracks() ?? []),
      audioOn: st ? st.audioEnabled : liveEnabled(stream?.getAudioTracks() ?? []),
      speaking: p.id === x.activeSpeakerId,
    };
  });
  remote.sort((a, b) => Number(b.speaking) - Number(a.speaking));
  return [...screens, mine, ...remote];
}

/** Speaker view's featured tile: first screen, else pinned, else active speaker, else the first remote, else the user. */
export function featuredTile(tiles: Tile[], pinned: string | null, activeSpeakerId: string | null): Tile | undefined {
  return (
    tiles.find((t) => t.screen) ??
    tiles.find((t) => t.key === pinned) ??
    tiles.find((t) => !t.you && !t.screen && t.participantId === activeSpeakerId) ??
    tiles.find((t) => !t.you && !t.screen) ??
    tiles.find((t) => t.you)
  );
}

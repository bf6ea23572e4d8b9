// The room's side panel: participants (adding, ringing, the host's moderation) and the chat.
import { useMemo, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { getMembers } from "@/api/members";
import { queryKeys } from "@/api/query";
import { useRealtime } from "@/desktop/realtime-provider";
import { displayName } from "@/api/users";
import type { CallEngine, CallState } from "@/media/engine";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { inviteMeetingParticipants, type CallMeeting } from "./api";
import { ChatPanel } from "./ChatPanel";
import { unreadBadge } from "./stamp";
import type { Attendees } from "@/media/ui/tiles";
import type { RoomModel } from "./use-room";
import type { ChatModel } from "./use-chat";

interface Row {
  key: string;
  userId: string | null;
  name: string;
  subtitle: "Host" | "Participant" | "Guest" | "Invited";
  you: boolean;
  guest: boolean;
  waiting: boolean;
  audioOn: boolean;
  videoOn: boolean;
  hand: boolean;
}

export function SidePanel(p: {
  meeting: CallMeeting;
  voice: boolean;
  engine: CallEngine;
  state: CallState;
  room: RoomModel;
  chat: ChatModel;
  me: { userId: string | null; name: string };
  who: Attendees;
  nameOf(id: string): string;
  tab: "participants" | "chat";
  setTab(t: "participants" | "chat"): void;
  onRefresh(): Promise<void>;
}) {
  return (
    <aside aria-label="Side panel" className="flex w-80 shrink-0 flex-col border-l border-white/10 bg-neutral-900 text-white">
      <div role="tablist" className="flex border-b border-white/10">
        <button
          role="tab"
          aria-selected={p.tab === "participants"}
          className={`flex-1 py-2 text-sm ${p.tab === "participants" ? "bg-white/10" : ""}`}
          onClick={() => p.setTab("participants")}
        >
          Participants
        </button>
        <button
          role="tab"
          aria-selected={p.tab === "chat"}
          className={`flex-1 py-2 text-sm ${p.tab === "chat" ? "bg-white/10" : ""}`}
          onClick={() => p.setTab("chat")}
        >
          Chats{p.chat.unread ? ` (${unreadBadge(p.chat.unread)})` : ""}
        </button>
      </div>
      {p.tab === "participants" ? <Participants {...p} /> : <ChatPanel meetingId={p.meeting.id} chat={p.chat} me={p.me} />}
    </aside>
  );
}

function Participants(p: Parameters<typeof SidePanel>[0]) {
  const rt = useRealtime();
  const org = useMainStore((s) => s.organisationId);
  const members = useQuery({
    queryKey: queryKeys.members(org),
    queryFn: () => getMembers(org!),
    enabled: !!org,
    staleTime: 60_000,
    meta: { suppressErrorToast: true },
  });
  const { meeting, state, room, who } = p;
  const [adding, setAdding] = useState(false);
  const isHost = room.isHost;

  const rows = useMemo<Row[]>(() => {
    const mine: Row = {
      key: state.myParticipantId ?? "me",
      userId: p.me.userId,
      name: p.me.name,
      subtitle: isHost ? "Host" : "Participant",
      you: true,
      guest: false,
      waiting: false,
      audioOn: state.localAudioEnabled,
      videoOn: state.localVideoEnabled,
      hand: room.hands.has(p.me.userId ?? ""),
    };
    const remote: Row[] = state.participants.map((x) => {
      const st = room.mediaStates[x.id];
      const stream = state.remoteStreams.find((r) => r.participantId === x.id)?.stream;
      const live = (ts: MediaStreamTrack[] | undefined) => !!ts?.some((t) => t.readyState === "live" && t.enabled && !t.muted);
      return {
        key: x.id,
        userId: x.userId,
        name: x.displayName || "Participant",
        subtitle: x.userId && x.userId === meeting.createdBy ? "Host" : "Participant",
        you: false,
        guest: false,
        waiting: false,
        audioOn: st ? st.audioEnabled : live(stream?.getAudioTracks()),
        videoOn: st ? st.videoEnabled : live(stream?.getVideoTracks()),
        hand: room.hands.has(x.userId ?? "") || room.hands.has(x.id),
      };
    });
    const guests: Row[] = who.guests.map((g) => ({
      key: g.userId,
      userId: null,
      name: g.name,
      subtitle: "Guest",
      you: false,
      guest: true,
      waiting: false,
      audioOn: false,
      videoOn: false,
      hand: false,
    }));
    return [mine, ...remote, ...guests];
  }, [state, room.mediaStates, room.hands, who.guests, p.me, isHost, meeting.createdBy]);

  const waiting: Row[] = who.waiting.map((id) => ({
    key: "waiting-" + id,
    userId: id,
    name: p.nameOf(id) || "Invited",
    subtitle: "Invited",
    you: false,
    guest: false,
    waiting: true,
    audioOn: false,
    videoOn: false,
    hand: false,
  }));

  // Rung from inside the room: no outgoing screen.
  const ring = (userId: string) =>
    rt.sendCallRing(
      { meetingId: meeting.id, kind: p.voice ? "audio" : "video", title: meeting.title, callerName: p.me.name, userIds: [userId] },
      { trackOutgoing: false },
    );

  const candidates = (members.data ?? []).filter((m) => !who.joined.includes(m.userId) && !who.waiting.includes(m.userId) && !room.ringing.has(m.userId));
  const invite = async (userId: string) => {
    const member = members.data?.find((m) => m.userId === userId);
    const name = member?.user ? displayName(member.user as never, "member") : "member";
    setAdding(false);
    try {
      await inviteMeetingParticipants(meeting.id, [userId]);
    } catch {
      toast.error("Couldn't invite that person to the call.");
      return;
    }
    await p.onRefresh();
    room.addRinging(userId);
    ring(userId);
    toast.success(`Invited ${name} to join the call`);
  };

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-2 overflow-y-auto p-3 text-sm">
      <button className="rounded-md bg-primary text-on-primary px-3 py-1.5" onClick={() => setAdding((x) => !x)}>
        Add Participant
      </button>
      {adding ? (
        candidates.length ? (
          <label className="flex flex-col gap-1 text-xs">
            <span>Add organisation member</span>
            <select
              aria-label="Add organisation member"
              className="rounded-md bg-black/30 px-2 py-1.5 text-sm"
              value=""
              onChange={(e) => e.target.value && void invite(e.target.value)}
            >
              <option value="">Choose a member…</option>
              {candidates.map((m) => (
                <option key={m.userId} value={m.userId}>
                  {m.user ? displayName(m.user as never) : m.userId}
                </option>
              ))}
            </select>
          </label>
        ) : (
          <p className="text-xs text-white/60">Everyone in the organisation is already invited.</p>
        )
      ) : null}
      <ul aria-label="Participants" className="flex flex-col gap-1">
        {rows.map((r) => (
          <li key={r.key} aria-label={r.name} className="flex flex-wrap items-center gap-2 rounded-md px-2 py-1 hover:bg-white/5">
            {/* The host's buttons wrap below a name that would otherwise be cut. */}
            <div className="min-w-32 flex-1">
              <p className="truncate">{r.you ? `${r.name} (You)` : r.name}</p>
              <p className="text-xs text-white/60">{r.subtitle}</p>
            </div>
            {r.hand ? <span aria-label="Hand raised">✋</span> : null}
            {isHost && !r.you && !r.guest ? (
              <>
                <button className="rounded bg-white/10 px-2 py-0.5 text-xs" onClick={() => room.moderate(r, "audio", !r.audioOn)}>
                  {r.audioOn ? "Mute participant" : "Unmute participant"}
                </button>
                {p.voice ? null : (
                  <button className="rounded bg-white/10 px-2 py-0.5 text-xs" onClick={() => room.moderate(r, "video", !r.videoOn)}>
                    {r.videoOn ? "Turn off camera" : "Turn on camera"}
                  </button>
                )}
              </>
            ) : null}
          </li>
        ))}
      </ul>
      {waiting.length ? (
        <>
          <p className="mt-2 text-xs font-semibold text-white/70">Not yet joined ({waiting.length})</p>
          <ul aria-label="Not yet joined" className="flex flex-col gap-1">
            {waiting.map((r) => (
              <li key={r.key} aria-label={r.name} className="flex items-center gap-2 px-2 py-1">
                <div className="min-w-0 flex-1">
                  <p className="truncate">{r.name}</p>
                  <p className="text-xs text-white/60">Invited</p>
                </div>
                {!r.userId ? (
                  <span className="text-xs text-white/60">Waiting…</span>
                ) : room.ringing.has(r.userId) ? (
                  <span className="text-xs text-white/60">Ringing…</span>
                ) : (
                  <button
                    className="rounded bg-white/10 px-2 py-0.5 text-xs"
                    onClick={() => {
                      room.addRinging(r.userId!);
                      ring(r.userId!);
                    }}
                  >
                    Call
                  </button>
                )}
              </li>
            ))}
          </ul>
        </>
      ) : null}
    </div>
  );
}

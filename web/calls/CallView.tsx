// One call (meeting or voice room): loading, pre-join or joining at once, the room, the minimised
// window, and held (hidden, engine on hold). The component stays mounted while the call is held.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { getMe } from "@/api/auth";
import { queryKeys } from "@/api/query";
import { useRealtime } from "@/desktop/realtime-provider";
import { displayName, getUsers } from "@/api/users";
import { partyTitle } from "@/api/ring-machine";
import { CallEngine, type MediaOptions } from "@/media/engine";
import { cameraClient } from "@/desktop/camera";
import { microphoneClient } from "@/desktop/microphone";
import { useMainStore, type CallKind } from "@/store/main";
import { toast } from "@/store/toasts";
import { BrandSpinner } from "@/ui/brand-spinner";
import { endMeeting, getMeeting, joinMeeting, leaveMeeting, setScreenShare, startMeeting, type CallMeeting } from "./api";
import { markJoined } from "./joined";
import { PreJoin } from "./PreJoin";
import { Room } from "./Room";
import { MiniWindow } from "./MiniWindow";
import { RemoteAudio } from "@/media/ui/RemoteAudio";
import { callTexts, ENGINE_ENDED, endedToast, NOT_VOICE_ROOM } from "@/media/ui/texts";
import { useRoom } from "./use-room";
import { useChat } from "./use-chat";
import { moderationPrompt } from "@/media/ui/moderation";

export type CallMode = "full" | "mini" | "held";
type Phase = "loading" | "error" | "prejoin" | "autojoining" | "joining" | "room";

/** Closes the call page of `meetingId`: off the held list, or the active call cleared. */
function closeCall(meetingId: string, voice: boolean): void {
  const s = useMainStore.getState();
  if (s.heldCalls.some((c) => c.meetingId === meetingId) && s.activeMeetingId !== meetingId) {
    s.removeHeldCall(meetingId);
    return;
  }
  s.clearActiveCall();
  s.setActiveView(callTexts(voice).home);
}

export function CallView({ meetingId, kind, mode }: { meetingId: string; kind: CallKind; mode: CallMode }) {
  const voice = kind === "voice";
  const T = callTexts(voice);
  const rt = useRealtime();
  const qc = useQueryClient();
  const me = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 });
  const myUserId = me.data?.id ?? null;
  const userName = me.data ? displayName(me.data, "Guest") : "Guest";
  const [engine] = useState(() => new CallEngine());
  const state = useSyncExternalStore(engine.subscribe, engine.getSnapshot);
  const [phase, setPhase] = useState<Phase>("loading");
  const [error, setError] = useState<string | null>(null);
  const [meeting, setMeeting] = useState<CallMeeting | null>(null);
  const [speakerId, setSpeakerId] = useState("");
  const [panelOpen, setPanelOpen] = useState(true);
  const [panelTab, setPanelTab] = useState<"participants" | "chat">("participants");
  const openedAt = useRef(Date.now());
  const closed = useRef(false);
  // While leaving, our own end's "meeting.ended" must not tear the call down before the share is reported ended.
  const leaving = useRef(false);
  // An instant meeting this page started on opening: left from the pre-join with nobody in it, it is ended.
  const startedHere = useRef(false);

  const inRoom = phase === "room";
  const room = useRoom({ meetingId, meeting, engine, myUserId, userName, inRoom, voice });
  const chat = useChat({ meetingId, engine, myUserId, inRoom, open: inRoom && mode === "full" && panelOpen && panelTab === "chat" });
  const host = useQuery({
    queryKey: queryKeys.users(meeting ? [meeting.createdBy] : []),
    queryFn: () => getUsers([meeting!.createdBy]),
    enabled: !!meeting?.createdBy,
    staleTime: 60_000,
    meta: { suppressErrorToast: true },
  });
  const hostName = host.data?.[0] ? displayName(host.data[0]) : "Unknown";
  // The call's host is the other party of a conversation's call the user was rung into.
  const shown = useMemo(
    () => (meeting && host.data?.[0] ? { ...meeting, title: partyTitle(meeting.title, userName, hostName) } : meeting),
    [meeting, host.data, userName, hostName],
  );

  const reset = useCallback(() => {
    if (closed.current) return;
    closed.current = true;
    markJoined(meetingId, false);
    void room.stopRecorder();
    engine.leave();
    closeCall(meetingId, voice);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [engine, meetingId, voice]);

  const join = useCallback(
    async (options: MediaOptions, auto: boolean) => {
      setPhase(auto ? "autojoining" : "joining");
      try {
        const m = await joinMeeting(meetingId, userName);
        if (m?.id) setMeeting(m);
        rt.joinRealtimeMeeting(meetingId);
      } catch {
        toast.error(T.joinFailed);
        setPhase("prejoin");
        return;
      }
      await microphoneClient.resumeContext();
      setSpeakerId(options.audioOutputId ?? "");
      try {
        await engine.join(meetingId, userName, options, myUserId);
      } catch {
        toast.error(engine.getSnapshot().error || T.connectFailed);
        setPhase("prejoin");
        return;
      }
      openedAt.current = Date.now();
      markJoined(meetingId, true);
      setPhase("room");
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [engine, meetingId, userName, myUserId],
  );

  // Mount: the meeting's realtime room and the meeting itself; unmount leaves both.
  useEffect(() => {
    rt.joinRealtimeMeeting(meetingId);
    return () => {
      rt.leaveRealtimeMeeting(meetingId);
      markJoined(meetingId, false);
      engine.dispose();
      const s = useMainStore.getState();
      if (!s.activeMeetingId && !s.heldCalls.length) {
        cameraClient.stop();
        microphoneClient.stop();
      }
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    if (!me.isFetched) return;
    let live = true;
    (async () => {
      let m: CallMeeting;
      try {
        m = await getMeeting(meetingId);
        if (!voice && m.status === "scheduled") {
          try {
            m = await startMeeting(meetingId);
            startedHere.current = !m.scheduledAt;
          } catch {
            m = await getMeeting(meetingId);
          }
        }
      } catch {
        if (live) {
          setError(T.loadFailed);
          setPhase("error");
        }
        return;
      }
      if (!live) return;
      const wrongKind = voice && m.type !== "voice_room" && m.type !== "voice_call";
      if (wrongKind || m.status === "ended") {
        setError(wrongKind ? NOT_VOICE_ROOM : T.ended);
        setPhase("error");
        return;
      }
      setMeeting(m);
      qc.setQueryData(["meeting", meetingId], m);
      const st = useMainStore.getState();
      if (st.autoJoinMeetingId === meetingId) {
        st.setAutoJoinMeeting(null);
        void join({ audioEnabled: true, videoEnabled: !voice }, true);
      } else setPhase("prejoin");
    })();
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [me.isFetched]);

  // Held: muted both ways; again after every (re)connection, which starts unheld.
  const held = mode === "held";
  useEffect(() => {
    if (phase === "room" && state.connected) void engine.setHeld(held);
  }, [engine, held, phase, state.connected]);

  // The meeting ending and the engine's termination close the call.
  useEffect(
    () =>
      rt.onRealtimeEvent("meeting.ended", (p: { meetingId?: unknown; id?: unknown; reason?: unknown } | null) => {
        if (String(p?.meetingId ?? p?.id ?? "") !== meetingId || leaving.current) return;
        toast.info(endedToast(p?.reason));
        reset();
      }),
    [rt, meetingId, reset],
  );
  useEffect(
    () =>
      engine.onTerminated(() => {
        toast.error(ENGINE_ENDED);
        reset();
      }),
    [engine, reset],
  );

  // Screen-share errors: a toast in meetings (voice rooms show a banner in the room).
  useEffect(() => {
    if (state.screenShareError && !voice) toast.error(state.screenShareError);
  }, [state.screenShareError, voice]);

  const leave = async (sharing = engine.getSnapshot().screenShareEnabled) => {
    leaving.current = true;
    rt.sendCallCancel(meetingId);
    if (!voice && sharing) await setScreenShare(meetingId, false).catch((e) => console.warn("Failed to report the screen share ended", e));
    await leaveMeeting(meetingId).catch(() => {});
    reset();
  };

  const end = async () => {
    leaving.current = true;
    const sharing = engine.getSnapshot().screenShareEnabled;
    await endMeeting(meetingId).catch((e) => console.warn("Failed to end the meeting", e));
    void qc.invalidateQueries({ queryKey: ["meetings"] });
    void qc.invalidateQueries({ queryKey: ["meeting", meetingId] });
    void qc.invalidateQueries({ queryKey: ["calendar-events"] });
    await leave(sharing);
  };

  const refreshMeeting = async () => {
    const m = await getMeeting(meetingId).catch(() => null);
    if (m) {
      setMeeting(m);
      qc.setQueryData(["meeting", meetingId], m);
    }
  };

  const backFromPreJoin = () => {
    closeCall(meetingId, voice);
    if (!startedHere.current) return;
    void (async () => {
      const m = await getMeeting(meetingId).catch(() => null);
      if (!m || m.status !== "started" || (m.participants ?? []).some((x) => !x.leftAt)) return;
      await endMeeting(meetingId).catch((e) => console.warn("Failed to end the meeting", e));
      void qc.invalidateQueries({ queryKey: ["meetings"] });
      void qc.invalidateQueries({ queryKey: ["meeting", meetingId] });
      void qc.invalidateQueries({ queryKey: ["calendar-events"] });
    })();
  };

  const goBack = () => {
    const s = useMainStore.getState();
    s.clearActiveCall();
    s.setActiveView("home");
  };

  const audio = inRoom ? <RemoteAudio streams={state.remoteStreams} speakerId={speakerId} /> : null;
  if (held)
    return (
      <div hidden data-call={meetingId}>
        {audio}
      </div>
    );

  const body = (() => {
    if (phase === "loading" || !meeting)
      return phase === "error" ? null : (
        <div className="grid h-full place-items-center text-white">
          <BrandSpinner label={T.loading} />
          <p>{T.loading}</p>
        </div>
      );
    if (phase === "prejoin" || phase === "joining")
      return (
        <PreJoin
          meeting={shown ?? meeting}
          callType={voice ? "audio" : "video"}
          hostName={hostName}
          userName={userName}
          speakerId={speakerId}
          onSpeaker={setSpeakerId}
          onJoin={(o) => join(o, false)}
          onBack={backFromPreJoin}
        />
      );
    if (phase === "autojoining")
      return (
        <div className="grid h-full place-items-center text-white">
          <p>Joining call…</p>
        </div>
      );
    return null;
  })();

  if (phase === "error")
    return (
      <div role="dialog" aria-label="Call" className="fixed inset-0 z-40 grid place-items-center bg-neutral-950 text-white">
        <div className="flex flex-col items-center gap-3">
          <p>{error}</p>
          <button className="rounded-md bg-white/10 px-4 py-2 text-sm" onClick={goBack}>
            Go back
          </button>
        </div>
      </div>
    );

  const promptView = room.prompt ? (
    <div
      role="alertdialog"
      aria-label="Host request"
      className="fixed left-1/2 top-6 z-[60] flex -translate-x-1/2 items-center gap-3 rounded-lg bg-neutral-800 px-4 py-3 text-sm text-white shadow-lg"
    >
      <span>{moderationPrompt(room.prompt).text}</span>
      <button className="rounded-md bg-primary text-on-primary px-3 py-1" onClick={() => void room.acceptPrompt()}>
        {moderationPrompt(room.prompt).accept}
      </button>
      <button className="rounded-md bg-white/10 px-3 py-1" onClick={() => room.setPrompt(null)}>
        Not now
      </button>
    </div>
  ) : null;

  if (mode === "mini" && inRoom && meeting)
    return (
      <>
        {audio}
        {promptView}
        <MiniWindow meeting={shown ?? meeting} state={state} engine={engine} room={room} voice={voice} onEnd={() => void (room.isHost ? end() : leave())} />
      </>
    );

  return (
    <div role="dialog" aria-label="Call" data-call={meetingId} className="fixed inset-0 z-40 bg-neutral-950">
      {audio}
      {promptView}
      {inRoom && meeting ? (
        <Room
          meeting={shown ?? meeting}
          voice={voice}
          engine={engine}
          state={state}
          room={room}
          chat={chat}
          me={{ userId: myUserId, name: userName }}
          openedAt={openedAt.current}
          panel={{ open: panelOpen, setOpen: setPanelOpen, tab: panelTab, setTab: setPanelTab }}
          onLeave={() => void leave()}
          onEnd={() => void end()}
          onRefresh={refreshMeeting}
        />
      ) : (
        body
      )}
    </div>
  );
}

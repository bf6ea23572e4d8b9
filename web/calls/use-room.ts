// The live side of a joined call: participants' media states, raised hands, floating reactions,
// the host's moderation (sent and received), ringing marks and the recording switch.
import { useCallback, useEffect, useRef, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { useRealtime } from "@/desktop/realtime-provider";
import type { CallEngine, RoomEvent } from "@/media/engine";
import type { ScreenRecorder } from "@/media/recorder";
import { NOT_SAVED, offerRecording, SAVED } from "./RecordingOffers";
import { toast } from "@/store/toasts";
import { createMeetingReaction, getMeetingRaiseHands, setMeetingRecording, updateMeetingRaiseHand, type CallMeeting } from "./api";
import { eventSender, moderationOrder, moderationToast, type Media } from "@/media/ui/moderation";
import { REACTION_MS } from "@/media/ui/texts";
import { switchOnAsAsked } from "@/media/ui/camera-toggle";
import type { RemoteMediaState } from "@/media/ui/tiles";

export interface FloatingReaction {
  id: string;
  emoji: string;
  name: string;
}

const idOf = (p: unknown, key = "meetingId"): string => {
  const o = (p ?? {}) as Record<string, unknown>;
  return String(o[key] ?? o.id ?? "");
};

export function useRoom(opts: {
  meetingId: string;
  meeting: CallMeeting | null;
  engine: CallEngine;
  myUserId: string | null;
  userName: string;
  inRoom: boolean;
  voice: boolean;
}) {
  const { meetingId, engine, myUserId } = opts;
  const rt = useRealtime();
  const qc = useQueryClient();
  const creator = opts.meeting?.createdBy ?? null;
  const isHost = !!myUserId && creator === myUserId;
  const [mediaStates, setMediaStates] = useState<Record<string, RemoteMediaState>>({});
  const [hands, setHands] = useState<Set<string>>(new Set());
  const [reactions, setReactions] = useState<FloatingReaction[]>([]);
  const [prompt, setPrompt] = useState<Media | null>(null);
  const [ringing, setRinging] = useState<Set<string>>(new Set());
  const [recording, setRecording] = useState(!!opts.meeting?.isRecording);
  const seen = useRef(new Set<string>());
  const recorder = useRef<ScreenRecorder | null>(null);
  const creatorRef = useRef(creator);
  creatorRef.current = creator;

  useEffect(() => setRecording(!!opts.meeting?.isRecording), [opts.meeting?.isRecording]);

  const float = useCallback((r: FloatingReaction) => {
    if (seen.current.has(r.id)) return;
    seen.current.add(r.id);
    setReactions((list) => [...list, r]);
    setTimeout(() => setReactions((list) => list.filter((x) => x.id !== r.id)), REACTION_MS);
  }, []);

  const setHand = useCallback((who: string, raised: boolean) => {
    setHands((s) => {
      if (s.has(who) === raised) return s;
      const n = new Set(s);
      if (raised) n.add(who);
      else n.delete(who);
      return n;
    });
  }, []);

  // Room events from the media server; the sender is the envelope's.
  useEffect(
    () =>
      engine.onRoomEvent((ev: RoomEvent) => {
        const d = ev.data;
        switch (d.kind) {
          case "media_state":
            setMediaStates((s) => ({ ...s, [ev.from]: { audioEnabled: !!d.audioEnabled, videoEnabled: !!d.videoEnabled, screenSharing: !!d.screenSharing } }));
            return;
          case "moderate_media": {
            const order = moderationOrder(ev, creatorRef.current, { userId: myUserId, participantId: engine.getSnapshot().myParticipantId });
            if (!order) return;
            if (order.enabled) {
              setPrompt(order.media);
              return;
            }
            void (order.media === "video" ? engine.setVideoPublished(false) : engine.setAudioPublished(false));
            toast.info(moderationToast(order));
            return;
          }
          case "raise_hand": {
            const who = eventSender(ev);
            if (who) setHand(who, !!d.raised);
            return;
          }
          case "reaction": {
            const who = eventSender(ev);
            if (!who || typeof d.emoji !== "string") return;
            float({ id: typeof d.id === "string" && d.id ? d.id : `room-${who}-${Date.now()}`, emoji: d.emoji, name: ev.displayName });
            return;
          }
        }
      }),
    [engine, myUserId, float, setHand],
  );

  // The meeting's realtime events.
  useEffect(() => {
    const mine = (p: unknown) => idOf(p) === meetingId;
    const offs = [
      rt.onRealtimeEvent("meeting.reaction.created", (p: { id?: unknown; emoji?: unknown; userId?: unknown; name?: unknown; userName?: unknown } | null) => {
        if (!mine(p) || typeof p?.emoji !== "string") return;
        float({ id: String(p.id ?? `room-${p.userId}-${Date.now()}`), emoji: p.emoji, name: String(p.name ?? p.userName ?? "") });
      }),
      rt.onRealtimeEvent("meeting.raise_hand.changed", (p: { userId?: unknown; raised?: unknown } | null) => {
        if (mine(p) && typeof p?.userId === "string") setHand(p.userId, !!p.raised);
      }),
      rt.onRealtimeEvent("meeting.recording.changed", (p: { isRecording?: unknown } | null) => {
        if (!mine(p)) return;
        setRecording(!!p?.isRecording);
        if (!p?.isRecording) void stopRecorder();
      }),
      ...["call.response", "call.ring.expired", "call.unavailable"].map((ev) =>
        rt.onRealtimeEvent(ev, (p: { userIds?: unknown; userId?: unknown } | null) => {
          if (!mine(p)) return;
          const users: string[] = Array.isArray(p?.userIds) ? p.userIds : typeof p?.userId === "string" ? [p.userId] : [];
          setRinging((s) => new Set([...s].filter((u) => !users.includes(u))));
        }),
      ),
    ];
    return () => offs.forEach((off) => off());
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [rt, meetingId, float, setHand]);

  // Initial hands once in the room.
  useEffect(() => {
    if (!opts.inRoom) return;
    getMeetingRaiseHands(meetingId)
      .then((list) => setHands(new Set((list ?? []).filter((h) => h.raised).map((h) => h.userId))))
      .catch(() => console.warn("Failed to load raise hands"));
  }, [opts.inRoom, meetingId]);

  const react = async (emoji: string) => {
    try {
      const r = await createMeetingReaction(meetingId, emoji);
      float({ id: r.id, emoji: r.emoji, name: opts.userName });
      engine.sendRoomEvent({ kind: "reaction", emoji: r.emoji, userId: myUserId, id: r.id });
    } catch {
      toast.error("Couldn't add your reaction.");
    }
  };

  const toggleHand = async () => {
    const me = myUserId ?? "";
    const raised = !hands.has(me);
    try {
      await updateMeetingRaiseHand(meetingId, raised);
      setHand(me, raised);
      engine.sendRoomEvent({ kind: "raise_hand", userId: myUserId, raised });
    } catch {
      toast.error("Couldn't update raise hand");
    }
  };

  /** Host: asks a participant to switch a medium, and shows the expected state at once. */
  const moderate = (row: { key: string; userId: string | null }, media: Media, enabled: boolean) => {
    engine.sendRoomEvent({ kind: "moderate_media", targetUserId: row.userId, participantId: row.key, media, enabled, by: myUserId });
    setMediaStates((s) => {
      const prev = s[row.key] ?? { audioEnabled: true, videoEnabled: true, screenSharing: false };
      return { ...s, [row.key]: { ...prev, [media === "audio" ? "audioEnabled" : "videoEnabled"]: enabled } };
    });
  };

  const acceptPrompt = async () => {
    const media = prompt;
    setPrompt(null);
    if (media) await switchOnAsAsked(engine, media);
  };

  const addRinging = (userId: string) => setRinging((s) => new Set(s).add(userId));

  // ---- recording (host) ----
  const roomAudio = () => {
    const s = engine.getSnapshot();
    return [s.localStream, ...s.remoteStreams.map((r) => r.stream)].filter((x): x is MediaStream => !!x);
  };
  useEffect(
    () =>
      engine.subscribe(() => {
        recorder.current?.updateAudioStreams(roomAudio());
      }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [engine],
  );

  const stopRecorder = async () => {
    const rec = recorder.current;
    recorder.current = null;
    if (!rec) return;
    try {
      const file = await rec.stop();
      if (!file) return;
      toast.success(SAVED);
      void qc.invalidateQueries({ queryKey: ["meeting-recordings"] });
    } catch {
      toast.error(NOT_SAVED);
      // The file is kept: offer a retry or a copy on this computer.
      if (rec.file) offerRecording(rec);
    }
  };

  const toggleRecording = async () => {
    const next = !recording;
    setRecording(next);
    try {
      await setMeetingRecording(meetingId, next);
    } catch {
      setRecording(!next);
      toast.error("Couldn't update recording — please try again.");
      return;
    }
    if (!next) {
      await stopRecorder();
      return;
    }
    const { ScreenRecorder } = await import("@/media/recorder");
    const rec = new ScreenRecorder(meetingId, { onCaptureEnded: () => void stopRecorder() });
    recorder.current = rec;
    try {
      await rec.start();
      rec.updateAudioStreams(roomAudio());
    } catch {
      recorder.current = null;
      toast.error("Screen recording couldn't start — server-side recording is still on.");
    }
  };

  return {
    isHost,
    mediaStates,
    hands,
    reactions,
    prompt,
    setPrompt,
    acceptPrompt,
    ringing,
    addRinging,
    recording,
    react,
    toggleHand,
    moderate,
    toggleRecording,
    stopRecorder,
  };
}

export type RoomModel = ReturnType<typeof useRoom>;

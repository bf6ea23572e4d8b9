// The live side of the AI interview panel: start and join, the media room (joined once), polling,
// the question events to the candidate, Zav's speech, notes, transcription, pause/resume and end.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { CallEngine } from "@/media/engine";
import { LiveTranscription } from "@/media/transcription";
import { cameraClient } from "@/desktop/camera";
import { microphoneClient } from "@/desktop/microphone";
import { useMicrophone } from "@/media/ui/capture";
import { ApiError } from "@/api/errors";
import { toast } from "@/store/toasts";
import type { AiPolicy } from "@/api/permissions";
import type { InterviewSession } from "../types";
import { aiAction, getAiState, getAiTranscript, getSessionEvaluations, joinAiInterview, startAiInterview, type AiJoin, type AiState, type Scored } from "./api";
import { clock, progressEvent, progressOf, type TranscriptItem } from "./progress";
import { InterviewVoice } from "./voice";

export type Phase = "ready" | "connecting" | "live" | "ended" | "failed";
export interface Note {
  at: number;
  text: string;
  kind: "transcript" | "answer";
  speaker?: string;
}

export const VOICE_FAILED = "Couldn't join the interview audio — continuing in text mode.";
const START_FAILED = "Could not start the interview — please try again.";
const POLL_MS = 2000;
const MEDIA_WAIT_MS = 4000;

const reasonOf = (e: unknown) => (e instanceof ApiError ? e.message : e instanceof Error ? e.message : String(e));

export interface InterviewMedia {
  micOn: boolean;
  cameraOn: boolean;
  speakerId: string;
}

export function useInterview(session: InterviewSession, me: { id: string | null; name: string }, media: InterviewMedia, policy: AiPolicy | null | undefined) {
  const sessionId = session.id;
  const engine = useMemo(() => new CallEngine(), []);
  const voice = useMemo(() => new InterviewVoice(), []);
  const transcription = useMemo(() => new LiveTranscription(), []);
  const call = useSyncExternalStore(engine.subscribe, engine.getSnapshot);
  const speech = useSyncExternalStore(voice.subscribe, voice.snapshot);
  const partial = useSyncExternalStore(transcription.subscribe, () => transcription.partialText);
  const mic = useMicrophone();

  const [phase, setPhase] = useState<Phase>("ready");
  const [error, setError] = useState<string | null>(null);
  const [join, setJoin] = useState<AiJoin | null>(null);
  const [voiceFailure, setVoiceFailure] = useState<string | null>(null);
  const [transcript, setTranscript] = useState<TranscriptItem[]>([]);
  const [evaluations, setEvaluations] = useState<Scored[]>([]);
  const [aiState, setAiState] = useState<AiState | null>(null);
  const [notes, setNotes] = useState<Note[]>([]);
  const [elapsed, setElapsed] = useState(0);
  const [waited, setWaited] = useState(false);
  const [evaluating, setEvaluating] = useState(false);
  const [actionError, setActionError] = useState<string | null>(null);
  const liveSince = useRef(0);
  const mediaJoined = useRef(false);
  const spoken = useRef<string | null>(null);
  const left = useRef(false);

  const elapsedNow = () => (liveSince.current ? Date.now() - liveSince.current : 0);
  const addNote = useCallback((n: Omit<Note, "at">) => setNotes((list) => [...list, { ...n, at: elapsedNow() }]), []);

  // The microphone may or may not answer; after 4 seconds the room is joined either way.
  useEffect(() => {
    const t = setTimeout(() => setWaited(true), MEDIA_WAIT_MS);
    return () => clearTimeout(t);
  }, []);

  const leaveAll = useCallback(() => {
    if (left.current) return;
    left.current = true;
    voice.stop();
    transcription.update({ meetingId: sessionId, stream: null, speaker: "", enabled: false, policy: null });
    engine.leave();
    cameraClient.stop();
    microphoneClient.stop();
  }, [engine, voice, transcription, sessionId]);

  // Leaving the panel, from any state, leaves the room and stops both capture classes.
  useEffect(
    () => () => {
      leaveAll();
      transcription.stop();
      voice.dispose();
      engine.dispose();
    },
    [leaveAll, transcription, voice, engine],
  );

  const loadTranscript = useCallback(async () => setTranscript(await getAiTranscript(sessionId)), [sessionId]);

  const start = async () => {
    setPhase("connecting");
    setError(null);
    try {
      if (session.status !== "in_progress") {
        await startAiInterview(sessionId);
        await loadTranscript();
      }
    } catch (e) {
      setError(e instanceof ApiError && e.message ? e.message : START_FAILED);
      setPhase("failed");
      return;
    }
    try {
      setJoin(await joinAiInterview(sessionId));
    } catch (e) {
      toast.error(VOICE_FAILED);
      setVoiceFailure(reasonOf(e));
    }
    liveSince.current = Date.now();
    setPhase("live");
  };

  // The media room, once, as soon as the microphone has answered (or after the wait).
  useEffect(() => {
    if (phase !== "live" || !join || mediaJoined.current) return;
    if (!mic.audioStream && !mic.error && !waited) return;
    mediaJoined.current = true;
    (async () => {
      try {
        await microphoneClient.resumeContext();
        const tracks: MediaStreamTrack[] = [];
        if (media.micOn) tracks.push(...(microphoneClient.snapshot().audioStream?.getAudioTracks() ?? []));
        if (media.cameraOn) tracks.push(...((await cameraClient.ensureStream())?.getVideoTracks() ?? []));
        const label = mic.devices.find((d) => d.id === String(mic.selectedIndex))?.name;
        await engine.join(
          join.roomId,
          me.name || "Interviewer",
          {
            audioEnabled: media.micOn,
            videoEnabled: media.cameraOn,
            audioInputLabel: label,
            ...(media.speakerId ? { audioOutputId: media.speakerId } : {}),
            stream: tracks.length ? new MediaStream(tracks) : null,
          },
          join.userId,
          join.token,
        );
      } catch (e) {
        toast.error(VOICE_FAILED);
        setVoiceFailure(reasonOf(e));
      }
    })();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [phase, join, mic.audioStream, mic.error, waited]);

  // Elapsed time and the 2-second poll while live.
  useEffect(() => {
    if (phase !== "live") return;
    const tick = setInterval(() => setElapsed(elapsedNow()), 1000);
    const poll = async () => {
      await Promise.allSettled([loadTranscript(), getSessionEvaluations(sessionId).then(setEvaluations), getAiState(sessionId).then(setAiState)]);
    };
    void poll();
    const t = setInterval(poll, POLL_MS);
    return () => {
      clearInterval(tick);
      clearInterval(t);
    };
  }, [phase, sessionId, loadTranscript]);

  // Before starting, what is there already (a session in progress keeps its questions).
  useEffect(() => {
    void loadTranscript().catch(() => {});
    void getSessionEvaluations(sessionId).then(setEvaluations, () => {});
  }, [sessionId, loadTranscript]);

  const progress = useMemo(() => progressOf(transcript), [transcript]);
  const currentQuestion = aiState?.currentQuestion?.question ?? progress.items[progress.currentIndex]?.question ?? null;

  // A new question is spoken.
  useEffect(() => {
    if (phase !== "live" || !currentQuestion || spoken.current === currentQuestion) return;
    spoken.current = currentQuestion;
    void voice.speak(currentQuestion);
  }, [phase, currentQuestion, voice]);

  useEffect(() => voice.setSpeaker(media.speakerId), [voice, media.speakerId]);

  // The candidate's side learns the question (or that it is over) on every change that matters.
  const count = call.participants.length;
  useEffect(() => {
    if (!call.connected) return;
    const ev = progressEvent(progress);
    if (ev) engine.sendRoomEvent(ev);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [call.connected, count, progress.currentIndex, progress.complete, progress.total, engine]);

  // Only the session's candidate can say they finished.
  useEffect(
    () =>
      engine.onRoomEvent((ev) => {
        if (ev.data.kind === "candidate_answer_done" && ev.userId === session.candidateId) addNote({ kind: "answer", text: "Candidate finished answering" });
      }),
    [engine, session.candidateId, addNote],
  );

  // The interviewer's own speech, under the session's id.
  useEffect(() => {
    if (phase === "ended") return;
    transcription.update({
      meetingId: sessionId,
      stream: call.localStream,
      speaker: me.name || "Interviewer",
      enabled: call.connected && call.localAudioEnabled,
      policy,
      onLine: (line) => addNote({ kind: "transcript", text: line.text, speaker: line.speaker }),
    });
  }, [transcription, sessionId, call.localStream, call.connected, call.localAudioEnabled, me.name, policy, phase, addNote]);

  const togglePause = async () => {
    const action = aiState?.state === "paused" ? "resume" : "pause";
    setActionError(null);
    try {
      setAiState(await aiAction(sessionId, action, "observer_intervention"));
    } catch {
      setActionError(`Could not ${action} the interview.`);
    }
  };

  const end = async () => {
    setElapsed(elapsedNow());
    setPhase("ended");
    leaveAll();
    setEvaluating(true);
    try {
      await aiAction(sessionId, "end", "observer_terminated");
    } catch {
      // The end screen stands either way.
    }
    try {
      setEvaluations(await getSessionEvaluations(sessionId));
    } catch {
      // nothing to show
    } finally {
      setEvaluating(false);
    }
  };

  return {
    phase,
    error,
    start,
    end,
    togglePause,
    actionError,
    join,
    voiceFailure,
    call,
    engine,
    voice,
    speech,
    partial,
    transcript,
    progress,
    currentQuestion,
    evaluations,
    setEvaluations,
    aiState,
    notes,
    elapsed,
    elapsedText: clock(elapsed),
    evaluating,
  };
}

export type Interview = ReturnType<typeof useInterview>;

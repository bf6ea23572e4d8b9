// The AI interview panel: the session's ready screen, the live panel (candidate, Zav, tabs and the
// side column) and the end screen.
import { useEffect, useRef, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Mic, MicOff, Pause, Play, Video, VideoOff } from "lucide-react";
import { getMe } from "@/api/auth";
import { queryKeys } from "@/api/query";
import { displayName } from "@/api/users";
import { cameraClient } from "@/desktop/camera";
import { microphoneClient } from "@/desktop/microphone";
import { routeAudio, useCamera, useMicrophone, useSpeakers } from "@/media/ui/capture";
import { NOTIFICATION_SOUND } from "@/media/ui/DevicePanel";
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { EmptyState } from "@/ui/misc";
import { Spinner } from "@/ui/status";
import { useSessions } from "../api";
import type { InterviewSession } from "../types";
import { INPUT } from "../ui";
import { shownEvaluation } from "./api";
import { Avatar } from "./Avatar";
import { SideColumn } from "./SideColumn";
import { PanelTabs } from "./PanelTabs";
import { useInterview, type InterviewMedia } from "./use-interview";

const go = (view: string, params?: Record<string, string>) => useMainStore.getState().setActiveView(view, params);

export default function AiInterviewPage() {
  const sessionId = useMainStore((s) => s.activeInterviewSessionId);
  const sessions = useSessions(!!sessionId);
  if (!sessionId)
    return (
      <div className="grid h-full place-items-center p-6">
        <EmptyState
          title="No interview session selected"
          description="Open a session from the Interviews screen to start an AI interview."
          action={<Button onClick={() => go("interview", { interviewTab: "sessions" })}>Back to interviews</Button>}
        />
      </div>
    );
  if (sessions.isPending) return <Spinner label="Loading interview" />;
  const session = sessions.data?.find((s) => s.id === sessionId);
  if (!session)
    return (
      <div className="grid h-full place-items-center p-6">
        <EmptyState title="Interview session not found" description="The session may have been removed or you may not have access to it." />
      </div>
    );
  return <Panel key={session.id} session={session} />;
}

function Panel({ session }: { session: InterviewSession }) {
  const me = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 });
  const mc = useMemberContext();
  const [media, setMedia] = useState<InterviewMedia>({ micOn: true, cameraOn: true, speakerId: "" });
  const myName = me.data ? displayName(me.data, "") : "";
  const iv = useInterview(session, { id: me.data?.id ?? null, name: myName }, media, mc?.member.aiPolicy);
  const candidate = session.candidate?.name ?? "Candidate";

  if (iv.phase === "failed")
    return (
      <div className="grid h-full place-items-center p-6">
        <EmptyState
          title="Could not start the interview"
          description={iv.error ?? undefined}
          action={<Button onClick={() => go("interview", { interviewTab: "sessions" })}>Back</Button>}
        />
      </div>
    );
  if (iv.phase === "ready" || iv.phase === "connecting")
    return <Ready session={session} media={media} setMedia={setMedia} connecting={iv.phase === "connecting"} onStart={iv.start} />;
  if (iv.phase === "ended") {
    const ev = shownEvaluation(iv.evaluations);
    return (
      <div className="grid h-full place-items-center p-6" data-testid="ai-interview-ended">
        <div className="flex w-full max-w-md flex-col items-center gap-4 rounded-xl border border-border bg-surface p-8 text-center">
          <h1 className="text-2xl font-semibold">Interview Ended</h1>
          <p className="text-sm text-text-muted">
            {iv.evaluating ? "Running the AI evaluation on the captured transcript…" : "The AI analysis and interview transcript have been saved."}
          </p>
          <div className="grid w-full grid-cols-2 gap-3">
            <div className="rounded-lg bg-surface-elevated p-3">
              <p className="text-xs text-text-muted">Duration</p>
              <p className="text-lg font-semibold">{iv.elapsedText}</p>
            </div>
            <div className="rounded-lg bg-surface-elevated p-3">
              <p className="text-xs text-text-muted">AI Score</p>
              <p className="text-lg font-semibold" data-testid="ai-score">
                {ev ? `${Math.round(ev.overallScore)} / 100` : "—"}
              </p>
            </div>
          </div>
          <Button onClick={() => go("interview", { interviewTab: "evaluations" })}>Continue to Evaluation</Button>
        </div>
      </div>
    );
  }
  return <Live session={session} candidate={candidate} iv={iv} />;
}

function Ready({
  session,
  media,
  setMedia,
  connecting,
  onStart,
}: {
  session: InterviewSession;
  media: InterviewMedia;
  setMedia(m: InterviewMedia): void;
  connecting: boolean;
  onStart(): void;
}) {
  const camera = useCamera();
  const mic = useMicrophone();
  const speakers = useSpeakers();
  const video = useRef<HTMLVideoElement>(null);
  const inProgress = session.status === "in_progress";
  useEffect(() => {
    void cameraClient.setEnabled(media.cameraOn);
  }, [media.cameraOn]);
  useEffect(() => {
    const el = video.current;
    if (el && el.srcObject !== camera.videoStream) el.srcObject = camera.videoStream;
  }, [camera.videoStream, media.cameraOn]);
  const when = session.scheduledAt
    ? `Scheduled ${new Date(session.scheduledAt).toLocaleDateString(undefined, { dateStyle: "medium" })} ${new Date(session.scheduledAt).toLocaleTimeString(undefined, { timeStyle: "short" })}`
    : "Unscheduled";
  const testSpeaker = () => {
    const a = new Audio(NOTIFICATION_SOUND);
    routeAudio(a, media.speakerId);
    void a.play().catch(() => {});
  };
  const select = (label: string, value: string, options: Array<[string, string]>, onChange: (v: string) => void) => (
    <label className="flex flex-col gap-1 text-xs">
      <span>{label}</span>
      <select aria-label={label} className={INPUT} value={value} onChange={(e) => onChange(e.target.value)}>
        {(options.length ? options : [["", "System default"] as [string, string]]).map(([v, l]) => (
          <option key={v} value={v}>
            {l || "System default"}
          </option>
        ))}
      </select>
    </label>
  );
  return (
    <div className="h-full overflow-auto p-6" data-testid="ai-interview-ready">
      <div className="mx-auto flex max-w-3xl flex-col gap-4">
        <h1 className="text-2xl font-semibold">AI Interview with {session.candidate?.name ?? "Candidate"}</h1>
        <p className="text-sm text-text-muted">
          {session.jobOpening?.title ? `${session.jobOpening.title} · ` : ""}
          {when}
          {session.durationMin ? ` · ${session.durationMin} min` : ""}
        </p>
        <p className="text-sm">
          {inProgress
            ? "This interview is already in progress. Join to resume the AI panel — questions, transcript and evaluation are preserved."
            : "Starting generates the interview questions and opens the interview room. Nothing happens until you press Start."}
        </p>
        <div className="relative grid aspect-video w-full place-items-center overflow-hidden rounded-xl bg-black text-white">
          {media.cameraOn && camera.videoStream ? (
            <video ref={video} aria-label="Camera preview" autoPlay muted playsInline className="h-full w-full object-cover" />
          ) : (
            <VideoOff size={40} className="opacity-60" />
          )}
          <div className="absolute bottom-3 flex gap-2">
            <button
              className="flex items-center gap-1 rounded-full bg-white/15 px-3 py-1.5 text-sm"
              onClick={() => setMedia({ ...media, micOn: !media.micOn })}
            >
              {media.micOn ? <Mic size={16} /> : <MicOff size={16} />} {media.micOn ? "Mute microphone" : "Unmute microphone"}
            </button>
            <button
              className="flex items-center gap-1 rounded-full bg-white/15 px-3 py-1.5 text-sm"
              onClick={() => setMedia({ ...media, cameraOn: !media.cameraOn })}
            >
              {media.cameraOn ? <Video size={16} /> : <VideoOff size={16} />} {media.cameraOn ? "Turn camera off" : "Turn camera on"}
            </button>
          </div>
        </div>
        <div className="grid gap-3 sm:grid-cols-3">
          {select(
            "Microphone",
            mic.selectedIndex === null ? "" : String(mic.selectedIndex),
            mic.devices.map((d) => [d.id, d.name]),
            (v) => microphoneClient.setSelectedIndex(Number(v)),
          )}
          {select(
            "Camera",
            camera.selectedIndex === null ? "" : String(camera.selectedIndex),
            camera.devices.map((d) => [d.id, d.name]),
            (v) => cameraClient.setSelectedIndex(Number(v)),
          )}
          {select(
            "Speaker",
            media.speakerId,
            speakers.map((s) => [s.id, s.label]),
            (v) => setMedia({ ...media, speakerId: v }),
          )}
        </div>
        <div className="flex items-center gap-2">
          <Button variant="secondary" onClick={testSpeaker}>
            Test speaker
          </Button>
          <span className="flex-1" />
          <Button variant="secondary" onClick={() => go("interview", { interviewTab: "sessions" })}>
            Back
          </Button>
          <Button disabled={connecting} onClick={onStart}>
            {inProgress ? "Resume interview" : "Start interview"}
          </Button>
        </div>
      </div>
    </div>
  );
}

function CandidateTile({ iv, candidateId, name }: { iv: ReturnType<typeof useInterview>; candidateId: string; name: string }) {
  const { call } = iv;
  const mine = call.myParticipantId;
  const others = call.participants.filter((p) => p.id !== mine);
  const who = others.find((p) => p.userId === candidateId) ?? others[0] ?? null;
  const stream = who ? (call.remoteStreams.find((r) => r.participantId === who.id)?.stream ?? null) : null;
  const hasVideo = !!stream?.getVideoTracks().some((t) => t.readyState === "live" && t.enabled);
  const video = useRef<HTMLVideoElement>(null);
  const audio = useRef<HTMLAudioElement>(null);
  useEffect(() => {
    if (video.current && video.current.srcObject !== stream) video.current.srcObject = stream;
    if (audio.current && audio.current.srcObject !== stream) {
      audio.current.srcObject = stream;
      void audio.current.play().catch(() => {});
    }
  }, [stream, hasVideo]);
  const initials = name
    .split(/\s+/)
    .map((w) => w[0] ?? "")
    .join("")
    .slice(0, 2)
    .toUpperCase();
  return (
    <div className="relative grid aspect-video place-items-center overflow-hidden rounded-xl bg-neutral-900 text-white" data-testid="candidate-tile">
      {who && hasVideo ? (
        <video ref={video} aria-label="Candidate video" autoPlay muted playsInline className="h-full w-full object-cover" />
      ) : who ? (
        <span className="grid h-16 w-16 place-items-center rounded-full bg-white/20 text-xl">{initials}</span>
      ) : (
        <span className="text-sm text-white/70">Waiting for candidate…</span>
      )}
      <audio ref={audio} hidden />
      <span className="absolute bottom-2 left-2 rounded bg-black/60 px-2 py-0.5 text-xs">Candidate</span>
    </div>
  );
}

function Live({ session, candidate, iv }: { session: InterviewSession; candidate: string; iv: ReturnType<typeof useInterview> }) {
  const { call } = iv;
  const others = call.participants.filter((p) => p.id !== call.myParticipantId);
  const cand = others.find((p) => p.userId === session.candidateId) ?? others[0] ?? null;
  const candStream = cand ? (call.remoteStreams.find((r) => r.participantId === cand.id)?.stream ?? null) : null;
  const micLive = !!candStream?.getAudioTracks().some((t) => t.readyState === "live" && t.enabled && !t.muted);
  const camLive = !!candStream?.getVideoTracks().some((t) => t.readyState === "live" && t.enabled);
  const stateText = (iv.aiState?.state ?? "in_progress").replace(/_/g, " ");
  const status = iv.speech.speaking ? "Speaking…" : micLive ? "Listening…" : "Waiting…";
  const paused = iv.aiState?.state === "paused";
  return (
    <div className="flex h-full flex-col overflow-hidden" data-testid="ai-interview-live">
      <header className="flex flex-wrap items-center gap-3 border-b border-border px-4 py-3">
        <div className="flex-1">
          <nav aria-label="Breadcrumb" className="text-xs text-text-muted">
            <button className="hover:underline" onClick={() => go("interview", { interviewTab: "sessions" })}>
              Interviews
            </button>{" "}
            › AI Interview › Interview with {candidate}
          </nav>
          <h1 className="text-lg font-semibold">AI Interview Panel</h1>
          <p className="text-xs text-text-muted">Real conversations. Smarter hiring.</p>
        </div>
        <span className="rounded-full bg-surface-elevated px-2 py-0.5 text-xs capitalize" data-testid="ai-state">
          {stateText}
        </span>
        <span className="font-mono text-sm" aria-label="Elapsed">
          {iv.elapsedText}
        </span>
        <Button variant="secondary" onClick={iv.togglePause}>
          {paused ? <Play size={14} /> : <Pause size={14} />} {paused ? "Resume" : "Pause"}
        </Button>
        <Button className="bg-red-600 text-white hover:bg-red-700" onClick={iv.end}>
          End Interview
        </Button>
      </header>
      <div className="flex min-h-0 flex-1 gap-4 overflow-auto p-4">
        <div className="flex min-w-0 flex-1 flex-col gap-3">
          <div className="grid gap-3 md:grid-cols-2">
            <CandidateTile iv={iv} candidateId={session.candidateId} name={candidate} />
            <div className="relative aspect-video overflow-hidden rounded-xl">
              <Avatar voice={iv.voice} />
              <span className="absolute bottom-2 left-2 rounded bg-black/60 px-2 py-0.5 text-xs text-white">Zav (AI Interviewer)</span>
              <span className="absolute right-2 top-2 rounded bg-black/60 px-2 py-0.5 text-xs text-white" data-testid="zav-status">
                {status}
              </span>
            </div>
          </div>
          <div className="flex flex-wrap gap-2 text-xs">
            <span className="rounded-full bg-emerald-500/15 px-2 py-0.5 text-emerald-600 dark:text-emerald-400">Good Connection</span>
            <span className="rounded-full bg-surface-elevated px-2 py-0.5">{micLive ? "Mic On" : "Mic Quiet"}</span>
            <span className="rounded-full bg-surface-elevated px-2 py-0.5">{camLive ? "Camera On" : "Camera Off"}</span>
          </div>
          <div className="text-xs text-text-muted">
            <p>
              Zav controls question playback and captures finalized candidate speech automatically. Observer intervention is available only from the session
              controls.
            </p>
            {iv.voiceFailure ? (
              <p role="status">Voice channel unavailable ({iv.voiceFailure}) — continuing in text mode.</p>
            ) : call.error ? (
              <p role="status">{call.error}</p>
            ) : null}
            {iv.actionError ? (
              <p role="alert" className="text-red-500">
                {iv.actionError}
              </p>
            ) : null}
          </div>
          <PanelTabs session={session} iv={iv} />
        </div>
        <SideColumn session={session} iv={iv} />
      </div>
    </div>
  );
}

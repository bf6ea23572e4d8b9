// Before joining: the meeting, a preview of the camera, microphone and camera switches and the
// device panel; "Join Now" hands the chosen media to the call.
import { Mic, MicOff, Video, VideoOff } from "lucide-react";
import { useEffect, useState } from "react";
import { cameraClient } from "@/desktop/camera";
import { microphoneClient } from "@/desktop/microphone";
import type { MediaOptions } from "@/media/engine";
import { DevicePanel } from "@/media/ui/DevicePanel";
import { useCamera, useCameraPreview, useMicrophone, useNoCamera } from "@/media/ui/capture";
import { Avatar } from "@/ui/misc";
import type { CallMeeting } from "./api";
import { peopleCount } from "@/media/ui/tiles";

function when(m: CallMeeting): { date: string | null; span: string } {
  if (!m.scheduledAt) return { date: null, span: "Starting now" };
  const start = new Date(m.scheduledAt);
  const date = start.toLocaleDateString(undefined, { weekday: "long", day: "numeric", month: "short", year: "numeric" });
  const time = (d: Date, zone = false) => d.toLocaleTimeString(undefined, { hour: "numeric", minute: "2-digit", ...(zone ? { timeZoneName: "short" } : {}) });
  if (!m.durationMinutes) return { date, span: time(start, true) };
  return { date, span: `${time(start)} – ${time(new Date(start.getTime() + m.durationMinutes * 60_000), true)}` };
}

export interface PreJoinProps {
  meeting: CallMeeting;
  callType: "video" | "audio";
  hostName: string;
  userName: string;
  speakerId: string;
  onSpeaker(id: string): void;
  onJoin(options: MediaOptions): Promise<void>;
  onBack(): void;
}

export function PreJoin(p: PreJoinProps) {
  const camera = useCamera();
  const mic = useMicrophone();
  const [micOn, setMicOn] = useState(true);
  const [cameraOn, setCameraOn] = useState(p.callType === "video");
  const [noise, setNoise] = useState(true);
  const [backgrounds, setBackgrounds] = useState(0);
  const [joining, setJoining] = useState(false);
  // The camera follows the camera switch; the microphone stays on for the meter.
  const video = useCameraPreview(cameraOn);
  const noCamera = useNoCamera();

  // Without a camera the preview would be an empty black picture: the camera stays off.
  useEffect(() => {
    if (noCamera) setCameraOn(false);
  }, [noCamera]);

  const join = async () => {
    setJoining(true);
    try {
      const tracks: MediaStreamTrack[] = [];
      if (micOn) tracks.push(...(microphoneClient.snapshot().audioStream?.getAudioTracks() ?? []));
      if (cameraOn) tracks.push(...((await cameraClient.ensureStream())?.getVideoTracks() ?? []));
      const label = camera.devices.find((d) => d.id === String(camera.selectedIndex))?.name;
      await p.onJoin({
        audioEnabled: micOn,
        videoEnabled: cameraOn,
        audioOutputId: p.speakerId,
        videoInputLabel: label,
        stream: tracks.length ? new MediaStream(tracks) : null,
      });
    } finally {
      setJoining(false);
    }
  };

  const { date, span } = when(p.meeting);
  const count = peopleCount(p.meeting);
  const showVideo = cameraOn && !!camera.videoStream;
  return (
    <div role="region" aria-label="Pre-join" className="flex h-full w-full overflow-auto bg-neutral-950 text-white">
      <aside className="hidden w-72 shrink-0 flex-col justify-between bg-gradient-to-b from-indigo-900 to-neutral-950 p-6 lg:flex">
        <img src="/Corvanta-cube.png" alt="Corvanta" className="h-12 w-12" />
        <div className="text-4xl font-bold leading-tight">
          {["Good", "Teams", "Build", "Great", "Things"].map((w) => (
            <p key={w}>{w}</p>
          ))}
        </div>
        <div className="text-sm text-white/70">
          <p>One Team. One Workspace. One Better Way to Work.</p>
          <p className="mt-2 font-semibold text-white">Better Teams</p>
          <p>Build Brighter Tomorrows.</p>
        </div>
      </aside>
      <div className="mx-auto flex w-full max-w-3xl flex-col gap-4 p-6">
        <p className="text-sm text-white/60">You're about to join</p>
        <h1 className="text-2xl font-semibold">{p.meeting.title}</h1>
        <p className="text-sm">Hosted by {p.hostName}</p>
        <p className="text-sm text-white/70">
          {date ? `${date} · ` : ""}
          {span} · {count} {count === 1 ? "participant" : "participants"}
        </p>
        <div className="relative grid aspect-video w-full place-items-center overflow-hidden rounded-xl bg-black">
          {showVideo ? (
            <video
              ref={video}
              aria-label="Camera preview"
              autoPlay
              muted
              playsInline
              className="h-full w-full object-cover"
              style={{ filter: camera.videoEffect === "blur" ? "blur(8px)" : "none" }}
            />
          ) : (
            <div className="flex flex-col items-center gap-2">
              <Avatar name={p.userName} size={72} />
              <span>{p.userName}</span>
              {noCamera ? <span className="text-sm text-white/70">No camera found</span> : null}
            </div>
          )}
          <span className="absolute left-2 top-2 rounded bg-black/60 px-2 py-0.5 text-xs">Camera is {cameraOn ? "on" : "off"}</span>
          <div className="absolute bottom-3 flex gap-2">
            <button className="flex items-center gap-1 rounded-full bg-white/15 px-3 py-1.5 text-sm" onClick={() => setMicOn((x) => !x)}>
              {micOn ? <Mic size={16} /> : <MicOff size={16} />} {micOn ? "Mic On" : "Mic Off"}
            </button>
            <button
              className="flex items-center gap-1 rounded-full bg-white/15 px-3 py-1.5 text-sm disabled:opacity-50"
              disabled={noCamera}
              title={noCamera ? "No camera found" : undefined}
              onClick={() => setCameraOn((x) => !x)}
            >
              {cameraOn ? <Video size={16} /> : <VideoOff size={16} />} {cameraOn ? "Camera On" : "Camera Off"}
            </button>
            <button className="rounded-full bg-white/15 px-3 py-1.5 text-sm" onClick={() => setBackgrounds((n) => n + 1)}>
              Background
            </button>
          </div>
        </div>
        <DevicePanel
          cameraOn={cameraOn}
          onCameraOn={setCameraOn}
          noCamera={noCamera}
          speakerId={p.speakerId}
          onSpeaker={p.onSpeaker}
          noiseSuppression={noise}
          onNoiseSuppression={setNoise}
          backgroundsRequest={backgrounds}
        />
        <p className="text-xs text-white/60">Your audio, video and settings will be checked before joining.</p>
        {mic.error ? <p className="text-xs text-red-300">{mic.error}</p> : null}
        <div className="flex gap-2">
          <button className="rounded-md bg-white/10 px-4 py-2 text-sm" onClick={p.onBack}>
            Back to Meetings
          </button>
          <button className="rounded-md bg-primary text-on-primary px-4 py-2 text-sm font-semibold" disabled={joining} onClick={() => void join()}>
            {joining ? "Joining…" : "Join Now"}
          </button>
        </div>
      </div>
    </div>
  );
}

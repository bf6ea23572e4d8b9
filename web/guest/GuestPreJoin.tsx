// Before a guest joins: the meeting, a camera preview, the shared device panel, name and e-mail,
// the meeting's details with calendar export, and "Continue as member" for a member's meeting.
import { Mic, MicOff, Video, VideoOff } from "lucide-react";
import { useState } from "react";
import type { MediaOptions } from "@/media/engine";
import { DevicePanel } from "@/media/ui/DevicePanel";
import { useCamera, useCameraPreview, useMicrophone } from "@/media/ui/capture";
import { CallTabs } from "@/media/ui/call-tabs";
import { icsFileName } from "@/calls/ical";
import { cameraClient } from "@/desktop/camera";
import { microphoneClient } from "@/desktop/microphone";
import { openExternal } from "@/native/opener";
import { saveFile } from "@/desktop/save-file";
import { Avatar } from "@/ui/misc";
import type { GuestMeetingInfo } from "./api";
import { guestGoogleUrl, guestIcs, meetingDate } from "./rules";

/** `member` is set when the signed-in user fetched it as a member. */
export type PreJoinMeeting = GuestMeetingInfo & { member: boolean };

export interface GuestPreJoinProps {
  meeting: PreJoinMeeting;
  token: string;
  speakerId: string;
  onSpeaker(id: string): void;
  onJoin(name: string, email: string, media: MediaOptions): Promise<void>;
  onContinueAsMember(): void;
  onBack(): void;
}

const INPUT = "w-full rounded-md border border-white/20 bg-black/30 px-3 py-2 text-sm";

export function GuestPreJoin(p: GuestPreJoinProps) {
  const audio = p.meeting.type === "voice_room";
  const camera = useCamera();
  const mic = useMicrophone();
  const [micOn, setMicOn] = useState(true);
  const [cameraOn, setCameraOn] = useState(!audio);
  const [noise, setNoise] = useState(true);
  const [tab, setTab] = useState<"Audio & Video" | "Meeting Info">("Audio & Video");
  const [name, setName] = useState("");
  const [email, setEmail] = useState("");
  const [busy, setBusy] = useState(false);
  const video = useCameraPreview(cameraOn);

  const join = async () => {
    if (busy || !name.trim() || !email.trim()) return;
    setBusy(true);
    try {
      const tracks: MediaStreamTrack[] = [];
      if (micOn) tracks.push(...(microphoneClient.snapshot().audioStream?.getAudioTracks() ?? []));
      if (cameraOn && !audio) tracks.push(...((await cameraClient.ensureStream())?.getVideoTracks() ?? []));
      const label = mic.devices.find((d) => d.id === String(mic.selectedIndex))?.name;
      await p.onJoin(name, email, {
        audioEnabled: micOn,
        videoEnabled: cameraOn && !audio,
        audioInputLabel: label,
        audioOutputId: p.speakerId,
        stream: tracks.length ? new MediaStream(tracks) : null,
      });
    } finally {
      setBusy(false);
    }
  };

  const m = p.meeting;
  const calendar = m.scheduledAt ? { meetingId: m.meetingId, title: m.title, scheduledAt: m.scheduledAt, durationMinutes: m.durationMinutes } : null;
  const showVideo = cameraOn && !audio && !!camera.videoStream;
  return (
    <div role="region" aria-label="Guest pre-join" className="flex min-h-screen w-full overflow-auto bg-neutral-950 text-white">
      <aside className="hidden w-72 shrink-0 flex-col justify-between bg-gradient-to-b from-indigo-900 to-neutral-950 p-6 lg:flex">
        <p className="text-xs tracking-widest text-white/70">PEOPLE. PROJECTS. INTELLIGENCE.</p>
        <div className="text-4xl font-bold leading-tight">
          {["Good", "Teams", "Build", "Great", "Things"].map((w) => (
            <p key={w}>{w}</p>
          ))}
        </div>
        <div className="text-sm text-white/70">
          <p className="font-semibold text-white">Better Teams</p>
          <p>Build Brighter Tomorrows.</p>
        </div>
      </aside>
      <div className="mx-auto flex w-full max-w-3xl flex-col gap-4 p-6">
        <div className="flex items-center gap-2">
          <span className="rounded bg-white/10 px-2 py-0.5 text-xs">Guest Meeting</span>
          {m.scheduledAt ? <span className="text-sm text-white/70">{meetingDate(m.scheduledAt)}</span> : null}
        </div>
        <h1 className="text-2xl font-semibold">{m.title}</h1>
        <p className="text-sm text-white/70">Get ready to join. Check your audio, video and settings before entering the call.</p>
        <div className="relative mx-auto grid aspect-video max-h-[45vh] w-full place-items-center overflow-hidden rounded-xl bg-black">
          {showVideo ? (
            <video ref={video} aria-label="Camera preview" autoPlay muted playsInline className="h-full w-full -scale-x-100 object-cover" />
          ) : (
            <Avatar name={name || "Guest"} size={72} />
          )}
          <div className="absolute bottom-3 flex gap-2">
            <button className="flex items-center gap-1 rounded-full bg-white/15 px-3 py-1.5 text-sm" onClick={() => setMicOn((x) => !x)}>
              {micOn ? <Mic size={16} /> : <MicOff size={16} />} {micOn ? "Mic On" : "Mic Off"}
            </button>
            {audio ? null : (
              <button className="flex items-center gap-1 rounded-full bg-white/15 px-3 py-1.5 text-sm" onClick={() => setCameraOn((x) => !x)}>
                {cameraOn ? <Video size={16} /> : <VideoOff size={16} />} {cameraOn ? "Camera On" : "Camera Off"}
              </button>
            )}
          </div>
        </div>
        <form
          className="flex flex-col gap-3"
          onSubmit={(e) => {
            e.preventDefault();
            void join();
          }}
        >
          <input
            aria-label="Your name"
            placeholder="Your name"
            required
            maxLength={100}
            className={INPUT}
            value={name}
            onChange={(e) => setName(e.target.value)}
          />
          <input
            aria-label="Email address"
            placeholder="Email address"
            type="email"
            required
            className={INPUT}
            value={email}
            onChange={(e) => setEmail(e.target.value)}
          />
          {mic.error ? <p className="text-xs text-red-300">{mic.error}</p> : null}
          <div className="flex flex-wrap gap-2">
            <button type="button" className="rounded-md bg-white/10 px-4 py-2 text-sm" onClick={p.onBack}>
              Back
            </button>
            {m.member ? (
              <button type="button" className="rounded-md bg-white/10 px-4 py-2 text-sm" onClick={p.onContinueAsMember}>
                Continue as member
              </button>
            ) : null}
            <button
              type="submit"
              className="rounded-md bg-primary text-on-primary px-4 py-2 text-sm font-semibold"
              disabled={busy || !name.trim() || !email.trim()}
            >
              {busy ? "Joined Meeting" : "Join Now"}
            </button>
          </div>
          <p className="text-xs text-white/60">
            {"By joining, you agree to our"} <span className="underline">Terms of Service</span> {"and"} <span className="underline">Privacy Policy</span>.
          </p>
        </form>
        <CallTabs tabs={["Audio & Video", "Meeting Info"] as const} value={tab} onChange={setTab} />
        {tab === "Audio & Video" ? (
          <DevicePanel
            cameraOn={cameraOn}
            onCameraOn={setCameraOn}
            speakerId={p.speakerId}
            onSpeaker={p.onSpeaker}
            noiseSuppression={noise}
            onNoiseSuppression={setNoise}
            audioOnly={audio}
            noiseLabel="Use noise suppression"
          />
        ) : (
          <dl role="tabpanel" aria-label="Meeting Info" className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-2 rounded-lg bg-white/5 p-3 text-sm">
            <dt className="text-white/60">Meeting</dt>
            <dd>{m.title}</dd>
            <dt className="text-white/60">Date</dt>
            <dd>{m.scheduledAt ? meetingDate(m.scheduledAt) : "—"}</dd>
            <dt className="text-white/60">Type</dt>
            <dd>{audio ? "Audio Call" : "Video Call"}</dd>
            {calendar ? (
              <dd className="col-span-2 flex gap-3">
                <button className="underline" onClick={() => void openExternal(guestGoogleUrl(calendar, p.token))}>
                  Add to Google Calendar
                </button>
                <span aria-hidden>·</span>
                <button
                  className="underline"
                  onClick={() => void saveFile(new Blob([guestIcs(calendar, p.token)], { type: "text/calendar" }), icsFileName(m.title))}
                >
                  Download .ics
                </button>
              </dd>
            ) : null}
          </dl>
        )}
      </div>
    </div>
  );
}

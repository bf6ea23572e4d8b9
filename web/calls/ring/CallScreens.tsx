// The ringing screens over every page: the incoming call (answer, decline, 30-second timeout) and
// the outgoing call with a live preview of the user's own camera and microphone.
import * as Menu from "@radix-ui/react-dropdown-menu";
import { Camera, MessageSquare, Mic, MicOff, PhoneOff, Video, VideoOff } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { getMe } from "@/api/auth";
import { apiRequest } from "@/api/client";
import { queryKeys } from "@/api/query";
import { useRealtime } from "@/desktop/realtime-provider";
import { loopSound } from "@/api/realtime-sounds";
import { INCOMING_SOUND, partyTitle, type IncomingCall, type OutgoingCall } from "@/api/ring-machine";
import { getUsers, displayName } from "@/api/users";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { calleeLabel, openPreview, previewFilter, stopStream, type PreviewBackground, type PreviewFilter } from "./preview";

const ITEM = "cursor-pointer rounded-md px-2 py-1.5 outline-none data-[highlighted]:bg-white/10";
const initials = (name: string) =>
  name
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((p) => p[0]!.toUpperCase())
    .join("") || "?";

export default function CallScreens() {
  const rt = useRealtime();
  const incoming = rt.incomingCall;
  if (incoming) return <IncomingScreen key={incoming.meetingId} call={incoming} onClose={() => rt.closeIncomingCall(incoming.meetingId)} />;
  if (rt.outgoingCall) return <OutgoingScreen key={rt.outgoingCall.meetingId} call={rt.outgoingCall} />;
  return null;
}

function IncomingScreen({ call, onClose }: { call: IncomingCall; onClose(): void }) {
  const rt = useRealtime();
  const me = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 });
  useEffect(() => loopSound(INCOMING_SOUND), [call.meetingId]);
  const respond = (response: "accepted" | "declined") =>
    rt.sendCallResponse({
      meetingId: call.meetingId,
      callerId: call.callerId,
      channelId: call.channelId ?? null,
      response,
      userName: displayName(me.data, "Someone"),
    });
  const answer = async () => {
    onClose();
    respond("accepted");
    const m = await apiRequest<{ status: string }>(`/meetings/${encodeURIComponent(call.meetingId)}`).catch(() => null);
    if (!m || m.status === "ended") {
      toast.info("This call has ended");
      return;
    }
    const st = useMainStore.getState();
    st.setAutoJoinMeeting(call.meetingId);
    st.setActiveView(call.kind === "audio" ? "voice" : "meeting", { meetingId: call.meetingId });
  };
  const name = call.callerName || "Someone";
  const title = call.title ? partyTitle(call.title, me.data ? displayName(me.data, "") : "", call.callerName ?? "") : "";
  return (
    <div role="dialog" aria-label="Incoming call" className="fixed inset-0 z-50 flex flex-col items-center justify-center gap-4 bg-black/80 text-white">
      <span className="grid h-20 w-20 place-items-center rounded-full bg-white/15 text-2xl font-semibold">{initials(name)}</span>
      <p className="text-xl font-semibold">{name}</p>
      <p className="text-sm text-white/70">is calling you</p>
      {title ? <p className="text-sm">{title}</p> : null}
      <div className="mt-4 flex gap-4">
        <Button
          className="bg-red-600"
          onClick={() => {
            respond("declined");
            onClose();
          }}
        >
          Decline call
        </Button>
        <Button className="bg-green-600" onClick={() => void answer()}>
          Answer call
        </Button>
      </div>
    </div>
  );
}

function useNames(ids: string[]): string[] {
  const q = useQuery({ queryKey: queryKeys.users(ids), queryFn: () => getUsers(ids), enabled: ids.length > 0, staleTime: 60_000 });
  return ids
    .map((id) => q.data?.find((u) => u.id === id))
    .filter(Boolean)
    .map((u) => displayName(u));
}

function OutgoingScreen({ call }: { call: OutgoingCall }) {
  const rt = useRealtime();
  const names = useNames(call.userIds);
  const label = calleeLabel(names, call.title);
  const [minimised, setMinimised] = useState(false);
  const [stream, setStream] = useState<MediaStream | null>(null);
  const [muted, setMuted] = useState(false);
  const [videoOff, setVideoOff] = useState(false);
  const [cameras, setCameras] = useState<MediaDeviceInfo[]>([]);
  const [cameraId, setCameraId] = useState<string | undefined>(undefined);
  const [bg, setBg] = useState<PreviewBackground>("none");
  const [filter, setFilter] = useState<PreviewFilter>("none");
  const videoRef = useRef<HTMLVideoElement>(null);

  useEffect(() => {
    let live = true;
    let opened: MediaStream | null = null;
    void openPreview(call.kind, cameraId).then((s) => {
      if (!live) return stopStream(s);
      opened = s;
      setStream(s);
      void navigator.mediaDevices?.enumerateDevices().then((d) => live && setCameras(d.filter((x) => x.kind === "videoinput")));
    });
    return () => {
      live = false;
      stopStream(opened);
    };
  }, [call.kind, cameraId]);
  useEffect(() => {
    if (videoRef.current) videoRef.current.srcObject = stream;
  }, [stream, minimised, videoOff]);
  useEffect(() => stream?.getAudioTracks().forEach((t) => (t.enabled = !muted)), [stream, muted]);
  useEffect(() => stream?.getVideoTracks().forEach((t) => (t.enabled = !videoOff)), [stream, videoOff]);
  useEffect(() => {
    if (videoRef.current) videoRef.current.style.filter = previewFilter(bg, filter);
  }, [bg, filter, stream, minimised, videoOff]);

  const end = () => {
    rt.sendCallCancel(call.meetingId);
    useMainStore.getState().setActiveView("home");
  };
  const chat = () => {
    setMinimised(true);
    if (call.channelId) useMainStore.getState().setActiveView("channel", { channelId: call.channelId });
  };
  if (minimised) {
    return (
      <div
        role="region"
        aria-label="Outgoing call"
        className="fixed bottom-12 right-4 z-50 flex items-center gap-3 rounded-lg bg-neutral-900 px-4 py-2 text-white shadow-xl"
      >
        <div>
          <p className="text-sm font-medium">Calling {label}</p>
          <p className="text-xs text-white/70">Ringing…</p>
        </div>
        <Button size="sm" variant="secondary" onClick={() => setMinimised(false)}>
          Expand call
        </Button>
        <Button size="sm" className="bg-red-600" onClick={end}>
          End call
        </Button>
      </div>
    );
  }
  const video = call.kind === "video";
  return (
    <div
      role="dialog"
      aria-label="Outgoing call"
      className="fixed inset-0 z-50 flex bg-neutral-900 bg-cover bg-center text-white"
      style={{ backgroundImage: "url(/incoming-outgoing-bg.png)" }}
    >
      <div className="hidden w-72 flex-col justify-between p-8 lg:flex">
        <img src="/Corvanta-cube.png" alt="Corvanta" className="h-12 w-12" />
        <div>
          <p className="text-xs tracking-widest text-white/70">PEOPLE. PROJECTS. INTELLIGENCE.</p>
          <p className="text-2xl font-semibold">Better Teams</p>
          <p className="text-white/80">Build Brighter Tomorrows.</p>
        </div>
      </div>
      <div className="flex flex-1 flex-col items-center justify-center gap-4 p-6">
        <p className="rounded-full bg-white/10 px-3 py-1 text-xs">{call.userIds.length > 1 ? "Group Call" : "1:1 Call"}</p>
        <div className="relative grid h-72 w-[32rem] max-w-full place-items-center overflow-hidden rounded-xl bg-black/60">
          {video && stream && stream.getVideoTracks().length && !videoOff ? (
            <video ref={videoRef} aria-label="Your preview" autoPlay muted playsInline className="h-full w-full -scale-x-100 object-cover" />
          ) : (
            <span className="grid h-20 w-20 place-items-center rounded-full bg-white/15 text-xl">
              {muted && !video ? <span className="text-xs">Microphone off</span> : <Mic />}
            </span>
          )}
        </div>
        <div className="flex flex-wrap items-center justify-center gap-2">
          <Button variant="secondary" onClick={() => setMuted(!muted)}>
            {muted ? <MicOff size={16} /> : <Mic size={16} />}
            {muted ? "Unmute" : "Mute"}
          </Button>
          {video ? (
            <Button variant="secondary" onClick={() => setVideoOff(!videoOff)}>
              {videoOff ? <VideoOff size={16} /> : <Video size={16} />}
              {videoOff ? "Start Video" : "Stop Video"}
            </Button>
          ) : null}
          {video ? (
            <Picker
              label="Camera"
              icon={<Camera size={16} />}
              items={cameras.length ? cameras.map((c) => [c.deviceId, c.label || "Camera"] as [string, string]) : [["", "No cameras found"]]}
              onPick={(id) => id && setCameraId(id)}
            />
          ) : null}
          {video ? (
            <Picker
              label="Background"
              items={[
                ["none", "None"],
                ["blur", "Blur"],
              ]}
              onPick={(v) => setBg(v as PreviewBackground)}
            />
          ) : null}
          {video ? (
            <Picker
              label="Filters"
              items={[
                ["none", "None"],
                ["warm", "Warm"],
                ["cool", "Cool"],
                ["bw", "B&W"],
              ]}
              onPick={(v) => setFilter(v as PreviewFilter)}
            />
          ) : null}
        </div>
        <p className="text-lg font-semibold">Calling {label}…</p>
        <p className="text-sm text-white/70">Ringing…</p>
        <ul className="flex flex-col gap-1 text-sm">
          {call.userIds.map((id, i) => (
            <li key={id}>
              {names[i] ?? "Participant"} · <span className="text-white/70">Ringing…</span>
            </li>
          ))}
        </ul>
        <p className="max-w-md text-center text-xs text-white/70">Tip: You can chat, share files or take notes while waiting for others to join.</p>
        <div className="flex gap-2">
          {call.channelId ? (
            <Button variant="secondary" onClick={chat}>
              <MessageSquare size={16} />
              Chat
            </Button>
          ) : null}
          <Button variant="secondary" onClick={end}>
            Cancel
          </Button>
          <Button className="bg-red-600" onClick={end}>
            <PhoneOff size={16} />
            End Call
          </Button>
        </div>
      </div>
    </div>
  );
}

function Picker({ label, icon, items, onPick }: { label: string; icon?: React.ReactNode; items: Array<[string, string]>; onPick(v: string): void }) {
  return (
    <Menu.Root modal={false}>
      <Menu.Trigger className="inline-flex h-9 items-center gap-2 rounded-md bg-white/10 px-3 text-sm">
        {icon}
        {label}
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Content className="z-[60] min-w-40 rounded-lg border border-white/10 bg-neutral-900 p-1 text-sm text-white shadow-lg">
          {items.map(([v, l]) => (
            <Menu.Item key={v + l} className={ITEM} onSelect={() => onPick(v)}>
              {l}
            </Menu.Item>
          ))}
        </Menu.Content>
      </Menu.Portal>
    </Menu.Root>
  );
}

// The minimised call: a small window at the bottom right, dragged by its title bar.
import { Circle, Maximize2, Mic, MicOff, PhoneOff, Video, VideoOff } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import type { CallEngine, CallState } from "@/media/engine";
import { toggleCamera } from "@/media/ui/camera-toggle";
import { useMainStore } from "@/store/main";
import { Avatar } from "@/ui/misc";
import type { CallMeeting } from "./api";
import { keepInside } from "./drag";
import type { RoomModel } from "./use-room";

const W = 288;
const H = 230;

export function MiniWindow({
  meeting,
  state,
  engine,
  room,
  voice,
  onEnd,
}: {
  meeting: CallMeeting;
  state: CallState;
  engine: CallEngine;
  room: RoomModel;
  voice: boolean;
  onEnd(): void;
}) {
  const [pos, setPos] = useState(() => keepInside(window.innerWidth - W - 16, window.innerHeight - H - 16, W, H, window.innerWidth, window.innerHeight));
  const video = useRef<HTMLVideoElement>(null);
  const showVideo = !voice && state.localVideoEnabled && !!state.localStream?.getVideoTracks().length;
  useEffect(() => {
    if (video.current && video.current.srcObject !== state.localStream) video.current.srcObject = state.localStream;
  }, [state.localStream, showVideo]);
  useEffect(() => {
    const r = () => setPos((p) => keepInside(p.x, p.y, W, H, window.innerWidth, window.innerHeight));
    window.addEventListener("resize", r);
    return () => window.removeEventListener("resize", r);
  }, []);

  const startDrag = (e: React.PointerEvent) => {
    if ((e.target as HTMLElement).closest("button")) return;
    e.preventDefault();
    const dx = e.clientX - pos.x;
    const dy = e.clientY - pos.y;
    const move = (ev: PointerEvent) => setPos(keepInside(ev.clientX - dx, ev.clientY - dy, W, H, window.innerWidth, window.innerHeight));
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };
  const toggleVideo = () => toggleCamera(engine);

  return (
    <div
      role="dialog"
      aria-label="Minimised call"
      className="fixed z-40 flex flex-col overflow-hidden rounded-xl bg-neutral-900 text-white shadow-2xl"
      style={{ left: pos.x, top: pos.y, width: W, height: H }}
    >
      <div data-testid="mini-title" className="flex cursor-move items-center gap-2 px-3 py-1.5 text-xs" onPointerDown={startDrag}>
        {room.recording ? <Circle size={8} className="fill-red-500 text-red-500" aria-label="Recording" /> : null}
        <span className="flex-1 truncate font-semibold">{meeting.title}</span>
        <span aria-label="Participant count">{state.participants.length + 1}</span>
      </div>
      <div className="relative min-h-0 flex-1 bg-black">
        {showVideo ? (
          <video ref={video} autoPlay muted playsInline className="h-full w-full -scale-x-100 object-cover" />
        ) : (
          <div className="grid h-full place-items-center">
            <Avatar name="You" size={48} />
          </div>
        )}
        <span className="absolute bottom-1 left-1 rounded bg-black/60 px-1.5 text-xs">You{room.isHost ? " · Host" : ""}</span>
      </div>
      <div className="flex items-center justify-center gap-2 p-2">
        <button aria-label={state.localAudioEnabled ? "Mute" : "Unmute"} className="rounded-full bg-white/10 p-2" onClick={() => void engine.toggleAudio()}>
          {state.localAudioEnabled ? <Mic size={14} /> : <MicOff size={14} />}
        </button>
        {voice ? null : (
          <button
            aria-label={state.localVideoEnabled ? "Stop video" : "Start video"}
            className="rounded-full bg-white/10 p-2"
            onClick={() => void toggleVideo()}
          >
            {state.localVideoEnabled ? <Video size={14} /> : <VideoOff size={14} />}
          </button>
        )}
        <button aria-label="End call" className="rounded-full bg-red-600 p-2" onClick={onEnd}>
          <PhoneOff size={14} />
        </button>
        <button aria-label="Back to call" className="rounded-full bg-white/10 p-2" onClick={() => useMainStore.getState().setCallMinimized(false)}>
          <Maximize2 size={14} />
        </button>
      </div>
    </div>
  );
}

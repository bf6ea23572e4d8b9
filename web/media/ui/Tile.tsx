// One video tile: the live stream when its video is on, else the avatar; name, host and hand marks.
import { Hand, Mic, MicOff, Pin, PinOff } from "lucide-react";
import { useEffect, useRef } from "react";
import { Avatar } from "@/ui/misc";
import type { Tile } from "./tiles";

export function TileView(p: {
  tile: Tile;
  host: boolean;
  hand: boolean;
  pinned?: boolean;
  onPin?(): void;
  onToggleMute?(): void;
  className?: string;
  style?: React.CSSProperties;
}) {
  const { tile } = p;
  const video = useRef<HTMLVideoElement>(null);
  const showVideo = tile.videoOn && !!tile.stream?.getVideoTracks().length;
  useEffect(() => {
    const v = video.current;
    if (!v) return;
    if (v.srcObject !== tile.stream) v.srcObject = tile.stream;
    void v.play().catch(() => {});
  }, [tile.stream, showVideo]);
  const label = tile.you ? `${tile.name} (You)` : tile.name;
  return (
    <div
      role="group"
      aria-label={label}
      data-tile={tile.key}
      className={`relative overflow-hidden rounded-xl bg-neutral-800 ${tile.speaking ? "ring-2 ring-green-500" : ""} ${p.className ?? ""}`}
      style={p.style}
    >
      {showVideo ? (
        // Muted: remote audio plays through the room's hidden audio elements.
        <video
          ref={video}
          autoPlay
          muted
          playsInline
          className={`h-full w-full ${tile.screen ? "object-contain" : "object-cover"} ${tile.you && !tile.screen ? "-scale-x-100" : ""}`}
        />
      ) : (
        <div className="grid h-full w-full place-items-center">
          <Avatar name={tile.name} size={64} />
        </div>
      )}
      <div className="absolute bottom-2 left-2 flex items-center gap-1 rounded bg-black/60 px-2 py-0.5 text-xs text-white">
        <span>{label}</span>
        {p.host ? <span className="rounded bg-primary text-on-primary px-1">Host</span> : null}
        {p.hand ? <Hand size={12} aria-label="Hand raised" /> : null}
        {tile.screen ? null : tile.you && p.onToggleMute ? (
          <button aria-label={tile.audioOn ? "Mute" : "Unmute"} onClick={p.onToggleMute}>
            {tile.audioOn ? <Mic size={12} /> : <MicOff size={12} />}
          </button>
        ) : tile.audioOn ? (
          <Mic size={12} aria-label="Microphone on" />
        ) : (
          <MicOff size={12} aria-label="Microphone off" />
        )}
      </div>
      {!tile.you && p.onPin ? (
        <button className="absolute right-2 top-2 rounded bg-black/60 p-1 text-xs text-white" aria-label={p.pinned ? "Unpin" : "Pin"} onClick={p.onPin}>
          {p.pinned ? <PinOff size={14} /> : <Pin size={14} />}
        </button>
      ) : null}
    </div>
  );
}

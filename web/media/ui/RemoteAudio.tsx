// Every remote participant's audio through hidden audio elements on the chosen speaker; the tiles'
// videos stay muted, so nothing is heard twice and tiles not shown are still heard.
import { useEffect, useRef } from "react";
import type { RemoteStream } from "@/media/engine";
import { routeAudio } from "./capture";

function One({ stream, speakerId }: { stream: MediaStream; speakerId: string }) {
  const el = useRef<HTMLAudioElement>(null);
  useEffect(() => {
    const a = el.current;
    if (!a) return;
    if (a.srcObject !== stream) a.srcObject = stream;
    void a.play().catch(() => {});
  }, [stream]);
  useEffect(() => routeAudio(el.current, speakerId), [speakerId]);
  return <audio ref={el} autoPlay hidden data-remote-audio />;
}

export function RemoteAudio({ streams, speakerId }: { streams: RemoteStream[]; speakerId: string }) {
  return (
    <>
      {streams
        .filter((r) => r.stream.getAudioTracks().length)
        .map((r) => (
          <One key={r.participantId} stream={r.stream} speakerId={speakerId} />
        ))}
    </>
  );
}

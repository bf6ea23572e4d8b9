// A 20-bar level meter of a microphone stream, redrawn only when the level crosses a twentieth.
import { useEffect, useState } from "react";
import { ANALYSER_SIZE, METER_BARS, litBars, peakLevel } from "./meter";

export function LevelMeter({ stream }: { stream: MediaStream | null }) {
  const [lit, setLit] = useState(0);
  useEffect(() => {
    if (!stream?.getAudioTracks().length) {
      setLit(0);
      return;
    }
    let ctx: AudioContext;
    try {
      ctx = new AudioContext();
    } catch {
      return;
    }
    const analyser = ctx.createAnalyser();
    analyser.fftSize = ANALYSER_SIZE;
    const source = ctx.createMediaStreamSource(stream);
    source.connect(analyser);
    const data = new Uint8Array(analyser.fftSize);
    let last = -1;
    let frame = 0;
    const tick = () => {
      analyser.getByteTimeDomainData(data);
      const bars = litBars(peakLevel(data));
      if (bars !== last) {
        last = bars;
        setLit(bars);
      }
      frame = requestAnimationFrame(tick);
    };
    void ctx.resume().catch(() => {});
    tick();
    return () => {
      cancelAnimationFrame(frame);
      source.disconnect();
      void ctx.close().catch(() => {});
    };
  }, [stream]);
  return (
    <div role="meter" aria-label="Microphone level" aria-valuemin={0} aria-valuemax={METER_BARS} aria-valuenow={lit} className="flex h-4 items-end gap-0.5">
      {Array.from({ length: METER_BARS }, (_, i) => (
        <span key={i} className={`w-1.5 rounded-sm ${i < lit ? "bg-green-500" : "bg-white/20"}`} style={{ height: `${30 + (i / METER_BARS) * 70}%` }} />
      ))}
    </div>
  );
}

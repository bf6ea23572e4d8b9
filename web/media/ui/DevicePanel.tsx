// Camera, microphone and speaker choice with a microphone test and level meter. Used before joining
// a call, by guests and by the interview panel.
import { CallTabs } from "./call-tabs";
import { useEffect, useRef, useState } from "react";
import { cameraClient } from "@/desktop/camera";
import { microphoneClient } from "@/desktop/microphone";
import { LevelMeter } from "./LevelMeter";
import { routeAudio, useCamera, useMicrophone, useSpeakers } from "./capture";

export const NOTIFICATION_SOUND = "/sounds/notification-sound.mp3";
type Tab = "Video" | "Audio" | "Advanced";
const SELECT = "w-full rounded-md border border-white/20 bg-black/30 px-2 py-1.5 text-sm disabled:opacity-60";

function DeviceSelect({
  label,
  options,
  value,
  onChange,
}: {
  label: string;
  options: Array<{ value: string; label: string }>;
  value: string;
  onChange(v: string): void;
}) {
  const list = options.length ? options : [{ value: "", label: "System default" }];
  return (
    <label className="flex flex-col gap-1 text-xs">
      <span>{label}</span>
      <select aria-label={label} className={SELECT} disabled={list.length <= 1} value={value} onChange={(e) => onChange(e.target.value)}>
        {list.map((o) => (
          <option key={o.value} value={o.value}>
            {o.label || "System default"}
          </option>
        ))}
      </select>
    </label>
  );
}

export interface DevicePanelProps {
  /** The noise switch's label where a screen words it its own way. */
  noiseLabel?: string;
  cameraOn: boolean;
  onCameraOn(on: boolean): void;
  speakerId: string;
  onSpeaker(id: string): void;
  noiseSuppression: boolean;
  onNoiseSuppression(on: boolean): void;
  /** Hides the video tab (voice calls, audio-only guests). */
  audioOnly?: boolean;
  /** The machine has no camera: the camera switch stays off. */
  noCamera?: boolean;
  /** Each new value opens the video tab at the virtual backgrounds (a "Background" button elsewhere). */
  backgroundsRequest?: number;
}

export function DevicePanel(p: DevicePanelProps) {
  const [tab, setTab] = useState<Tab>(p.audioOnly ? "Audio" : "Video");
  const camera = useCamera();
  const mic = useMicrophone();
  const speakers = useSpeakers();
  const [testing, setTesting] = useState(false);
  const loop = useRef<HTMLAudioElement>(null);
  const backgrounds = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!p.backgroundsRequest || p.audioOnly) return;
    setTab("Video");
  }, [p.backgroundsRequest, p.audioOnly]);
  useEffect(() => {
    if (!p.backgroundsRequest || tab !== "Video") return;
    backgrounds.current?.scrollIntoView?.({ block: "nearest" });
    backgrounds.current?.querySelector("button")?.focus();
  }, [p.backgroundsRequest, tab]);

  useEffect(() => {
    const el = loop.current;
    if (!el) return;
    if (testing && mic.audioStream) {
      el.srcObject = mic.audioStream;
      routeAudio(el, p.speakerId);
      void el.play().catch(() => {});
    } else {
      el.pause();
      el.srcObject = null;
    }
  }, [testing, mic.audioStream, p.speakerId]);

  const testSpeaker = () => {
    const a = new Audio(NOTIFICATION_SOUND);
    routeAudio(a, p.speakerId);
    void a.play().catch(() => {});
  };

  const tabs: Tab[] = p.audioOnly ? ["Audio", "Advanced"] : ["Video", "Audio", "Advanced"];
  return (
    <div className="flex flex-col gap-3 rounded-lg bg-white/5 p-3 text-white">
      <CallTabs tabs={tabs} value={tab} onChange={setTab} />
      {tab === "Video" ? (
        <div role="tabpanel" aria-label="Video" className="flex flex-col gap-3">
          <DeviceSelect
            label="Camera"
            options={camera.devices.map((d) => ({ value: d.id, label: d.name }))}
            value={camera.selectedIndex === null ? "" : String(camera.selectedIndex)}
            onChange={(v) => cameraClient.setSelectedIndex(Number(v))}
          />
          <label className="flex items-center justify-between text-sm">
            <span>Adjust for low light</span>
            <input
              type="checkbox"
              role="switch"
              aria-label="Adjust for low light"
              checked={p.cameraOn}
              disabled={p.noCamera}
              onChange={(e) => p.onCameraOn(e.target.checked)}
            />
          </label>
          {camera.error ? <p className="text-xs text-red-300">{camera.error}</p> : null}
          <div ref={backgrounds} role="group" aria-label="Virtual background" className="flex flex-col gap-1 text-xs">
            <span>Virtual background</span>
            <div className="flex flex-wrap gap-1">
              <button
                className={`rounded-md px-2 py-1 ${camera.videoEffect === "none" ? "bg-white/20" : "bg-white/5"}`}
                onClick={() => cameraClient.setVideoEffect("none")}
              >
                None
              </button>
              <button
                className={`rounded-md px-2 py-1 ${camera.videoEffect === "blur" ? "bg-white/20" : "bg-white/5"}`}
                onClick={() => cameraClient.setVideoEffect("blur")}
              >
                Blur
              </button>
              {["Office", "Home", "Add"].map((x) => (
                <button key={x} disabled title="Coming soon" className="rounded-md bg-white/5 px-2 py-1 opacity-50">
                  {x}
                </button>
              ))}
            </div>
          </div>
        </div>
      ) : null}
      {tab === "Audio" ? (
        <div role="tabpanel" aria-label="Audio" className="flex flex-col gap-3">
          <DeviceSelect
            label="Microphone"
            options={mic.devices.map((d) => ({ value: d.id, label: d.name }))}
            value={mic.selectedIndex === null ? "" : String(mic.selectedIndex)}
            onChange={(v) => microphoneClient.setSelectedIndex(Number(v))}
          />
          <div className="flex items-center gap-3">
            <button className="rounded-md bg-white/10 px-3 py-1 text-sm" onClick={() => setTesting((t) => !t)}>
              {testing ? "Stop" : "Test"}
            </button>
            <LevelMeter stream={mic.audioStream} />
            <audio ref={loop} hidden />
          </div>
          {mic.error ? <p className="text-xs text-red-300">{mic.error}</p> : null}
          <div className="flex items-end gap-2">
            <div className="flex-1">
              <DeviceSelect label="Speaker" options={speakers.map((s) => ({ value: s.id, label: s.label }))} value={p.speakerId} onChange={p.onSpeaker} />
            </div>
            <button className="rounded-md bg-white/10 px-3 py-1 text-sm" aria-label="Test speaker" onClick={testSpeaker}>
              Test
            </button>
          </div>
        </div>
      ) : null}
      {tab === "Advanced" ? (
        <div role="tabpanel" aria-label="Advanced" className="flex flex-col gap-2 text-sm">
          <label className="flex items-center justify-between">
            <span>
              {p.noiseLabel ?? "Noise suppression"}
              <span className="block text-xs text-white/60">Reduce background noise for a clearer call.</span>
            </span>
            <input
              type="checkbox"
              role="switch"
              aria-label={p.noiseLabel ?? "Noise suppression"}
              checked={p.noiseSuppression}
              onChange={(e) => p.onNoiseSuppression(e.target.checked)}
            />
          </label>
          <p className="text-xs text-white/60">Camera or microphone not working? Check your device permissions, then reopen this page.</p>
        </div>
      ) : null}
    </div>
  );
}

// The host's camera and microphone classes and the web view's speakers as React state.
import { useEffect, useRef, useState, useSyncExternalStore, type RefObject } from "react";
import { cameraClient } from "@/desktop/camera";
import { microphoneClient } from "@/desktop/microphone";

export const useCamera = () => useSyncExternalStore(cameraClient.subscribe, cameraClient.snapshot);
export const useMicrophone = () => useSyncExternalStore(microphoneClient.subscribe, microphoneClient.snapshot);

/** A pre-join preview: the camera runs while its switch is on, and the returned video element shows it. */
export function useCameraPreview(cameraOn: boolean): RefObject<HTMLVideoElement | null> {
  const camera = useCamera();
  const video = useRef<HTMLVideoElement>(null);
  useEffect(() => {
    void cameraClient.setEnabled(cameraOn);
  }, [cameraOn]);
  useEffect(() => {
    const el = video.current;
    if (el && el.srcObject !== camera.videoStream) el.srcObject = camera.videoStream;
  }, [camera.videoStream, cameraOn]);
  return video;
}

export interface Speaker {
  id: string;
  label: string;
}

export const SYSTEM_DEFAULT: Speaker = { id: "", label: "System default" };

/** Whether audio can be routed to a chosen output device here. */
export const canChooseSpeaker = () => typeof HTMLMediaElement !== "undefined" && "setSinkId" in HTMLMediaElement.prototype;

/** "System default" first, then the output devices when audio can be routed to one. */
export function useSpeakers(): Speaker[] {
  const [list, setList] = useState<Speaker[]>([SYSTEM_DEFAULT]);
  useEffect(() => {
    if (!canChooseSpeaker() || !navigator.mediaDevices?.enumerateDevices) return;
    let alive = true;
    const load = () =>
      navigator.mediaDevices
        .enumerateDevices()
        .then((all) => {
          if (!alive) return;
          const outs = all.filter((d) => d.kind === "audiooutput" && d.deviceId && d.deviceId !== "default");
          setList([SYSTEM_DEFAULT, ...outs.map((d, i) => ({ id: d.deviceId, label: d.label || `Speaker ${i + 1}` }))]);
        })
        .catch(() => {});
    void load();
    navigator.mediaDevices.addEventListener?.("devicechange", load);
    return () => {
      alive = false;
      navigator.mediaDevices.removeEventListener?.("devicechange", load);
    };
  }, []);
  return list;
}

/** Routes an element's audio to the chosen speaker ("" = system default); failures leave the default. */
export function routeAudio(el: HTMLMediaElement | null, speakerId: string): void {
  if (!el || !canChooseSpeaker()) return;
  const sink = (el as HTMLMediaElement & { sinkId?: string }).sinkId ?? "";
  if (sink === speakerId) return;
  (el as HTMLMediaElement & { setSinkId(id: string): Promise<void> }).setSinkId(speakerId).catch(() => {});
}

/**
 * True once it is known that the machine has no camera: the host lists none and the web view sees
 * no video input either (inside the host the call captures the camera through the web view).
 */
export function useNoCamera(): boolean {
  const [none, setNone] = useState(false);
  useEffect(() => {
    let alive = true;
    void Promise.all([
      cameraClient.listDevices(),
      navigator.mediaDevices?.enumerateDevices
        ? navigator.mediaDevices.enumerateDevices().catch(() => [] as MediaDeviceInfo[])
        : Promise.resolve([] as MediaDeviceInfo[]),
    ]).then(([host, page]) => {
      if (alive) setNone(!host.length && !page.some((d) => d.kind === "videoinput"));
    });
    return () => {
      alive = false;
    };
  }, []);
  return none;
}

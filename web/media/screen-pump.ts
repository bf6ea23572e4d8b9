// The host's screen capture as a video track: "screen-frame" images drawn on a 1280 × 720 surface
// captured at 15 frames/s. A frame arriving while one decodes replaces the waiting one, so the
// newest always wins. Each pump is one user of the host's capture: a share and a recording can run
// side by side and neither stops the other's capture.
import { listen } from "../native/ipc";
import { acquireScreenCapture, releaseScreenCapture } from "../native/screen-capture";

export interface ScreenPump {
  stream: MediaStream;
  stop(): void;
}

export async function startScreenPump(rate = 15): Promise<ScreenPump> {
  await acquireScreenCapture();
  const canvas = document.createElement("canvas");
  canvas.width = 1280;
  canvas.height = 720;
  let decoding = false;
  let waiting: string | null = null;
  let stopped = false;
  const draw = (frame: string) => {
    decoding = true;
    const img = new Image();
    const done = () => {
      decoding = false;
      const next = waiting;
      waiting = null;
      if (next && !stopped) draw(next);
    };
    img.onload = () => {
      if (!stopped) {
        if (canvas.width !== img.naturalWidth || canvas.height !== img.naturalHeight) {
          canvas.width = img.naturalWidth;
          canvas.height = img.naturalHeight;
        }
        canvas.getContext("2d")?.drawImage(img, 0, 0);
      }
      done();
    };
    img.onerror = done;
    img.src = frame;
  };
  let unlisten: (() => void) | null = null;
  try {
    unlisten = await listen<string>("screen-frame", (frame) => {
      if (stopped || typeof frame !== "string") return;
      if (decoding) waiting = frame;
      else draw(frame);
    });
  } catch (e) {
    releaseScreenCapture();
    throw e;
  }
  const stream = canvas.captureStream(rate);
  return {
    stream,
    stop() {
      if (stopped) return;
      stopped = true;
      unlisten?.();
      stream.getTracks().forEach((t) => t.stop());
      releaseScreenCapture();
    },
  };
}

// Native screen capture shared by every user on the page: the host runs while anyone holds it.
import { invoke, isNativeHost, listen } from "./ipc";

let users = 0;

export async function acquireScreenCapture(): Promise<void> {
  users++;
  if (users !== 1) return;
  try {
    await invoke("start-screen-share");
  } catch (e) {
    users = Math.max(0, users - 1);
    throw e;
  }
}

export function releaseScreenCapture(): void {
  if (users === 0) return;
  users--;
  if (users === 0) invoke("stop-screen-share").catch(() => {});
}

export function screenCaptureUsers(): number {
  return users;
}

const WATCHDOG_MS = 2000;
const STALL_MS = 2500;

export async function startNativeScreenCapture(rate = 15): Promise<{ stream: MediaStream; stop: () => void } | null> {
  if (!isNativeHost()) return null;
  await acquireScreenCapture();
  const canvas = document.createElement("canvas");
  canvas.width = 1280;
  canvas.height = 720;
  let lastFrame = Date.now();
  let decoding = false;
  const unlistenP = listen<string>("screen-frame", (frame) => {
    lastFrame = Date.now();
    if (decoding || typeof frame !== "string") return;
    decoding = true;
    const img = new Image();
    img.onload = () => {
      decoding = false;
      if (canvas.width !== img.naturalWidth || canvas.height !== img.naturalHeight) {
        canvas.width = img.naturalWidth;
        canvas.height = img.naturalHeight;
      }
      canvas.getContext("2d")?.drawImage(img, 0, 0);
    };
    img.onerror = () => {
      decoding = false;
    };
    img.src = frame;
  });
  // The host's capture can stall (a display change, a lost X connection): ask it to start over.
  const watchdog = setInterval(() => {
    if (Date.now() - lastFrame > STALL_MS) {
      lastFrame = Date.now();
      invoke("start-screen-share").catch(() => {});
    }
  }, WATCHDOG_MS);
  let stopped = false;
  return {
    stream: canvas.captureStream(rate),
    stop: () => {
      if (stopped) return;
      stopped = true;
      clearInterval(watchdog);
      void unlistenP.then((un) => un()).catch(() => {});
      releaseScreenCapture();
    },
  };
}

/** For tests. */
export function resetScreenCaptureForTests() {
  users = 0;
}

// The camera client: the host captures and sends JPEG frames, which are drawn on a canvas whose
// captured stream is the camera track the rest of the interface uses.
import { invoke, listen } from "@/native/ipc";
import { CaptureClient, type CaptureDeviceInfo } from "./devices";
import { wordError } from "./app-core";

export interface CameraState {
  devices: CaptureDeviceInfo[];
  selectedIndex: number | null;
  error: string | null;
  enabled: boolean;
  running: boolean;
  videoStream: MediaStream | null;
  videoEffect: "none" | "blur";
}

export class CameraClient extends CaptureClient<CameraState> {
  private canvas: HTMLCanvasElement | null = null;
  private unlisten: (() => void) | null = null;
  private decoding = false;
  private opSeq = 0;

  constructor() {
    super(
      { devices: [], selectedIndex: null, error: null, enabled: true, running: false, videoStream: null, videoEffect: "none" },
      { command: "list-cameras", failure: "Couldn't list cameras.", preferDefault: false },
    );
  }

  protected override onFirstSubscriber() {
    this.prepareSurface();
  }

  protected capturing() {
    return this.state.running;
  }

  private prepareSurface() {
    const live = this.state.videoStream?.getVideoTracks().some((t) => t.readyState === "live");
    if (this.canvas && live) return;
    this.state.videoStream?.getVideoTracks().forEach((t) => t.stop());
    const canvas = document.createElement("canvas");
    canvas.width = 640;
    canvas.height = 480;
    this.canvas = canvas;
    try {
      this.set({ videoStream: canvas.captureStream(30) });
    } catch (e) {
      console.error("Failed to create canvas capture stream:", e);
    }
  }

  start = async (index: number): Promise<void> => {
    if (typeof index !== "number" || !Number.isFinite(index)) return;
    this.stop();
    const seq = ++this.opSeq;
    this.prepareSurface();
    this.set({ error: null, running: false });
    const unlisten = await listen<string>("camera-frame", (frame) => this.draw(frame));
    if (this.opSeq !== seq) {
      unlisten();
      return;
    }
    this.unlisten = unlisten;
    try {
      await invoke("start-camera", { index });
      if (this.opSeq !== seq) {
        // One stop overtook us: the host may have started after that stop, so stop it again.
        if (this.opSeq === seq + 1) invoke("stop-camera").catch(() => {});
        return;
      }
      this.set({ running: true });
    } catch (e) {
      if (this.opSeq === seq) this.set({ error: wordError(e, "Couldn't start the camera."), running: false });
    }
  };

  private draw(frame: unknown) {
    const canvas = this.canvas;
    if (!canvas || this.decoding || typeof frame !== "string") return;
    this.decoding = true;
    const img = new Image();
    const done = () => {
      this.decoding = false;
    };
    img.onload = () => {
      done();
      if (this.canvas !== canvas) return;
      if (canvas.width !== img.naturalWidth || canvas.height !== img.naturalHeight) {
        canvas.width = img.naturalWidth;
        canvas.height = img.naturalHeight;
      }
      const ctx = canvas.getContext("2d");
      if (!ctx) return;
      ctx.filter = this.state.videoEffect === "blur" ? "blur(10px)" : "none";
      ctx.drawImage(img, 0, 0);
    };
    img.onerror = done;
    img.src = frame;
  }

  stop = (): void => {
    this.opSeq++;
    this.unlisten?.();
    this.unlisten = null;
    this.state.videoStream?.getVideoTracks().forEach((t) => t.stop());
    this.canvas = null;
    this.set({ videoStream: null, running: false });
    invoke("stop-camera").catch(() => {});
  };

  setVideoEffect = (videoEffect: "none" | "blur") => this.set({ videoEffect });

  ensureStream = async (): Promise<MediaStream | null> => {
    const s = this.state;
    const live = s.videoStream?.getVideoTracks().some((t) => t.readyState === "live");
    if (!s.enabled || !s.running || !live) {
      this.set({ enabled: true });
      await this.start(s.selectedIndex ?? 0);
    }
    return this.state.videoStream;
  };

  ownsTrack = (track: MediaStreamTrack | null | undefined): boolean => !!track && !!this.state.videoStream?.getTracks().includes(track);
}

export const cameraClient = new CameraClient();

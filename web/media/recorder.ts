// The meeting host's screen recording: the screen (browser display capture, or the host's own
// capture) with every call voice mixed in, recorded in one-second slices and uploaded to the
// meeting's files once when it stops. A failed upload keeps the file for a retry or a local save.
import type { FileRecord } from "@/desktop/upload";
import { isNativeHost } from "../native/ipc";
import { startScreenPump, type ScreenPump } from "./screen-pump";

export const CONTAINERS = ["video/mp4;codecs=avc1.42E01E,mp4a.40.2", "video/mp4", "video/webm;codecs=vp9,opus", "video/webm;codecs=vp8,opus", "video/webm"];
export const SLICE_MS = 1000;

export function chooseContainer(supported: (type: string) => boolean): string | undefined {
  return CONTAINERS.find((t) => supported(t));
}

/** "meeting-recording-YYYY-MM-DD-HH-MM-SS.mp4" (or .webm) and the file's type. */
export function recordingFile(container: string | undefined, now: Date): { name: string; type: string } {
  const stamp = now.toISOString().replace(/[T:]/g, "-").slice(0, 19);
  const ext = container?.includes("mp4") ? "mp4" : "webm";
  return { name: `meeting-recording-${stamp}.${ext}`, type: container?.split(";")[0] ?? "video/webm" };
}

export interface RecorderDeps {
  displayCapture?: () => Promise<MediaStream>;
  nativeCapture: () => Promise<ScreenPump | null>;
  audioContext: () => AudioContext;
  createRecorder: (stream: MediaStream, mimeType?: string) => MediaRecorder;
  isTypeSupported: (t: string) => boolean;
  upload: (file: File) => Promise<FileRecord>;
  native: boolean;
  now: () => Date;
}

export const NO_CAPTURE = "Screen capture is not supported on this platform";
export const NO_VIDEO = "Screen capture produced no video track";

export class ScreenRecorder {
  private recorder: MediaRecorder | null = null;
  private slices: Blob[] = [];
  private screen: MediaStream | null = null;
  private pump: ScreenPump | null = null;
  private ctx: AudioContext | null = null;
  private mix: MediaStreamAudioDestinationNode | null = null;
  private sources = new Map<MediaStream, MediaStreamAudioSourceNode>();
  private stopping: Promise<FileRecord | null> | null = null;
  private uploading: Promise<FileRecord> | null = null;
  private container: string | undefined;
  /** The finished recording while its upload has not succeeded (retry or save it). */
  file: File | null = null;

  constructor(
    meetingId: string,
    private readonly opts: { onCaptureEnded?: () => void } = {},
    private readonly deps: RecorderDeps = browserDeps(meetingId),
  ) {}

  get active(): boolean {
    return !!this.recorder && !this.stopping;
  }

  async start(): Promise<void> {
    if (this.recorder) return;
    let stream: MediaStream | null = null;
    if (this.deps.displayCapture) {
      try {
        stream = await this.deps.displayCapture();
        if (!stream.getVideoTracks().length) {
          stream.getTracks().forEach((t) => t.stop());
          stream = null;
        }
      } catch (e) {
        if (!this.deps.native) throw e;
      }
    }
    if (!stream && this.deps.native) {
      this.pump = await this.deps.nativeCapture();
      stream = this.pump?.stream ?? null;
    }
    if (!stream) throw new Error(NO_CAPTURE);
    const video = stream.getVideoTracks()[0];
    if (!video) {
      stream.getTracks().forEach((t) => t.stop());
      this.pump?.stop();
      this.pump = null;
      throw new Error(NO_VIDEO);
    }
    this.screen = stream;
    this.ctx = this.deps.audioContext();
    this.mix = this.ctx.createMediaStreamDestination();
    // A mix with nothing connected carries no audio at all, and the recorder then waits for audio
    // and writes nothing (a call with no voices yet): a silent source keeps the track flowing.
    const silence = this.ctx.createConstantSource();
    silence.offset.value = 0;
    silence.connect(this.mix);
    silence.start();
    const recorded = new MediaStream([video, ...this.mix.stream.getAudioTracks()]);
    this.container = chooseContainer(this.deps.isTypeSupported);
    const rec = this.deps.createRecorder(recorded, this.container);
    rec.ondataavailable = (e) => {
      if (e.data && e.data.size > 0) this.slices.push(e.data);
    };
    this.slices = [];
    this.file = null;
    this.uploading = null;
    rec.start(SLICE_MS);
    this.recorder = rec;
    // The user ending the capture (the browser's "Stop sharing") ends the recording.
    video.addEventListener("ended", () => {
      void this.stop().finally(() => this.opts.onCaptureEnded?.());
    });
  }

  updateAudioStreams(streams: MediaStream[]): void {
    const ctx = this.ctx;
    const mix = this.mix;
    if (!ctx || !mix) return;
    const wanted = new Set(streams.filter((s) => s.getAudioTracks().length));
    for (const [s, node] of this.sources) {
      if (wanted.has(s)) continue;
      node.disconnect();
      this.sources.delete(s);
    }
    for (const s of wanted) {
      if (this.sources.has(s)) continue;
      try {
        const node = ctx.createMediaStreamSource(s);
        node.connect(mix);
        this.sources.set(s, node);
      } catch {
        /* a stream that cannot be mixed is left out */
      }
    }
  }

  /** Stops once (repeated calls share it) and uploads the file once; nothing when no slice came. */
  stop(): Promise<FileRecord | null> {
    if (this.stopping) return this.stopping;
    if (!this.recorder) return Promise.resolve(null);
    this.stopping = this.finish();
    return this.stopping;
  }

  private async finish(): Promise<FileRecord | null> {
    const rec = this.recorder!;
    if (rec.state !== "inactive") {
      await new Promise<void>((resolve) => {
        rec.addEventListener("stop", () => resolve(), { once: true });
        try {
          rec.stop();
        } catch {
          resolve();
        }
      });
    }
    try {
      this.screen?.getTracks().forEach((t) => t.stop());
      this.pump?.stop();
    } catch {
      /* ignored */
    }
    for (const node of this.sources.values()) node.disconnect();
    this.sources.clear();
    await this.ctx?.close().catch(() => {});
    this.ctx = null;
    this.mix = null;
    this.screen = null;
    this.pump = null;
    if (!this.slices.length) return null;
    const { name, type } = recordingFile(this.container, this.deps.now());
    this.file = new File(this.slices, name, { type });
    this.slices = [];
    return this.upload();
  }

  /** Uploads the kept file (again, after a failure); one upload at a time. */
  upload(): Promise<FileRecord> {
    const file = this.file;
    if (!file) return Promise.reject(new Error("No recording to upload"));
    this.uploading ??= this.deps.upload(file).then(
      (record) => {
        this.file = null;
        return record;
      },
      (e) => {
        this.uploading = null;
        throw e;
      },
    );
    return this.uploading;
  }

  /** Saves the kept file through the host's Save dialog. */
  async saveLocally(): Promise<string | null> {
    if (!this.file) return null;
    return (await import("@/desktop/save-file")).saveFile(this.file, this.file.name);
  }
}

function browserDeps(meetingId: string): RecorderDeps {
  return {
    displayCapture: navigator.mediaDevices?.getDisplayMedia
      ? () => navigator.mediaDevices.getDisplayMedia({ video: { displaySurface: "monitor" } as MediaTrackConstraints, audio: false })
      : undefined,
    nativeCapture: () => startScreenPump(15),
    audioContext: () => new AudioContext(),
    createRecorder: (stream, mimeType) => new MediaRecorder(stream, mimeType ? { mimeType } : undefined),
    isTypeSupported: (t) => typeof MediaRecorder !== "undefined" && MediaRecorder.isTypeSupported(t),
    upload: async (file) => (await import("@/desktop/upload")).uploadFile(file, { resourceType: "meeting", resourceId: meetingId }),
    native: isNativeHost(),
    now: () => new Date(),
  };
}

// The microphone client: the host buffers samples, the page polls them and plays them through a
// script processor into a media-stream destination, whose stream is the microphone track.
import { invoke } from "@/native/ipc";
import { CaptureClient, type CaptureDeviceInfo } from "./devices";
import { wordError } from "./app-core";

export interface MicrophoneState {
  devices: CaptureDeviceInfo[];
  selectedIndex: number | null;
  enabled: boolean;
  audioStream: MediaStream | null;
  error: string | null;
}

interface MicrophoneFormat {
  sample_rate: number;
  channels: number;
}

const FRAMES = 1024;
const POLL_MS = 20;

/** Base64 of little-endian 32-bit floats → samples. */
export function decodeChunk(b64: string): Float32Array {
  const bin = atob(b64);
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  const view = new DataView(bytes.buffer);
  const out = new Float32Array(Math.floor(bytes.length / 4));
  for (let i = 0; i < out.length; i++) out[i] = view.getFloat32(i * 4, true);
  return out;
}

/** Appends samples, first dropping as many of the oldest as would exceed `max`. */
export function appendSamples(queue: Float32Array<ArrayBufferLike>, fresh: Float32Array<ArrayBufferLike>, max: number): Float32Array<ArrayBufferLike> {
  const drop = Math.min(queue.length, Math.max(0, queue.length + fresh.length - max));
  const out = new Float32Array(queue.length - drop + fresh.length);
  out.set(queue.subarray(drop), 0);
  out.set(fresh, queue.length - drop);
  return out;
}

export class MicrophoneClient extends CaptureClient<MicrophoneState> {
  private context: AudioContext | null = null;
  private processor: ScriptProcessorNode | null = null;
  private destination: MediaStreamAudioDestinationNode | null = null;
  private source: AudioBufferSourceNode | null = null;
  private queue: Float32Array<ArrayBufferLike> = new Float32Array(0);
  private pollTimer: ReturnType<typeof setInterval> | null = null;
  private polling = false;
  private running = false;
  private opSeq = 0;

  constructor() {
    super(
      { devices: [], selectedIndex: null, enabled: true, audioStream: null, error: null },
      { command: "list-microphones", failure: "Couldn't list microphones.", preferDefault: true },
    );
  }

  get isRunning() {
    return this.running;
  }

  protected capturing() {
    return this.running;
  }

  /** Samples waiting to be played (for tests and diagnostics). */
  get queuedSamples() {
    return this.queue.length;
  }

  start = async (index: number): Promise<void> => {
    if (typeof index !== "number" || !Number.isFinite(index)) return;
    if (this.running) this.stop();
    this.running = true;
    const seq = ++this.opSeq;
    this.set({ error: null });
    try {
      const fmt = await invoke<MicrophoneFormat>("start-microphone", { index });
      if (this.opSeq !== seq) {
        if (this.opSeq === seq + 1) {
          this.running = false;
          invoke("stop-microphone").catch(() => {});
        }
        return;
      }
      this.buildGraph(fmt.sample_rate, Math.max(1, fmt.channels));
      this.context?.resume().catch(() => {});
    } catch (e) {
      if (this.opSeq !== seq) return;
      this.running = false;
      this.set({ error: wordError(e, "Couldn't start the microphone.") });
    }
  };

  private buildGraph(sampleRate: number, channels: number) {
    const context = new AudioContext({ sampleRate });
    const processor = context.createScriptProcessor(FRAMES, channels, channels);
    const silent = context.createBufferSource();
    silent.buffer = context.createBuffer(channels, 1, sampleRate);
    silent.loop = true;
    silent.connect(processor);
    const destination = context.createMediaStreamDestination();
    processor.onaudioprocess = (ev) => {
      const out = ev.outputBuffer;
      const q = this.queue;
      for (let c = 0; c < out.numberOfChannels; c++) {
        const data = out.getChannelData(c);
        for (let t = 0; t < data.length; t++) {
          const i = t * channels + c;
          data[t] = i < q.length ? q[i] : 0;
        }
      }
      this.queue = q.subarray(Math.min(q.length, FRAMES * channels));
    };
    processor.connect(destination);
    silent.start();
    this.context = context;
    this.processor = processor;
    this.source = silent;
    this.destination = destination;
    this.set({ audioStream: destination.stream });
    this.startPolling(channels);
  }

  private startPolling(channels: number) {
    const chunkSize = FRAMES * channels * 4;
    const max = FRAMES * channels * 3;
    this.pollTimer = setInterval(() => {
      if (!this.running || this.polling) return;
      this.polling = true;
      invoke<string>("get-microphone-chunk", { chunkSize })
        .then((b64) => {
          if (!b64 || !this.running) return;
          this.queue = appendSamples(this.queue, decodeChunk(b64), max);
        })
        .catch(() => {})
        .finally(() => {
          this.polling = false;
        });
    }, POLL_MS);
  }

  stop = (): void => {
    this.opSeq++;
    this.running = false;
    if (this.pollTimer) clearInterval(this.pollTimer);
    this.pollTimer = null;
    this.queue = new Float32Array(0);
    try {
      this.source?.stop();
    } catch {
      // never started
    }
    this.processor?.disconnect();
    if (this.processor) this.processor.onaudioprocess = null;
    this.destination?.disconnect();
    this.destination = null;
    this.context?.close().catch(() => {});
    this.context = null;
    this.processor = null;
    this.source = null;
    this.set({ audioStream: null, error: null });
    invoke("stop-microphone").catch(() => {});
  };

  resumeContext = async () => {
    if (this.context?.state === "suspended") await this.context.resume().catch(() => {});
  };

  ownsTrack = (track: MediaStreamTrack | null | undefined): boolean => !!track && !!this.state.audioStream?.getTracks().includes(track);
}

export const microphoneClient = new MicrophoneClient();

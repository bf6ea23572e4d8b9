// Live transcription of the user's own microphone: 16 kHz PCM to the speech-to-text socket with a
// freshly minted token per attempt; every committed sentence is posted to the meeting's transcript.
// Failures are only logged (never the token); the call goes on without transcription.
import { serviceProfile } from "../native/test-settings";
import { createScribeToken, postMeetingTranscriptLines } from "./media-api";
import { chunkText } from "./pcm";
import { LineBuffer, RetryWindow, type TranscriptLine } from "./transcription-rules";

export const SPEECH_PATH = "/v1/speech-to-text/realtime";
const BLOCK_FRAMES = 4096;

export interface AiPolicy {
  aiEnabled?: boolean;
  externalProcessingAllowed?: boolean;
  meetingTranscription?: boolean;
}

export interface TranscriptionInputs {
  meetingId: string;
  stream: MediaStream | null;
  speaker: string;
  /** The engine is connected and the microphone is on. */
  enabled: boolean;
  policy: AiPolicy | null | undefined;
  onLine?: (line: TranscriptLine) => void;
}

export function transcriptionAllowed(policy: AiPolicy | null | undefined): boolean {
  return !policy || (policy.aiEnabled !== false && policy.externalProcessingAllowed !== false && policy.meetingTranscription !== false);
}

/** The socket address with the query keys in the service's order. */
export function speechUrl(origin: string, token: string): string {
  const q = new URLSearchParams();
  q.set("model_id", "scribe_v2_realtime");
  q.set("token", token);
  q.set("audio_format", "pcm_16000");
  q.set("commit_strategy", "vad");
  q.set("include_timestamps", "true");
  return `${origin.replace(/\/+$/, "")}${SPEECH_PATH}?${q}`;
}

export interface TranscriptionDeps {
  mintToken: () => Promise<{ token: string }>;
  postLines: (meetingId: string, lines: TranscriptLine[]) => Promise<unknown>;
  openSocket: (url: string) => WebSocket;
  audioContext: () => AudioContext;
  origin: () => string;
  now: () => number;
}

const defaultDeps = (): TranscriptionDeps => ({
  mintToken: createScribeToken,
  postLines: postMeetingTranscriptLines,
  openSocket: (url) => new WebSocket(url),
  audioContext: () => new AudioContext(),
  origin: () => serviceProfile().speechWsOrigin,
  now: () => Date.now(),
});

export class LiveTranscription {
  private inputs: TranscriptionInputs | null = null;
  private ws: WebSocket | null = null;
  private ctx: AudioContext | null = null;
  private nodes: AudioNode[] = [];
  private retryTimer: ReturnType<typeof setTimeout> | null = null;
  private retries = new RetryWindow();
  private buffer: LineBuffer;
  private stopped = true;
  private partial = "";
  private listeners = new Set<() => void>();
  active = false;

  constructor(private readonly deps: TranscriptionDeps = defaultDeps()) {
    this.buffer = new LineBuffer(
      (lines) => this.deps.postLines(this.inputs?.meetingId ?? "", lines),
      () => console.warn("[live-transcription] posting transcript lines failed"),
    );
  }

  /** The text being spoken now (for the interview panel). */
  get partialText(): string {
    return this.partial;
  }

  subscribe = (fn: () => void): (() => void) => {
    this.listeners.add(fn);
    return () => this.listeners.delete(fn);
  };

  private setPartial(text: string): void {
    this.partial = text;
    for (const l of this.listeners) l();
  }

  /** Restarts with new inputs (the room calls this whenever one of them changes). */
  update(inputs: TranscriptionInputs): void {
    this.stop();
    this.inputs = inputs;
    if (!inputs.enabled || !transcriptionAllowed(inputs.policy) || !inputs.stream?.getAudioTracks().length) return;
    this.stopped = false;
    void this.connect();
  }

  private async connect(): Promise<void> {
    if (this.stopped) return;
    let token: string;
    try {
      token = (await this.deps.mintToken()).token;
    } catch {
      console.warn("[live-transcription] Scribe token mint failed — transcription unavailable");
      return this.retry("token mint failed");
    }
    if (this.stopped) return;
    let ws: WebSocket;
    try {
      ws = this.deps.openSocket(speechUrl(this.deps.origin(), token));
    } catch {
      console.warn("[live-transcription] Scribe socket failed to open");
      return this.retry("socket construction failed");
    }
    this.ws = ws;
    ws.onopen = () => {
      if (this.ws !== ws) return;
      this.active = true;
      this.startPipeline(ws);
    };
    ws.onmessage = (ev) => {
      if (this.ws !== ws) return;
      let m: { message_type?: unknown; text?: unknown } | null;
      try {
        m = JSON.parse(String(ev.data));
      } catch {
        return;
      }
      if (m?.message_type === "partial_transcript") this.setPartial(typeof m.text === "string" ? m.text : "");
      else if (m?.message_type === "committed_transcript" || m?.message_type === "committed_transcript_with_timestamps") {
        this.setPartial("");
        const text = typeof m.text === "string" ? m.text.trim() : "";
        if (!text) return;
        const line = { text, speaker: this.inputs?.speaker || "Guest" };
        this.buffer.add(line);
        this.inputs?.onLine?.(line);
        void this.buffer.flush();
      }
    };
    ws.onerror = () => {
      if (this.ws === ws) this.active = false;
    };
    ws.onclose = () => {
      if (this.ws !== ws) return;
      this.active = false;
      this.ws = null;
      this.stopPipeline();
      this.retry("socket closed");
    };
  }

  private startPipeline(ws: WebSocket): void {
    const stream = this.inputs?.stream;
    if (!stream) return;
    try {
      const ctx = this.deps.audioContext();
      const source = ctx.createMediaStreamSource(stream);
      const node = ctx.createScriptProcessor(BLOCK_FRAMES, 1, 1);
      const mute = ctx.createGain();
      mute.gain.value = 0;
      node.onaudioprocess = (e) => {
        const track = stream.getAudioTracks()[0];
        // A muted (disabled) microphone sends nothing; the socket stays open.
        if (ws.readyState !== WebSocket.OPEN || !track || !track.enabled) return;
        try {
          ws.send(
            JSON.stringify({
              message_type: "input_audio_chunk",
              audio_base_64: chunkText(e.inputBuffer.getChannelData(0), ctx.sampleRate),
              commit: false,
              sample_rate: 16000,
            }),
          );
        } catch {
          console.warn("[live-transcription] audio chunk send failed");
        }
      };
      source.connect(node);
      node.connect(mute);
      mute.connect(ctx.destination);
      this.ctx = ctx;
      this.nodes = [source, node, mute];
    } catch {
      console.warn("[live-transcription] audio pipeline failed to start");
    }
  }

  private stopPipeline(): void {
    for (const n of this.nodes) {
      try {
        n.disconnect();
      } catch {
        /* already */
      }
    }
    this.nodes = [];
    const ctx = this.ctx;
    this.ctx = null;
    ctx?.close().catch(() => {});
  }

  private retry(reason: string): void {
    if (this.stopped) return;
    const delay = this.retries.next(this.deps.now());
    if (delay === null) {
      console.warn(`[live-transcription] giving up after 3 reconnects (${reason})`);
      this.stopped = true;
      return;
    }
    this.retryTimer = setTimeout(() => {
      this.retryTimer = null;
      void this.connect();
    }, delay);
  }

  stop(): void {
    this.stopped = true;
    if (this.retryTimer) clearTimeout(this.retryTimer);
    this.retryTimer = null;
    this.stopPipeline();
    const ws = this.ws;
    this.ws = null;
    this.active = false;
    try {
      ws?.close();
    } catch {
      /* closed */
    }
    void this.buffer.flush();
  }
}

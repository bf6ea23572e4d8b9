// Zav's voice: the service's synthesised speech played from a blob URL (the page's policy allows
// blob: media but not data:), routed through an analyser to the chosen speaker so the avatar can
// read the loudness every frame. Any failure cancels the speech silently.
import { boundaryMarks, levelOf, type Mark } from "./lipsync";
import { speak as requestSpeech } from "./api";

export interface VoiceSnapshot {
  speaking: boolean;
  text: string;
  startedAt: number;
  marks: Mark[];
}

/** Base64 audio to a Blob, or null when the type is not audio. */
export function speechBlob(audioBase64: string, mimeType: string): Blob | null {
  if (typeof mimeType !== "string" || !mimeType.startsWith("audio/")) return null;
  const bin = atob(audioBase64);
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  return new Blob([bytes], { type: mimeType });
}

type SinkContext = AudioContext & { setSinkId?: (id: string) => Promise<void> };

export class InterviewVoice {
  private audio: HTMLAudioElement | null = null;
  private url: string | null = null;
  private ctx: SinkContext | null = null;
  private analyser: AnalyserNode | null = null;
  private bins: Uint8Array<ArrayBuffer> | null = null;
  private seq = 0;
  private speakerId = "";
  private snap: VoiceSnapshot = { speaking: false, text: "", startedAt: 0, marks: [] };
  private listeners = new Set<() => void>();

  constructor(private readonly fetchSpeech = requestSpeech) {}

  subscribe = (fn: () => void) => {
    this.listeners.add(fn);
    return () => void this.listeners.delete(fn);
  };
  snapshot = (): VoiceSnapshot => this.snap;
  private set(patch: Partial<VoiceSnapshot>) {
    this.snap = { ...this.snap, ...patch };
    for (const l of this.listeners) l();
  }

  /** The element now playing (tests read its source and state). */
  get element(): HTMLAudioElement | null {
    return this.audio;
  }

  setSpeaker(id: string): void {
    this.speakerId = id;
    // Audio routed through the graph leaves by the context, whatever the element's sink says.
    this.ctx?.setSinkId?.(id).catch(() => {});
  }

  /** The current loudness, 0–1. */
  level(): number {
    if (!this.analyser || !this.bins || !this.snap.speaking) return 0;
    this.analyser.getByteFrequencyData(this.bins);
    return levelOf(this.bins);
  }

  async speak(text: string): Promise<void> {
    this.stop();
    const seq = ++this.seq;
    let blob: Blob | null;
    try {
      const r = await this.fetchSpeech(text);
      blob = speechBlob(r.audioBase64, r.mimeType);
    } catch {
      return;
    }
    if (seq !== this.seq || !blob) return;
    const url = URL.createObjectURL(blob);
    const audio = new Audio();
    this.url = url;
    this.audio = audio;
    const end = () => {
      if (this.audio === audio) this.set({ speaking: false });
    };
    audio.onplaying = () => {
      if (this.audio !== audio) return;
      const duration = Number.isFinite(audio.duration) ? audio.duration * 1000 : null;
      this.set({ speaking: true, text, startedAt: performance.now(), marks: boundaryMarks(text, duration) });
    };
    audio.onended = end;
    audio.onpause = end;
    audio.onerror = end;
    try {
      this.route(audio);
    } catch {
      // Without the analyser the element still plays; the jaw just does not follow the level.
    }
    audio.src = url;
    audio.play().catch(end);
  }

  private route(audio: HTMLAudioElement): void {
    if (!this.ctx) {
      this.ctx = new AudioContext() as SinkContext;
      if (this.speakerId) this.ctx.setSinkId?.(this.speakerId).catch(() => {});
    }
    const ctx = this.ctx;
    void ctx.resume().catch(() => {});
    const analyser = ctx.createAnalyser();
    analyser.fftSize = 64;
    ctx.createMediaElementSource(audio).connect(analyser);
    analyser.connect(ctx.destination);
    this.analyser = analyser;
    this.bins = new Uint8Array(analyser.frequencyBinCount);
  }

  stop(): void {
    this.seq++;
    const audio = this.audio;
    this.audio = null;
    if (audio) {
      audio.onplaying = audio.onended = audio.onpause = audio.onerror = null;
      audio.pause();
      audio.removeAttribute("src");
    }
    this.analyser?.disconnect();
    this.analyser = null;
    if (this.url) URL.revokeObjectURL(this.url);
    this.url = null;
    if (this.snap.speaking) this.set({ speaking: false });
  }

  dispose(): void {
    this.stop();
    this.ctx?.close().catch(() => {});
    this.ctx = null;
  }
}

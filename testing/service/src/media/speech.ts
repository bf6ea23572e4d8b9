// The speech-to-text double's listening: 16 kHz 16-bit PCM judged by energy, partials every 500 ms
// of sound, a commit after 400 ms of silence or 3 s of sound, and the tone's frequency measured from
// the samples (the strongest frequency of the speech band) when no scripted line is waiting.
export const RATE = 16000;
const SOUND_RMS = 0.02;
const PARTIAL_EVERY = RATE / 2;
const SILENCE_COMMIT = (RATE * 400) / 1000;
const SOUND_COMMIT = RATE * 3;

export function pcmFromBase64(b64: string): Int16Array {
  const bytes = Buffer.from(b64, "base64");
  const out = new Int16Array(Math.floor(bytes.length / 2));
  for (let i = 0; i < out.length; i++) out[i] = bytes.readInt16LE(i * 2);
  return out;
}

export function rms(pcm: Int16Array): number {
  if (!pcm.length) return 0;
  let sum = 0;
  for (const s of pcm) sum += (s / 32768) ** 2;
  return Math.sqrt(sum / pcm.length);
}

function power(samples: Int16Array, hz: number, rate: number): number {
  const w = (2 * Math.PI * hz) / rate;
  const k = 2 * Math.cos(w);
  let s1 = 0;
  let s2 = 0;
  for (let i = 0; i < samples.length; i++) {
    const s0 = samples[i]! + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

/**
 * Dominant frequency between 80 and 2,000 Hz: a coarse Goertzel scan over a short window, then a
 * fine one around the peak in each 100 ms of the last half second, whose median is the answer: a
 * stretch the capture dropped joins the tone out of phase and pulls its own window off, not the
 * others. Both scans are bounded because this runs on the server's event loop for every partial,
 * beside the media forwarding.
 */
export function toneHz(samples: Int16Array, rate = RATE): number {
  if (samples.length < rate / 50) return 0;
  const short = samples.subarray(Math.max(0, samples.length - 2048));
  let best = 0;
  let bestP = -1;
  for (let hz = 80; hz <= 2000; hz += 5) {
    const p = power(short, hz, rate);
    if (p > bestP) [best, bestP] = [hz, p];
  }
  const coarse = best;
  const win = rate / 10;
  const long = samples.subarray(Math.max(0, samples.length - rate / 2));
  const windows = long.length >= 2 * win ? Array.from({ length: Math.floor(long.length / win) }, (_, i) => long.subarray(i * win, (i + 1) * win)) : [long];
  const peaks = windows
    .map((w) => {
      let at = coarse;
      let atP = -1;
      for (let hz = coarse - 8; hz <= coarse + 8; hz += 0.25) {
        const p = power(w, hz, rate);
        if (p > atP) [at, atP] = [hz, p];
      }
      return at;
    })
    .sort((a, b) => a - b);
  const mid = peaks.length >> 1;
  return peaks.length % 2 ? peaks[mid]! : (peaks[mid - 1]! + peaks[mid]!) / 2;
}

export type SpeechOut = { message_type: "partial_transcript" | "committed_transcript"; text: string };

export class Listener {
  private sound: Int16Array[] = [];
  private soundSamples = 0;
  private silence = 0;
  private sinceParial = 0;
  chunks = 0;

  constructor(private readonly nextLine: () => string | undefined) {}

  /** Takes one chunk; answers the messages it causes. */
  take(pcm: Int16Array): SpeechOut[] {
    this.chunks++;
    const out: SpeechOut[] = [];
    if (rms(pcm) >= SOUND_RMS) {
      this.sound.push(pcm);
      this.soundSamples += pcm.length;
      this.sinceParial += pcm.length;
      this.silence = 0;
      if (this.sinceParial >= PARTIAL_EVERY) {
        this.sinceParial = 0;
        out.push({ message_type: "partial_transcript", text: this.text(false) });
      }
      if (this.soundSamples >= SOUND_COMMIT) out.push(...this.commit());
    } else if (this.soundSamples > 0) {
      this.silence += pcm.length;
      if (this.silence >= SILENCE_COMMIT) out.push(...this.commit());
    }
    return out;
  }

  commit(): SpeechOut[] {
    if (!this.soundSamples) return [];
    const text = this.nextLine() ?? this.text(true);
    this.sound = [];
    this.soundSamples = 0;
    this.silence = 0;
    this.sinceParial = 0;
    return [{ message_type: "committed_transcript", text }];
  }

  private text(final: boolean): string {
    const all = new Int16Array(this.soundSamples);
    let o = 0;
    for (const c of this.sound) {
      all.set(c, o);
      o += c.length;
    }
    const hz = Math.round(toneHz(all));
    return final ? `tone ${hz} Hz` : `tone ${hz}`;
  }
}

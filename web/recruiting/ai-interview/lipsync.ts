// Mouth shapes from the text being spoken: which viseme the character under the playback position
// asks for, and how the face's weights ease toward it once per animation frame.

export const VISEMES = ["sil", "PP", "FF", "TH", "DD", "kk", "CH", "SS", "nn", "RR", "aa", "E", "I", "O", "U"] as const;
export type Viseme = (typeof VISEMES)[number];
export type Weights = Record<string, number>;

const LETTERS: Record<string, Viseme> = {
  a: "aa",
  e: "E",
  i: "I",
  o: "O",
  u: "U",
  b: "PP",
  m: "PP",
  p: "PP",
  f: "FF",
  v: "FF",
  d: "DD",
  t: "DD",
  n: "nn",
  k: "kk",
  g: "kk",
  q: "kk",
  c: "CH",
  j: "CH",
  s: "SS",
  z: "SS",
  r: "RR",
  l: "RR",
  w: "U",
  y: "I",
};
const PAIRS: Record<string, Viseme> = { th: "TH", ch: "CH", sh: "CH", ng: "nn" };

/** Characters per second when no timing is known. */
const CPS = 12;
/** Milliseconds per character when the audio's length is unknown. */
export const MS_PER_CHAR = 60;

export interface Mark {
  charIndex: number;
  timeMs: number;
}

/** The viseme at `index`, a two-letter group starting there taking precedence. */
export function visemeAt(text: string, index: number): Viseme {
  const pair = text.slice(index, index + 2).toLowerCase();
  if (pair.length === 2 && PAIRS[pair]) return PAIRS[pair];
  return LETTERS[text.charAt(index).toLowerCase()] ?? "sil";
}

/** The two word-boundary marks: the start, and the end at the audio's length (or 60 ms a character). */
export function boundaryMarks(text: string, durationMs: number | null): Mark[] {
  const end = durationMs !== null && Number.isFinite(durationMs) && durationMs > 0 ? durationMs : text.length * MS_PER_CHAR;
  return [
    { charIndex: 0, timeMs: 0 },
    { charIndex: text.length, timeMs: end },
  ];
}

/** The character being spoken `elapsedMs` after speech began. */
export function charIndexAt(elapsedMs: number, marks: readonly Mark[], length: number): number {
  if (length <= 0) return 0;
  let index: number;
  const last = marks[marks.length - 1];
  if (!last) index = (Math.max(0, elapsedMs) / 1000) * CPS;
  else if (elapsedMs >= last.timeMs) index = last.charIndex + ((elapsedMs - last.timeMs) / 1000) * CPS;
  else {
    let i = 0;
    while (i + 1 < marks.length && marks[i + 1]!.timeMs <= elapsedMs) i++;
    const a = marks[i]!;
    const b = marks[i + 1]!;
    const span = b.timeMs - a.timeMs;
    index = a.charIndex + (span > 0 ? ((elapsedMs - a.timeMs) / span) * (b.charIndex - a.charIndex) : 0);
  }
  return Math.min(length - 1, Math.max(0, Math.floor(index)));
}

/** The weights the face aims for: the viseme at full weight, the jaw opened further by the audio level. */
export function targetWeights(text: string, index: number, level: number): Weights {
  const t: Weights = { [`viseme_${visemeAt(text, index)}`]: 1 };
  if (level > 0) t.jawOpen = Math.min(1, (t.jawOpen ?? 0) * (1 + 0.4 * level) + 0.35 * level);
  return t;
}

/** Moves every weight toward its target by `factor`; a name missing on either side counts as 0. */
export function ease(current: Weights, target: Weights, factor: number): Weights {
  const out: Weights = {};
  for (const k of new Set([...Object.keys(current), ...Object.keys(target)])) {
    const c = current[k] ?? 0;
    out[k] = c + ((target[k] ?? 0) - c) * factor;
  }
  return out;
}

export interface SpeechFrame {
  speaking: boolean;
  text: string;
  elapsedMs: number;
  marks: readonly Mark[];
  level: number;
}

const REST: Weights = { viseme_sil: 1 };

/** One animation frame of lip sync. */
export function lipSyncStep(current: Weights, f: SpeechFrame): Weights {
  if (!f.speaking || !f.text) return ease(current, REST, 0.08);
  const index = charIndexAt(f.elapsedMs, f.marks, f.text.length);
  return ease(current, targetWeights(f.text, index, f.level), 0.25);
}

/** Mean of the analyser's frequency bins, 0–1. */
export function levelOf(bins: ArrayLike<number>): number {
  if (!bins.length) return 0;
  let sum = 0;
  for (let i = 0; i < bins.length; i++) sum += bins[i]!;
  return sum / bins.length / 255;
}

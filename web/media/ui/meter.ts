// The microphone level: the peak of the time-domain signal as 0–1, shown as 20 bars.
export const METER_BARS = 20;
export const ANALYSER_SIZE = 256;

/** Level of unsigned 8-bit time-domain samples: max |sample − 128| / 128. */
export function peakLevel(samples: Uint8Array): number {
  let max = 0;
  for (const s of samples) max = Math.max(max, Math.abs(s - 128));
  return Math.min(1, max / 128);
}

/** How many of the 20 bars are lit; the meter redraws only when this changes. */
export const litBars = (level: number): number => Math.min(METER_BARS, Math.max(0, Math.floor(level * METER_BARS)));

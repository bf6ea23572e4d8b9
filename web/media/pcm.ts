// Microphone blocks to the speech service's format: 16 kHz by picking samples (no filter), then
// signed 16-bit little-endian with the asymmetric scale (−1 → −32768, 1 → 32767), then Base64.
export const TARGET_RATE = 16000;

export function pickResample(input: Float32Array, rate: number, target = TARGET_RATE): Float32Array {
  const ratio = rate / target;
  const out = new Float32Array(Math.floor(input.length / ratio));
  for (let i = 0; i < out.length; i++) out[i] = input[Math.floor(i * ratio)] ?? 0;
  return out;
}

export function toPcm16(samples: Float32Array): Int16Array {
  const out = new Int16Array(samples.length);
  for (let i = 0; i < samples.length; i++) {
    const s = Math.max(-1, Math.min(1, samples[i]!));
    out[i] = s < 0 ? s * 0x8000 : s * 0x7fff;
  }
  return out;
}

export function littleEndianBytes(pcm: Int16Array): Uint8Array {
  const bytes = new Uint8Array(pcm.length * 2);
  const view = new DataView(bytes.buffer);
  for (let i = 0; i < pcm.length; i++) view.setInt16(i * 2, pcm[i]!, true);
  return bytes;
}

export function base64(bytes: Uint8Array): string {
  let s = "";
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

/** One audio block as the Base64 text of an "input_audio_chunk". */
export function chunkText(block: Float32Array, rate: number): string {
  return base64(littleEndianBytes(toPcm16(pickResample(block, rate))));
}

// Small readings of session descriptions and the H.264 preference for received video.

/** The mids of the sections of `sdp` that hold "a=recvonly": where the client may send. */
export function recvonlyMids(sdp: string): Set<string> {
  const out = new Set<string>();
  for (const section of sdp.split(/\r?\nm=/).slice(1)) {
    if (!/\r?\na=recvonly\b/.test("\n" + section)) continue;
    const mid = /\r?\na=mid:([^\r\n]+)/.exec("\n" + section)?.[1];
    if (mid) out.add(mid.trim());
  }
  return out;
}

/** Inside the host and on Apple devices, H.264 first for received video (hardware decoding). */
export function prefersH264(nativeHost: boolean, userAgent: string): boolean {
  return nativeHost || /Mac|iPhone|iPad|iPod/.test(userAgent);
}

export function h264First<T extends { mimeType: string }>(codecs: T[]): T[] | null {
  const h = codecs.filter((c) => /h264/i.test(c.mimeType));
  if (!h.length) return null;
  return [...h, ...codecs.filter((c) => !/h264/i.test(c.mimeType))];
}

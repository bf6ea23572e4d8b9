// What the media server needs to read in a session description, and the one fix werift's own
// descriptions need before a browser takes them.

export interface Section {
  index: number;
  mid: string | null;
  /** Port 0: the section is stopped on the side that wrote it. */
  rejected: boolean;
}

/** The SDP's session part and its media sections ("m=" line to the next), line endings kept. */
function split(sdp: string): { head: string; sections: string[] } {
  const parts = sdp.split(/(?=^m=)/m);
  return { head: parts[0]!, sections: parts.slice(1) };
}

export function mediaSections(sdp: string): Section[] {
  return split(sdp).sections.map((s, index) => ({ index, mid: /^a=mid:(\S+)/m.exec(s)?.[1] ?? null, rejected: /^m=\S+ 0 /.test(s) }));
}

/** A rejected section belongs to no BUNDLE group (werift lists every mid there). */
export function unbundleRejected(sdp: string): string {
  const out = new Set(
    mediaSections(sdp)
      .filter((s) => s.rejected && s.mid)
      .map((s) => s.mid!),
  );
  if (!out.size) return sdp;
  const { head, sections } = split(sdp);
  const fixed = head.replace(
    /^a=group:BUNDLE(.*)$/m,
    (_l, mids: string) =>
      "a=group:BUNDLE" +
      mids
        .split(" ")
        .filter((m) => m && !out.has(m))
        .map((m) => " " + m)
        .join(""),
  );
  return fixed + sections.join("");
}

// Local ICE candidates leave in batches: those gathered within 25 ms of the first go out together,
// one message per media section with a list when there is more than one.
import { ICE_BATCH_MS } from "./constants";

export interface IceMessage {
  type: "ice";
  target: "sfu";
  candidate: string | string[];
  sdp_m_line_index: number | null;
  sdp_mid: string | null;
}

export class IceBatcher {
  private pending: RTCIceCandidateInit[] = [];
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly send: (m: IceMessage) => void) {}

  add(c: RTCIceCandidateInit): void {
    this.pending.push(c);
    this.timer ??= setTimeout(() => this.flush(), ICE_BATCH_MS);
  }

  flush(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    const groups = new Map<string, { mid: string | null; index: number | null; list: string[] }>();
    for (const c of this.pending.splice(0)) {
      const mid = c.sdpMid ?? null;
      const index = c.sdpMLineIndex ?? null;
      const key = `${mid}|${index}`;
      let g = groups.get(key);
      if (!g) groups.set(key, (g = { mid, index, list: [] }));
      g.list.push(c.candidate ?? "");
    }
    for (const g of groups.values())
      this.send({ type: "ice", target: "sfu", candidate: g.list.length === 1 ? g.list[0]! : g.list, sdp_m_line_index: g.index, sdp_mid: g.mid });
  }

  clear(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    this.pending = [];
  }
}

// Output chunks of one execution, kept by sequence number: a chunk that arrives before an earlier
// one (a realtime chunk overtaking the first log read) waits for the gap instead of dropping the
// earlier text; repeats are dropped. Sequence numbers start at 1.
export class ChunkBuffer {
  private held = new Map<number, string>();
  /** The highest sequence number up to which every chunk has been drawn. */
  contiguous = 0;

  /** Takes chunks in any order; answers the text that can now be drawn, in order. */
  add(chunks: Array<{ seq: number; chunk: string }>): string {
    for (const c of chunks) if (c.seq > this.contiguous && !this.held.has(c.seq)) this.held.set(c.seq, c.chunk);
    let out = "";
    for (let next = this.held.get(this.contiguous + 1); next !== undefined; next = this.held.get(this.contiguous + 1)) {
      out += next;
      this.held.delete(++this.contiguous);
    }
    return out;
  }

  /** Whether later chunks wait for an earlier one that has not come. */
  get hasGap(): boolean {
    return this.held.size > 0;
  }
}

// The bookkeeping of live transcription: the retry window and the unsent-line buffer.
export const MAX_RETRIES = 3;
export const RETRY_STEP_MS = 3000;
export const RETRY_WINDOW_MS = 60_000;
export const MAX_UNSENT = 500;

export interface TranscriptLine {
  text: string;
  speaker: string;
}

/** Counts failures; more than 60 s after the previous one the count starts again. */
export class RetryWindow {
  private count = 0;
  private lastFailure = 0;

  /** The delay before the next attempt, or null to give up. */
  next(now: number): number | null {
    if (now - this.lastFailure > RETRY_WINDOW_MS) this.count = 0;
    this.lastFailure = now;
    if (this.count >= MAX_RETRIES) return null;
    this.count++;
    return RETRY_STEP_MS * this.count;
  }
}

/** Lines waiting to be posted; one post at a time, failures put back in front, at most 500 kept. */
export class LineBuffer {
  private lines: TranscriptLine[] = [];
  private inFlight: Promise<void> | null = null;

  constructor(
    private readonly post: (lines: TranscriptLine[]) => Promise<unknown>,
    private readonly onFailure: () => void = () => {},
  ) {}

  get pending(): readonly TranscriptLine[] {
    return this.lines;
  }

  add(line: TranscriptLine): void {
    this.lines.push(line);
  }

  flush(): Promise<void> {
    if (this.inFlight) return this.inFlight;
    const batch = this.lines.splice(0);
    if (!batch.length) return Promise.resolve();
    this.inFlight = this.post(batch)
      .then(
        () => {},
        () => {
          this.lines = [...batch, ...this.lines].slice(0, MAX_UNSENT);
          this.onFailure();
        },
      )
      .finally(() => {
        this.inFlight = null;
      });
    return this.inFlight;
  }
}

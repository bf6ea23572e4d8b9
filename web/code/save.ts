// Saving a file edited without collaboration: every edit marks it dirty and restarts a 1,500 ms
// timer; the save sends the version read at open or at the last save. A 409 answer marks the file
// in conflict (the banner); other failures go to `onError`. Closing the tab or leaving the view
// saves what is pending first (`flush`), so the last edit is never dropped.
import { ApiError } from "@/api/errors";

export const SAVE_DELAY_MS = 1500;

export interface FileState {
  content: string;
  version: number;
  language: string;
  dirty: boolean;
  conflict: boolean;
}

export interface SaverDeps {
  put(content: string, expectedVersion: number): Promise<{ version: number }>;
  onChange(state: FileState): void;
  onSaved?(): void;
  onError(e: unknown): void;
}

export const isConflict = (e: unknown) => e instanceof ApiError && e.status === 409;

export class FileSaver {
  state: FileState;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private running: Promise<boolean> | null = null;

  constructor(
    initial: { content: string; version: number; language: string },
    private deps: SaverDeps,
  ) {
    this.state = { ...initial, dirty: false, conflict: false };
  }

  private set(patch: Partial<FileState>) {
    this.state = { ...this.state, ...patch };
    this.deps.onChange(this.state);
  }

  edit(content: string): void {
    if (content === this.state.content) return;
    this.set({ content, dirty: true });
    this.arm();
  }

  private arm() {
    this.clear();
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.save();
    }, SAVE_DELAY_MS);
  }

  private clear() {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }

  /** Saves now when dirty; true when nothing is left unsaved. */
  async save(): Promise<boolean> {
    this.clear();
    if (this.running) await this.running;
    if (!this.state.dirty) return true;
    if (this.state.conflict) return false;
    const sent = this.state.content;
    this.running = this.deps.put(sent, this.state.version).then(
      (r) => {
        this.set({ version: r.version, dirty: this.state.content !== sent });
        this.deps.onSaved?.();
        return !this.state.dirty;
      },
      (e) => {
        if (isConflict(e)) this.set({ conflict: true });
        else this.deps.onError(e);
        return false;
      },
    );
    try {
      return await this.running;
    } finally {
      this.running = null;
    }
  }

  /** The server's text replaces the local one (after "Reload" or a realtime change to a clean file). */
  reload(content: string, version: number): void {
    this.clear();
    this.set({ content, version, dirty: false, conflict: false });
  }

  /** Saves what is pending and stops the timer; true when nothing was lost. */
  async flush(): Promise<boolean> {
    return this.save();
  }

  dispose(): void {
    this.clear();
  }
}

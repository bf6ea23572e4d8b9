// A compose window's draft life: autosave, send with undo, schedule, close, discard. One save runs at
// a time per window (the next waits and then PATCHes the id the first returned, so a slow first save
// never makes two drafts); a save marks the draft clean only if nothing changed since its snapshot.
// Send and close go ahead only after a save that succeeded: otherwise the server's copy is stale
// (send would send it) or the text would be lost (close would drop it).
import type { DraftBody } from "./types";

export const AUTOSAVE_MS = 3000;
export const UNDO_SECONDS = 10;
export const SCHEDULED_CLOSE_MS = 800;

export const SEND_FAILED = "Send failed — check recipients and try again.";
export const SENT = "Message sent.";
export const SAVE_FAILED_SEND = "Couldn't save the draft — nothing was sent. Try again.";
export const SAVE_FAILED_CLOSE = "Couldn't save the draft — try again or discard it.";
export const UNDO_FAILED = "Couldn't undo — the message is being sent.";

export interface DraftService {
  create(body: DraftBody): Promise<{ id: string }>;
  update(id: string, body: DraftBody): Promise<{ id: string }>;
  send(id: string, body: { scheduledAt: string } | { undoWindowSeconds: number }): Promise<unknown>;
  undo(id: string): Promise<unknown>;
  discard(id: string): Promise<unknown>;
}

export type Phase = "editing" | "sending" | "undoable" | "closing" | "closed";

export interface MachineState {
  phase: Phase;
  /** The error or notice line under the window. */
  notice: string;
  draftId: string | null;
}

export class ComposeMachine {
  private version = 0;
  private savedVersion = 0;
  private touched = false;
  private chain: Promise<boolean> = Promise.resolve(true);
  private autosave: ReturnType<typeof setTimeout> | null = null;
  private closer: ReturnType<typeof setTimeout> | null = null;
  state: MachineState;

  constructor(
    private readonly service: DraftService,
    /** The draft body as the window holds it now; null without a mailbox. */
    private readonly snapshot: () => DraftBody | null,
    private readonly onChange: (s: MachineState) => void,
    private readonly onClosed: () => void,
    draftId: string | null = null,
  ) {
    this.state = { phase: "editing", notice: "", draftId };
    this.touched = draftId !== null;
  }

  get dirty(): boolean {
    return this.version !== this.savedVersion;
  }

  private set(next: Partial<MachineState>) {
    this.state = { ...this.state, ...next };
    this.onChange(this.state);
  }

  /** Any change of the draft's fields: dirty, and the autosave restarts. */
  changed(): void {
    this.version++;
    this.touched = true;
    if (this.autosave) clearTimeout(this.autosave);
    this.autosave = setTimeout(() => {
      this.autosave = null;
      void this.save(false);
    }, AUTOSAVE_MS);
  }

  /** Saves after any running save; true when the server holds what the window held at the start. */
  save(force: boolean): Promise<boolean> {
    const run = this.chain.then(() => this.saveNow(force));
    this.chain = run.catch(() => false);
    return run;
  }

  private async saveNow(force: boolean): Promise<boolean> {
    const body = this.snapshot();
    if (!body) return false;
    if (!this.dirty && (!force || this.state.draftId)) return true;
    const at = this.version;
    try {
      const id = this.state.draftId;
      const saved = id ? await this.service.update(id, body) : await this.service.create(body);
      this.savedVersion = Math.max(this.savedVersion, at);
      if (saved?.id && saved.id !== this.state.draftId) this.set({ draftId: saved.id });
      return true;
    } catch {
      return false;
    }
  }

  private stopAutosave() {
    if (this.autosave) clearTimeout(this.autosave);
    this.autosave = null;
  }

  /** Sends now (with the undo window) or at `scheduledAt`. */
  async send(scheduledAt?: string): Promise<void> {
    if (this.state.phase !== "editing") return;
    this.stopAutosave();
    this.set({ phase: "sending", notice: "" });
    if (!(await this.save(true)) || !this.state.draftId) {
      this.set({ phase: "editing", notice: SAVE_FAILED_SEND });
      return;
    }
    const id = this.state.draftId;
    try {
      await this.service.send(id, scheduledAt ? { scheduledAt } : { undoWindowSeconds: UNDO_SECONDS });
    } catch {
      this.set({ phase: "editing", notice: SEND_FAILED });
      return;
    }
    if (scheduledAt) {
      this.set({ phase: "closing", notice: SENT });
      this.closeAfter(SCHEDULED_CLOSE_MS);
    } else {
      this.set({ phase: "undoable", notice: "" });
      this.closeAfter(UNDO_SECONDS * 1000);
    }
  }

  private closeAfter(ms: number) {
    this.closer = setTimeout(() => this.finish(), ms);
  }

  private finish() {
    this.closer = null;
    this.stopAutosave();
    this.set({ phase: "closed" });
    this.onClosed();
  }

  /** Undo within the window: back to editing, or, when the service refuses, the mail goes out. */
  async undo(): Promise<void> {
    if (this.state.phase !== "undoable" || !this.state.draftId) return;
    try {
      await this.service.undo(this.state.draftId);
    } catch {
      this.set({ phase: "closing", notice: UNDO_FAILED });
      return;
    }
    if (this.closer) clearTimeout(this.closer);
    this.closer = null;
    this.set({ phase: "editing", notice: "" });
  }

  /** The close button: saves first and stays open with the text when the save fails. */
  async close(): Promise<void> {
    if (this.state.phase !== "editing") return;
    this.stopAutosave();
    // An untouched new window holds nothing worth a draft.
    if (this.touched && !(await this.save(true))) {
      this.set({ notice: SAVE_FAILED_CLOSE });
      return;
    }
    this.finish();
  }

  async discard(): Promise<void> {
    this.stopAutosave();
    await this.chain;
    const id = this.state.draftId;
    if (id) await this.service.discard(id).catch(() => {});
    this.finish();
  }

  /** Stops the timers when the window goes away without closing (the view left). */
  dispose(): void {
    this.stopAutosave();
  }
}

// Autosave and the board's change events. Sends what is pending at most once per tick; a failure
// backs off (800 ms doubling to 30 s) and shows that the board is not saved; a refusal (403/404)
// stops sending and turns the board read-only, keeping the changes. Events of the current user are
// dropped only when they are echoes of this window's own batches (known by their seq).
import type { StoreApi } from "zustand/vanilla";
import type { BoardObject } from "../geometry/types";
import type { Batch, Partial1 } from "./batch";
import { canEdit, type BoardState } from "./board-store";

export const TICK_MS = 800;
export const MAX_BACKOFF_MS = 30_000;

export interface ChangedEvent {
  canvasId: string;
  actorId: string;
  created?: BoardObject[];
  updated?: Partial1[];
  deletedIds?: string[];
  seq?: number;
}
export type SaveStatus = { kind: "saved" } | { kind: "retrying" } | { kind: "refused"; message: string };
export interface SendError {
  status?: number;
  message?: string;
}

export interface SyncDeps {
  store: StoreApi<BoardState>;
  send(b: Batch): Promise<{ seq?: number } | undefined>;
  me: string;
  now?: () => number;
  onStatus?(s: SaveStatus): void;
}

export const backoffMs = (failures: number) => (failures <= 0 ? 0 : Math.min(MAX_BACKOFF_MS, TICK_MS * 2 ** (failures - 1)));
export const refused = (e: unknown) => {
  const st = (e as SendError | undefined)?.status;
  return st === 403 || st === 404;
};

export class BoardSync {
  private inFlight = false;
  private failures = 0;
  private nextAt = 0;
  private stopped = false;
  private ownSeqs = new Set<number>();
  /** Whether answers carry seq (null: none seen yet); without it, every event of the current user is taken as an echo. */
  private answersCarrySeq: boolean | null = null;
  private held: ChangedEvent[] = [];
  status: SaveStatus = { kind: "saved" };

  constructor(private d: SyncDeps) {}

  private now() {
    return (this.d.now ?? Date.now)();
  }

  private setStatus(s: SaveStatus) {
    this.status = s;
    this.d.onStatus?.(s);
  }

  get refusedForGood() {
    return this.stopped;
  }

  /** One autosave tick: sends everything pending as one batch. */
  async tick(): Promise<void> {
    const st = this.d.store.getState();
    if (this.stopped || this.inFlight || !canEdit(st.role) || this.now() < this.nextAt) return;
    const batch = st.flushPending();
    if (!batch) return;
    this.inFlight = true;
    try {
      const answer = await this.d.send(batch);
      this.failures = 0;
      this.nextAt = 0;
      if (typeof answer?.seq === "number") {
        this.answersCarrySeq = true;
        this.ownSeqs.add(answer.seq);
        this.d.store.getState().raiseSeq(answer.seq);
      } else this.answersCarrySeq = false;
      if (this.status.kind !== "saved") this.setStatus({ kind: "saved" });
    } catch (e) {
      console.error("whiteboard autosave failed", e);
      this.d.store.getState().restorePending(batch);
      if (refused(e)) {
        this.stopped = true;
        this.d.store.getState().set({ role: "viewer" });
        this.setStatus({ kind: "refused", message: (e as SendError).message ?? "You can no longer edit this whiteboard." });
      } else {
        this.failures++;
        this.nextAt = this.now() + backoffMs(this.failures);
        this.setStatus({ kind: "retrying" });
      }
    } finally {
      this.inFlight = false;
      const held = this.held;
      this.held = [];
      for (const ev of held) this.changed(ev);
    }
  }

  /** A `canvas.objects.changed` event of this board. */
  changed(ev: ChangedEvent): void {
    const st = this.d.store.getState();
    if (ev.canvasId !== st.canvasId) return;
    if (ev.actorId === this.d.me) {
      if (this.inFlight) {
        this.held.push(ev);
        return;
      }
      const echo = this.answersCarrySeq !== false && typeof ev.seq === "number" ? this.ownSeqs.has(ev.seq) : true;
      if (echo) {
        if (typeof ev.seq === "number") st.raiseSeq(ev.seq);
        return;
      }
    }
    st.applyRemote({ created: ev.created, updated: ev.updated, deletedIds: ev.deletedIds, seq: ev.seq });
  }
}

/**
 * The last changes of a board being left: sent in the background until they land or are refused,
 * even though the store has moved on to another board.
 */
export function sendUntilLanded(
  batch: Batch,
  send: (b: Batch) => Promise<unknown>,
  onRefused: (e: unknown) => void,
  wait: (ms: number) => Promise<void> = (ms) => new Promise((r) => setTimeout(r, ms)),
): Promise<void> {
  return (async () => {
    for (let failures = 0; ; failures++) {
      try {
        await send(batch);
        return;
      } catch (e) {
        console.error("whiteboard autosave failed", e);
        if (refused(e)) return onRefused(e);
        await wait(backoffMs(failures + 1));
      }
    }
  })();
}

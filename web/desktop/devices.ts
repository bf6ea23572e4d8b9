// Device lists shared by the camera and microphone clients.
import { invoke } from "@/native/ipc";
import { wordError } from "./app-core";

/** One capture device as the host lists it. */
export interface CaptureDeviceInfo {
  id: string;
  name: string;
  isDefault: boolean;
}

function indexOf(id: string): number {
  const n = Number(id);
  return Number.isFinite(n) && id.trim() !== "" ? n : 0;
}

/**
 * The index to select after a new listing: the device that kept the previously selected one's
 * name, else the same id when it is still listed, else the fallback device (the first, or for
 * microphones the default one). An empty list keeps the selection.
 */
export function chooseSelection(previous: CaptureDeviceInfo[], selected: number | null, next: CaptureDeviceInfo[], preferDefault: boolean): number | null {
  if (next.length === 0) return selected;
  if (selected !== null) {
    const before = previous.find((d) => d.id === String(selected));
    if (before) {
      const same = next.find((d) => d.name === before.name);
      if (same) return indexOf(same.id);
    }
    if (next.some((d) => d.id === String(selected))) return selected;
  }
  const fallback = (preferDefault && next.find((d) => d.isDefault)) || next[0];
  return indexOf(fallback.id);
}

/** Small subscribable state holder: listeners see every change, snapshots are immutable. */
export class Observable<S extends object> {
  private listeners = new Set<() => void>();
  constructor(protected state: S) {}
  snapshot = (): S => this.state;
  protected set(patch: Partial<S>) {
    this.state = { ...this.state, ...patch };
    this.listeners.forEach((fn) => fn());
  }
  protected addListener(fn: () => void) {
    this.listeners.add(fn);
  }
  protected removeListener(fn: () => void) {
    this.listeners.delete(fn);
  }
  protected get listenerCount() {
    return this.listeners.size;
  }
}

interface CaptureClientState {
  devices: CaptureDeviceInfo[];
  selectedIndex: number | null;
  enabled: boolean;
  error: string | null;
}

const STOP_GRACE_MS = 300;

/**
 * What the camera and microphone clients share: device listing and selection, and starting on the
 * first subscriber / stopping 300 ms after the last one leaves (a remount in between keeps it running).
 */
export abstract class CaptureClient<S extends CaptureClientState> extends Observable<S> {
  private pendingList: Promise<CaptureDeviceInfo[]> | null = null;
  private stopTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    initial: S,
    private readonly listing: { command: string; failure: string; preferDefault: boolean },
  ) {
    super(initial);
  }

  abstract start: (index: number) => Promise<void>;
  abstract stop: () => void;
  protected abstract capturing(): boolean;
  /** Runs when the first subscriber arrives, before the devices are listed. */
  protected onFirstSubscriber(): void {}

  private startSelectedIfWanted() {
    const s = this.state;
    if (this.listenerCount > 0 && s.enabled && s.selectedIndex !== null && !this.capturing()) void this.start(s.selectedIndex);
  }

  subscribe = (fn: () => void): (() => void) => {
    const first = this.listenerCount === 0;
    this.addListener(fn);
    if (first) {
      if (this.stopTimer) clearTimeout(this.stopTimer);
      this.stopTimer = null;
      this.onFirstSubscriber();
      void this.listDevices().then(() => this.startSelectedIfWanted());
    }
    return () => {
      this.removeListener(fn);
      if (this.listenerCount === 0) {
        if (this.stopTimer) clearTimeout(this.stopTimer);
        this.stopTimer = setTimeout(() => {
          this.stopTimer = null;
          if (this.listenerCount === 0) this.stop();
        }, STOP_GRACE_MS);
      }
    };
  };

  listDevices = (): Promise<CaptureDeviceInfo[]> => {
    if (this.pendingList) return this.pendingList;
    this.pendingList = (async () => {
      try {
        const devices = await invoke<CaptureDeviceInfo[]>(this.listing.command);
        const selectedIndex = chooseSelection(this.state.devices, this.state.selectedIndex, devices, this.listing.preferDefault);
        this.set({ devices, selectedIndex } as Partial<S>);
        return devices;
      } catch (e) {
        this.set({ error: wordError(e, this.listing.failure) } as Partial<S>);
        return [];
      } finally {
        this.pendingList = null;
      }
    })();
    return this.pendingList;
  };

  setSelectedIndex = (index: number) => {
    this.set({ selectedIndex: index, enabled: true } as Partial<S>);
    void this.start(index);
  };

  setEnabled = async (enabled: boolean) => {
    this.set({ enabled } as Partial<S>);
    if (!enabled) {
      this.stop();
      return;
    }
    if (this.state.selectedIndex !== null) {
      void this.start(this.state.selectedIndex);
      return;
    }
    await this.listDevices();
    this.startSelectedIfWanted();
  };
}

// Device lists shared by the camera and microphone clients.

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
export function chooseSelection(
  previous: CaptureDeviceInfo[],
  selected: number | null,
  next: CaptureDeviceInfo[],
  preferDefault: boolean,
): number | null {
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

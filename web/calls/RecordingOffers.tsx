// Recordings whose upload failed: kept with their file until an upload succeeds or the user
// discards it; meanwhile the file can be saved on this computer. Lives in the call layer so that a recording stopped by
// leaving the room is not lost with the room.
import { useSyncExternalStore } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { toast } from "@/store/toasts";
import type { ScreenRecorder } from "@/media/recorder";

export const SAVED = "Meeting recording saved";
export const NOT_SAVED = "Couldn't save the screen recording";

type Kept = Pick<ScreenRecorder, "upload" | "saveLocally" | "file">;
interface Offer {
  id: number;
  rec: Kept;
}

let offers: Offer[] = [];
let seq = 0;
const listeners = new Set<() => void>();
const set = (next: Offer[]) => {
  offers = next;
  listeners.forEach((fn) => fn());
};

/** Keeps a recorder whose upload failed for a retry or a local save. */
export function offerRecording(rec: Kept): void {
  if (offers.some((o) => o.rec === rec)) return;
  set([...offers, { id: ++seq, rec }]);
}
const drop = (id: number) => set(offers.filter((o) => o.id !== id));

export function RecordingOffers() {
  const list = useSyncExternalStore(
    (fn) => (listeners.add(fn), () => listeners.delete(fn)),
    () => offers,
  );
  const qc = useQueryClient();
  if (!list.length) return null;
  const retry = async (o: Offer) => {
    try {
      await o.rec.upload();
      drop(o.id);
      toast.success(SAVED);
      void qc.invalidateQueries({ queryKey: ["meeting-recordings"] });
    } catch {
      toast.error(NOT_SAVED);
    }
  };
  // A copy on this computer does not put the recording in the meeting's files: the offer stays.
  const save = (o: Offer) => void o.rec.saveLocally();
  return (
    <div className="fixed bottom-4 left-4 z-[70] flex flex-col gap-2">
      {list.map((o) => (
        <div
          key={o.id}
          role="alert"
          aria-label="Recording not saved"
          className="flex items-center gap-3 rounded-lg bg-neutral-800 px-4 py-2 text-sm text-white shadow-lg"
        >
          <span>
            {NOT_SAVED}
            {o.rec.file ? <span className="ml-1 text-white/60">({o.rec.file.name})</span> : null}
          </span>
          <button className="rounded bg-white/15 px-2 py-0.5" onClick={() => void retry(o)}>
            Retry
          </button>
          <button className="rounded bg-white/15 px-2 py-0.5" onClick={() => save(o)}>
            Save to computer
          </button>
          <button className="rounded px-2 py-0.5 text-white/70" onClick={() => drop(o.id)}>
            Discard
          </button>
        </div>
      ))}
    </div>
  );
}

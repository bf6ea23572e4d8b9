// The pinned bar above the list (one pinned message at a time) and the "Pin message" dialog.
import { useState } from "react";
import { useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { Pin } from "lucide-react";
import { Dialog } from "@/ui/dialog";
import { Button } from "@/ui/button";
import { errorToast } from "@/store/toasts";
import { getPinnedMessages, pinMessage, unpinMessage } from "../api";
import { decodeMentions } from "../markup/mentions";
import { messagesKey } from "../queries";
import type { Message } from "../types";
import { nextPinIndex, pinBody, PIN_DURATIONS } from "./pins";

export const pinnedKey = (channelId: string) => ["pinned", channelId] as const;

export function usePinned(channelId: string) {
  return useQuery({ queryKey: pinnedKey(channelId), queryFn: () => getPinnedMessages(channelId), staleTime: 30_000, retry: 2 });
}

function afterPinChange(qc: QueryClient, channelId: string) {
  void qc.invalidateQueries({ queryKey: pinnedKey(channelId) });
  void qc.invalidateQueries({ queryKey: messagesKey(channelId) });
}

/** Pinning a pinned message unpins it at once; an unpinned one asks for the time first. */
export function usePinAction(channelId: string) {
  const qc = useQueryClient();
  const [asking, setAsking] = useState<Message | null>(null);
  const onPin = (m: Message) => {
    if (m.pinnedAt) {
      void unpinMessage(m.id)
        .then(() => afterPinChange(qc, channelId))
        .catch((e) => errorToast(e));
    } else setAsking(m);
  };
  const dialog = (
    <PinDialog
      key={asking?.id ?? ""}
      message={asking}
      onClose={() => setAsking(null)}
      onPin={async (minutes, notify) => {
        const m = asking!;
        setAsking(null);
        try {
          await pinMessage(m.id, pinBody(minutes, notify));
          afterPinChange(qc, channelId);
        } catch (e) {
          errorToast(e);
        }
      }}
    />
  );
  return { onPin, dialog };
}

function PinDialog({ message, onClose, onPin }: { message: Message | null; onClose(): void; onPin(minutes: number, notify: boolean): void }) {
  const [minutes, setMinutes] = useState(0);
  const [notify, setNotify] = useState(true);
  return (
    <Dialog open={!!message} onOpenChange={(o) => !o && onClose()} title="Pin message">
      <div className="space-y-3 text-sm">
        <label className="block">
          <span className="mb-1 block text-xs font-medium">Time</span>
          <select
            aria-label="Time"
            value={minutes}
            onChange={(e) => setMinutes(Number(e.target.value))}
            className="h-9 w-full rounded-md border border-border bg-background px-2"
          >
            {PIN_DURATIONS.map((d) => (
              <option key={d.minutes} value={d.minutes}>
                {d.label}
              </option>
            ))}
          </select>
        </label>
        <label className="flex items-center gap-2">
          <input type="checkbox" checked={notify} onChange={(e) => setNotify(e.target.checked)} /> Notify participants
        </label>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button onClick={() => onPin(minutes, notify)}>Pin</Button>
        </div>
      </div>
    </Dialog>
  );
}

export function PinnedBar({ channelId, nameOf, onJump }: { channelId: string; nameOf(id: string): string | undefined; onJump(id: string): void }) {
  const pinned = usePinned(channelId).data ?? [];
  const [at, setAt] = useState(0);
  if (pinned.length === 0) return null;
  const shown = pinned[at % pinned.length]!;
  return (
    <div className="flex items-center gap-2 border-b border-border bg-surface px-4 py-1.5 text-xs" data-testid="pinned-bar">
      <Pin size={13} className="shrink-0 text-primary" />
      <button type="button" aria-label="Jump to pinned message" className="min-w-0 flex-1 truncate text-left" onClick={() => onJump(shown.id)}>
        {decodeMentions(shown.content, nameOf)}
      </button>
      {pinned.length > 1 && (
        <button
          type="button"
          aria-label="Show the next pinned message"
          className="shrink-0 text-text-muted hover:text-text"
          onClick={() => setAt((a) => nextPinIndex(a, pinned.length))}
        >
          {(at % pinned.length) + 1}/{pinned.length}
        </button>
      )}
    </div>
  );
}

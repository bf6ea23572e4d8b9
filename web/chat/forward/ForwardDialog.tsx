// "Forward messages to": every channel and conversation but the current one, filtered by label,
// several at once.
import { useMemo, useState } from "react";
import { Dialog } from "@/ui/dialog";
import { Button } from "@/ui/button";
import { useChannels, useMe, useUserDirectory } from "../queries";
import { conversationLabel } from "../rules";

export function ForwardDialog({
  open,
  currentId,
  busy,
  onClose,
  onForward,
}: {
  open: boolean;
  currentId: string;
  busy: boolean;
  onClose(): void;
  onForward(targets: string[]): void;
}) {
  const data = useChannels().data;
  const channels = useMemo(() => data ?? [], [data]);
  const me = useMe();
  const ids = useMemo(() => channels.filter((c) => c.type === "direct").flatMap((c) => c.members.map((m) => m.userId)), [channels]);
  const dir = useUserDirectory(ids);
  const [filter, setFilter] = useState("");
  const [picked, setPicked] = useState<string[]>([]);
  const all = channels
    .filter((c) => c.id !== currentId)
    .map((c) => ({ id: c.id, label: c.type === "direct" ? conversationLabel(c, me?.id ?? null, (id) => dir.name(id)) : "#" + c.name }));
  const shown = all.filter((t) => t.label.toLowerCase().includes(filter.trim().toLowerCase()));
  // Targets go in the order the list shows them.
  const ordered = all.filter((t) => picked.includes(t.id)).map((t) => t.id);
  return (
    <Dialog open={open} onOpenChange={(o) => !o && onClose()} title="Forward messages to">
      <div className="space-y-3 text-sm">
        <input
          aria-label="Search recipients"
          placeholder="Search recipients"
          value={filter}
          onChange={(e) => setFilter(e.target.value)}
          className="h-9 w-full rounded-md border border-border bg-background px-2"
        />
        <div className="text-xs font-medium">Select recipients</div>
        <ul className="max-h-56 overflow-y-auto rounded border border-border">
          {shown.length === 0 && <li className="px-2 py-1 text-xs text-text-muted">No recipients found.</li>}
          {shown.map((t) => (
            <li key={t.id}>
              <label className="flex items-center gap-2 px-2 py-1">
                <input
                  type="checkbox"
                  checked={picked.includes(t.id)}
                  onChange={() => setPicked((p) => (p.includes(t.id) ? p.filter((x) => x !== t.id) : [...p, t.id]))}
                />
                {t.label}
              </label>
            </li>
          ))}
        </ul>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={ordered.length === 0 || busy} onClick={() => onForward(ordered)}>
            Forward
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

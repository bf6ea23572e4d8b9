// Selection mode of the list: pick messages, then forward them target by target.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { toast } from "@/store/toasts";
import { forwardMessage } from "../api";
import { messagesKey } from "../queries";
import type { Message } from "../types";
import { ForwardDialog } from "./ForwardDialog";
import { FORWARD_FAILED, forwardedText, forwardPlan, isSelectable, runForward } from "./plan";

export function useForwarding(channelId: string, nameOf: (id: string) => string | undefined) {
  const qc = useQueryClient();
  const [selected, setSelected] = useState<Set<string> | null>(null);
  const [withSender, setWithSender] = useState(true);
  const [choosing, setChoosing] = useState(false);
  const [busy, setBusy] = useState(false);

  const start = (m: Message) => {
    setWithSender(true);
    setSelected(new Set([m.id]));
  };
  const toggle = (id: string) =>
    setSelected((s) => {
      const n = new Set(s);
      if (n.has(id)) n.delete(id);
      else n.add(id);
      return n;
    });
  const stop = () => {
    setSelected(null);
    setChoosing(false);
  };

  const bar = (listed: Message[]) => {
    if (!selected) return null;
    const selectable = listed.filter(isSelectable);
    const count = selectable.filter((m) => selected.has(m.id)).length;
    const forward = async (targets: string[]) => {
      setBusy(true);
      const plan = forwardPlan(listed, selected, targets, { channelId, withSender, nameOf });
      const out = await runForward(plan, forwardMessage);
      setBusy(false);
      for (const t of targets) void qc.invalidateQueries({ queryKey: messagesKey(t) });
      if (out.error) {
        console.error("Forwarding failed", out.error);
        toast.error(FORWARD_FAILED);
      } else toast.success(forwardedText(out.sent));
      stop();
    };
    return (
      <>
        <div className="flex flex-wrap items-center gap-3 border-b border-border bg-surface px-4 py-1.5 text-xs" data-testid="selection-bar">
          <span data-testid="selection-count">
            {count} /{selectable.length} messages selected
          </span>
          <button type="button" className="text-primary" onClick={() => setSelected(new Set(selectable.map((m) => m.id)))}>
            Select all
          </button>
          <button type="button" className="text-primary" onClick={() => setSelected(new Set())}>
            Select none
          </button>
          <label className="flex items-center gap-1">
            <input type="checkbox" checked={withSender} onChange={(e) => setWithSender(e.target.checked)} /> Include ‘Original sender’ info
          </label>
          <span className="flex-1" />
          <button
            type="button"
            className="rounded bg-primary px-2 py-0.5 text-on-primary disabled:opacity-50"
            disabled={count === 0}
            onClick={() => setChoosing(true)}
          >
            Forward to
          </button>
          <button type="button" onClick={stop}>
            Cancel
          </button>
        </div>
        <ForwardDialog open={choosing} currentId={channelId} busy={busy} onClose={() => setChoosing(false)} onForward={(t) => void forward(t)} />
      </>
    );
  };

  return { selected, start, toggle, bar };
}

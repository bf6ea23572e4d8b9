// The app's confirmation: a question with a confirm button and "Cancel". A native confirm would block
// the page (and the test driver dismisses it), so every area asks through this dialog instead.
import { useState, useSyncExternalStore, type ReactNode } from "react";
import { Button } from "./button";
import { Dialog } from "./dialog";
import { Input } from "./input";

export interface ConfirmOptions {
  title: string;
  /** The question's body; plain text keeps its line breaks. */
  text?: ReactNode;
  /** The confirm button's label, "Confirm" when none. */
  confirmLabel?: string;
  /** A destructive action's button is drawn in the danger colour. */
  destructive?: boolean;
}

/** The dialog as a component: closing it and Escape are "Cancel". */
export function ConfirmDialog({
  open,
  title,
  text,
  confirmLabel = "Confirm",
  destructive,
  busy,
  onConfirm,
  onCancel,
}: ConfirmOptions & { open: boolean; busy?: boolean; onConfirm(): void; onCancel(): void }) {
  return (
    <Dialog open={open} onOpenChange={(o) => !o && !busy && onCancel()} title={title}>
      {text != null && (
        <div className="whitespace-pre-line text-sm" data-testid="confirm-text">
          {text}
        </div>
      )}
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="ghost" onClick={onCancel} disabled={busy}>
          Cancel
        </Button>
        <Button autoFocus onClick={onConfirm} disabled={busy} className={destructive ? "bg-red-600 text-white" : ""}>
          {confirmLabel}
        </Button>
      </div>
    </Dialog>
  );
}

type Pending = ConfirmOptions & { noteLabel?: string; answer(ok: boolean, note?: string): void };

let queue: Pending[] = [];
const listeners = new Set<() => void>();
const set = (next: Pending[]) => {
  queue = next;
  listeners.forEach((fn) => fn());
};

/** Asks and resolves true on confirm, false on "Cancel", Escape or closing. Questions queue one at a time. */
export function askConfirm(options: ConfirmOptions): Promise<boolean> {
  return new Promise((resolve) => set([...queue, { ...options, answer: resolve }]));
}

/**
 * Asks for a short note (e.g. "Rejection note (optional)"): the text typed, "" when left empty, or
 * null when dismissed — a dismissed prompt means the action does not go ahead.
 */
export function askNote(options: ConfirmOptions & { label: string }): Promise<string | null> {
  return new Promise((resolve) => set([...queue, { ...options, noteLabel: options.label, answer: (ok, note) => resolve(ok ? (note ?? "") : null) }]));
}

function NoteDialog({ current, onClose }: { current: Pending; onClose(ok: boolean, note?: string): void }) {
  const [note, setNote] = useState("");
  return (
    <Dialog open onOpenChange={(o) => !o && onClose(false)} title={current.title}>
      {current.text != null && <div className="whitespace-pre-line text-sm">{current.text}</div>}
      <form
        className="mt-3 flex flex-col gap-1"
        onSubmit={(e) => {
          e.preventDefault();
          onClose(true, note);
        }}
      >
        <label className="text-sm font-medium" htmlFor="confirm-note">
          {current.noteLabel}
        </label>
        <Input id="confirm-note" autoFocus value={note} onChange={(e) => setNote(e.target.value)} />
        <div className="mt-4 flex justify-end gap-2">
          <Button type="button" variant="ghost" onClick={() => onClose(false)}>
            Cancel
          </Button>
          <Button type="submit" className={current.destructive ? "bg-red-600 text-white" : ""}>
            {current.confirmLabel ?? "Confirm"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

/** Mounted once by the layout: shows the oldest pending question. */
export function ConfirmHost() {
  const current = useSyncExternalStore(
    (fn) => (listeners.add(fn), () => listeners.delete(fn)),
    () => queue[0],
  );
  if (!current) return null;
  const close = (ok: boolean, note?: string) => {
    set(queue.slice(1));
    current.answer(ok, note);
  };
  if (current.noteLabel !== undefined) return <NoteDialog current={current} onClose={close} />;
  return <ConfirmDialog open {...current} onConfirm={() => close(true)} onCancel={() => close(false)} />;
}

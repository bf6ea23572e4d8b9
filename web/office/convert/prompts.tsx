// The conversions' own dialogs: confirmations (a native confirm would block the page) and the
// compatibility report. Conversions ask through these functions; the document view shows them.
import { useSyncExternalStore } from "react";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { issueLine, type Issue } from "./shared";

type Prompt = { kind: "confirm"; text: string; answer(ok: boolean): void } | { kind: "report"; title: string; issues: Issue[] };

let queue: Prompt[] = [];
const listeners = new Set<() => void>();
const set = (next: Prompt[]) => {
  queue = next;
  listeners.forEach((fn) => fn());
};

/** Asks a question with OK and Cancel; closing the dialog is Cancel. */
export function askConfirm(text: string): Promise<boolean> {
  return new Promise((resolve) => set([...queue, { kind: "confirm", text, answer: resolve }]));
}

export function showReport(title: string, issues: Issue[]): void {
  set([...queue, { kind: "report", title, issues }]);
}

export const REPORT_LEAD = "These features couldn't be fully preserved:";

export function ConvertPrompts() {
  const current = useSyncExternalStore(
    (fn) => (listeners.add(fn), () => listeners.delete(fn)),
    () => queue[0],
  );
  if (!current) return null;
  const close = (ok: boolean) => {
    set(queue.slice(1));
    if (current.kind === "confirm") current.answer(ok);
  };
  if (current.kind === "confirm") {
    return (
      <Dialog open onOpenChange={(o) => !o && close(false)} title="Confirm">
        <p className="whitespace-pre-line text-sm" data-testid="convert-confirm">
          {current.text}
        </p>
        <div className="mt-4 flex justify-end gap-2">
          <Button variant="ghost" onClick={() => close(false)}>
            Cancel
          </Button>
          <Button autoFocus onClick={() => close(true)}>
            OK
          </Button>
        </div>
      </Dialog>
    );
  }
  return (
    <Dialog open onOpenChange={(o) => !o && close(false)} title={current.title}>
      <p className="text-sm">{REPORT_LEAD}</p>
      <ul className="mt-2 max-h-72 list-disc overflow-auto pl-5 text-sm" aria-label="Issues">
        {current.issues.map((i, n) => (
          <li key={n}>{issueLine(i)}</li>
        ))}
      </ul>
      <div className="mt-4 flex justify-end">
        <Button onClick={() => close(false)}>Close</Button>
      </div>
    </Dialog>
  );
}

// The draft editor shared by "Generate Message" and the approval queue's "Edit", and the dev dialog
// that injects a reply for a sent message.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { send } from "./api";
import { approveAndSend } from "./campaign";
import { Label } from "./common";
import { useRefreshAll } from "./outreach-api";

export interface Draft {
  id: string;
  subject: string;
  body: string;
}

export const TEXTAREA = "min-h-40 w-full rounded-md border border-border bg-background p-2 text-sm text-text";

const messagePath = (id: string) => `/outreach/messages/${encodeURIComponent(id)}`;
export const approveMessage = (id: string) => send("POST", `${messagePath(id)}/approve`);
export const sendMessage = (id: string) => send("POST", `${messagePath(id)}/send`);

export function MessageEditor({ draft, title, onClose }: { draft: Draft; title: string; onClose: () => void }) {
  const [subject, setSubject] = useState(draft.subject);
  const [body, setBody] = useState(draft.body);
  const [busy, setBusy] = useState(false);
  const refreshAll = useRefreshAll();
  const qc = useQueryClient();
  const save = () => send("PATCH", messagePath(draft.id), { subject, body });
  const run = async (work: () => Promise<unknown>, done: string, everything: boolean) => {
    setBusy(true);
    try {
      await work();
      toast.success(done);
      onClose();
    } catch (e) {
      errorToast(e);
    } finally {
      setBusy(false);
      // A saved edit changes only the message; approving or sending moves figures everywhere.
      void (everything ? refreshAll() : Promise.all(["messages", "campaign-messages", "company"].map((k) => qc.invalidateQueries({ queryKey: [k] }))));
    }
  };
  return (
    <Dialog open onOpenChange={(o) => !o && !busy && onClose()} title={title} className="w-[min(92vw,44rem)]">
      <div className="flex flex-col gap-3">
        <label className="flex flex-col gap-1">
          <Label>Subject</Label>
          <Input aria-label="Subject" value={subject} onChange={(e) => setSubject(e.target.value)} />
        </label>
        <label className="flex flex-col gap-1">
          <Label>Body</Label>
          <textarea aria-label="Body" className={TEXTAREA} value={body} onChange={(e) => setBody(e.target.value)} />
        </label>
        <div className="flex flex-wrap justify-end gap-2">
          <Button variant="ghost" disabled={busy} onClick={onClose}>
            Cancel
          </Button>
          <Button variant="secondary" disabled={busy} onClick={() => void run(save, "Saved", false)}>
            Save edits
          </Button>
          <Button variant="secondary" disabled={busy} onClick={() => void run(() => save().then(() => approveMessage(draft.id)), "Approved", true)}>
            Approve
          </Button>
          <Button
            disabled={busy}
            onClick={() =>
              void run(() => approveAndSend({ save, approve: () => approveMessage(draft.id), send: () => sendMessage(draft.id) }), "Queued to send", true)
            }
          >
            Approve &amp; Send
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

const QUICK = ["Please remove me from your list.", "Not right now — check back next quarter.", "Tell me more about pricing."];

export function SimulateReply({ messageId, onClose }: { messageId: string; onClose: () => void }) {
  const [body, setBody] = useState("I'd like to see a demo next week.");
  const [busy, setBusy] = useState(false);
  const refreshAll = useRefreshAll();
  const inject = async () => {
    setBusy(true);
    try {
      await send("POST", "/outreach/simulate-reply", { messageId, body });
      toast.success("Simulated reply injected — classification queued");
      onClose();
      void refreshAll();
    } catch (e) {
      errorToast(e);
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog open onOpenChange={(o) => !o && !busy && onClose()} title="Simulate inbound reply (dev)">
      <div className="flex flex-col gap-3">
        <textarea aria-label="Reply body" className={TEXTAREA} value={body} onChange={(e) => setBody(e.target.value)} />
        <div className="flex flex-wrap gap-2">
          {QUICK.map((q) => (
            <Button key={q} size="sm" variant="secondary" onClick={() => setBody(q)}>
              {q}
            </Button>
          ))}
        </div>
        <div className="flex justify-end gap-2">
          <Button variant="ghost" disabled={busy} onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={busy || !body.trim()} onClick={() => void inject()}>
            Inject reply
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

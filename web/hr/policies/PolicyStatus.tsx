// A policy's next status and the change itself: publishing without a signature due date asks for one
// in the publish dialog first.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { useOrg } from "../kit/time-api";
import { refreshPolicies, updatePolicyStatus } from "./api";
import { AUDIENCE_LABEL, type Policy, type PolicyStatus } from "./rules";

const SELECT = "h-9 rounded-md border border-border bg-background px-2 text-sm";

export const NEXT_STATUS: Partial<Record<PolicyStatus, { to: PolicyStatus; label: string }>> = {
  draft: { to: "review", label: "Submit for review" },
  review: { to: "published", label: "Publish" },
  published: { to: "archived", label: "Archive" },
};

/** Sends a status change; publishing without a due date asks for one first. */
export function usePolicyStatus() {
  const org = useOrg();
  const qc = useQueryClient();
  const [publishing, setPublishing] = useState<Policy | null>(null);
  const change = async (p: Policy, to: PolicyStatus, due?: string) => {
    if (to === "published" && !p.signatureDueDate && !due) return setPublishing(p);
    try {
      await updatePolicyStatus(p.id, to, due ?? p.signatureDueDate);
      if (to === "published") toast.success("Policy published.");
      setPublishing(null);
      void refreshPolicies(qc, org);
    } catch (e) {
      toast.error(errorMessage(e, "Couldn't change the policy's status."));
    }
  };
  const dialog = publishing ? (
    <PublishDialog policy={publishing} onClose={() => setPublishing(null)} onPublish={(due) => void change(publishing, "published", due)} />
  ) : null;
  return { change, dialog };
}

function PublishDialog({ policy, onClose, onPublish }: { policy: Policy; onClose(): void; onPublish(due: string): void }) {
  const [due, setDue] = useState("");
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title={`Publish “${policy.title}”`}
      description={`Publishing assigns the policy to ${AUDIENCE_LABEL[policy.audience].toLowerCase()} and starts the signature deadline.`}
    >
      <label className="block space-y-1 text-sm">
        <span>Signature Due Date *</span>
        <input type="date" aria-label="Signature Due Date" className={`${SELECT} w-full`} value={due} onChange={(e) => setDue(e.target.value)} />
      </label>
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!due} onClick={() => onPublish(due)}>
          Publish
        </Button>
      </div>
    </Dialog>
  );
}

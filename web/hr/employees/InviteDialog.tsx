// Inviting an employee to sign in: the login is made (or re-enabled) under the chosen role (the
// organisation's default one unless picked) and the temporary password mailed by the service.
import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { inviteEmployee, refreshAfter } from "../kit/api";
import { fullName } from "../kit/records";
import { RoleChoice } from "../kit/ui";
import type { Employee } from "../kit/types";

export function InviteDialog({ employee, onClose }: { employee: Employee; onClose: () => void }) {
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const [email, setEmail] = useState(employee.workEmail || employee.personalEmail || "");
  const [roleId, setRoleId] = useState("");
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  async function send() {
    setSending(true);
    setError(null);
    try {
      const to = email.trim();
      await inviteEmployee(employee.id, { ...(to ? { email: to } : {}), ...(roleId ? { roleId } : {}) });
      await refreshAfter(qc, "invite", org);
      toast.success(`Invitation sent to ${to}`);
      onClose();
    } catch (e) {
      setError(errorMessage(e, "Couldn't send the invite."));
    } finally {
      setSending(false);
    }
  }
  return (
    <Dialog
      open
      title={`Invite ${fullName(employee) || "employee"}`}
      description="Creates their login account and emails them the sign-in email and a temporary password (cc'd to their personal email when one is on file). They must set a new password on first sign-in."
      onOpenChange={(o) => (o ? null : onClose())}
    >
      <form
        className="space-y-3"
        onSubmit={(e) => {
          e.preventDefault();
          void send();
        }}
      >
        <Field label="Email" type="email" value={email} placeholder="name@company.com" onChange={(e) => setEmail(e.target.value)} />
        <RoleChoice value={roleId} onChange={setRoleId} disabled={sending} />
        {error ? (
          <p role="alert" className="text-sm text-red-600">
            {error}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button type="button" variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={sending}>
            {sending ? "Sending…" : "Send invite"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

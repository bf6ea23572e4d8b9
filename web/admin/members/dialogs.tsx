// The directory's dialogs: assign an asset, change a role, and invite a member or a guest.
import { useMemo, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { friendlyAuthMessage } from "@/api/errors";
import { orgKey } from "@/api/query";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { adminApi } from "../api";
import { assetsApi, filled } from "../assets/api";
import { useAction } from "../hooks";
import { FormError } from "../ui";
import { membersApi, type FullRole } from "./api";
import { employeeChoices, freeAssets, inviteRoles, roleChoices, roleText, type DirectoryRow, type InviteMode } from "./directory";

const SELECT = "h-9 rounded-md border border-border bg-background px-2 text-sm";

function Footer({ busy, label, disabled, onCancel }: { busy: boolean; label: string; disabled?: boolean; onCancel(): void }) {
  return (
    <div className="flex justify-end gap-2">
      <Button type="button" variant="ghost" onClick={onCancel}>
        Cancel
      </Button>
      <Button type="submit" disabled={busy || disabled}>
        {label}
      </Button>
    </div>
  );
}

export function AssignAssetDialog({ row, onClose }: { row: DirectoryRow; onClose(): void }) {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const free = useQuery({ queryKey: ["assets", orgKey(org), "available"], queryFn: () => assetsApi.list(org, "available") });
  const [assetId, setAssetId] = useState("");
  const [notes, setNotes] = useState("");
  const save = useAction(() => assetsApi.assign(org, assetId, filled({ userId: row.membership!.userId, notes: notes.trim() })), "Couldn't assign the member.", [
    "assets",
  ]);
  const options = useMemo(() => freeAssets(free.data ?? []), [free.data]);
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Assign asset" description={`Assign an available asset to ${row.name}.`}>
      <form
        className="flex flex-col gap-3"
        onSubmit={async (e) => {
          e.preventDefault();
          if (await save.run()) onClose();
        }}
      >
        {free.isPending ? (
          <p className="text-sm text-text-muted">Loading assets…</p>
        ) : !options.length ? (
          <p className="text-sm text-text-muted">No available assets</p>
        ) : (
          <select aria-label="Asset" className={SELECT} value={assetId} onChange={(e) => setAssetId(e.target.value)}>
            <option value="">Select an asset</option>
            {options.map((a) => (
              <option key={a.id} value={a.id}>
                {a.label}
              </option>
            ))}
          </select>
        )}
        <label className="flex flex-col gap-1 text-sm font-medium">
          Notes
          <textarea className="min-h-16 rounded-md border border-border bg-background p-2 text-sm" value={notes} onChange={(e) => setNotes(e.target.value)} />
        </label>
        <FormError text={save.error} />
        <Footer busy={save.busy} label="Assign" disabled={!assetId} onCancel={onClose} />
      </form>
    </Dialog>
  );
}

export function ChangeRoleDialog({ row, onClose }: { row: DirectoryRow; onClose(): void }) {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const roles = useQuery({ queryKey: ["roles", org], queryFn: () => adminApi.roles(org), staleTime: 60_000 });
  const [roleId, setRoleId] = useState(row.roleId ?? "");
  const save = useAction(() => adminApi.changeRole(org, row.membership!.id, roleId), "Couldn't update the role.", ["members"]);
  const choices = roleChoices(roles.data ?? [], row.roleId);
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Change role" description={`Update ${row.name}'s organisation role.`}>
      <form
        className="flex flex-col gap-3"
        onSubmit={async (e) => {
          e.preventDefault();
          if (await save.run()) onClose();
        }}
      >
        <select aria-label="Role" className={SELECT} value={roleId} onChange={(e) => setRoleId(e.target.value)}>
          {choices.map((r) => (
            <option key={r.id} value={r.id}>
              {roleText(r.name)}
            </option>
          ))}
        </select>
        <FormError text={save.error} />
        <Footer busy={save.busy} label="Save role" disabled={!roleId || roleId === row.roleId} onCancel={onClose} />
      </form>
    </Dialog>
  );
}

export function InviteDialog({ mode, roles, orgName, onClose }: { mode: InviteMode; roles: readonly FullRole[]; orgName: string; onClose(): void }) {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const employees = useQuery({ queryKey: ["hr-employees", orgKey(org)], queryFn: membersApi.employees, enabled: mode === "member", retry: false });
  const people = useMemo(() => employeeChoices(employees.data ?? []), [employees.data]);
  const [pick, setPick] = useState("");
  const [email, setEmail] = useState("");
  const [firstName, setFirstName] = useState("");
  const [lastName, setLastName] = useState("");
  const [roleId, setRoleId] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const member = mode === "member";
  const choose = (id: string) => {
    setPick(id);
    const p = people.find((x) => x.id === id);
    if (p) {
      setEmail(p.email);
      setFirstName(p.firstName);
      setLastName(p.lastName);
    }
  };
  const send = async () => {
    setBusy(true);
    setError(null);
    try {
      const to = email.trim();
      if (member) await adminApi.invite(org, filled({ email: to, roleId, firstName: firstName.trim(), lastName: lastName.trim() }));
      else await membersApi.inviteExternal(org, { email: to, roleId });
      toast.success(`Invitation sent to ${to}`);
      onClose();
    } catch (e) {
      setError(friendlyAuthMessage(e, "Couldn't update the member.") || "Couldn't update the member.");
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title={member ? "Invite member" : "Invite external collaborator"}
      description={member ? `Send an invitation to join ${orgName}.` : `Invite a client or guest to ${orgName} with limited external access.`}
    >
      <form
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          void send();
        }}
      >
        {member ? (
          <>
            <select aria-label="Employee" className={SELECT} value={pick} onChange={(e) => choose(e.target.value)}>
              <option value="">Select an employee…</option>
              {people.map((p) => (
                <option key={p.id} value={p.id}>
                  {p.label}
                </option>
              ))}
            </select>
            <p className="text-xs text-text-muted">Pick an employee above, or enter an email for someone who isn't on the employee list yet.</p>
          </>
        ) : null}
        <Field
          label="Email"
          type="email"
          value={email}
          onChange={(e) => {
            setEmail(e.target.value);
            setPick("");
          }}
        />
        {member ? (
          <div className="grid grid-cols-2 gap-3">
            <Field label="First name" value={firstName} onChange={(e) => setFirstName(e.target.value)} />
            <Field label="Last name" value={lastName} onChange={(e) => setLastName(e.target.value)} />
          </div>
        ) : null}
        <select aria-label="Role" className={SELECT} value={roleId} onChange={(e) => setRoleId(e.target.value)}>
          <option value="">Select a role</option>
          {inviteRoles(roles, mode).map((r) => (
            <option key={r.id} value={r.id}>
              {roleText(r.name)}
            </option>
          ))}
        </select>
        <FormError text={error} />
        <Footer busy={busy} label={busy ? "Sending…" : "Send invitation"} disabled={!email.trim() || !roleId} onCancel={onClose} />
      </form>
    </Dialog>
  );
}

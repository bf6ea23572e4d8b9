// People: the members card (role, two-factor reset, sign-in address, removal), the invitation with
// account creation, and links into the HR records and the member directory.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { KeyRound, Mail, UserMinus, UserPlus } from "lucide-react";
import { getMembers, type Member } from "@/api/members";
import { ADMIN_MANAGED_ROLE_CATEGORIES } from "@/api/permissions";
import { queryKeys } from "@/api/query";
import { displayName } from "@/api/users";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { useMemberContext } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { formatDate } from "@/ui/dates";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { adminApi, type Role } from "./api";
import { DataTable, type Column } from "./DataTable";
import { useAction } from "./hooks";
import { useRoles } from "./Organisation";
import { blanks, validSignInEmail } from "./rules";
import { AdminCard, FormError, LinkCard } from "./ui";

const INVITE_CATEGORIES = ["administrative", "managerial", "member", "external", "guest"];
const managed = (r: Role) => (ADMIN_MANAGED_ROLE_CATEGORIES as readonly string[]).includes(r.roleCategory);
const nameOf = (m: Member) => displayName(m.user ?? null);
const memberText = (m: Member) => `${nameOf(m)} ${m.user?.email ?? ""} ${m.role?.name ?? ""}`;

export function PeopleSection() {
  const ctx = useMemberContext();
  const go = useMainStore((s) => s.setActiveView);
  return (
    <>
      {ctx?.can("admin.user.manage") ? <MembersCard /> : null}
      {ctx?.can("hrms.employee.view") ? (
        <div className="grid gap-3 md:grid-cols-3">
          <LinkCard title="Employee directory" description="HR records of every employee." onOpen={() => go("hrms", { hrmsTab: "employees" })} />
          <LinkCard title="Departments" description="Departments and their heads." onOpen={() => go("hrms", { hrmsTab: "departments" })} />
          <LinkCard title="Org chart" description="Who reports to whom." onOpen={() => go("hrms", { hrmsTab: "org-chart" })} />
        </div>
      ) : null}
      <LinkCard title="Member directory" description="Everyone in this organisation, with their profiles." onOpen={() => go("members")} />
    </>
  );
}

function MembersCard() {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const list = useQuery({ queryKey: queryKeys.members(org), queryFn: () => getMembers(org), staleTime: 60_000 });
  const roles = useRoles(org);
  const [inviting, setInviting] = useState(false);
  const [changing, setChanging] = useState<Member | null>(null);
  const role = useAction((m: Member, roleId: string) => adminApi.changeRole(org, m.id, roleId), "Couldn't change the role.", ["members", "roles"]);
  const remove = useAction((m: Member) => adminApi.removeMember(org, m.id), "Couldn't remove the member.", ["members"]);
  const reset = useAction((m: Member) => adminApi.resetMfa(org, m.userId), "Couldn't reset two-factor authentication.", ["members"]);

  const resetAfterConfirm = async (m: Member) => {
    const ok = await askConfirm({
      title: "Reset two-factor authentication",
      text: `Reset two-factor authentication for ${nameOf(m)}? Confirm the member's identity out-of-band first. Their sessions will be revoked and they must re-enrol at next sign-in.`,
      confirmLabel: "Reset",
      destructive: true,
    });
    if (ok && (await reset.run(m))) toast.success(`Two-factor authentication reset for ${nameOf(m)}`);
  };

  const columns: Column<Member>[] = [
    {
      id: "member",
      header: "Member",
      value: nameOf,
      cell: (m) => <span className="font-medium">{nameOf(m)}</span>,
    },
    { id: "email", header: "Email", value: (m) => m.user?.email ?? "", cell: (m) => m.user?.email ?? "" },
    {
      id: "role",
      header: "Role",
      value: (m) => blanks(m.role?.name ?? ""),
      cell: (m) => {
        const options = (roles.data ?? []).filter((r) => managed(r) || r.id === m.role?.id);
        if (m.role && !options.some((r) => r.id === m.role!.id)) options.unshift({ id: m.role.id, name: m.role.name, roleCategory: m.role.roleCategory });
        return (
          <select
            aria-label={`Role of ${nameOf(m)}`}
            className="h-8 rounded-md border border-border bg-background px-2 text-sm"
            value={m.role?.id ?? ""}
            disabled={role.busy}
            onChange={(e) => void role.run(m, e.target.value)}
          >
            {options.map((r) => (
              <option key={r.id} value={r.id}>
                {blanks(r.name)}
              </option>
            ))}
          </select>
        );
      },
    },
    { id: "joined", header: "Joined", value: (m) => m.createdAt, cell: (m) => formatDate(m.createdAt) },
    {
      id: "actions",
      header: "",
      plain: true,
      cell: (m) => (
        <span className="flex justify-end gap-1">
          <Button
            size="icon"
            variant="ghost"
            aria-label="Reset two-factor authentication (after verifying the member's identity)"
            title="Reset two-factor authentication (after verifying the member's identity)"
            onClick={() => void resetAfterConfirm(m)}
          >
            <KeyRound size={16} />
          </Button>
          <Button
            size="icon"
            variant="ghost"
            aria-label="Change sign-in email (reissues credentials to the new address)"
            title="Change sign-in email (reissues credentials to the new address)"
            onClick={() => setChanging(m)}
          >
            <Mail size={16} />
          </Button>
          <Button size="icon" variant="ghost" aria-label="Remove member" title="Remove member" disabled={remove.busy} onClick={() => void remove.run(m)}>
            <UserMinus size={16} />
          </Button>
        </span>
      ),
    },
  ];
  return (
    <AdminCard
      title="Members"
      testId="members-card"
      action={
        <Button size="sm" onClick={() => setInviting(true)}>
          <UserPlus size={14} /> Invite
        </Button>
      }
    >
      <DataTable
        name="members"
        columns={columns}
        rows={list.data}
        rowKey={(m) => m.id}
        failed={list.isError}
        onRetry={() => void list.refetch()}
        searchText={memberText}
        searchPlaceholder="Search members"
        emptyTitle="No members"
      />
      <FormError text={role.error ?? remove.error ?? reset.error} />
      {inviting ? <InviteDialog org={org} roles={roles.data ?? []} onClose={() => setInviting(false)} /> : null}
      {changing ? <ChangeEmailDialog org={org} member={changing} onClose={() => setChanging(null)} /> : null}
    </AdminCard>
  );
}

function InviteDialog({ org, roles, onClose }: { org: string; roles: Role[]; onClose(): void }) {
  const [email, setEmail] = useState("");
  const [firstName, setFirst] = useState("");
  const [lastName, setLast] = useState("");
  const [roleId, setRole] = useState("");
  const invite = useAction(
    () =>
      adminApi.invite(org, {
        email: email.trim(),
        roleId,
        ...(firstName.trim() ? { firstName: firstName.trim() } : {}),
        ...(lastName.trim() ? { lastName: lastName.trim() } : {}),
      }),
    "Couldn't send the invite — please try again.",
    ["members", "invitations"],
  );
  const choices = roles.filter((r) => INVITE_CATEGORIES.includes(r.roleCategory));
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title="Invite member"
      description="The member gets an account and is emailed their login and a temporary password. They must set a new password on first sign-in."
    >
      <form
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          void invite.run().then((ok) => {
            if (!ok) return;
            toast.success(`Invitation sent to ${email.trim()}`);
            onClose();
          });
        }}
      >
        <Field label="Email" type="email" value={email} onChange={(e) => setEmail(e.target.value)} autoFocus />
        <div className="grid grid-cols-2 gap-3">
          <Field label="First name" note="(optional)" value={firstName} onChange={(e) => setFirst(e.target.value)} />
          <Field label="Last name" note="(optional)" value={lastName} onChange={(e) => setLast(e.target.value)} />
        </div>
        <label className="flex flex-col gap-1 text-sm font-medium">
          Role
          <select className="h-9 rounded-md border border-border bg-background px-2 font-normal" value={roleId} onChange={(e) => setRole(e.target.value)}>
            <option value="">Select a role…</option>
            {choices.map((r) => (
              <option key={r.id} value={r.id}>
                {blanks(r.name)}
              </option>
            ))}
          </select>
        </label>
        <p className="text-xs text-text-muted">
          Employee and candidate access is granted through the HR onboarding and recruitment workflows, not through member invitation.
        </p>
        <FormError text={invite.error} />
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={!email.trim() || !roleId || invite.busy}>
            Send invite
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

function ChangeEmailDialog({ org, member, onClose }: { org: string; member: Member; onClose(): void }) {
  const [email, setEmail] = useState("");
  const change = useAction(() => adminApi.changeEmail(org, member.userId, email.trim()), "Couldn't change the sign-in email.", ["members"]);
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Change sign-in email" description={`${nameOf(member)} · ${member.user?.email ?? ""}`}>
      <form
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          void change.run().then((ok) => {
            if (!ok) return;
            toast.success(`New sign-in credentials were emailed to ${email.trim()}`);
            onClose();
          });
        }}
      >
        <Field label="New sign-in email" type="email" value={email} onChange={(e) => setEmail(e.target.value)} autoFocus />
        <p className="text-xs text-text-muted">
          This revokes all of the member&apos;s sessions, resets their MFA, and emails temporary credentials to the new address. The sign-in email belongs to
          the member&apos;s account, so the change applies across every organisation they belong to — not just this one. They must re-enrol MFA and set a new
          password on next sign-in.
        </p>
        <FormError text={change.error} />
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={!validSignInEmail(email) || change.busy}>
            Change sign-in email
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

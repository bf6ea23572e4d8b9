// Organisation: name, slug and the platform mark; workspaces, invitations and clients.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Plus } from "lucide-react";
import { getOrganisations } from "@/api/orgs";
import { queryKeys } from "@/api/query";
import { useMainStore } from "@/store/main";
import { useMemberContext } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { formatDate } from "@/ui/dates";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { Badge } from "@/ui/misc";
import { adminApi, type AdminOrganisation, type AdminWorkspace, type Client, type Invitation, type Role } from "./api";
import { DataTable, type Column } from "./DataTable";
import { useAction } from "./hooks";
import { blanks } from "./rules";
import { AdminCard, FormError, PlaceholderCard } from "./ui";

export function useCurrentOrganisation(): AdminOrganisation | undefined {
  const org = useMainStore((s) => s.organisationId);
  const orgs = useQuery({ queryKey: queryKeys.organisations, queryFn: getOrganisations, staleTime: 60_000 });
  return (orgs.data as AdminOrganisation[] | undefined)?.find((o) => o.id === org);
}

export const useRoles = (org: string) => useQuery({ queryKey: ["roles", org], queryFn: () => adminApi.roles(org), staleTime: 60_000 });

export function OrganisationSection() {
  const current = useCurrentOrganisation();
  return (
    <>
      <AdminCard
        title={current?.name ?? "—"}
        description={current?.slug}
        badge={current?.isPlatform || current?.isPlatformOrganisation ? <Badge variant="secondary">Platform</Badge> : undefined}
        testId="organisation-card"
      />
      <Workspaces />
      <Invitations />
      <Clients />
      <PlaceholderCard title="Locations, designations & branding" />
    </>
  );
}

const workspaceText = (w: AdminWorkspace) => w.name;
const WORKSPACE_COLUMNS: Column<AdminWorkspace>[] = [
  { id: "name", header: "Name", cell: (w) => w.name, value: (w) => w.name },
  { id: "created", header: "Created", cell: (w) => (w.createdAt ? formatDate(w.createdAt) : ""), value: (w) => w.createdAt ?? "" },
];

function Workspaces() {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const ctx = useMemberContext();
  const list = useQuery({ queryKey: queryKeys.workspaces(org), queryFn: () => adminApi.workspaces(org), staleTime: 60_000 });
  const [open, setOpen] = useState(false);
  const [name, setName] = useState("");
  const create = useAction((n: string) => adminApi.createWorkspace(org, n), "Couldn't create the workspace.", ["workspaces"]);
  const allowed = (ctx?.can("admin.organization.settings") || ctx?.can("collaboration.workspace.manage")) ?? false;
  return (
    <AdminCard
      title="Workspaces"
      action={
        allowed ? (
          <Button size="sm" onClick={() => (setName(""), create.setError(null), setOpen(true))}>
            <Plus size={14} /> New workspace
          </Button>
        ) : undefined
      }
    >
      <DataTable
        name="workspaces"
        columns={WORKSPACE_COLUMNS}
        rows={list.data}
        rowKey={(w) => w.id}
        failed={list.isError}
        onRetry={() => void list.refetch()}
        searchText={workspaceText}
        emptyTitle="No workspaces"
        emptyHint="Create a workspace to group channels and projects."
      />
      <Dialog open={open} onOpenChange={setOpen} title="Create workspace">
        <form
          className="flex flex-col gap-3"
          onSubmit={(e) => {
            e.preventDefault();
            void create.run(name.trim()).then((ok) => ok && setOpen(false));
          }}
        >
          <Field label="Name" value={name} onChange={(e) => setName(e.target.value)} autoFocus />
          <FormError text={create.error} />
          <div className="flex justify-end gap-2">
            <Button variant="ghost" onClick={() => setOpen(false)}>
              Cancel
            </Button>
            <Button type="submit" disabled={!name.trim() || create.busy}>
              Create workspace
            </Button>
          </div>
        </form>
      </Dialog>
    </AdminCard>
  );
}

const invitationText = (i: Invitation) => `${i.email ?? ""} ${i.status}`;

function Invitations() {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const list = useQuery({ queryKey: ["invitations", org], queryFn: () => adminApi.invitations(org) });
  const roles = useRoles(org);
  const resend = useAction((id: string) => adminApi.resendInvitation(org, id), "Couldn't resend the invitation.", ["invitations"]);
  const revoke = useAction((id: string) => adminApi.revokeInvitation(org, id), "Couldn't revoke the invitation.", ["invitations"]);
  const roleName = (id: string | null) => blanks((roles.data ?? []).find((r: Role) => r.id === id)?.name ?? "");
  const columns: Column<Invitation>[] = [
    { id: "email", header: "Email", cell: (i) => i.email ?? "", value: (i) => i.email ?? "" },
    { id: "role", header: "Role", cell: (i) => roleName(i.roleId), value: (i) => roleName(i.roleId) },
    { id: "status", header: "Status", cell: (i) => i.status, value: (i) => i.status },
    { id: "expires", header: "Expires", cell: (i) => (i.expiresAt ? formatDate(i.expiresAt) : ""), value: (i) => i.expiresAt ?? "" },
    {
      id: "actions",
      header: "",
      plain: true,
      cell: (i) =>
        i.status === "pending" ? (
          <span className="flex justify-end gap-1">
            <Button size="sm" variant="ghost" disabled={resend.busy} onClick={() => void resend.run(i.id)}>
              Resend
            </Button>
            <Button size="sm" variant="ghost" disabled={revoke.busy} onClick={() => void revoke.run(i.id)}>
              Revoke
            </Button>
          </span>
        ) : null,
    },
  ];
  return (
    <AdminCard title="Invitations">
      <DataTable
        name="invitations"
        columns={columns}
        rows={list.data}
        rowKey={(i) => i.id}
        failed={list.isError}
        onRetry={() => void list.refetch()}
        searchText={invitationText}
        emptyTitle="No invitations"
        emptyHint="Invited members appear here until they accept."
      />
      <FormError text={resend.error ?? revoke.error} />
    </AdminCard>
  );
}

const clientText = (c: Client) => `${c.name} ${c.email ?? ""}`;

function Clients() {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const ctx = useMemberContext();
  const allowed = (ctx?.can("admin.organization.settings") || ctx?.can("admin.user.manage")) ?? false;
  const list = useQuery({ queryKey: ["clients", org], queryFn: () => adminApi.clients(org) });
  const [editing, setEditing] = useState<Client | "new" | null>(null);
  const remove = useAction((id: string) => adminApi.removeClient(org, id), "Couldn't remove the client.", ["clients"]);
  const columns: Column<Client>[] = [
    { id: "name", header: "Name", cell: (c) => c.name, value: (c) => c.name },
    { id: "email", header: "Email", cell: (c) => c.email ?? "", value: (c) => c.email ?? "" },
    { id: "created", header: "Created", cell: (c) => (c.createdAt ? formatDate(c.createdAt) : ""), value: (c) => c.createdAt ?? "" },
  ];
  if (allowed)
    columns.push({
      id: "actions",
      header: "",
      plain: true,
      cell: (c) => (
        <span className="flex justify-end gap-1">
          <Button size="sm" variant="ghost" onClick={() => setEditing(c)}>
            Edit
          </Button>
          <Button
            size="sm"
            variant="ghost"
            onClick={() =>
              void askConfirm({ title: "Remove client", text: `Remove the client "${c.name}"?`, confirmLabel: "Remove", destructive: true }).then(
                (ok) => ok && remove.run(c.id),
              )
            }
          >
            Remove
          </Button>
        </span>
      ),
    });
  return (
    <AdminCard
      title="Clients"
      description="Clients can be linked to projects and invited as guests."
      action={
        allowed ? (
          <Button size="sm" onClick={() => setEditing("new")}>
            <Plus size={14} /> Add client
          </Button>
        ) : undefined
      }
    >
      <DataTable
        name="clients"
        columns={columns}
        rows={list.data}
        rowKey={(c) => c.id}
        failed={list.isError}
        onRetry={() => void list.refetch()}
        searchText={clientText}
        emptyTitle="No clients"
        emptyHint="Add a client to link them to projects."
      />
      <FormError text={remove.error} />
      {editing ? <ClientDialog org={org} client={editing === "new" ? null : editing} onClose={() => setEditing(null)} /> : null}
    </AdminCard>
  );
}

function ClientDialog({ org, client, onClose }: { org: string; client: Client | null; onClose(): void }) {
  const [name, setName] = useState(client?.name ?? "");
  const [email, setEmail] = useState(client?.email ?? "");
  const save = useAction(
    () => {
      const body = { name: name.trim(), email: email.trim() || null };
      return client ? adminApi.editClient(org, client.id, body) : adminApi.addClient(org, body);
    },
    "Couldn't save the client.",
    ["clients"],
  );
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title={client ? "Edit client" : "Add client"}
      description="Clients can be linked to projects and invited as guests."
    >
      <form
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          void save.run().then((ok) => ok && onClose());
        }}
      >
        <Field label="Name" value={name} onChange={(e) => setName(e.target.value)} autoFocus />
        <Field label="Email" note="(optional)" type="email" value={email} onChange={(e) => setEmail(e.target.value)} />
        <FormError text={save.error} />
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={!name.trim() || save.busy}>
            {client ? "Save" : "Add client"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

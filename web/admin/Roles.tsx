// Roles: the three groups with their counts and marks, and the editor with the module-grouped
// permissions, data scopes and the two-factor flag.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Pencil, Plus, Trash2, X } from "lucide-react";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { Badge } from "@/ui/misc";
import { adminApi, type Role } from "./api";
import { useAction } from "./hooks";
import { useRoles } from "./Organisation";
import { blanks } from "./rules";
import { DATA_SCOPES, groupRoles, isEditableRole, newScopeRow, permissionLabel, permissionModules, roleBody, roleCounts, type RoleForm } from "./section-rules";
import { AdminCard, FormError } from "./ui";

// A role change reaches the members holding it and the member's own context at once.
const ROLE_KEYS = ["roles", "members", "me-context"];

export function RolesCard() {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const roles = useRoles(org);
  const [editing, setEditing] = useState<Role | "new" | null>(null);
  const remove = useAction((r: Role) => adminApi.deleteRole(org, r.id), "Couldn't delete the role.", ROLE_KEYS);
  const list = roles.data ?? [];

  const deleteAfterConfirm = async (r: Role) => {
    const ok = await askConfirm({
      title: "Delete role",
      text: `Delete the "${r.name}" role? This cannot be undone.`,
      confirmLabel: "Delete",
      destructive: true,
    });
    if (ok) await remove.run(r);
  };

  return (
    <AdminCard
      title="Roles"
      testId="roles-card"
      badge={<Badge variant="secondary">{list.length}</Badge>}
      action={
        <Button size="sm" onClick={() => setEditing("new")}>
          <Plus size={14} /> New
        </Button>
      }
    >
      <FormError text={remove.error} />
      <div className="flex flex-col gap-4">
        {groupRoles(list).map(({ group, roles: inGroup }) => (
          <div key={group} data-testid="role-group" aria-label={group} role="group">
            <h3 className="text-sm font-semibold">{group}</h3>
            {group === "Restricted Roles" ? (
              <p className="text-xs text-text-muted">
                Employee and member access is managed through the appropriate onboarding workflow, not through administrative role creation.
              </p>
            ) : null}
            <ul className="mt-1 flex flex-col divide-y divide-border">
              {inGroup.map((r) => (
                <li key={r.id} className="flex items-center justify-between gap-3 py-2" data-testid="role-row" aria-label={blanks(r.name)}>
                  <div className="min-w-0">
                    <span className="flex flex-wrap items-center gap-2 text-sm font-medium">
                      {blanks(r.name)}
                      {r.isDefault ? <Badge variant="secondary">Default</Badge> : null}
                      {r.isSystem ? <Badge variant="secondary">System</Badge> : null}
                      {group === "Restricted Roles" ? <Badge variant="default">{r.roleCategory}</Badge> : null}
                    </span>
                    <span className="block text-xs text-text-muted">{roleCounts(r)}</span>
                  </div>
                  {isEditableRole(r) ? (
                    <span className="flex gap-1">
                      <Button size="icon" variant="ghost" aria-label={`Edit ${blanks(r.name)}`} title="Edit" onClick={() => setEditing(r)}>
                        <Pencil size={16} />
                      </Button>
                      <Button
                        size="icon"
                        variant="ghost"
                        aria-label={`Delete ${blanks(r.name)}`}
                        title="Delete"
                        disabled={remove.busy}
                        onClick={() => void deleteAfterConfirm(r)}
                      >
                        <Trash2 size={16} />
                      </Button>
                    </span>
                  ) : null}
                </li>
              ))}
            </ul>
          </div>
        ))}
      </div>
      {editing ? <RoleEditor role={editing === "new" ? null : editing} onClose={() => setEditing(null)} /> : null}
    </AdminCard>
  );
}

const formOf = (r: Role | null): RoleForm => ({
  name: r?.name ?? "",
  description: r?.description ?? "",
  roleCategory: r?.roleCategory ?? "administrative",
  mfaRequired: !!r?.mfaRequired,
  permissionIds: (r?.rolePermissions ?? []).map((p) => p.permissionId),
  scopes: (r?.roleScopes ?? []).map((s) => ({ module: s.module, scope: s.scope })),
});

function RoleEditor({ role, onClose }: { role: Role | null; onClose(): void }) {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const catalogue = useQuery({ queryKey: ["permissions", org], queryFn: () => adminApi.permissions(org), staleTime: 300_000 });
  const [form, setForm] = useState<RoleForm>(() => formOf(role));
  const save = useAction(
    (f: RoleForm) => (role ? adminApi.editRole(org, role.id, roleBody(f)) : adminApi.createRole(org, roleBody(f))),
    "Couldn't save the role.",
    ROLE_KEYS,
  );
  const set = (patch: Partial<RoleForm>) => setForm((f) => ({ ...f, ...patch }));
  const toggle = (id: string) =>
    set({ permissionIds: form.permissionIds.includes(id) ? form.permissionIds.filter((p) => p !== id) : [...form.permissionIds, id] });
  const setScope = (i: number, patch: Partial<{ module: string; scope: string }>) =>
    set({ scopes: form.scopes.map((s, j) => (j === i ? { ...s, ...patch } : s)) });
  const submit = async () => {
    // A failed save keeps the editor open with the service's message.
    if (await save.run(form)) onClose();
  };

  return (
    <Dialog
      open
      onOpenChange={(o) => (!o ? onClose() : undefined)}
      title={role ? "Edit role" : "Create role"}
      description={role ? "Update the role's name, permissions and data scopes." : "Create a custom role and assign permissions."}
      className="w-[min(92vw,48rem)]!"
    >
      <form
        className="flex max-h-[70vh] flex-col gap-3 overflow-auto pr-1"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <Field label="Name" placeholder="e.g. content_editor" value={form.name} onChange={(e) => set({ name: e.target.value })} />
        <label className="flex flex-col gap-1 text-sm font-medium">
          Category
          <select
            className="h-9 rounded-md border border-border bg-background px-2 font-normal"
            value={form.roleCategory}
            onChange={(e) => set({ roleCategory: e.target.value })}
          >
            <option value="administrative">administrative</option>
            <option value="managerial">managerial</option>
          </select>
        </label>
        <Field label="Description" placeholder="Optional" value={form.description} onChange={(e) => set({ description: e.target.value })} />
        <label className="flex items-start gap-2 text-sm">
          <input type="checkbox" className="mt-1" checked={form.mfaRequired} onChange={(e) => set({ mfaRequired: e.target.checked })} />
          <span>
            <span className="block font-medium">Require two-factor authentication</span>
            <span className="block text-text-muted">Members holding this role must enrol an authenticator at their next sign-in.</span>
          </span>
        </label>
        <fieldset className="flex flex-col gap-2">
          <legend className="text-sm font-medium">Permissions</legend>
          {permissionModules(catalogue.data ?? []).map(({ module, entries }) => (
            <div key={module} role="group" aria-label={module}>
              <h4 className="text-xs font-semibold uppercase text-text-muted">{module}</h4>
              <div className="grid grid-cols-1 gap-x-3 sm:grid-cols-2">
                {entries.map((p) => (
                  <label key={p.id} className="flex min-w-0 items-center gap-2 break-all text-sm">
                    <input type="checkbox" aria-label={p.id} checked={form.permissionIds.includes(p.id)} onChange={() => toggle(p.id)} />
                    {permissionLabel(p)}
                  </label>
                ))}
              </div>
            </div>
          ))}
        </fieldset>
        <fieldset className="flex flex-col gap-2">
          <legend className="flex w-full items-center justify-between text-sm font-medium">
            Data scopes
            <Button type="button" size="sm" variant="secondary" onClick={() => set({ scopes: [...form.scopes, newScopeRow()] })}>
              <Plus size={14} /> Add
            </Button>
          </legend>
          {form.scopes.length === 0 ? <p className="text-sm text-text-muted">No data scopes. Members with this role will have no scoped data access.</p> : null}
          {form.scopes.map((s, i) => (
            <div key={i} className="flex items-center gap-2" data-testid="scope-row">
              <input
                aria-label="Module"
                placeholder="Module, e.g. hrms"
                className="h-9 flex-1 rounded-md border border-border bg-background px-2 text-sm"
                value={s.module}
                onChange={(e) => setScope(i, { module: e.target.value })}
              />
              <select
                aria-label="Scope"
                className="h-9 rounded-md border border-border bg-background px-2 text-sm"
                value={s.scope}
                onChange={(e) => setScope(i, { scope: e.target.value })}
              >
                {DATA_SCOPES.map((v) => (
                  <option key={v} value={v}>
                    {v}
                  </option>
                ))}
              </select>
              <Button
                type="button"
                size="icon"
                variant="ghost"
                aria-label="Remove scope"
                onClick={() => set({ scopes: form.scopes.filter((_, j) => j !== i) })}
              >
                <X size={16} />
              </Button>
            </div>
          ))}
        </fieldset>
        <FormError text={save.error} />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={!form.name.trim() || save.busy}>
            {save.busy ? "Saving..." : role ? "Save changes" : "Create role"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

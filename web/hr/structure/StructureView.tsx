// The five structure catalogues, each a table with its dialog, drawn from one description per kind;
// a table is left out without its view permission, its actions without the manage permission.
import { useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Pencil, Plus, Trash2 } from "lucide-react";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { HrError, HrPageFrame, StatusBadge } from "../kit/ui";
import { complete, deleteQuestion, dialogTitle, KINDS, structureBody, type StructureKind } from "./kinds";

type Entry = Record<string, unknown> & { id: string };
const seg = encodeURIComponent;
const messageOf = (e: unknown, fallback: string) => (e instanceof Error && e.message ? e.message : fallback);

function EntryDialog({ kind, entry, onClose }: { kind: StructureKind; entry: Entry | null; onClose(saved: boolean): void }) {
  const [values, setValues] = useState<Record<string, string>>(() =>
    Object.fromEntries(kind.fields.map((f) => [f.key, entry?.[f.key] === null || entry?.[f.key] === undefined ? "" : String(entry[f.key])])),
  );
  const [busy, setBusy] = useState(false);
  async function save() {
    setBusy(true);
    try {
      const body = structureBody(kind, values);
      if (entry) await apiRequest(`${kind.path}/${seg(entry.id)}`, { method: "PATCH", body });
      else await apiRequest(kind.path, { method: "POST", body });
      onClose(true);
    } catch (e) {
      toast.error(messageOf(e, `Couldn't save the ${kind.noun}.`));
      setBusy(false);
    }
  }
  return (
    <Dialog open onOpenChange={(o) => !o && !busy && onClose(false)} title={dialogTitle(kind, !!entry)} description={kind.description}>
      <form
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        {kind.fields.map((f) => (
          <label key={f.key} className="flex flex-col gap-1 text-sm">
            <span>{f.required ? `${f.label} *` : f.label}</span>
            <Input
              type={f.number ? "number" : "text"}
              placeholder={f.placeholder}
              value={values[f.key]}
              onChange={(e) => setValues((v) => ({ ...v, [f.key]: e.target.value }))}
            />
          </label>
        ))}
        <div className="mt-2 flex justify-end gap-2">
          <Button type="button" variant="ghost" disabled={busy} onClick={() => onClose(false)}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy || !complete(kind, values)}>
            {entry ? "Save" : "Create"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

function KindTable({ kind }: { kind: StructureKind }) {
  const org = useMainStore((s) => s.organisationId);
  const qc = useQueryClient();
  const manage = usePermission(kind.manage);
  const key = ["hrms", "structure", orgKey(org), kind.id] as const;
  const list = useQuery({ queryKey: key, queryFn: () => apiRequest<Entry[]>(kind.path), staleTime: 60_000 });
  const [editing, setEditing] = useState<Entry | "new" | null>(null);
  const refresh = () => qc.invalidateQueries({ queryKey: ["hrms", "structure", orgKey(org)] });
  async function remove(x: Entry) {
    if (!(await askConfirm({ title: `Delete ${kind.noun}`, text: deleteQuestion(kind.nameOf(x)), confirmLabel: "Delete", destructive: true }))) return;
    try {
      await apiRequest(`${kind.path}/${seg(x.id)}`, { method: "DELETE" });
      await refresh();
    } catch (e) {
      toast.error(messageOf(e, `Couldn't delete the ${kind.noun}.`));
    }
  }
  const cols = kind.columns.length + 1 + (manage ? 1 : 0);
  return (
    <section className="rounded-lg border border-border" data-testid="structure-table" data-kind={kind.id} aria-label={kind.table}>
      <div className="flex items-center justify-between border-b border-border px-4 py-2">
        <h3 className="font-medium">{kind.table}</h3>
        {manage && (
          <Button size="sm" onClick={() => setEditing("new")} aria-label={`New ${kind.noun}`}>
            <Plus size={14} /> New
          </Button>
        )}
      </div>
      {list.isPending ? (
        <Spinner />
      ) : list.isError ? (
        <HrError error={list.error} onRetry={() => void list.refetch()} />
      ) : (
        <table className="w-full text-sm">
          <thead>
            <tr className="text-left text-text-muted">
              {kind.columns.map(([label]) => (
                <th key={label} className="px-4 py-2 font-medium">
                  {label}
                </th>
              ))}
              <th className="px-4 py-2 font-medium">Status</th>
              {manage && <th className="px-4 py-2" aria-label="Actions" />}
            </tr>
          </thead>
          <tbody>
            {list.data.length === 0 ? (
              <tr>
                <td colSpan={cols} className="px-4 py-6 text-center text-text-muted">
                  {kind.empty}
                </td>
              </tr>
            ) : (
              list.data.map((x) => (
                <tr key={x.id} className="border-t border-border" data-testid="structure-row">
                  {kind.columns.map(([label, read]) => (
                    <td key={label} className="px-4 py-2">
                      {read(x)}
                    </td>
                  ))}
                  <td className="px-4 py-2">
                    <StatusBadge status={x.isActive === false ? "inactive" : "active"} label={x.isActive === false ? "Inactive" : "Active"} />
                  </td>
                  {manage && (
                    <td className="px-4 py-2 text-right">
                      <Button size="icon" variant="ghost" aria-label={`Edit ${kind.nameOf(x)}`} onClick={() => setEditing(x)}>
                        <Pencil size={14} />
                      </Button>
                      <Button size="icon" variant="ghost" aria-label={`Delete ${kind.nameOf(x)}`} onClick={() => void remove(x)}>
                        <Trash2 size={14} />
                      </Button>
                    </td>
                  )}
                </tr>
              ))
            )}
          </tbody>
        </table>
      )}
      {editing && (
        <EntryDialog
          kind={kind}
          entry={editing === "new" ? null : editing}
          onClose={(saved) => {
            setEditing(null);
            if (saved) void refresh();
          }}
        />
      )}
    </section>
  );
}

function Tables() {
  const viewStructure = usePermission("hrms.structure.view");
  const manageStructure = usePermission("hrms.structure.manage");
  const viewSkills = usePermission("hrms.skill.view");
  const manageSkills = usePermission("hrms.skill.manage");
  const structure = viewStructure || manageStructure;
  const skills = viewSkills || manageSkills;
  const shown = KINDS.filter((k) => (k.view === "hrms.skill.view" ? skills : structure));
  return (
    <div className="flex flex-col gap-4" data-testid="structure">
      {shown.map((k) => (
        <KindTable key={k.id} kind={k} />
      ))}
    </div>
  );
}

/** The hub's `structure` tab. */
export default function StructureTab() {
  return <Tables />;
}

/** The `structure` page: the tables under the page header. */
export function StructurePage() {
  return (
    <HrPageFrame view="structure" title="Structure">
      <Tables />
    </HrPageFrame>
  );
}

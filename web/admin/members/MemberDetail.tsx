// One member's detail (four tabs and the quick actions) and the row menu, both acting through the
// same handlers so the rights and exceptions hold in one place.
import { useState, type ReactNode } from "react";
import { useQuery } from "@tanstack/react-query";
import * as Menu from "@radix-ui/react-dropdown-menu";
import { MoreHorizontal } from "lucide-react";
import { openDirectChannel } from "@/api/direct";
import { copyText } from "@/native/clipboard";
import { openExternal } from "@/native/opener";
import { downloadStoredFile } from "@/desktop/save-file";
import { getFile, previewKind, PreviewDialog } from "@/files";
import { useMainStore } from "@/store/main";
import { errorToast, toast } from "@/store/toasts";
import { askConfirm } from "@/ui/confirm";
import { Button } from "@/ui/button";
import { Avatar } from "@/ui/misc";
import { adminApi } from "../api";
import { useAction } from "../hooks";
import { FormError } from "../ui";
import { membersApi, type FullRole, type HrDocument } from "./api";
import { employeeDepartment, employeeDesignation, rowActions, type DirectoryRow, type RowAction } from "./directory";
import { AssignAssetDialog, ChangeRoleDialog } from "./dialogs";
import { dateText, StatusPill } from "./parts";

type Rights = { manage: boolean; assignAssets: boolean };

const LABELS: Record<RowAction, string> = {
  view: "View details",
  message: "Message",
  email: "Email",
  call: "Call",
  assign: "Assign asset",
  role: "Change role",
  resend: "Resend invite",
  revoke: "Revoke invite",
  copy: "Copy invite link",
  remove: "Remove member",
};

function useRowHandlers(row: DirectoryRow, onDone?: () => void) {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const [dialog, setDialog] = useState<"assign" | "role" | null>(null);
  const resend = useAction((id: string) => adminApi.resendInvitation(org, id), "Couldn't resend the invitation.", ["invitations"]);
  const revoke = useAction((id: string) => adminApi.revokeInvitation(org, id), "Couldn't revoke the invitation.", ["invitations", "members"]);
  const remove = useAction((id: string) => adminApi.removeMember(org, id), "Couldn't remove the member.", ["members", "invitations"]);
  const run = async (a: RowAction) => {
    switch (a) {
      case "message":
        try {
          useMainStore.getState().setActiveView("dm", { channelId: await openDirectChannel(row.membership!.userId) });
        } catch (e) {
          errorToast(e, "Couldn't open the conversation.");
        }
        return;
      case "email":
        return openExternal(`mailto:${row.email}`);
      case "call":
        return openExternal(`tel:${row.employee!.phone!.replace(/\s+/g, "")}`);
      case "assign":
      case "role":
        return setDialog(a);
      case "resend":
        if (await resend.run(row.invitation!.id)) toast.success(`Invitation re-sent to ${row.invitation!.email}`);
        else toast.error("Couldn't resend the invitation.");
        return;
      case "revoke":
        if (await revoke.run(row.invitation!.id)) onDone?.();
        return;
      case "copy":
        try {
          await copyText(row.invitation!.acceptUrl!);
          toast.success("Invite link copied to clipboard");
        } catch {
          toast.error("Couldn't copy the invite link");
        }
        return;
      case "remove":
        if (!(await askConfirm({ title: "Remove member", text: `Remove ${row.name} from the organisation?`, confirmLabel: "Remove", destructive: true })))
          return;
        if (await remove.run(row.membership!.id)) onDone?.();
        else toast.error(remove.error ?? "Couldn't remove the member.");
        return;
    }
  };
  const dialogs = (
    <>
      {dialog === "assign" ? <AssignAssetDialog row={row} onClose={() => setDialog(null)} /> : null}
      {dialog === "role" ? <ChangeRoleDialog row={row} onClose={() => setDialog(null)} /> : null}
    </>
  );
  return { run, dialogs, error: revoke.error };
}

export function RowMenu({ row, rights, onView }: { row: DirectoryRow; rights: Rights; onView(): void }) {
  const h = useRowHandlers(row);
  return (
    <>
      <Menu.Root>
        <Menu.Trigger asChild>
          <Button size="sm" variant="ghost" aria-label={`Actions for ${row.name}`}>
            <MoreHorizontal size={14} />
          </Button>
        </Menu.Trigger>
        <Menu.Portal>
          <Menu.Content align="end" className="z-50 min-w-44 rounded-md border border-border bg-surface p-1 text-sm text-text shadow-lg">
            {rowActions(row, rights).map((a) => (
              <Menu.Item
                key={a}
                className={`cursor-pointer rounded px-2 py-1.5 outline-none data-[highlighted]:bg-surface-elevated ${a === "remove" || a === "revoke" ? "text-red-600 dark:text-red-400" : ""}`}
                onSelect={() => (a === "view" ? onView() : void h.run(a))}
              >
                {LABELS[a]}
              </Menu.Item>
            ))}
          </Menu.Content>
        </Menu.Portal>
      </Menu.Root>
      {h.dialogs}
    </>
  );
}

function Pairs({ items }: { items: Array<[string, ReactNode]> }) {
  return (
    <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1.5 text-sm">
      {items.map(([k, v]) => (
        <div key={k} className="contents">
          <dt className="text-text-muted">{k}</dt>
          <dd className="min-w-0 break-words">{v === null || v === undefined || v === "" ? "—" : v}</dd>
        </div>
      ))}
    </dl>
  );
}

type Tab = "overview" | "employment" | "documents" | "access";

export function MemberDetail({ row, roles, rights, onClose }: { row: DirectoryRow; roles: readonly FullRole[]; rights: Rights; onClose(): void }) {
  const [tab, setTab] = useState<Tab>("overview");
  const h = useRowHandlers(row, onClose);
  const e = row.employee;
  const manager = e?.manager ? [e.manager.firstName, e.manager.lastName].filter(Boolean).join(" ") : null;
  const role = roles.find((r) => r.id === row.roleId);
  const tabs: Array<[Tab, string]> = [
    ["overview", "Overview"],
    ["employment", "Employment"],
    ...(e ? ([["documents", "Documents"]] as Array<[Tab, string]>) : []),
    ["access", "Access"],
  ];
  const shownTab = tabs.some(([t]) => t === tab) ? tab : "overview";
  return (
    <div className="flex flex-col gap-4" data-testid="member-detail">
      <div className="flex items-center gap-3">
        <Avatar name={row.name} size={44} />
        <div className="min-w-0">
          <div className="truncate font-semibold">{row.name}</div>
          <div className="truncate text-sm text-text-muted">{row.email}</div>
        </div>
        <div className="ml-auto">
          <StatusPill row={row} />
        </div>
      </div>
      <div className="flex flex-wrap gap-1">
        {rowActions(row, rights)
          .filter((a) => a !== "view")
          .map((a) => (
            <Button key={a} size="sm" variant={a === "remove" ? "ghost" : "secondary"} onClick={() => void h.run(a)}>
              {LABELS[a]}
            </Button>
          ))}
      </div>
      <FormError text={h.error} />
      <div role="tablist" className="flex gap-1 border-b border-border">
        {tabs.map(([t, label]) => (
          <button
            key={t}
            type="button"
            role="tab"
            aria-selected={shownTab === t}
            onClick={() => setTab(t)}
            className={`-mb-px border-b-2 px-2 py-1.5 text-sm ${shownTab === t ? "border-primary font-medium text-primary" : "border-transparent text-text-secondary"}`}
          >
            {label}
          </button>
        ))}
      </div>
      {shownTab === "overview" ? (
        <div className="flex flex-col gap-3">
          <Pairs
            items={[
              ["Email", row.email],
              ["Phone", e?.phone],
              ["Department", row.department],
              ["Reporting to", manager],
              ["Location", row.location],
              ["Joined", row.joined ? dateText(row.joined) : null],
              ["Employment type", e?.employmentType],
              ["Org role", row.roleName],
            ]}
          />
          <div>
            <div className="mb-1 text-sm font-medium">Assets {row.assets.length}</div>
            {row.assets.length ? (
              <ul className="flex flex-col gap-1 text-sm">
                {row.assets.map((a) => (
                  <li key={a.id}>
                    <span className="font-medium">{a.name}</span>{" "}
                    <span className="text-text-muted">{[a.category, a.assetTag].filter(Boolean).join(" · ") || "asset"}</span>
                  </li>
                ))}
              </ul>
            ) : (
              <p className="text-sm text-text-muted">No assets assigned.</p>
            )}
          </div>
        </div>
      ) : shownTab === "employment" ? (
        e ? (
          <Pairs
            items={[
              ["Employee number", e.employeeNumber],
              ["Employment type", e.employmentType],
              ["Gender", e.gender],
              ["Joining date", e.joiningDate ? dateText(e.joiningDate) : null],
              ["Department", employeeDepartment(e)],
              ["Designation", employeeDesignation(e)],
              ["Reporting to", manager],
              ["Work email", e.workEmail],
              ["HR status", e.status],
            ]}
          />
        ) : (
          <p className="text-sm text-text-muted">No employee record is linked to this user.</p>
        )
      ) : shownTab === "documents" && e ? (
        <Documents employeeId={e.id} />
      ) : (
        <Pairs
          items={[
            ["Org role", row.roleName],
            ["Role category", row.roleCategory],
            ["Permissions", role?.rolePermissions ? String(role.rolePermissions.length) : null],
            ["Data scopes", role?.roleScopes ? String(role.roleScopes.length) : null],
            ["Account", row.invitation ? "Invitation pending" : row.user?.active === false ? "Deactivated" : "Active"],
            ["Member since", row.joined ? dateText(row.joined) : null],
          ]}
        />
      )}
      {h.dialogs}
    </div>
  );
}

/**
 * A document opens in the app's own preview where its kind previews, else it is saved. It is never
 * put in a blob address of a new window: that address carries the app's origin, so an HTML or SVG
 * document would run there.
 */
function Documents({ employeeId }: { employeeId: string }) {
  const q = useQuery({ queryKey: ["hr-documents", employeeId], queryFn: () => membersApi.documents(employeeId), retry: false });
  const [opening, setOpening] = useState<string | null>(null);
  const [preview, setPreview] = useState<string | null>(null);
  const open = async (d: HrDocument) => {
    if (!d.fileId) return;
    setOpening(d.id);
    try {
      const file = await getFile(d.fileId);
      if (previewKind(file) !== "other") setPreview(d.fileId);
      else await downloadStoredFile(d.fileId, file.originalName || d.name || "Document");
    } catch (err) {
      errorToast(err, "Could not load documents.");
    } finally {
      setOpening(null);
    }
  };
  if (q.isPending) return <p className="text-sm text-text-muted">Loading…</p>;
  if (q.isError) return <p className="text-sm text-red-600 dark:text-red-400">Could not load documents.</p>;
  if (!q.data.length) return <p className="text-sm text-text-muted">No documents on file.</p>;
  return (
    <>
      <ul className="flex flex-col gap-2 text-sm" data-testid="member-documents">
        {q.data.map((d) => (
          <li key={d.id} className="flex items-center gap-2">
            <div className="min-w-0 flex-1">
              <div className="truncate font-medium">{d.name || "Document"}</div>
              <div className="text-xs text-text-muted">
                {d.category || "document"} · {dateText(d.createdAt)}
              </div>
            </div>
            <Button size="sm" variant="secondary" disabled={!d.fileId || opening === d.id} onClick={() => void open(d)}>
              {opening === d.id ? "Opening…" : "Open"}
            </Button>
          </li>
        ))}
      </ul>
      {preview ? <PreviewDialog fileId={preview} open onOpenChange={(o) => !o && setPreview(null)} /> : null}
    </>
  );
}

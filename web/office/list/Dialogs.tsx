// The list's dialogs: a name (new folder, rename), move, share, version history, request a document,
// and the template gallery.
import { useEffect, useMemo, useState, type FormEvent } from "react";
import { useQuery } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { openDirectChannel } from "@/api/direct";
import { getMembers } from "@/api/members";
import { copyText } from "@/native/clipboard";
import { serviceProfile } from "@/native/test-settings";
import { useHasPermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { docPath, keys, useFolders, usePermissions, useOfficeCall, useTemplates, useVersions, type OfficeDoc, type Template } from "../api";
import { accessLink, KIND_LABEL, KIND_PLURAL, requestText, type Kind } from "../rules";
import { CATEGORIES } from "./categories";
import { formatDate, formatDateTime } from "@/ui/dates";

const SELECT = "h-9 w-full rounded-md border border-border bg-background px-2 text-sm";

export function NameDialog({
  title,
  label,
  initial = "",
  submit,
  onClose,
}: {
  title: string;
  label: string;
  initial?: string;
  submit: (name: string) => Promise<unknown>;
  onClose(): void;
}) {
  const [name, setName] = useState(initial);
  const [busy, setBusy] = useState(false);
  const go = (e: FormEvent) => {
    e.preventDefault();
    if (!name.trim()) return;
    setBusy(true);
    submit(name.trim()).then(onClose, (err) => {
      setBusy(false);
      errorToast(err);
    });
  };
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title={title}>
      <form onSubmit={go} className="flex flex-col gap-3">
        <Field label={label} value={name} onChange={(e) => setName(e.target.value)} autoFocus maxLength={300} />
        <div className="flex justify-end gap-2">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy || !name.trim()}>
            Save
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

export function MoveDialog({ doc, onClose, onMoved }: { doc: OfficeDoc; onClose(): void; onMoved(): void }) {
  const folders = useFolders();
  const [to, setTo] = useState(doc.folderId ?? "");
  const call = useOfficeCall();
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title={`Move “${doc.title}”`}>
      <label className="flex flex-col gap-1 text-sm font-medium">
        Destination folder
        <select className={SELECT} value={to} onChange={(e) => setTo(e.target.value)}>
          <option value="">All folders (root)</option>
          {(folders.data ?? []).map((f) => (
            <option key={f.id} value={f.id}>
              {f.name}
            </option>
          ))}
        </select>
      </label>
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button
          onClick={() =>
            call.mutate(
              { path: docPath(doc.id), method: "PATCH", body: { folderId: to || null }, done: "Moved" },
              {
                onSuccess: () => {
                  onMoved();
                  onClose();
                },
              },
            )
          }
        >
          Move
        </Button>
      </div>
    </Dialog>
  );
}

export function useMemberNames() {
  const orgId = useMainStore((s) => s.organisationId);
  const members = useQuery({ queryKey: ["office", "members", orgId], queryFn: () => getMembers(orgId!), enabled: !!orgId, staleTime: 60_000 });
  return useMemo(() => {
    const list = (members.data ?? []).map((m) => ({
      userId: m.userId,
      roleId: m.role?.id ?? "",
      roleName: m.role?.name ?? "",
      name: [m.user?.firstName, m.user?.lastName].filter(Boolean).join(" ") || m.user?.email || m.userId,
    }));
    const byId = new Map(list.map((m) => [m.userId, m.name]));
    return { list, name: (id: string) => byId.get(id) ?? id };
  }, [members.data]);
}

export function ShareDialog({ doc, onClose }: { doc: OfficeDoc; onClose(): void }) {
  const grants = usePermissions(doc.id);
  const members = useMemberNames();
  const orgId = useMainStore((s) => s.organisationId) ?? "";
  const [type, setType] = useState<"user" | "role" | "organisation">("user");
  const [principal, setPrincipal] = useState("");
  const [role, setRole] = useState("viewer");
  const [expires, setExpires] = useState("");
  const call = useOfficeCall();
  const roles = [...new Map(members.list.filter((m) => m.roleId).map((m) => [m.roleId, m.roleName])).entries()];
  const refresh = [keys.permissions(doc.id)];
  const grant = () =>
    call.mutate({
      path: docPath(doc.id, "/permissions"),
      method: "POST",
      done: "Access granted",
      refresh,
      body: {
        principalType: type,
        principalId: type === "organisation" ? orgId : principal,
        role,
        expiresAt: expires ? new Date(expires).toISOString() : null,
      },
    });
  const live = (grants.data ?? []).filter((g) => !g.revokedAt);
  const label = (g: (typeof live)[number]) =>
    g.principalType === "user"
      ? members.name(g.principalId)
      : g.principalType === "role"
        ? (roles.find(([id]) => id === g.principalId)?.[1] ?? g.principalId)
        : "Entire organisation";
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title={`Share “${doc.title}”`} className="w-[min(92vw,36rem)]">
      <div className="flex flex-col gap-3 text-sm">
        <div role="radiogroup" aria-label="Share with" className="flex gap-2">
          {(
            [
              ["user", "People"],
              ["role", "Teams / roles"],
              ["organisation", "Entire organisation"],
            ] as const
          ).map(([k, l]) => (
            <Button
              key={k}
              size="sm"
              variant={type === k ? "default" : "secondary"}
              role="radio"
              aria-checked={type === k}
              onClick={() => {
                setType(k);
                setPrincipal("");
              }}
            >
              {l}
            </Button>
          ))}
        </div>
        {type === "organisation" ? (
          <p className="text-text-muted">Everyone in the organisation gets the selected role.</p>
        ) : (
          <select aria-label={type === "user" ? "Member" : "Role"} className={SELECT} value={principal} onChange={(e) => setPrincipal(e.target.value)}>
            <option value="">{type === "user" ? "Choose a member" : "Choose a role"}</option>
            {type === "user"
              ? members.list.map((m) => (
                  <option key={m.userId} value={m.userId}>
                    {m.name}
                  </option>
                ))
              : roles.map(([id, n]) => (
                  <option key={id} value={id}>
                    {n}
                  </option>
                ))}
          </select>
        )}
        <div className="flex gap-2">
          <select aria-label="Role" className={SELECT} value={role} onChange={(e) => setRole(e.target.value)}>
            {["viewer", "commenter", "editor", "manager"].map((r) => (
              <option key={r} value={r}>
                {r[0]!.toUpperCase() + r.slice(1)}
              </option>
            ))}
          </select>
          <label className="flex flex-1 flex-col text-xs">
            Access expires (optional)
            <input type="date" className={SELECT} value={expires} onChange={(e) => setExpires(e.target.value)} />
          </label>
        </div>
        <Button disabled={type !== "organisation" && !principal} onClick={grant}>
          Grant / update
        </Button>
        <h3 className="font-semibold">People with access</h3>
        {live.length <= 1 && <p className="text-text-muted">Only the owner has access.</p>}
        <ul className="flex flex-col gap-1">
          {live.map((g) => (
            <li key={g.id} data-testid="grant" className="flex items-center gap-2">
              <span className="flex-1">
                {label(g)} · {g.role}
                {g.expiresAt ? ` · Expires ${formatDate(g.expiresAt)}` : ""}
              </span>
              {g.role !== "owner" && (
                <Button
                  size="sm"
                  variant="ghost"
                  onClick={() =>
                    call.mutate({ path: docPath(doc.id, `/permissions/${encodeURIComponent(g.id)}`), method: "DELETE", refresh, done: "Access revoked" })
                  }
                >
                  Revoke
                </Button>
              )}
            </li>
          ))}
        </ul>
        <Button
          variant="secondary"
          onClick={() => copyText(accessLink(serviceProfile().webAppOrigin, doc.id)).then(() => toast.success("Access link copied"), errorToast)}
        >
          Copy access link
        </Button>
        <p className="text-xs text-text-muted">
          The link opens this document for people with an active permission. It does not bypass sign-in or grant access by itself.
        </p>
      </div>
    </Dialog>
  );
}

export function VersionsDialog({ doc, onClose }: { doc: OfficeDoc; onClose(): void }) {
  const canView = useHasPermission("office.version.view");
  const canRestore = useHasPermission("office.version.restore") && (doc.role === "owner" || doc.role === "manager");
  const write = doc.role === "owner" || doc.role === "manager" || doc.role === "editor";
  const versions = useVersions(doc.id, canView);
  const [name, setName] = useState("");
  const call = useOfficeCall();
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title={`Version history — ${doc.title}`}>
      {!canView ? (
        <p className="text-sm">You don't have permission to view versions.</p>
      ) : (
        <div className="flex flex-col gap-3 text-sm">
          {write && (
            <div className="flex gap-2">
              <input
                aria-label="Version name"
                placeholder="Name this version (optional)"
                className={SELECT}
                value={name}
                onChange={(e) => setName(e.target.value)}
              />
              <Button
                onClick={() =>
                  call.mutate(
                    {
                      path: docPath(doc.id, "/versions"),
                      method: "POST",
                      body: { name: name.trim() || undefined },
                      done: "Version saved",
                      refresh: [keys.versions(doc.id)],
                    },
                    { onSuccess: () => setName("") },
                  )
                }
              >
                Save version
              </Button>
            </div>
          )}
          {versions.data?.length === 0 && <p className="text-text-muted">No saved versions yet.</p>}
          <ul className="flex max-h-72 flex-col gap-1 overflow-auto">
            {(versions.data ?? []).map((v) => (
              <li key={v.id} data-testid="version" className="flex items-center gap-2">
                <span className="flex-1">
                  {v.name ?? "Snapshot"}{" "}
                  <span className="text-text-muted">
                    · {v.trigger} · {formatDateTime(v.createdAt)}
                  </span>
                </span>
                {canRestore && (
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() =>
                      call.mutate({
                        path: docPath(doc.id, `/versions/${encodeURIComponent(v.id)}/restore`),
                        method: "POST",
                        done: "Version restored — reopen the document to see changes",
                        refresh: [keys.versions(doc.id)],
                      })
                    }
                  >
                    Restore
                  </Button>
                )}
              </li>
            ))}
          </ul>
        </div>
      )}
    </Dialog>
  );
}

export function RequestDialog({ onClose }: { onClose(): void }) {
  const members = useMemberNames();
  const me = useQuery<{ id: string }>({ queryKey: ["me"] }).data;
  const [to, setTo] = useState("");
  const [kind, setKind] = useState<Kind>("doc");
  const [note, setNote] = useState("");
  const [busy, setBusy] = useState(false);
  const setView = useMainStore((s) => s.setActiveView);
  const send = async () => {
    setBusy(true);
    try {
      const channelId = await openDirectChannel(to);
      await apiRequest("/messages", { method: "POST", body: { channelId, content: requestText(kind, note) } });
      toast.success("Request sent");
      onClose();
      setView("dm", { channelId });
    } catch (e) {
      errorToast(e);
      setBusy(false);
    }
  };
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title="Request a document"
      description="Sends a direct message asking a teammate to share a file with you."
    >
      <div className="flex flex-col gap-3 text-sm">
        <select aria-label="Teammate" className={SELECT} value={to} onChange={(e) => setTo(e.target.value)}>
          <option value="">Choose a teammate</option>
          {members.list
            .filter((m) => m.userId !== me?.id)
            .map((m) => (
              <option key={m.userId} value={m.userId}>
                {m.name}
              </option>
            ))}
        </select>
        <select aria-label="Kind" className={SELECT} value={kind} onChange={(e) => setKind(e.target.value as Kind)}>
          {(Object.keys(KIND_LABEL) as Kind[]).map((k) => (
            <option key={k} value={k}>
              {KIND_LABEL[k]}
            </option>
          ))}
        </select>
        <textarea
          aria-label="Note"
          placeholder="Add a note (optional)"
          className="min-h-20 rounded-md border border-border bg-background p-2"
          value={note}
          onChange={(e) => setNote(e.target.value)}
        />
        <Button disabled={!to || busy} onClick={() => void send()}>
          Send request
        </Button>
      </div>
    </Dialog>
  );
}

export function TemplateGallery({ onUse, onClose }: { onUse(t: Template): void; onClose(): void }) {
  const [kind, setKind] = useState("");
  const [category, setCategory] = useState("All");
  const [q, setQ] = useState("");
  const [picked, setPicked] = useState<Template | null>(null);
  const list = useTemplates(kind);
  const shown = (list.data ?? []).filter(
    (t) => (category === "All" || (t.category ?? "Other") === category) && t.title.toLowerCase().includes(q.trim().toLowerCase()),
  );
  useEffect(() => setPicked(null), [kind, category, q]);
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Template Gallery" className="w-[min(94vw,56rem)]">
      <div className="flex flex-col gap-3 text-sm">
        <div className="flex gap-2">
          <input aria-label="Search templates" placeholder="Search templates" className={SELECT} value={q} onChange={(e) => setQ(e.target.value)} />
          <select aria-label="Template type" className={SELECT + " w-48"} value={kind} onChange={(e) => setKind(e.target.value)}>
            <option value="">All types</option>
            {(Object.keys(KIND_PLURAL) as Kind[]).map((k) => (
              <option key={k} value={k}>
                {KIND_PLURAL[k]}
              </option>
            ))}
          </select>
        </div>
        <div className="flex flex-wrap gap-1" role="tablist" aria-label="Categories">
          {["All", ...CATEGORIES].map((c) => (
            <Button key={c} size="sm" role="tab" aria-selected={category === c} variant={category === c ? "default" : "ghost"} onClick={() => setCategory(c)}>
              {c}
            </Button>
          ))}
        </div>
        <div className="flex min-h-64 gap-3">
          <ul className="flex max-h-80 w-1/2 flex-col gap-1 overflow-auto">
            {list.isLoading ? (
              <li>Loading templates…</li>
            ) : !shown.length ? (
              <li className="text-text-muted">No templates match your filters.</li>
            ) : (
              shown.map((t) => (
                <li key={t.id}>
                  <button
                    className={`w-full rounded-md px-2 py-1.5 text-left ${picked?.id === t.id ? "bg-surface-elevated" : ""}`}
                    onClick={() => setPicked(t)}
                  >
                    {t.title}
                  </button>
                </li>
              ))
            )}
          </ul>
          <div className="flex-1 rounded-md border border-border p-3">
            {!picked ? (
              <p className="text-text-muted">Select a template to preview it.</p>
            ) : (
              <div className="flex flex-col gap-2">
                <h3 className="font-semibold">{picked.title}</h3>
                <p>
                  {KIND_LABEL[picked.kind]} · {picked.category ?? "Other"}
                  {picked.isSystem ? " · Built-in" : ""}
                </p>
                <p className="text-text-muted">{picked.description}</p>
                <Button onClick={() => onUse(picked)}>Use template</Button>
              </div>
            )}
          </div>
        </div>
      </div>
    </Dialog>
  );
}

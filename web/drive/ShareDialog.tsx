// The share dialog: folder visibility, grants to users, departments, roles, groups or the whole
// organisation (optionally expiring), and the list of live grants with revoke.
import { useState, type FormEvent } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { friendlyAuthMessage } from "@/api/errors";
import type { Member } from "@/api/members";
import { Dialog } from "@/ui/dialog";
import { Button } from "@/ui/button";
import { driveApi, type NodeType } from "./api";
import type { Visibility } from "./rules";
import { formatDate } from "@/ui/dates";

const PRINCIPALS = ["user", "department", "role", "group", "organisation"] as const;
const HINTS: Record<string, string> = { group: "channel:<id> / project:<id>", department: "Department id", role: "Role name", organisation: "organisation" };
export const GRANT_ROLES = ["viewer", "downloader", "commenter", "contributor", "editor", "content_manager", "manager"];
const VISIBILITY: Array<[Visibility, string]> = [
  ["shared", "Visible per normal drive rules"],
  ["restricted", "Explicit grants only"],
  ["private", "Owner + explicit grants only"],
];

export const roleText = (role: string) => role.replace(/_/g, " ");

export function ShareDialog({
  type,
  id,
  name,
  visibility,
  members,
  onVisibility,
  onClose,
}: {
  type: NodeType;
  id: string;
  name: string;
  visibility?: Visibility;
  members: Member[];
  onVisibility(v: Visibility): void;
  onClose(): void;
}) {
  const qc = useQueryClient();
  const key = ["drive-permissions", type, id];
  const grants = useQuery({ queryKey: key, queryFn: () => driveApi.listPermissions(type, id), meta: { suppressErrorToast: true } });
  const [principalType, setPrincipalType] = useState<string>("user");
  const [principalId, setPrincipalId] = useState("");
  const [role, setRole] = useState("viewer");
  const [expires, setExpires] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [vis, setVis] = useState<Visibility | undefined>(visibility);

  const grant = async (e: FormEvent) => {
    e.preventDefault();
    setError(null);
    const principal = principalType === "organisation" ? principalId.trim() || "organisation" : principalId.trim();
    if (!principal) return setError("Principal id is required");
    try {
      await driveApi.grantPermission(type, id, { principalType, principalId: principal, role, expiresAt: expires ? new Date(expires).toISOString() : null });
      setPrincipalId("");
      setExpires("");
      await qc.invalidateQueries({ queryKey: key });
    } catch (err) {
      setError(friendlyAuthMessage(err, "Could not grant access"));
    }
  };
  const revoke = async (grantId: string) => {
    setError(null);
    try {
      await driveApi.revokePermission(grantId);
      await qc.invalidateQueries({ queryKey: key });
    } catch (err) {
      setError(friendlyAuthMessage(err, "Could not revoke"));
    }
  };
  const changeVisibility = async (v: Visibility) => {
    setError(null);
    try {
      await driveApi.updateFolderVisibility(id, v);
      setVis(v);
      onVisibility(v);
    } catch (err) {
      setError(friendlyAuthMessage(err, "Could not update visibility"));
    }
  };
  const memberName = (userId: string) => {
    const u = members.find((m) => m.userId === userId)?.user;
    return u?.email ?? u?.firstName ?? userId;
  };
  const live = (grants.data ?? []).filter((g) => !g.revokedAt);

  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title={`Share “${name}”`}
      description={`Control who can see this ${type} inside the organisation.`}
      className="w-[min(92vw,36rem)]"
    >
      <div className="flex flex-col gap-4 text-sm">
        {type === "folder" ? (
          <fieldset className="flex flex-col gap-1">
            <legend className="mb-1 font-medium">Visibility:</legend>
            {VISIBILITY.map(([v, text]) => (
              <label key={v} className="flex items-center gap-2">
                <input type="radio" name="visibility" checked={vis === v} onChange={() => changeVisibility(v)} />
                <span className="font-medium">{v}</span>
                <span className="text-text-muted">{text}</span>
              </label>
            ))}
          </fieldset>
        ) : null}
        <form onSubmit={grant} className="grid grid-cols-2 gap-2">
          <select
            aria-label="Principal type"
            className="h-9 rounded-md border border-border bg-background px-2"
            value={principalType}
            onChange={(e) => {
              setPrincipalType(e.target.value);
              setPrincipalId("");
            }}
          >
            {PRINCIPALS.map((p) => (
              <option key={p} value={p}>
                {p}
              </option>
            ))}
          </select>
          {principalType === "user" ? (
            <select
              aria-label="Member"
              className="h-9 rounded-md border border-border bg-background px-2"
              value={principalId}
              onChange={(e) => setPrincipalId(e.target.value)}
            >
              <option value="">Select member…</option>
              {members
                .filter((m) => m.role?.roleCategory !== "guest")
                .map((m) => (
                  <option key={m.userId} value={m.userId}>
                    {m.user?.email ?? m.userId}
                  </option>
                ))}
            </select>
          ) : (
            <input
              aria-label="Principal"
              placeholder={HINTS[principalType]}
              className="h-9 rounded-md border border-border bg-background px-2"
              value={principalId}
              onChange={(e) => setPrincipalId(e.target.value)}
            />
          )}
          <select aria-label="Role" className="h-9 rounded-md border border-border bg-background px-2" value={role} onChange={(e) => setRole(e.target.value)}>
            {GRANT_ROLES.map((r) => (
              <option key={r} value={r}>
                {roleText(r)}
              </option>
            ))}
          </select>
          <label className="flex flex-col text-xs text-text-muted">
            Expires (optional)
            <input
              type="date"
              aria-label="Expires (optional)"
              className="h-9 rounded-md border border-border bg-background px-2 text-text"
              value={expires}
              onChange={(e) => setExpires(e.target.value)}
            />
          </label>
          <Button type="submit" className="col-span-2">
            Grant access
          </Button>
        </form>
        {error ? (
          <p role="alert" className="text-error-text">
            {error}
          </p>
        ) : null}
        <ul data-testid="grants" className="flex flex-col gap-1">
          {live.length === 0 ? <li className="text-text-muted">No explicit grants.</li> : null}
          {live.map((g) => (
            <li key={g.id} className="flex items-center gap-2">
              <span className="text-text-muted">{g.principalType}</span>
              <span className="min-w-0 flex-1 truncate">{g.principalType === "user" ? memberName(g.principalId) : g.principalId}</span>
              <span>{roleText(g.role)}</span>
              {g.expiresAt ? <span className="text-xs text-text-muted">{"until " + formatDate(g.expiresAt)}</span> : null}
              <Button size="sm" variant="ghost" onClick={() => revoke(g.id)}>
                Revoke
              </Button>
            </li>
          ))}
        </ul>
      </div>
    </Dialog>
  );
}

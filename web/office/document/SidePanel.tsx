// The document's side panel: comments with replies, versions, explicit grants and activity.
import { useState } from "react";
import { useHasPermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { docPath, keys, useActivity, useComments, useOfficeCall, usePermissions, useVersions, type Comment, type OfficeDoc } from "../api";
import { rightsOf, type DocRole } from "../rules";
import { formatDateTime } from "@/ui/dates";

type Tab = "comments" | "versions" | "share" | "activity";
const INPUT = "h-8 min-w-0 flex-1 rounded-md border border-border bg-background px-2 text-xs";

export function SidePanel({ doc, role, meId }: { doc: OfficeDoc; role: DocRole; meId: string }) {
  const [tab, setTab] = useState<Tab>("comments");
  const comments = useComments(doc.id);
  const canViewVersions = useHasPermission("office.version.view");
  const versions = useVersions(doc.id, canViewVersions);
  const activity = useActivity(doc.id);
  const open = (comments.data ?? []).filter((c) => !c.resolvedAt && !c.parentId).length;
  const tabs: Array<[Tab, string]> = [
    ["comments", `Comments (${open})`],
    ["versions", `Versions (${versions.data?.length ?? 0})`],
    ["share", "Share"],
    ["activity", `Activity (${activity.data?.length ?? 0})`],
  ];
  return (
    <aside aria-label="Document panel" className="flex w-80 shrink-0 flex-col border-l border-border text-sm">
      <div role="tablist" className="flex flex-wrap gap-1 border-b border-border p-2">
        {tabs.map(([k, l]) => (
          <Button key={k} size="sm" role="tab" aria-selected={tab === k} variant={tab === k ? "secondary" : "ghost"} onClick={() => setTab(k)}>
            {l}
          </Button>
        ))}
      </div>
      <div className="min-h-0 flex-1 overflow-auto p-3">
        {tab === "comments" && <Comments doc={doc} role={role} meId={meId} list={comments.data ?? []} />}
        {tab === "versions" && <Versions doc={doc} role={role} canView={canViewVersions} list={versions.data ?? []} />}
        {tab === "share" && <Grants doc={doc} role={role} />}
        {tab === "activity" &&
          (activity.data?.length ? (
            <ul className="flex flex-col gap-1">
              {activity.data.map((a) => (
                <li key={a.id}>
                  {a.action} <span className="text-text-muted">· {formatDateTime(a.createdAt)}</span>
                </li>
              ))}
            </ul>
          ) : (
            <p className="text-text-muted">No activity yet.</p>
          ))}
      </div>
    </aside>
  );
}

function Comments({ doc, role, meId, list }: { doc: OfficeDoc; role: DocRole; meId: string; list: Comment[] }) {
  const r = rightsOf(role);
  const call = useOfficeCall();
  const [body, setBody] = useState("");
  const refresh = [keys.comments(doc.id), keys.activity(doc.id)];
  const post = (text: string, parentId?: string) =>
    call.mutate({ path: docPath(doc.id, "/comments"), method: "POST", body: { body: text, parentId }, refresh });
  const top = list.filter((c) => !c.parentId);
  return (
    <div className="flex flex-col gap-3">
      {top.map((c) => (
        <article
          key={c.id}
          data-testid="office-comment"
          data-resolved={c.resolvedAt ? "true" : "false"}
          className={`rounded-md border border-border p-2 ${c.resolvedAt ? "opacity-60" : ""}`}
        >
          <CommentBody c={c} />
          {list
            .filter((x) => x.parentId === c.id)
            .map((x) => (
              <div key={x.id} className="ml-3 mt-2 border-l border-border pl-2">
                <CommentBody c={x} />
              </div>
            ))}
          <div className="mt-2 flex flex-wrap gap-1">
            {r.comment && <Reply onSend={(t) => post(t, c.id)} />}
            {r.comment && (
              <Button
                size="sm"
                variant="ghost"
                onClick={() =>
                  call.mutate({
                    path: docPath(doc.id, `/comments/${encodeURIComponent(c.id)}/resolve`),
                    method: "POST",
                    body: { resolved: !c.resolvedAt },
                    refresh,
                  })
                }
              >
                {c.resolvedAt ? "Reopen" : "Resolve"}
              </Button>
            )}
            {(c.authorId === meId || r.manage) && (
              <Button
                size="sm"
                variant="ghost"
                onClick={() => call.mutate({ path: docPath(doc.id, `/comments/${encodeURIComponent(c.id)}`), method: "DELETE", refresh })}
              >
                Delete
              </Button>
            )}
          </div>
        </article>
      ))}
      {r.comment && (
        <div className="flex gap-1">
          <input aria-label="New comment" placeholder="Add a comment…" className={INPUT} value={body} onChange={(e) => setBody(e.target.value)} />
          <Button
            size="sm"
            disabled={!body.trim()}
            onClick={() => {
              post(body.trim());
              setBody("");
            }}
          >
            Send
          </Button>
        </div>
      )}
    </div>
  );
}

function CommentBody({ c }: { c: Comment }) {
  return (
    <div>
      <div className="text-xs text-text-muted">
        {c.authorId.slice(0, 8)} · {formatDateTime(c.createdAt)}
      </div>
      {c.anchor?.quote && <blockquote className="my-1 border-l-2 border-amber-400 pl-2 text-xs italic">{c.anchor.quote.slice(0, 200)}</blockquote>}
      <p className="whitespace-pre-wrap">{c.body}</p>
    </div>
  );
}

function Reply({ onSend }: { onSend(text: string): void }) {
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  if (!open)
    return (
      <Button size="sm" variant="ghost" onClick={() => setOpen(true)}>
        Reply
      </Button>
    );
  return (
    <div className="flex w-full gap-1">
      <input aria-label="Reply" placeholder="Write a reply…" className={INPUT} value={text} onChange={(e) => setText(e.target.value)} autoFocus />
      <Button
        size="sm"
        disabled={!text.trim()}
        onClick={() => {
          onSend(text.trim());
          setText("");
          setOpen(false);
        }}
      >
        Send
      </Button>
    </div>
  );
}

function Versions({
  doc,
  role,
  canView,
  list,
}: {
  doc: OfficeDoc;
  role: DocRole;
  canView: boolean;
  list: Array<{ id: string; name: string | null; trigger: string; createdAt: string }>;
}) {
  const r = rightsOf(role);
  const canRestore = useHasPermission("office.version.restore") && r.manage;
  const call = useOfficeCall();
  const [name, setName] = useState("");
  if (!canView) return <p>You don't have permission to view versions.</p>;
  const refresh = [keys.versions(doc.id), keys.activity(doc.id)];
  return (
    <div className="flex flex-col gap-2">
      {r.write && (
        <div className="flex gap-1">
          <input aria-label="Version name" placeholder="Version name (optional)" className={INPUT} value={name} onChange={(e) => setName(e.target.value)} />
          <Button
            size="sm"
            onClick={() =>
              call.mutate(
                { path: docPath(doc.id, "/versions"), method: "POST", body: { name: name.trim() || undefined }, done: "Version saved", refresh },
                { onSuccess: () => setName("") },
              )
            }
          >
            Save
          </Button>
        </div>
      )}
      {!list.length && <p className="text-text-muted">No saved versions yet.</p>}
      {list.map((v) => (
        <div key={v.id} data-testid="office-version" className="flex flex-col rounded-md border border-border p-2">
          <span>{v.name ?? "Snapshot"}</span>
          <span className="text-xs text-text-muted">
            {v.trigger} · {formatDateTime(v.createdAt)}
          </span>
          {canRestore && (
            <Button
              size="sm"
              variant="ghost"
              className="self-start"
              onClick={() =>
                call.mutate({
                  path: docPath(doc.id, `/versions/${encodeURIComponent(v.id)}/restore`),
                  method: "POST",
                  done: "Version restored — reload to see changes",
                  refresh,
                })
              }
            >
              Restore this version
            </Button>
          )}
        </div>
      ))}
    </div>
  );
}

function Grants({ doc, role }: { doc: OfficeDoc; role: DocRole }) {
  const grants = usePermissions(doc.id);
  const canShare = useHasPermission("office.file.share") && rightsOf(role).manage;
  const call = useOfficeCall();
  const [userId, setUserId] = useState("");
  const [grantRole, setGrantRole] = useState("viewer");
  const explicit = (grants.data ?? []).filter((g) => g.role !== "owner");
  const refresh = [keys.permissions(doc.id), keys.activity(doc.id)];
  return (
    <div className="flex flex-col gap-2">
      {canShare && (
        <div className="flex gap-1">
          <input
            aria-label="User ID to share with"
            placeholder="User ID to share with"
            className={INPUT}
            value={userId}
            onChange={(e) => setUserId(e.target.value)}
          />
          <select
            aria-label="Grant role"
            className="h-8 rounded-md border border-border bg-background text-xs"
            value={grantRole}
            onChange={(e) => setGrantRole(e.target.value)}
          >
            {["viewer", "commenter", "editor", "manager"].map((x) => (
              <option key={x} value={x}>
                {x}
              </option>
            ))}
          </select>
          <Button
            size="sm"
            disabled={!userId.trim()}
            onClick={() =>
              call.mutate(
                {
                  path: docPath(doc.id, "/permissions"),
                  method: "POST",
                  body: { principalType: "user", principalId: userId.trim(), role: grantRole },
                  done: "Access granted",
                  refresh,
                },
                { onSuccess: () => setUserId("") },
              )
            }
          >
            Grant
          </Button>
        </div>
      )}
      {!explicit.length && <p className="text-text-muted">No explicit grants.</p>}
      {explicit.map((g) => (
        <p key={g.id} data-testid="office-grant">
          {g.principalType}: {g.principalId.slice(0, 12)}… · {g.role}
          {g.revokedAt ? " · revoked" : ""}
        </p>
      ))}
    </div>
  );
}

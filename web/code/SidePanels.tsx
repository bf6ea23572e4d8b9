// Members, Links (task links, the channel, internal CI) and Activity of the right panel.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { apiRequest } from "@/api/client";
import { queryKeys } from "@/api/query";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { ROOT, useActivity, useTaskLinks, type useCodeMutations, type Workspace } from "./api";
import { ROLE_LABELS, type CodeRole } from "./rights";
import { personName, usePeople } from "./people";
import { formatDateTime } from "@/ui/dates";

type M = ReturnType<typeof useCodeMutations>;

export function MembersPanel({ w, manage, m }: { w: Workspace; manage: boolean; m: M }) {
  const people = usePeople();
  const [adding, setAdding] = useState(false);
  const candidates = people.members.filter((x) => !w.members.some((y) => y.userId === x.userId));
  return (
    <div className="flex flex-col gap-2 p-3 text-sm">
      {w.members.map((x) => {
        const owner = x.role === "owner" || x.userId === w.createdBy;
        return (
          <div key={x.userId} className="flex items-center gap-2">
            <span className="min-w-0 flex-1 truncate">{people.name(x.userId)}</span>
            {manage && !owner ? (
              <>
                <select
                  aria-label={`Role of ${people.name(x.userId)}`}
                  value={x.role}
                  onChange={(e) => m.setRole.mutate({ userId: x.userId, role: e.target.value })}
                  className="rounded border border-border bg-surface px-1 text-xs"
                >
                  {(["admin", "editor", "reviewer", "viewer"] as CodeRole[]).map((r) => (
                    <option key={r} value={r}>
                      {ROLE_LABELS[r]}
                    </option>
                  ))}
                </select>
                <button
                  className="text-xs text-text-muted hover:text-text"
                  aria-label={`Remove ${people.name(x.userId)}`}
                  onClick={() => m.removeMember.mutate(x.userId)}
                >
                  Remove
                </button>
              </>
            ) : (
              <span className="text-xs text-text-muted">{ROLE_LABELS[x.role]}</span>
            )}
          </div>
        );
      })}
      {manage && (
        <div className="flex flex-col gap-1 border-t border-border pt-2">
          <Button size="sm" variant="secondary" onClick={() => setAdding((a) => !a)}>
            Add member
          </Button>
          {adding &&
            (candidates.length === 0 ? (
              <p className="text-xs text-text-muted">Every organisation member is already in this workspace.</p>
            ) : (
              candidates.map((c) => (
                <button
                  key={c.userId}
                  className="rounded px-2 py-1 text-left hover:bg-surface-elevated"
                  onClick={() => m.addMember.mutate(c.userId, { onSuccess: () => setAdding(false) })}
                >
                  {personName(c)}
                </button>
              ))
            ))}
        </div>
      )}
    </div>
  );
}

interface ChannelRow {
  id: string;
  name: string;
  type: string;
}

function useSavedMark(): [boolean, () => void] {
  const [on, setOn] = useState(false);
  useEffect(() => {
    if (!on) return;
    const t = setTimeout(() => setOn(false), 1500);
    return () => clearTimeout(t);
  }, [on]);
  return [on, () => setOn(true)];
}

export function LinksPanel({ w, canEdit, manage, m }: { w: Workspace; canEdit: boolean; manage: boolean; m: M }) {
  const links = useTaskLinks(w.id);
  const org = useMainStore((s) => s.organisationId);
  const channels = useQuery({ queryKey: queryKeys.channels(org), queryFn: () => apiRequest<ChannelRow[]>("/channels"), enabled: !!org, staleTime: 30_000 });
  const [taskId, setTaskId] = useState("");
  const tasks = useQuery({
    queryKey: [ROOT, "project-tasks", w.projectId],
    enabled: !!w.projectId && canEdit,
    queryFn: () => apiRequest<Array<{ id: string; title: string }>>(`/projects/${encodeURIComponent(w.projectId!)}/tasks`),
  });
  const linked = new Set((links.data ?? []).map((l) => l.taskId));
  const [channel, setChannel] = useState(w.channelId ?? "");
  const [ci, setCi] = useState({ test: w.ciCommands.test ?? "", lint: w.ciCommands.lint ?? "", build: w.ciCommands.build ?? "" });
  const [channelSaved, markChannel] = useSavedMark();
  const [ciSaved, markCi] = useSavedMark();
  useEffect(() => setChannel(w.channelId ?? ""), [w.channelId]);
  const named = (channels.data ?? []).filter((c) => c.type !== "direct");
  return (
    <div className="flex flex-col gap-4 p-3 text-sm">
      <section aria-label="Linked tasks" className="flex flex-col gap-1">
        <h3 className="text-xs font-semibold uppercase text-text-muted">Linked tasks</h3>
        {(links.data ?? []).length === 0 ? (
          <p className="text-xs text-text-muted">No linked tasks. Linked tasks move to review when a PR opens and to done when it merges.</p>
        ) : (
          links.data!.map((l) => (
            <div key={l.id} className="flex items-center gap-2">
              <span className="min-w-0 flex-1 truncate">{l.taskTitle}</span>
              <span className="text-xs text-text-muted">{l.taskStatus}</span>
              {canEdit && (
                <button className="text-xs text-text-muted hover:text-text" aria-label={`Unlink ${l.taskTitle}`} onClick={() => m.unlink.mutate(l.taskId)}>
                  Unlink
                </button>
              )}
            </div>
          ))
        )}
        {canEdit && (
          <div className="flex gap-1">
            {w.projectId && (
              <select
                aria-label="Pick a task"
                value=""
                onChange={(e) => e.target.value && m.link.mutate(e.target.value)}
                className="min-w-0 flex-1 rounded border border-border bg-surface px-1 text-xs"
              >
                <option value="">Pick a task…</option>
                {(tasks.data ?? [])
                  .filter((t) => !linked.has(t.id))
                  .map((t) => (
                    <option key={t.id} value={t.id}>
                      {t.title}
                    </option>
                  ))}
              </select>
            )}
            <input
              value={taskId}
              onChange={(e) => setTaskId(e.target.value)}
              placeholder="Task ID"
              aria-label="Task ID"
              className="min-w-0 flex-1 rounded border border-border bg-surface px-1 text-xs"
            />
            <Button size="sm" disabled={!taskId.trim()} onClick={() => m.link.mutate(taskId.trim(), { onSuccess: () => setTaskId("") })}>
              Link
            </Button>
          </div>
        )}
      </section>
      <section aria-label="Channel" className="flex flex-col gap-1">
        <h3 className="text-xs font-semibold uppercase text-text-muted">Channel</h3>
        <p className="text-xs text-text-muted">PR opened/merged and agent completions are posted to the linked channel.</p>
        <select
          aria-label="Linked channel"
          value={channel}
          onChange={(e) => setChannel(e.target.value)}
          disabled={!manage}
          className="rounded border border-border bg-surface px-1 py-0.5 text-xs"
        >
          <option value="">No channel</option>
          {named.map((c) => (
            <option key={c.id} value={c.id}>
              {"# " + c.name}
            </option>
          ))}
        </select>
        <div className="flex items-center gap-2">
          {manage && (
            <Button size="sm" onClick={() => m.update.mutate({ channelId: channel || null }, { onSuccess: markChannel })}>
              Save
            </Button>
          )}
          <Button
            size="sm"
            variant="secondary"
            disabled={!channel}
            onClick={() => m.share.mutate(channel, { onSuccess: () => toast.success("Workspace shared to channel") })}
          >
            Share
          </Button>
          {channelSaved && <span className="text-xs text-green-600">Saved</span>}
        </div>
      </section>
      <section aria-label="Internal CI" className="flex flex-col gap-1">
        <h3 className="text-xs font-semibold uppercase text-text-muted">Internal CI</h3>
        <p className="text-xs text-text-muted">Commands auto-run in the sandbox when a PR opens or its head moves — they feed merge readiness.</p>
        {(["test", "lint", "build"] as const).map((k) => (
          <label key={k} className="flex items-center gap-2 text-xs">
            <span className="w-10">{k}</span>
            <input
              value={ci[k]}
              disabled={!manage}
              onChange={(e) => setCi({ ...ci, [k]: e.target.value })}
              aria-label={`${k} command`}
              className="min-w-0 flex-1 rounded border border-border bg-surface px-1 font-mono"
            />
          </label>
        ))}
        {manage && (
          <div className="flex items-center gap-2">
            <Button
              size="sm"
              onClick={() => {
                // Blank commands are left out.
                const clean = Object.fromEntries(
                  Object.entries(ci)
                    .filter(([, v]) => v.trim())
                    .map(([k, v]) => [k, v.trim()]),
                );
                m.update.mutate({ ciCommands: clean }, { onSuccess: markCi });
              }}
            >
              Save CI commands
            </Button>
            {ciSaved && <span className="text-xs text-green-600">Saved</span>}
          </div>
        )}
      </section>
    </div>
  );
}

export function ActivityPanel({ workspaceId, name }: { workspaceId: string; name(id: string): string }) {
  const a = useActivity(workspaceId);
  const rows = a.data ?? [];
  if (!rows.length) return <p className="p-3 text-xs text-text-muted">Nothing yet — activity appears as the team works.</p>;
  return (
    <ul className="flex flex-col gap-2 p-3 text-sm">
      {rows.map((r, i) => (
        <li key={r.id ?? i}>
          <span className="font-medium">{name(r.actorId)}</span> {r.summary}
          <div className="text-xs text-text-muted">{formatDateTime(r.createdAt)}</div>
        </li>
      ))}
    </ul>
  );
}

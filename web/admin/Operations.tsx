// Collaboration, work, meetings and files: organisation-wide tables over the other areas' records,
// acting through the same endpoints those areas use (the service checks every right again).
import { useMemo, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Archive, Lock, Pencil, Square, Trash2 } from "lucide-react";
import { getMembers } from "@/api/members";
import { queryKeys } from "@/api/query";
import { displayName } from "@/api/users";
import type { StoredFile } from "@/files/api";
import { driveSize } from "@/files/sizes";
import { useMainStore } from "@/store/main";
import { useMemberContext } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { formatDate, formatDateTime } from "@/ui/dates";
import { Dialog } from "@/ui/dialog";
import { Field } from "@/ui/input";
import { Badge } from "@/ui/misc";
import { adminApi, type AdminChannel, type AdminMeeting, type AdminProject } from "./api";
import { DataTable, type Column } from "./DataTable";
import { useAction } from "./hooks";
import {
  filterMeetings,
  filterProjects,
  MEETING_FILTERS,
  meetingPhase,
  PROJECT_FILTERS,
  projectStatus,
  storageBar,
  type MeetingFilter,
  type ProjectFilter,
} from "./section-rules";
import { AdminCard, FormError, PlaceholderCard } from "./ui";

const useOrg = () => useMainStore((s) => s.organisationId) ?? "";

/** Member and workspace names for the tables' columns. */
function useNames() {
  const org = useOrg();
  const members = useQuery({ queryKey: queryKeys.members(org), queryFn: () => getMembers(org), staleTime: 60_000 });
  const spaces = useQuery({ queryKey: queryKeys.workspaces(org), queryFn: () => adminApi.workspaces(org), staleTime: 60_000 });
  return useMemo(() => {
    const people = new Map((members.data ?? []).map((m) => [m.userId, displayName(m.user ?? null)]));
    const places = new Map((spaces.data ?? []).map((w) => [w.id, w.name]));
    return {
      person: (id: string | null | undefined) => (id ? (people.get(id) ?? "Unknown") : ""),
      space: (id: string | null | undefined) => (id ? (places.get(id) ?? "") : ""),
    };
  }, [members.data, spaces.data]);
}

function Select<V extends string>({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: NoInfer<V>;
  options: ReadonlyArray<readonly [V, string]>;
  onChange(v: NoInfer<V>): void;
}) {
  return (
    <select
      aria-label={label}
      className="h-8 rounded-md border border-border bg-background px-2 text-sm"
      value={value}
      onChange={(e) => onChange(e.target.value as V)}
    >
      {options.map(([v, l]) => (
        <option key={v} value={v}>
          {l}
        </option>
      ))}
    </select>
  );
}

// ---- Channels

const CHANNEL_TYPES: Array<["" | "public" | "private", string]> = [
  ["", "All types"],
  ["public", "Public"],
  ["private", "Private"],
];

export function CollaborationSection() {
  const org = useOrg();
  const ctx = useMemberContext();
  const qc = useQueryClient();
  const names = useNames();
  const list = useQuery({ queryKey: queryKeys.channels(org), queryFn: adminApi.channels, staleTime: 30_000 });
  const [type, setType] = useState<"" | "public" | "private">("");
  const [editing, setEditing] = useState<AdminChannel | null>(null);
  const remove = useAction((c: AdminChannel) => adminApi.deleteChannel(c.id), "Couldn't delete the channel.", ["channels"]);
  const canEdit = ctx?.canAny(["collaboration.channel.manage", "collaboration.channel.create"]) ?? false;
  const canDelete = ctx?.can("collaboration.channel.delete") ?? false;
  const all = list.data;
  const direct = (all ?? []).filter((c) => c.type === "direct").length;
  const rows = all?.filter((c) => c.type !== "direct" && (!type || c.type === type));

  const deleteAfterConfirm = async (c: AdminChannel) => {
    if (
      await askConfirm({
        title: "Delete channel",
        text: `Delete #${c.name}? This removes the channel and its history.`,
        confirmLabel: "Delete",
        destructive: true,
      })
    )
      await remove.run(c);
  };
  const columns: Column<AdminChannel>[] = [
    {
      id: "channel",
      header: "Channel",
      value: (c) => c.name,
      cell: (c) => (
        <span className="inline-flex items-center gap-1 font-medium">
          {c.type === "private" ? <Lock size={12} aria-label="Private" /> : "#"}
          {c.name}
        </span>
      ),
    },
    { id: "type", header: "Type", value: (c) => c.type, cell: (c) => c.type },
    { id: "members", header: "Members", value: (c) => c.members?.length ?? 0, cell: (c) => c.members?.length ?? 0 },
    { id: "workspace", header: "Workspace", value: (c) => names.space(c.workspaceId), cell: (c) => names.space(c.workspaceId) },
    { id: "created", header: "Created", value: (c) => c.createdAt, cell: (c) => formatDate(c.createdAt) },
    {
      id: "actions",
      header: "",
      plain: true,
      cell: (c) => (
        <span className="flex justify-end gap-1">
          {canEdit ? (
            <Button size="icon" variant="ghost" aria-label={`Edit channel ${c.name}`} title="Edit channel" onClick={() => setEditing(c)}>
              <Pencil size={16} />
            </Button>
          ) : null}
          {canDelete ? (
            <Button size="icon" variant="ghost" aria-label={`Delete channel ${c.name}`} title="Delete channel" onClick={() => void deleteAfterConfirm(c)}>
              <Trash2 size={16} />
            </Button>
          ) : null}
        </span>
      ),
    },
  ];
  return (
    <AdminCard title="Channels" description={`${direct} direct conversations are not managed here.`} testId="channels-card">
      <FormError text={remove.error} />
      <DataTable
        name="channels"
        columns={columns}
        rows={rows}
        rowKey={(c) => c.id}
        loading={list.isPending}
        failed={list.isError && !all}
        onRetry={() => void qc.invalidateQueries({ queryKey: queryKeys.channels(org) })}
        searchText={(c) => c.name}
        emptyTitle="No channels"
        toolbar={<Select label="Channel type" value={type} options={CHANNEL_TYPES} onChange={setType} />}
      />
      {editing ? <ChannelEditor channel={editing} onClose={() => setEditing(null)} /> : null}
    </AdminCard>
  );
}

function ChannelEditor({ channel, onClose }: { channel: AdminChannel; onClose(): void }) {
  const [name, setName] = useState(channel.name);
  const [type, setType] = useState<"" | "public" | "private">(channel.type === "private" ? "private" : "public");
  const save = useAction(() => adminApi.editChannel(channel.id, { name: name.trim(), type }), "Couldn't update the channel.", ["channels"]);
  return (
    <Dialog open onOpenChange={(o) => (!o ? onClose() : undefined)} title="Edit channel">
      <form
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          void save.run().then((ok) => ok && onClose());
        }}
      >
        <Field label="Name" value={name} onChange={(e) => setName(e.target.value)} />
        <label className="flex flex-col gap-1 text-sm font-medium">
          Visibility
          <Select label="Visibility" value={type} options={CHANNEL_TYPES.slice(1)} onChange={setType} />
        </label>
        <FormError text={save.error} />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={!name.trim() || save.busy}>
            {save.busy ? "Saving..." : "Save"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

// ---- Projects

const PROJECT_STATUSES = ["active", "on-hold", "completed", "archived"];

export function WorkSection() {
  const org = useOrg();
  const ctx = useMemberContext();
  const qc = useQueryClient();
  const go = useMainStore((s) => s.setActiveView);
  const names = useNames();
  const list = useQuery({ queryKey: queryKeys.projects(org), queryFn: adminApi.projects, staleTime: 30_000 });
  const [filter, setFilter] = useState<ProjectFilter>("active");
  const [editing, setEditing] = useState<AdminProject | null>(null);
  const archive = useAction((p: AdminProject) => adminApi.editProject(p.id, { status: "archived" }), "Couldn't update the project.", ["projects"]);
  const remove = useAction((p: AdminProject) => adminApi.deleteProject(p.id), "Couldn't delete the project.", ["projects"]);
  const canEdit = ctx?.canAny(["collaboration.project.manage", "collaboration.project.create"]) ?? false;
  const canDelete = ctx?.can("collaboration.project.delete") ?? false;
  const rows = list.data ? filterProjects(list.data, filter) : undefined;

  const deleteAfterConfirm = async (p: AdminProject) => {
    if (
      await askConfirm({ title: "Delete project", text: `Delete the project "${p.name}"? This cannot be undone.`, confirmLabel: "Delete", destructive: true })
    )
      await remove.run(p);
  };
  const columns: Column<AdminProject>[] = [
    {
      id: "project",
      header: "Project",
      value: (p) => p.name,
      cell: (p) => (
        <button type="button" className="font-medium text-primary hover:underline" onClick={() => go("project", { projectId: p.id })}>
          {p.name}
        </button>
      ),
    },
    { id: "status", header: "Status", value: projectStatus, cell: (p) => <Badge variant="secondary">{projectStatus(p)}</Badge> },
    { id: "members", header: "Members", value: (p) => p.members?.length ?? 0, cell: (p) => p.members?.length ?? 0 },
    { id: "workspace", header: "Workspace", value: (p) => names.space(p.workspaceId), cell: (p) => names.space(p.workspaceId) },
    { id: "target", header: "Target", value: (p) => p.targetDate ?? "", cell: (p) => (p.targetDate ? formatDate(p.targetDate) : "—") },
    { id: "created", header: "Created", value: (p) => p.createdAt, cell: (p) => formatDate(p.createdAt) },
    {
      id: "actions",
      header: "",
      plain: true,
      cell: (p) => (
        <span className="flex justify-end gap-1">
          {canEdit ? (
            <>
              <Button size="icon" variant="ghost" aria-label={`Edit project ${p.name}`} title="Edit project" onClick={() => setEditing(p)}>
                <Pencil size={16} />
              </Button>
              {projectStatus(p) !== "archived" ? (
                <Button
                  size="icon"
                  variant="ghost"
                  aria-label={`Archive ${p.name}`}
                  title="Archive"
                  disabled={archive.busy}
                  onClick={() => void archive.run(p)}
                >
                  <Archive size={16} />
                </Button>
              ) : null}
            </>
          ) : null}
          {canDelete ? (
            <Button size="icon" variant="ghost" aria-label={`Delete project ${p.name}`} title="Delete project" onClick={() => void deleteAfterConfirm(p)}>
              <Trash2 size={16} />
            </Button>
          ) : null}
        </span>
      ),
    },
  ];
  return (
    <AdminCard title="Projects" testId="projects-card">
      <FormError text={archive.error ?? remove.error} />
      <DataTable
        name="projects"
        columns={columns}
        rows={rows}
        rowKey={(p) => p.id}
        loading={list.isPending}
        failed={list.isError && !list.data}
        onRetry={() => void qc.invalidateQueries({ queryKey: queryKeys.projects(org) })}
        searchText={(p) => `${p.name} ${p.description ?? ""}`}
        emptyTitle="No projects"
        toolbar={<Select label="Project filter" value={filter} options={PROJECT_FILTERS} onChange={setFilter} />}
      />
      {editing ? <ProjectEditor project={editing} onClose={() => setEditing(null)} /> : null}
    </AdminCard>
  );
}

function ProjectEditor({ project, onClose }: { project: AdminProject; onClose(): void }) {
  const [name, setName] = useState(project.name);
  const [description, setDescription] = useState(project.description ?? "");
  const [status, setStatus] = useState(projectStatus(project) || "active");
  const save = useAction(
    () => adminApi.editProject(project.id, { name: name.trim(), description: description.trim(), status }),
    "Couldn't update the project.",
    ["projects"],
  );
  return (
    <Dialog open onOpenChange={(o) => (!o ? onClose() : undefined)} title="Edit project">
      <form
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          void save.run().then((ok) => ok && onClose());
        }}
      >
        <Field label="Name" value={name} onChange={(e) => setName(e.target.value)} />
        <Field label="Description" value={description} onChange={(e) => setDescription(e.target.value)} />
        <label className="flex flex-col gap-1 text-sm font-medium">
          Status
          <Select label="Status" value={status} options={PROJECT_STATUSES.map((s) => [s, s])} onChange={setStatus} />
        </label>
        <FormError text={save.error} />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={!name.trim() || save.busy}>
            {save.busy ? "Saving..." : "Save"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}

// ---- Meetings

export function MeetingsSection() {
  const org = useOrg();
  const ctx = useMemberContext();
  const qc = useQueryClient();
  const go = useMainStore((s) => s.setActiveView);
  const names = useNames();
  const list = useQuery({ queryKey: queryKeys.meetings(org), queryFn: adminApi.meetings, staleTime: 30_000 });
  const [filter, setFilter] = useState<MeetingFilter>("");
  const end = useAction((m: AdminMeeting) => adminApi.endMeeting(m.id), "Couldn't end the meeting.", ["meetings"]);
  const clear = useAction(() => adminApi.clearEnded(), "Couldn't clear the ended meetings.", ["meetings"]);
  const canEnd = ctx?.canAny(["collaboration.meeting.conduct", "collaboration.meeting.delete"]) ?? false;
  const canClear = ctx?.can("collaboration.meeting.delete") ?? false;
  const ended = (list.data ?? []).filter((m) => meetingPhase(m.status) === "ended").length;
  const rows = list.data ? filterMeetings(list.data, filter) : undefined;

  const endAfterConfirm = async (m: AdminMeeting) => {
    if (await askConfirm({ title: "End meeting", text: `End "${m.title}" for everyone in it?`, confirmLabel: "End", destructive: true })) await end.run(m);
  };
  const clearAfterConfirm = async () => {
    if (
      await askConfirm({
        title: "Clear ended meetings",
        text: `Delete ${ended} ended meetings? This cannot be undone.`,
        confirmLabel: "Clear",
        destructive: true,
      })
    )
      await clear.run();
  };
  const people = (m: AdminMeeting) => new Set([...(m.participants ?? []), ...(m.invitees ?? [])].map((p) => p.userId)).size;
  const columns: Column<AdminMeeting>[] = [
    {
      id: "meeting",
      header: "Meeting",
      value: (m) => m.title,
      cell: (m) => (
        <button
          type="button"
          className="font-medium text-primary hover:underline"
          onClick={() => go(m.type.startsWith("voice") ? "voice" : "meeting", { meetingId: m.id })}
        >
          {m.title}
        </button>
      ),
    },
    {
      id: "status",
      header: "Status",
      value: (m) => m.status,
      cell: (m) => <Badge variant={meetingPhase(m.status) === "live" ? "success" : "secondary"}>{m.status}</Badge>,
    },
    { id: "organiser", header: "Organiser", value: (m) => names.person(m.createdBy), cell: (m) => names.person(m.createdBy) },
    { id: "participants", header: "Participants", value: people, cell: people },
    { id: "scheduled", header: "Scheduled", value: (m) => m.scheduledAt ?? "", cell: (m) => (m.scheduledAt ? formatDateTime(m.scheduledAt) : "Instant") },
    { id: "code", header: "Join code", value: (m) => m.joinCode ?? "", cell: (m) => <code>{m.joinCode ?? ""}</code> },
    {
      id: "actions",
      header: "",
      plain: true,
      cell: (m) =>
        canEnd && meetingPhase(m.status) === "live" ? (
          <Button size="sm" variant="secondary" aria-label={`End ${m.title}`} disabled={end.busy} onClick={() => void endAfterConfirm(m)}>
            <Square size={12} /> End
          </Button>
        ) : null,
    },
  ];
  return (
    <AdminCard
      title="Meetings"
      testId="meetings-card"
      action={
        canClear && ended > 0 ? (
          <Button size="sm" variant="secondary" disabled={clear.busy} onClick={() => void clearAfterConfirm()}>
            Clear {ended} ended
          </Button>
        ) : undefined
      }
    >
      <FormError text={end.error ?? clear.error} />
      <DataTable
        name="meetings"
        columns={columns}
        rows={rows}
        rowKey={(m) => m.id}
        loading={list.isPending}
        failed={list.isError && !list.data}
        onRetry={() => void qc.invalidateQueries({ queryKey: queryKeys.meetings(org) })}
        searchText={(m) => `${m.title} ${m.joinCode ?? ""}`}
        emptyTitle="No meetings"
        toolbar={<Select label="Meeting status" value={filter} options={MEETING_FILTERS} onChange={setFilter} />}
      />
    </AdminCard>
  );
}

// ---- Files

function StorageBar({ label, used, limit }: { label: string; used: number; limit: number }) {
  const { percent, mark } = storageBar(used, limit);
  const fill = mark === "high" ? "bg-red-600" : mark === "warn" ? "bg-amber-500" : "bg-primary";
  return (
    <div className="flex flex-col gap-1" data-testid="storage-bar" data-mark={mark}>
      <div className="flex justify-between text-sm">
        <span className="font-medium">{label}</span>
        <span className="text-text-muted">
          {driveSize(used)} / {driveSize(limit)} · {percent}%
        </span>
      </div>
      <div
        className="h-2 overflow-hidden rounded bg-surface-elevated"
        role="progressbar"
        aria-label={label}
        aria-valuenow={percent}
        aria-valuemin={0}
        aria-valuemax={100}
      >
        <div className={`h-full ${fill}`} style={{ width: `${percent}%` }} />
      </div>
    </div>
  );
}

export function FilesSection() {
  const org = useOrg();
  const ctx = useMemberContext();
  const qc = useQueryClient();
  const names = useNames();
  const usage = useQuery({ queryKey: ["file-usage", org], queryFn: adminApi.usage });
  const list = useQuery({ queryKey: queryKeys.files(org), queryFn: adminApi.fileList });
  const remove = useAction((f: StoredFile) => adminApi.deleteFile(f.id), "Couldn't delete the file.", ["files", "file-usage"]);
  const canDelete = ctx?.can("collaboration.file.delete") ?? false;
  const u = usage.data;

  const deleteAfterConfirm = async (f: StoredFile) => {
    if (await askConfirm({ title: "Delete file", text: `Delete "${f.originalName}"? This cannot be undone.`, confirmLabel: "Delete", destructive: true }))
      await remove.run(f);
  };
  const columns: Column<StoredFile>[] = [
    { id: "file", header: "File", value: (f) => f.originalName, cell: (f) => <span className="font-medium">{f.originalName}</span> },
    { id: "type", header: "Type", value: (f) => f.mimeType, cell: (f) => f.mimeType },
    { id: "size", header: "Size", value: (f) => f.size, cell: (f) => driveSize(f.size) },
    {
      id: "bound",
      header: "Bound to",
      value: (f) => f.resourceType ?? "workspace",
      cell: (f) => f.resourceType ?? "workspace",
    },
    { id: "uploader", header: "Uploader", value: (f) => names.person(f.uploaderId), cell: (f) => names.person(f.uploaderId) },
    { id: "uploaded", header: "Uploaded", value: (f) => f.createdAt ?? "", cell: (f) => (f.createdAt ? formatDate(f.createdAt) : "") },
    {
      id: "actions",
      header: "",
      plain: true,
      cell: (f) =>
        canDelete ? (
          <Button size="icon" variant="ghost" aria-label={`Delete file ${f.originalName}`} title="Delete file" onClick={() => void deleteAfterConfirm(f)}>
            <Trash2 size={16} />
          </Button>
        ) : null,
    },
  ];
  return (
    <>
      <AdminCard title="Storage" testId="storage-card">
        {u ? (
          <div className="flex flex-col gap-3">
            <StorageBar
              label={`Organisation (${u.organisation?.memberCount ?? 0} members)`}
              used={u.organisation?.usedBytes ?? 0}
              limit={u.organisation?.limitBytes ?? 0}
            />
            <StorageBar label="Your quota" used={u.user?.usedBytes ?? 0} limit={u.user?.limitBytes ?? 0} />
            {u.perUserQuotaBytes != null ? <p className="text-sm text-text-muted">Per-member quota: {driveSize(u.perUserQuotaBytes)}</p> : null}
          </div>
        ) : (
          <p className="text-sm text-text-muted">{usage.isError ? "Couldn't load this data." : "…"}</p>
        )}
      </AdminCard>
      <AdminCard title="Files" testId="files-card">
        <FormError text={remove.error} />
        <DataTable
          name="files"
          columns={columns}
          rows={list.data}
          rowKey={(f) => f.id}
          loading={list.isPending}
          failed={list.isError && !list.data}
          onRetry={() => void qc.invalidateQueries({ queryKey: queryKeys.files(org) })}
          searchText={(f) => `${f.originalName} ${f.mimeType}`}
          emptyTitle="No files"
        />
      </AdminCard>
      {/* The service lists share links per file only, so an organisation-wide table could never show one. */}
      <PlaceholderCard title="External share links" />
    </>
  );
}

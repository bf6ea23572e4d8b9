// Right-hand panel: context of the open project or meeting; chat areas register their own
// channel and conversation details; every other view shows the empty state.
import { Suspense, type ReactNode } from "react";
import { Info } from "lucide-react";
import { useQuery } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { getMembers } from "@/api/members";
import { queryKeys } from "@/api/query";
import { getUsers, displayName } from "@/api/users";
import { useMainStore } from "@/store/main";
import { Badge, EmptyState, ErrorPanel, SkeletonRows, Spinner } from "@/ui/misc";
import {
  dateText,
  isClientRole,
  meetingStatusText,
  presentParticipants,
  progressText,
  projectStatusText,
  recordingText,
  type MeetingRecord,
  type ProjectRecord,
  type TaskRecord,
} from "./details";
import { ErrorBoundary } from "./ErrorBoundary";
import { useLoaded, type LazyModule } from "./lazy-module";
import { detailsPanelOf } from "./details-panels";

const seg = (id: string) => encodeURIComponent(id);

// An area's panel, shown as soon as its chunk is in (a suspended boundary would hold it back).
function AreaPanel({ mod }: { mod: LazyModule }) {
  const Panel = useLoaded(mod);
  return Panel ? <Panel /> : <Spinner />;
}

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-0.5">
      <dt className="text-xs text-text-muted">{label}</dt>
      <dd className="text-sm">{children}</dd>
    </div>
  );
}

function ProjectDetails({ projectId }: { projectId: string }) {
  const orgId = useMainStore((s) => s.organisationId);
  const project = useQuery({
    queryKey: ["project", projectId],
    queryFn: () => apiRequest<ProjectRecord>(`/projects/${seg(projectId)}`),
    meta: { suppressErrorToast: true },
  });
  const tasks = useQuery({
    queryKey: ["tasks", projectId],
    queryFn: () => apiRequest<TaskRecord[]>(`/projects/${seg(projectId)}/tasks`),
    meta: { suppressErrorToast: true },
  });
  const members = useQuery({
    queryKey: queryKeys.members(orgId),
    queryFn: () => getMembers(orgId!),
    enabled: !!orgId,
    staleTime: 60_000,
    meta: { suppressErrorToast: true },
  });
  if (project.isPending) return <SkeletonRows />;
  if (project.isError) return <ErrorPanel onRetry={() => void project.refetch()} />;
  const p = project.data;
  const roleOf = new Map((members.data ?? []).map((m) => [m.userId, m]));
  return (
    <dl className="flex flex-col gap-3 p-3">
      <Row label="Name">{p.name}</Row>
      <Row label="Status">{projectStatusText(p.status)}</Row>
      <Row label="Progress">{tasks.isPending ? "…" : progressText(tasks.data)}</Row>
      {p.startDate ? <Row label="Start date">{dateText(p.startDate)}</Row> : null}
      {p.targetDate ? <Row label="Target date">{dateText(p.targetDate)}</Row> : null}
      {p.clientId ? <p className="text-sm font-medium">Shared with client</p> : null}
      {p.description ? (
        <Row label="Description">
          <span className="whitespace-pre-wrap">{p.description}</span>
        </Row>
      ) : null}
      <Row label="Members">
        <ul className="flex flex-col gap-1">
          {(p.members ?? []).map((pm) => {
            const m = roleOf.get(pm.userId);
            return (
              <li key={pm.id} className="flex items-center gap-2">
                <span>{displayName(m?.user ?? null)}</span>
                {isClientRole(m?.role?.name) ? <Badge variant="secondary">Client</Badge> : null}
              </li>
            );
          })}
        </ul>
      </Row>
    </dl>
  );
}

function MeetingDetails({ meetingId }: { meetingId: string }) {
  const meeting = useQuery({
    queryKey: ["meeting", meetingId],
    queryFn: () => apiRequest<MeetingRecord>(`/meetings/${seg(meetingId)}`),
    meta: { suppressErrorToast: true },
  });
  const present = meeting.data ? presentParticipants(meeting.data) : [];
  const ids = present.map((p) => p.userId).filter((x): x is string => !!x);
  const users = useQuery({
    queryKey: queryKeys.users(ids),
    queryFn: () => getUsers(ids),
    enabled: ids.length > 0,
    staleTime: 60_000,
    meta: { suppressErrorToast: true },
  });
  if (meeting.isPending) return <SkeletonRows />;
  if (meeting.isError) return <ErrorPanel onRetry={() => void meeting.refetch()} />;
  const m = meeting.data;
  const byId = new Map((users.data ?? []).map((u) => [u.id, u]));
  return (
    <section aria-label="Meeting" className="flex flex-col gap-3 p-3">
      <h3 className="text-xs font-semibold uppercase tracking-wide text-text-muted">Meeting</h3>
      <dl className="flex flex-col gap-3">
        <Row label="Title">{m.title}</Row>
        <Row label="Status">{meetingStatusText(m.status)}</Row>
        {m.scheduledAt ? <Row label="Scheduled">{dateText(m.scheduledAt, true)}</Row> : null}
        <Row label="Recording">{recordingText(m)}</Row>
        <Row label={`Participants (${present.length})`}>
          <ul className="flex flex-col gap-1">
            {present.map((p, i) => (
              <li key={p.userId ?? `guest-${i}`}>{p.userId ? displayName(byId.get(p.userId) ?? null) : p.guestName || "Guest"}</li>
            ))}
          </ul>
        </Row>
      </dl>
    </section>
  );
}

function panelFor(view: string, ids: { projectId: string | null; meetingId: string | null }): { title: string; body: ReactNode } | null {
  const Area = detailsPanelOf(view);
  if (Area) return { title: view === "dm" ? "Conversation details" : "Channel details", body: <AreaPanel key={view} mod={Area} /> };
  if (view === "project" && ids.projectId) return { title: "Project details", body: <ProjectDetails projectId={ids.projectId} /> };
  if (view === "meeting" || view === "voice") {
    const body = ids.meetingId ? (
      <MeetingDetails meetingId={ids.meetingId} />
    ) : (
      <EmptyState icon={<Info size={24} />} title="No meeting" description="Select a meeting to see its details." />
    );
    return { title: view === "meeting" ? "Meeting details" : "Voice room details", body };
  }
  return null;
}

export function DetailsPanel() {
  const width = useMainStore((s) => s.rightPanelWidth);
  const setWidth = useMainStore((s) => s.setRightPanelWidth);
  const view = useMainStore((s) => s.activeView);
  const projectId = useMainStore((s) => s.activeProjectId);
  const meetingId = useMainStore((s) => s.activeMeetingId);
  const startResize = (e: React.PointerEvent) => {
    e.preventDefault();
    const move = (ev: PointerEvent) => setWidth(window.innerWidth - ev.clientX);
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };
  const panel = panelFor(view, { projectId, meetingId });
  return (
    <aside
      aria-label="Details"
      data-testid="details-panel"
      className="relative flex h-full shrink-0 flex-col overflow-y-auto border-l border-border bg-surface"
      style={{ width }}
    >
      <div role="separator" aria-orientation="vertical" onPointerDown={startResize} className="absolute left-0 top-0 h-full w-1 cursor-col-resize" />
      <h2 className="p-3 text-sm font-semibold">{panel?.title ?? "Details"}</h2>
      {panel ? (
        <ErrorBoundary resetKey={`${view}:${projectId}:${meetingId}`}>
          <Suspense fallback={<Spinner />}>{panel.body}</Suspense>
        </ErrorBoundary>
      ) : (
        <EmptyState icon={<Info size={24} />} title="No details" description="Open a channel, conversation, project, or meeting to see context here." />
      )}
    </aside>
  );
}

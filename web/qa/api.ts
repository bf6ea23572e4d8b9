// Queries and mutations of the QA module. Module status, workflow and members are not retried, so
// a project without QA access fails quietly.
import { useInfiniteQuery, useMutation, useQueries, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef } from "react";
import { apiRequest } from "@/api/client";
import { useRealtime } from "@/desktop/realtime-provider";
import { uploadFile } from "@/desktop/upload";
import { NO_ACCESS, type Access, type ListBug } from "./lists";
import type { Workflow } from "./workflow";

export interface Bug extends ListBug {
  projectName: string;
  description: string | null;
  severity: string;
  priority: string;
  type: string;
  classification: string | null;
  externalStatus: string | null;
  environment: string | null;
  platform: string | null;
  browser: string | null;
  os: string | null;
  appVersion: string | null;
  stepsToReproduce: string | null;
  expectedResult: string | null;
  actualResult: string | null;
  labels: string[];
  components: string[];
  reporterId: string;
  reporterExternalName: string | null;
  assigneeId: string | null;
  qaOwnerId: string | null;
  taskId: string | null;
  dueDate: string | null;
  visibility: "internal" | "client_visible";
  parentBugId: string | null;
  slaResponseBreached: boolean;
  slaResolutionBreached: boolean;
  createdAt: string;
  updatedAt: string;
}
export interface BugComment {
  id: string;
  authorId: string;
  authorName: string;
  content: string;
  visibility: string;
  createdAt: string;
}
export interface BugAttachment {
  id: string;
  fileId: string;
  visibility: string;
  name?: string;
  mimeType?: string;
  size?: number;
}
export interface BugActivity {
  action: string;
  field: string | null;
  oldValue: string | null;
  newValue: string | null;
  actorId: string;
  createdAt: string;
}

const seg = encodeURIComponent;
export const qaBase = (projectId: string) => `/projects/${seg(projectId)}/qa`;
const bugPath = (projectId: string, bugId: string) => `${qaBase(projectId)}/bugs/${seg(bugId)}`;

export const useMyBugs = () =>
  useQuery({ queryKey: ["qa-my-bugs"], queryFn: () => apiRequest<{ items: Bug[] }>("/qa/my-bugs").then((r) => r.items), staleTime: 30_000 });

const moduleQuery = (projectId: string) => ({
  queryKey: ["qa-module", projectId],
  queryFn: () => apiRequest<Access>(qaBase(projectId)).catch(() => NO_ACCESS),
  staleTime: 30_000,
  retry: false,
});
export const useQaModule = (projectId: string | null) => useQuery({ ...moduleQuery(projectId ?? ""), enabled: !!projectId });
/** Module status of several projects; only while `enabled` (the Report Bug dialog is open). */
export const useQaModules = (projectIds: string[], enabled: boolean) => useQueries({ queries: projectIds.map((id) => ({ ...moduleQuery(id), enabled })) });

export const useWorkflow = (projectId: string | null) =>
  useQuery({
    queryKey: ["qa-workflow", projectId],
    queryFn: () => apiRequest<Workflow>(`${qaBase(projectId!)}/workflow`),
    enabled: !!projectId,
    staleTime: 60_000,
    retry: false,
  });
export const useQaMembers = (projectId: string | null) =>
  useQuery({
    queryKey: ["qa-members", projectId],
    queryFn: () => apiRequest<Array<{ userId: string }>>(`${qaBase(projectId!)}/members`),
    enabled: !!projectId,
    retry: false,
  });
export const useProjectBugs = (projectId: string | null) =>
  useQuery({
    queryKey: ["qa-bugs", projectId],
    queryFn: () => apiRequest<{ items: Bug[] }>(`${qaBase(projectId!)}/bugs?limit=200`).then((r) => r.items),
    enabled: !!projectId,
    staleTime: 15_000,
  });
export const useBug = (projectId: string, bugId: string) =>
  useQuery({ queryKey: ["qa-bug", projectId, bugId], queryFn: () => apiRequest<Bug>(bugPath(projectId, bugId)), retry: false });
/** A bug's comments, page after page through the cursor ("Load more comments"). */
export function useBugComments(projectId: string, bugId: string) {
  const q = useInfiniteQuery({
    queryKey: ["qa-comments", projectId, bugId],
    queryFn: ({ pageParam }) =>
      apiRequest<{ items: BugComment[]; nextCursor?: string | null }>(`${bugPath(projectId, bugId)}/comments${pageParam ? `?cursor=${seg(pageParam)}` : ""}`),
    initialPageParam: "",
    getNextPageParam: (last) => last.nextCursor || undefined,
  });
  return { items: q.data?.pages.flatMap((p) => p.items) ?? [], more: q.hasNextPage, loadMore: () => void q.fetchNextPage(), loadingMore: q.isFetchingNextPage };
}
export const useBugAttachments = (projectId: string, bugId: string) =>
  useQuery({ queryKey: ["qa-attachments", projectId, bugId], queryFn: () => apiRequest<BugAttachment[]>(`${bugPath(projectId, bugId)}/attachments`) });
export const useBugActivity = (projectId: string, bugId: string) =>
  useQuery({
    queryKey: ["qa-activity", projectId, bugId],
    queryFn: () => apiRequest<{ items: BugActivity[] }>(`${bugPath(projectId, bugId)}/activity`).then((r) => r.items),
  });

interface Named {
  id: string;
  title?: string;
  name?: string;
}
const listOf =
  (key: string, path: (projectId: string) => string) =>
  (projectId: string | null, enabled = true) =>
    useQuery({ queryKey: [key, projectId], queryFn: () => apiRequest<Named[]>(path(projectId!)), enabled: enabled && !!projectId, staleTime: 60_000 });
/** The project's tasks, sprints and milestones, for the bug's links (the same cache entries the project views use). */
export const useProjectTasks = listOf("tasks", (id) => `/projects/${seg(id)}/tasks`);
export const useProjectSprints = listOf("sprints", (id) => `/projects/${seg(id)}/sprints`);
export const useProjectMilestones = listOf("milestones", (id) => `/projects/${seg(id)}/milestones`);

/** Any bug change refreshes the project's lists and My Bugs, and the bug's own queries. */
export function useRefreshBugs() {
  const qc = useQueryClient();
  return (projectId: string, bugId?: string) => {
    for (const k of ["qa-bugs", "qa-dashboard"]) void qc.invalidateQueries({ queryKey: [k, projectId] });
    void qc.invalidateQueries({ queryKey: ["qa-my-bugs"] });
    if (bugId) for (const k of ["qa-bug", "qa-activity", "qa-comments", "qa-attachments"]) void qc.invalidateQueries({ queryKey: [k, projectId, bugId] });
  };
}

export function useBugMutations(projectId: string, bugId: string) {
  const refresh = useRefreshBugs();
  const done = { onSuccess: () => refresh(projectId, bugId) };
  const post = (path: string, body: unknown) => apiRequest<unknown>(`${bugPath(projectId, bugId)}${path}`, { method: "POST", body });
  return {
    patch: useMutation({ mutationFn: (body: Record<string, unknown>) => apiRequest<Bug>(bugPath(projectId, bugId), { method: "PATCH", body }), ...done }),
    status: useMutation({ mutationFn: (status: string) => post("/status", { status, comment: "" }), ...done }),
    assign: useMutation({ mutationFn: (body: { assigneeId?: string | null; qaOwnerId?: string | null }) => post("/assign", body), ...done }),
    linkTask: useMutation({ mutationFn: (taskId: string) => post("/link-task", { taskId }), ...done }),
    comment: useMutation({ mutationFn: (body: { content: string; visibility: string }) => post("/comments", body), ...done }),
    remove: useMutation({ mutationFn: () => apiRequest(bugPath(projectId, bugId), { method: "DELETE" }), ...done }),
    ai: useMutation({ mutationFn: (action: string) => post("/ai", { action }) as Promise<{ result: string }> }),
  };
}

export const createBug = (projectId: string, body: Record<string, unknown>) => apiRequest<Bug>(`${qaBase(projectId)}/bugs`, { method: "POST", body });
export const findDuplicates = (projectId: string, title: string, excludeBugId?: string) =>
  apiRequest<{ items: Array<{ bugKey: string; title: string; score: number }> }>(`${qaBase(projectId)}/bugs/duplicates`, {
    method: "POST",
    body: { title, excludeBugId },
  }).then((r) => r.items);
export const bulkUpdate = (projectId: string, body: { bugIds: string[]; action: string; value: unknown }) =>
  apiRequest<{ results: Array<{ ok: boolean }> }>(`${qaBase(projectId)}/bulk`, { method: "POST", body });

/** Uploads evidence files one after another and attaches each; answers the number that failed. */
export async function attachEvidence(projectId: string, bugId: string, files: readonly File[], visibility: string): Promise<number> {
  let failed = 0;
  for (const file of files) {
    try {
      const rec = await uploadFile(file, { resourceType: "qa-bug", resourceId: bugId });
      await apiRequest(`${bugPath(projectId, bugId)}/attachments`, { method: "POST", body: { fileId: rec.id, visibility } });
    } catch {
      failed += 1;
    }
  }
  return failed;
}

const BUG_EVENTS = ["qa.bug.created", "qa.bug.updated", "qa.bug.deleted"];
/**
 * While mounted: listens in the rooms of the given projects and refreshes the bug lists (and the
 * changed bug) when another member changes a bug there.
 */
export function useLiveBugs(projectIds: readonly string[]) {
  const { joinRealtimeProject, leaveRealtimeProject, onRealtimeEvent } = useRealtime();
  const refresh = useRefreshBugs();
  const key = [...projectIds].sort().join(",");
  useEffect(() => {
    const ids = key ? key.split(",") : [];
    for (const id of ids) joinRealtimeProject(id);
    return () => ids.forEach((id) => leaveRealtimeProject(id));
  }, [key, joinRealtimeProject, leaveRealtimeProject]);
  const latest = useRef(refresh);
  latest.current = refresh;
  useEffect(() => {
    const offs = BUG_EVENTS.map((ev) =>
      onRealtimeEvent(ev, (p: { projectId?: string; bugId?: string } | null) => {
        if (typeof p?.projectId === "string") latest.current(p.projectId, typeof p.bugId === "string" ? p.bugId : undefined);
      }),
    );
    return () => offs.forEach((off) => off());
  }, [onRealtimeEvent]);
}

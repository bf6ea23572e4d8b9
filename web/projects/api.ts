// Queries and mutations of the project area. Key prefixes match the realtime cache invalidation.
import { useMutation, useQueries, useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { queryKeys } from "@/api/query";
import { displayName, getUsers } from "@/api/users";
import { getMembers } from "@/api/members";
import { isExternalRole } from "./wording";
import { getMe } from "@/api/auth";
import { getOrganisations, getWorkspaces } from "@/api/orgs";
import { useMainStore } from "@/store/main";
import type { Task } from "./tasks";

export interface Project {
  id: string;
  name: string;
  description: string | null;
  status: string;
  ownerId: string;
  workspaceId: string | null;
  clientId: string | null;
  startDate: string | null;
  targetDate: string | null;
  members: Array<{ id: string; userId: string }>;
  isTemplate?: boolean;
  createdAt: string;
  updatedAt: string;
}
export interface Milestone {
  id: string;
  projectId: string;
  name: string;
  dueDate: string | null;
  status: string;
}
export interface Sprint {
  id: string;
  projectId: string;
  name: string;
  goal: string | null;
  startDate: string;
  endDate: string;
}
export interface Activity {
  id: string;
  action: string;
  actorId: string;
  resourceId: string | null;
  metadata: Record<string, string> | null;
  createdAt: string;
}
export interface Dependencies {
  dependencies: Array<{ id: string; dependsOnTaskId: string; dependsOnTask: { title: string; status: string } }>;
  blockedBy: Array<{ id: string; taskId: string; task: { title: string; status: string } }>;
}

const seg = encodeURIComponent;
const MINUTE = 60_000;

export function useProjects() {
  const org = useMainStore((s) => s.organisationId);
  return useQuery({ queryKey: queryKeys.projects(org), queryFn: () => apiRequest<Project[]>("/projects"), staleTime: MINUTE, retry: 2 });
}

export const tasksQuery = (projectId: string) => ({
  queryKey: ["tasks", projectId],
  queryFn: () => apiRequest<Task[]>(`/projects/${seg(projectId)}/tasks`),
  staleTime: MINUTE,
});
export const useTasks = (projectId: string | null) => useQuery({ ...tasksQuery(projectId ?? ""), enabled: !!projectId });
/** Tasks of several projects, one query each. */
export const useTasksOf = (projectIds: string[]) => useQueries({ queries: projectIds.map(tasksQuery) });

export const useMilestones = (projectId: string | null) =>
  useQuery({
    queryKey: ["milestones", projectId],
    queryFn: () => apiRequest<Milestone[]>(`/projects/${seg(projectId!)}/milestones`),
    enabled: !!projectId,
    staleTime: MINUTE,
  });
export const useSprints = (projectId: string | null) =>
  useQuery({
    queryKey: ["sprints", projectId],
    queryFn: () => apiRequest<Sprint[]>(`/projects/${seg(projectId!)}/sprints`),
    enabled: !!projectId,
    staleTime: MINUTE,
  });
export const useActivity = (projectId: string | null) =>
  useQuery({
    queryKey: ["project-activity", projectId],
    queryFn: () => apiRequest<{ items: Activity[]; nextCursor: string | null }>(`/projects/${seg(projectId!)}/activity`),
    enabled: !!projectId,
    staleTime: MINUTE,
  });

/** User records, fetched once for the union of ids on screen. */
export function useUsers(ids: Array<string | null | undefined>) {
  const unique = [...new Set(ids.filter((x): x is string => !!x))].sort();
  return useQuery({ queryKey: queryKeys.users(unique), queryFn: () => getUsers(unique), enabled: unique.length > 0, staleTime: 5 * MINUTE });
}

export type TaskInput = Partial<Omit<Task, "id">> & { position?: number };

export function useTaskMutations(projectId: string) {
  const qc = useQueryClient();
  const refresh = (pid = projectId) => {
    void qc.invalidateQueries({ queryKey: ["tasks", pid] });
    void qc.invalidateQueries({ queryKey: ["project-activity", pid] });
  };
  return {
    create: useMutation({ mutationFn: (body: TaskInput) => apiRequest<Task>("/tasks", { method: "POST", body }), onSuccess: (t) => refresh(t.projectId) }),
    update: useMutation({
      mutationFn: ({ id, body }: { id: string; body: TaskInput }) => apiRequest<Task>(`/tasks/${seg(id)}`, { method: "PATCH", body }),
      onSettled: (t) => refresh(t?.projectId),
    }),
    remove: useMutation({ mutationFn: (id: string) => apiRequest(`/tasks/${seg(id)}`, { method: "DELETE" }), onSuccess: () => refresh() }),
  };
}

export const useMe = () => useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: MINUTE }).data ?? null;

export interface WorkspaceRef {
  id: string;
  name: string;
}
/**
 * Workspaces a project can be placed in (the selected organisation's) and client workspaces it can
 * be shared with (those of the member's other organisations).
 */
export function useWorkspaceChoices(enabled = true) {
  const org = useMainStore((s) => s.organisationId);
  const orgs = useQuery({ queryKey: queryKeys.organisations, queryFn: getOrganisations, enabled, staleTime: MINUTE, retry: 2 }).data ?? [];
  const lists = useQueries({
    queries: orgs.map((o) => ({ queryKey: queryKeys.workspaces(o.id), queryFn: () => getWorkspaces(o.id), enabled, staleTime: MINUTE, retry: 2 })),
  });
  const own: WorkspaceRef[] = [];
  const clients: WorkspaceRef[] = [];
  orgs.forEach((o, i) => (o.id === org ? own : clients).push(...(lists[i]?.data ?? [])));
  const nameOf = (id: string | null | undefined) => (id ? ([...own, ...clients].find((w) => w.id === id)?.name ?? null) : null);
  return { own, clients, nameOf };
}

/** The project's members as assignee choices; members of outside roles are marked " (external)". */
export function useProjectPeople(project: Pick<Project, "members">): Array<{ id: string; name: string }> {
  const org = useMainStore((s) => s.organisationId);
  const roster = useQuery({ queryKey: queryKeys.members(org), queryFn: () => getMembers(org!), enabled: !!org, staleTime: MINUTE }).data ?? [];
  const users = useUsers(project.members.map((m) => m.userId)).data ?? [];
  return project.members.map((m) => {
    const external = isExternalRole(roster.find((r) => r.userId === m.userId)?.role?.name);
    return { id: m.userId, name: displayName(users.find((u) => u.id === m.userId)) + (external ? " (external)" : "") };
  });
}

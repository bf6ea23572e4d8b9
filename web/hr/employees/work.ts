// What the employee's user works on: the projects he is a member of with their task counts, and the
// assets he holds. Tasks are read only for his projects, a few at a time.
import { useQuery } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { queryKeys } from "@/api/query";
import { getProjects } from "@/api/tasks";
import { useMainStore } from "@/store/main";
import { hrKeys } from "../kit/api";
import { inBatches, memberProjects, taskCounts, type AssetLike, type ProjectLike, type TaskLike } from "./profile";

const seg = encodeURIComponent;
const AT_ONCE = 3;

export interface ProjectRow {
  project: ProjectLike;
  total: number;
  done: number;
}

export interface Read<T> {
  data: T | undefined;
  isPending: boolean;
  isError: boolean;
  error: unknown;
  refetch: () => unknown;
}

/** `allowed`: whether the viewer may read projects at all; without it there is nothing to list. */
export function useEmployeeProjects(userId: string | null, allowed: boolean): Read<ProjectRow[]> {
  const org = useMainStore((s) => s.organisationId);
  const projects = useQuery({ queryKey: queryKeys.projects(org), queryFn: getProjects, staleTime: 60_000, retry: 2, enabled: !!userId && allowed });
  const mine = userId && projects.data ? memberProjects(projects.data as ProjectLike[], userId) : null;
  const counts = useQuery({
    queryKey: [...hrKeys.work(org, userId ?? ""), "projects", (mine ?? []).map((p) => p.id)] as const,
    queryFn: () =>
      inBatches(mine!, AT_ONCE, async (p): Promise<ProjectRow> => ({
        project: p,
        ...taskCounts(await apiRequest<TaskLike[]>(`/projects/${seg(p.id)}/tasks`)),
      })),
    enabled: !!mine,
    staleTime: 60_000,
  });
  const failed = projects.isError ? projects : counts;
  // The projects list is shared: another screen's refused read must not show here as a failure.
  const live = !!userId && allowed;
  return {
    data: live ? counts.data : undefined,
    isPending: live && (projects.isPending || counts.isPending),
    isError: live && (projects.isError || counts.isError),
    error: failed.error,
    refetch: () => void failed.refetch(),
  };
}

export function useEmployeeAssets(userId: string | null): Read<Array<AssetLike & { id: string }>> {
  const org = useMainStore((s) => s.organisationId);
  const q = useQuery({
    queryKey: [...hrKeys.work(org, userId ?? ""), "assets"] as const,
    queryFn: () => apiRequest<Array<AssetLike & { id: string }>>(`/organisations/${seg(org ?? "")}/assets?assigneeUserId=${seg(userId!)}`),
    enabled: !!userId && !!org,
    staleTime: 60_000,
  });
  return { data: q.data, isPending: !!userId && q.isPending, isError: q.isError, error: q.error, refetch: () => void q.refetch() };
}

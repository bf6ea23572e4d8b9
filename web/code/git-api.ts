// Queries and mutations of a workspace's repository and the provider connections. The token goes
// out once in the connection request and is never kept in the query cache.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { errorToast, toast } from "@/store/toasts";
import { ROOT } from "./api";

export interface Connection {
  id: string;
  name: string;
  provider: string;
}
export interface RemoteRepo {
  externalId: string;
  fullName: string;
  isPrivate: boolean;
}
export interface Branch {
  name: string;
  isDefault: boolean;
}
export interface Commit {
  sha: string;
  message: string;
  author: string;
  date: string;
}
export interface DiffEntry {
  path: string;
  status: "added" | "modified" | "removed" | "renamed";
  additions: number;
  deletions: number;
}

const seg = encodeURIComponent;
const R = (id: string) => `/code/workspaces/${seg(id)}/repository`;
export const gitKeys = {
  connections: ["code-connections"] as const,
  repositories: (connectionId: string) => ["code-connections", "repositories", connectionId] as const,
  branches: (id: string) => [ROOT, "remote-branches", id] as const,
  commits: (id: string, ref: string) => [ROOT, "remote-commits", id, ref] as const,
  diff: (id: string, base: string, head: string) => [ROOT, "remote-diff", id, base, head] as const,
};

export const useConnections = () => useQuery({ queryKey: gitKeys.connections, queryFn: () => apiRequest<Connection[]>("/code/connections") });
export const useRepositories = (connectionId: string) =>
  useQuery({
    queryKey: gitKeys.repositories(connectionId),
    enabled: !!connectionId,
    queryFn: () => apiRequest<RemoteRepo[]>(`/code/connections/${seg(connectionId)}/repositories`),
  });
export const useBranches = (id: string, connected: boolean) =>
  useQuery({ queryKey: gitKeys.branches(id), enabled: connected, queryFn: () => apiRequest<Branch[]>(`${R(id)}/branches`) });
export const useCommits = (id: string, ref: string, connected: boolean) =>
  useQuery({ queryKey: gitKeys.commits(id, ref), enabled: connected && !!ref, queryFn: () => apiRequest<Commit[]>(`${R(id)}/commits?ref=${seg(ref)}`) });
/** The remote diff is asked for only when both sides are chosen and differ. */
export const useDiff = (id: string, base: string, head: string) =>
  useQuery({
    queryKey: gitKeys.diff(id, base, head),
    enabled: !!base && !!head && base !== head,
    queryFn: () => apiRequest<DiffEntry[]>(`${R(id)}/diff?base=${seg(base)}&head=${seg(head)}`),
  });

export function useGitMutations(id: string) {
  const qc = useQueryClient();
  const refresh = () => Promise.all([qc.invalidateQueries({ queryKey: [ROOT] }), qc.invalidateQueries({ queryKey: gitKeys.connections })]);
  const useM = <V, R = unknown>(fn: (v: V) => Promise<R>) => useMutation({ mutationFn: fn, onSuccess: refresh, onError: (e) => errorToast(e) });
  return {
    saveConnection: useM((v: { name: string; token: string }) =>
      apiRequest<Connection>("/code/connections", { method: "POST", body: { provider: "github", ...v } }),
    ),
    // Told here, not by the caller: the form that asked goes away once the workspace shows the repository.
    connect: useM((v: { connectionId: string; repoFullName: string }) =>
      apiRequest<{ fullName: string }>(R(id), { method: "POST", body: v }).then((r) => {
        toast.success(`Connected ${r.fullName}`);
        return r;
      }),
    ),
    disconnect: useM((_: void) => apiRequest(R(id), { method: "DELETE" })),
    createBranch: useM((v: { name: string; fromRef: string }) => apiRequest<Branch>(`${R(id)}/branches`, { method: "POST", body: v })),
    pull: useM((ref: string) => apiRequest<{ imported: number; branch: string }>(`${R(id)}/pull`, { method: "POST", body: { ref } })),
    commit: useM((v: { message: string; branch: string }) =>
      apiRequest<{ files: number; branch: string; sha: string }>(`${R(id)}/commit`, { method: "POST", body: v }),
    ),
  };
}

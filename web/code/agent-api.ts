// Agent runs of a workspace: the recent runs, one run, starting and cancelling. Both queries poll
// only while there is something running (agent/polling.ts).
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { errorToast } from "@/store/toasts";
import { ROOT } from "./api";
import { listPollMs, runPollMs } from "./agent/polling";

export type AgentStatus = "queued" | "planning" | "editing" | "verifying" | "opening_pr" | "completed" | "failed" | "cancelled";
export interface AgentStep {
  id: string;
  title: string;
  detail: string;
  status: string;
  metadata: { path?: string | null } | null;
}
export interface AgentRun {
  id: string;
  prompt: string;
  status: AgentStatus;
  branch: string | null;
  filesChanged: number;
  pullRequestId: string | null;
  error: string | null;
  summary: string | null;
  steps: AgentStep[];
}

const seg = encodeURIComponent;
const A = (id: string) => `/code/workspaces/${seg(id)}/agent-runs`;
export const agentKeys = {
  list: (id: string) => [ROOT, "agent-runs", id] as const,
  run: (id: string, runId: string) => [ROOT, "agent-runs", id, runId] as const,
};

export const useAgentRuns = (id: string) =>
  useQuery({
    queryKey: agentKeys.list(id),
    queryFn: () => apiRequest<AgentRun[]>(`${A(id)}?take=20`),
    refetchInterval: (q) => listPollMs(q.state.data),
  });
export const useAgentRun = (id: string, runId: string | null) =>
  useQuery({
    queryKey: agentKeys.run(id, runId ?? ""),
    enabled: !!runId,
    queryFn: () => apiRequest<AgentRun>(`${A(id)}/${seg(runId!)}`),
    refetchInterval: (q) => runPollMs(q.state.data),
  });

export function useAgentMutations(id: string) {
  const qc = useQueryClient();
  // The list's key is the prefix of every run's key: one invalidation refreshes both.
  const refresh = () => qc.invalidateQueries({ queryKey: agentKeys.list(id) });
  return {
    start: useMutation({
      mutationFn: (v: { prompt: string; taskId: string | null; createPr: boolean }) => apiRequest<AgentRun>(A(id), { method: "POST", body: v }),
      onSuccess: refresh,
      onError: (e) => errorToast(e),
    }),
    cancel: useMutation({
      mutationFn: (runId: string) => apiRequest<AgentRun>(`${A(id)}/${seg(runId)}/cancel`, { method: "POST" }),
      onSuccess: refresh,
      onError: (e) => errorToast(e),
    }),
  };
}

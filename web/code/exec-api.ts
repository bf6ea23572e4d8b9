// Sandbox runs of a workspace: the list, starting, stopping, stdin and the log read.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { errorToast } from "@/store/toasts";
import { ROOT } from "./api";

export type ExecKind = "terminal" | "test" | "lint" | "build";
export type ExecStatus = "queued" | "running" | "succeeded" | "failed" | "cancelled" | "timed_out";
export interface Execution {
  id: string;
  kind: ExecKind;
  command: string;
  sessionId: string | null;
  status: ExecStatus;
  exitCode: number | null;
  startedBy: string;
  createdAt: string;
}
export const isActive = (x: Pick<Execution, "status">) => x.status === "queued" || x.status === "running";

const E = (id: string) => `/code/workspaces/${encodeURIComponent(id)}/executions`;
export const execKeys = { list: (id: string) => [ROOT, "executions", id] as const };

export const useExecutions = (id: string) => useQuery({ queryKey: execKeys.list(id), queryFn: () => apiRequest<Execution[]>(`${E(id)}?take=50`) });
export const readLogs = (id: string, xid: string, afterSeq: number) =>
  apiRequest<Array<{ seq: number; chunk: string }>>(`${E(id)}/${encodeURIComponent(xid)}/logs?afterSeq=${afterSeq}`);

export function useExecMutations(id: string) {
  const qc = useQueryClient();
  const refresh = () => qc.invalidateQueries({ queryKey: execKeys.list(id) });
  const useM = <V, R = unknown>(fn: (v: V) => Promise<R>) => useMutation({ mutationFn: fn, onSuccess: refresh, onError: (e) => errorToast(e) });
  return {
    run: useM((v: { kind: ExecKind; command: string; sessionId: string }) => apiRequest<Execution>(E(id), { method: "POST", body: v })),
    cancel: useM((xid: string) => apiRequest(`${E(id)}/${encodeURIComponent(xid)}/cancel`, { method: "POST" })),
    input: useM((v: { xid: string; data: string }) => apiRequest(`${E(id)}/${encodeURIComponent(v.xid)}/input`, { method: "POST", body: { data: v.data } })),
  };
}

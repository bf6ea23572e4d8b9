// Queries and mutations of pull requests, their readiness, AI review findings, and files at a ref.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { ApiError } from "@/api/errors";
import { errorToast } from "@/store/toasts";
import { ROOT, type Suggestion } from "./api";
import type { Finding, PullRequest, Readiness } from "./pr-rules";

const seg = encodeURIComponent;
const W = (id: string) => `/code/workspaces/${seg(id)}`;
const P = (id: string) => `${W(id)}/pull-requests`;
export const prKeys = {
  list: (id: string) => [ROOT, "pull-requests", id] as const,
  readiness: (id: string, pr: string) => [ROOT, "readiness", id, pr] as const,
  findings: (id: string, pr: string) => [ROOT, "findings", id, pr] as const,
  file: (id: string, ref: string, path: string) => ["code-diff-file", id, ref, path] as const,
};

export const usePullRequests = (id: string, connected: boolean) =>
  useQuery({ queryKey: prKeys.list(id), enabled: connected, queryFn: () => apiRequest<PullRequest[]>(`${P(id)}?state=all`) });
export const useReadiness = (id: string, pr: string) =>
  useQuery({ queryKey: prKeys.readiness(id, pr), retry: false, queryFn: () => apiRequest<Readiness>(`${P(id)}/${seg(pr)}/readiness`) });
export const useFindings = (id: string, pr: string) =>
  useQuery({ queryKey: prKeys.findings(id, pr), queryFn: () => apiRequest<Finding[]>(`${P(id)}/${seg(pr)}/findings?status=all`) });

/** A file's text at a ref; a file missing there reads as empty. */
export const useFileAt = (id: string, ref: string, path: string) =>
  useQuery({
    queryKey: prKeys.file(id, ref, path),
    retry: false,
    queryFn: () =>
      apiRequest<{ content: string }>(`${W(id)}/repository/file?path=${seg(path)}&ref=${seg(ref)}`).then(
        (r) => r.content,
        (e) => {
          if (e instanceof ApiError && e.status === 404) return "";
          throw e;
        },
      ),
  });

export function usePrMutations(id: string) {
  const qc = useQueryClient();
  const refresh = () => qc.invalidateQueries({ queryKey: [ROOT] });
  const useM = <V, R = unknown>(fn: (v: V) => Promise<R>) => useMutation({ mutationFn: fn, onSuccess: refresh, onError: (e) => errorToast(e) });
  const post = <R>(path: string, body?: unknown) => apiRequest<R>(path, { method: "POST", body });
  return {
    create: useM((v: { title: string; sourceBranch: string; targetBranch: string; reviewerIds: string[]; taskIds: string[] }) => post<PullRequest>(P(id), v)),
    review: useM((v: { pr: string; decision: "approved" | "changes_requested" }) => post(`${P(id)}/${seg(v.pr)}/review`, { decision: v.decision })),
    merge: useM((pr: string) => post(`${P(id)}/${seg(pr)}/merge`)),
    close: useM((pr: string) => post(`${P(id)}/${seg(pr)}/close`)),
    sync: useM((_: void) => post(`${P(id)}/sync`)),
    aiReview: useM((pr: string) => post(`${P(id)}/${seg(pr)}/ai-review`)),
    decide: useM((v: { finding: string; decision: Finding["status"] }) => post(`${W(id)}/findings/${seg(v.finding)}/decision`, { decision: v.decision })),
    suggest: useM((finding: string) => post<Suggestion>(`${W(id)}/findings/${seg(finding)}/suggestion`)),
  };
}

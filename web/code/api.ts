// Queries and mutations of code workspaces. Every key starts with "code-workspaces" so one
// invalidation refreshes what a realtime event touches.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { errorToast } from "@/store/toasts";
import type { CodeRole } from "./rights";
import type { FileEntry } from "./tree";

export interface Workspace {
  id: string;
  name: string;
  description: string;
  mode: "live" | "review";
  status: "active" | "archived";
  createdBy: string;
  members: Array<{ id: string; userId: string; role: CodeRole }>;
  repositoryId: string | null;
  repository: { name: string; provider: string; url: string; defaultBranch: string } | null;
  defaultBranch: string | null;
  projectId: string | null;
  channelId: string | null;
  ciCommands: { test?: string; lint?: string; build?: string };
  updatedAt: string;
}
export interface Comment {
  id: string;
  path: string;
  startLine: number;
  endLine: number;
  body: string;
  status: "open" | "resolved";
  parentId: string | null;
  threadId: string;
  createdBy: string;
  createdAt: string;
  anchorStart: string | null;
  anchorEnd: string | null;
}
export interface Suggestion {
  id: string;
  path: string;
  startLine: number;
  endLine: number;
  originalText: string;
  proposedText: string;
  status: string;
  createdBy: string;
  createdAt?: string;
}
export interface TaskLink {
  id: string;
  taskId: string;
  taskTitle: string;
  taskStatus: string;
}
export interface ActivityEntry {
  id?: string;
  actorId: string;
  summary: string;
  createdAt: string;
}
export interface FileContent {
  content: string;
  version: number;
  language: string;
}

const seg = encodeURIComponent;
const W = (id: string) => `/code/workspaces/${seg(id)}`;
export const ROOT = "code-workspaces";
export const keys = {
  list: (search: string, status: string) => [ROOT, "list", search, status] as const,
  detail: (id: string) => [ROOT, "detail", id] as const,
  files: (id: string) => [ROOT, "files", id] as const,
  comments: (id: string) => [ROOT, "comments", id] as const,
  suggestions: (id: string) => [ROOT, "suggestions", id] as const,
  activity: (id: string) => [ROOT, "activity", id] as const,
  taskLinks: (id: string) => [ROOT, "task-links", id] as const,
};

export const useWorkspaces = (search: string, status: string) =>
  useQuery({
    queryKey: keys.list(search, status),
    queryFn: () => apiRequest<Workspace[]>(`/code/workspaces?search=${seg(search)}&status=${seg(status)}`),
    staleTime: 10_000,
  });
export const useWorkspace = (id: string) => useQuery({ queryKey: keys.detail(id), queryFn: () => apiRequest<Workspace>(W(id)), retry: false });
export const useFiles = (id: string) => useQuery({ queryKey: keys.files(id), queryFn: () => apiRequest<FileEntry[]>(`${W(id)}/files`) });
export const useComments = (id: string) => useQuery({ queryKey: keys.comments(id), queryFn: () => apiRequest<Comment[]>(`${W(id)}/comments?status=all`) });
export const useSuggestions = (id: string) =>
  useQuery({ queryKey: keys.suggestions(id), queryFn: () => apiRequest<Suggestion[]>(`${W(id)}/suggestions?status=all`) });
export const useActivity = (id: string) => useQuery({ queryKey: keys.activity(id), queryFn: () => apiRequest<ActivityEntry[]>(`${W(id)}/activity?take=50`) });
export const useTaskLinks = (id: string) => useQuery({ queryKey: keys.taskLinks(id), queryFn: () => apiRequest<TaskLink[]>(`${W(id)}/task-links`) });

export const readFile = (id: string, path: string) => apiRequest<FileContent>(`${W(id)}/files/content?path=${seg(path)}`);
export const saveFile = (id: string, path: string, content: string, expectedVersion: number) =>
  apiRequest<{ version: number }>(`${W(id)}/files`, { method: "PUT", body: { path, content, expectedVersion } });
export const recordOpen = (id: string) => apiRequest(`${W(id)}/open`, { method: "POST" }).catch(() => {});

/** Mutations of one workspace; each refreshes the workspace's queries. */
export function useCodeMutations(id: string) {
  const qc = useQueryClient();
  const refresh = () => qc.invalidateQueries({ queryKey: [ROOT] });
  const useM = <V, R = unknown>(fn: (v: V) => Promise<R>) => useMutation({ mutationFn: fn, onSuccess: refresh, onError: (e) => errorToast(e) });
  return {
    update: useM((patch: Partial<Workspace>) => apiRequest<Workspace>(W(id), { method: "PATCH", body: patch })),
    createEntry: useM((v: { path: string; kind: "file" | "folder" }) =>
      apiRequest(`${W(id)}/files`, { method: "PUT", body: { path: v.path, kind: v.kind, content: "" } }),
    ),
    rename: useM((v: { from: string; to: string }) => apiRequest(`${W(id)}/files/rename`, { method: "POST", body: v })),
    remove: useM((path: string) => apiRequest(`${W(id)}/files?path=${seg(path)}`, { method: "DELETE" })),
    comment: useM((v: { path: string; startLine: number; endLine: number; body: string; parentId?: string | null; anchorStart?: string; anchorEnd?: string }) =>
      apiRequest<Comment>(`${W(id)}/comments`, { method: "POST", body: v }),
    ),
    patchComment: useM((v: { id: string; body?: string; status?: string }) =>
      apiRequest(`${W(id)}/comments/${seg(v.id)}`, { method: "PATCH", body: { body: v.body, status: v.status } }),
    ),
    deleteComment: useM((cid: string) => apiRequest(`${W(id)}/comments/${seg(cid)}`, { method: "DELETE" })),
    suggest: useM((v: { path: string; startLine: number; endLine: number; originalText: string; proposedText: string }) =>
      apiRequest<Suggestion>(`${W(id)}/suggestions`, { method: "POST", body: v }),
    ),
    decide: useM((v: { id: string; accept: boolean }) => apiRequest(`${W(id)}/suggestions/${seg(v.id)}/${v.accept ? "accept" : "reject"}`, { method: "POST" })),
    addMember: useM((userId: string) => apiRequest(`${W(id)}/members`, { method: "POST", body: { userId, role: "editor" } })),
    setRole: useM((v: { userId: string; role: string }) => apiRequest(`${W(id)}/members/${seg(v.userId)}`, { method: "PATCH", body: { role: v.role } })),
    removeMember: useM((userId: string) => apiRequest(`${W(id)}/members/${seg(userId)}`, { method: "DELETE" })),
    link: useM((taskId: string) => apiRequest(`${W(id)}/task-links`, { method: "POST", body: { taskId } })),
    unlink: useM((taskId: string) => apiRequest(`${W(id)}/task-links/${seg(taskId)}`, { method: "DELETE" })),
    share: useM((channelId: string) => apiRequest(`${W(id)}/share`, { method: "POST", body: { channelId } })),
  };
}

export function useListMutations() {
  const qc = useQueryClient();
  const refresh = () => qc.invalidateQueries({ queryKey: [ROOT] });
  return {
    create: useMutation({
      mutationFn: (v: { name: string; description: string; mode: string }) => apiRequest<Workspace>("/code/workspaces", { method: "POST", body: v }),
      onSuccess: refresh,
      onError: (e) => errorToast(e),
    }),
    remove: useMutation({ mutationFn: (id: string) => apiRequest(W(id), { method: "DELETE" }), onSuccess: refresh, onError: (e) => errorToast(e) }),
  };
}

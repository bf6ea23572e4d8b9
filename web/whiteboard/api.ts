// Queries and mutations of the whiteboard area. Keys: canvas/list, canvas/templates, canvas/detail,
// canvas/versions.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { errorToast, toast } from "@/store/toasts";
import type { BoardObject } from "./geometry/types";
import type { Batch } from "./store/batch";
import { forWire } from "./store/batch";
import type { Comment, Role } from "./store/board-store";
import { boardStore } from "./store/instance";

export interface Board {
  id: string;
  name: string;
  description: string;
  visibility: "private" | "team" | "organisation";
  status: "active" | "archived";
  isFavorite: boolean;
  coverColor?: string;
  objectCount: number;
  collaboratorIds: string[];
  updatedAt: string;
  createdAt: string;
  projectId: string | null;
  meetingId: string | null;
  role: Role;
}
export interface BoardDetail extends Board {
  objects: BoardObject[];
  comments: Comment[];
  collaborators: Array<{ id: string; userId: string; role: Role }>;
  objectVersion: number;
}
export interface Template {
  id: string;
  key: string;
  builtin: boolean;
  name: string;
  description: string;
  category: string;
}
export interface Version {
  id: string;
  version: number;
  label: string | null;
  trigger: string;
  createdAt: string;
}

const seg = encodeURIComponent;
export const keys = {
  list: (scope: string, search: string, sort: string) => ["canvas", "list", scope, search, sort] as const,
  templates: ["canvas", "templates"] as const,
  detail: (id: string) => ["canvas", "detail", id] as const,
  versions: (id: string) => ["canvas", "versions", id] as const,
};

export const useBoards = (scope: string, search: string, sort: string) =>
  useQuery({
    queryKey: keys.list(scope, search, sort),
    queryFn: () => apiRequest<Board[]>(`/canvases?scope=${seg(scope === "templates" ? "all" : scope)}&search=${seg(search)}&sort=${seg(sort)}`),
    staleTime: 15_000,
  });
export const useTemplates = () => useQuery({ queryKey: keys.templates, queryFn: () => apiRequest<Template[]>("/canvases/templates"), staleTime: 300_000 });
export const fetchBoard = (id: string) => apiRequest<BoardDetail>(`/canvases/${seg(id)}`);
/**
 * The board's record read afresh. Opening a board's page starts it while the page's chunk is still
 * loading; the page then joins that read instead of starting its own after it. The page shows its
 * own error.
 */
export const boardRead = (id: string) => ({
  queryKey: keys.detail(id),
  queryFn: () => fetchBoard(id),
  staleTime: 0,
  meta: { suppressErrorToast: true },
});
export const useVersions = (id: string) => useQuery({ queryKey: keys.versions(id), queryFn: () => apiRequest<Version[]>(`/canvases/${seg(id)}/versions`) });

export const sendBatch = (id: string, b: Batch) =>
  apiRequest<{ seq?: number }>(`/canvases/${seg(id)}/objects/batch`, {
    method: "POST",
    body: { create: b.create.map(forWire), update: b.update.map(forWire), delete: b.delete },
  });
export const recordOpen = (id: string) => apiRequest(`/canvases/${seg(id)}/open`, { method: "POST" }).catch(() => {});

export function useBoardMutations() {
  const qc = useQueryClient();
  const refreshList = () => qc.invalidateQueries({ queryKey: ["canvas", "list"] });
  const refreshDetail = (id: string) => qc.invalidateQueries({ queryKey: keys.detail(id) });
  const onError = (e: unknown) => errorToast(e);
  return {
    create: useMutation({
      mutationFn: (v: { name: string; visibility: string; templateId?: string }) =>
        apiRequest<BoardDetail>(v.templateId ? `/canvases/from-template/${seg(v.templateId)}` : "/canvases", {
          method: "POST",
          body: { name: v.name, visibility: v.visibility },
        }),
      onSuccess: refreshList,
      onError,
    }),
    update: useMutation({
      mutationFn: (v: { id: string; patch: Record<string, unknown> }) => apiRequest<BoardDetail>(`/canvases/${seg(v.id)}`, { method: "PATCH", body: v.patch }),
      onSuccess: (d, v) => {
        qc.setQueryData(keys.detail(v.id), d);
        void refreshList();
      },
      onError,
    }),
    remove: useMutation({
      mutationFn: (id: string) => apiRequest(`/canvases/${seg(id)}`, { method: "DELETE" }),
      onSuccess: () => {
        toast.success("Whiteboard deleted");
        void refreshList();
      },
      onError,
    }),
    duplicate: useMutation({
      mutationFn: (id: string) => apiRequest<BoardDetail>(`/canvases/${seg(id)}/duplicate`, { method: "POST" }),
      onSuccess: refreshList,
      onError,
    }),
    favorite: useMutation({
      mutationFn: (v: { id: string; on: boolean }) => apiRequest(`/canvases/${seg(v.id)}/favorite`, { method: v.on ? "POST" : "DELETE" }),
      onSuccess: (_d, v) => {
        qc.setQueryData<BoardDetail>(keys.detail(v.id), (old) => (old ? { ...old, isFavorite: v.on } : old));
        void refreshList();
      },
      onError,
    }),
    snapshot: useMutation({
      mutationFn: (id: string) => apiRequest<Version>(`/canvases/${seg(id)}/versions`, { method: "POST", body: { label: "Manual snapshot" } }),
      onSuccess: (_d, id) => {
        toast.success("Version saved");
        void qc.invalidateQueries({ queryKey: keys.versions(id) });
      },
      onError,
    }),
    restore: useMutation({
      mutationFn: (v: { id: string; version: number }) =>
        apiRequest<{ objects: BoardObject[]; seq: number }>(`/canvases/${seg(v.id)}/versions/${v.version}/restore`, { method: "POST" }),
      onSuccess: (_d, v) => refreshDetail(v.id),
      onError,
    }),
    addCollaborator: useMutation({
      mutationFn: (v: { id: string; userId: string; role: string }) =>
        apiRequest<BoardDetail["collaborators"]>(`/canvases/${seg(v.id)}/collaborators`, { method: "POST", body: { userId: v.userId, role: v.role } }),
      onSuccess: (list, v) => {
        toast.success("Collaborator added");
        if (boardStore.getState().canvasId === v.id) boardStore.getState().set({ collaborators: list });
        void refreshDetail(v.id);
      },
      onError,
    }),
  };
}

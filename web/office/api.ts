// Queries and mutations of the office area. Keys: office/document, office/folders, office/templates,
// office/comments, office/versions, office/permissions, office/activity. The list itself is fetched
// by useDocumentList with sequence numbers, so only the newest answer is used.
import { useCallback, useEffect, useRef, useState } from "react";
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { errorToast, toast } from "@/store/toasts";
import { mergePage, PAGE_SIZE, sequencer, type DocRole, type Kind, type ListedDoc } from "./rules";

export type OfficeDoc = ListedDoc;
export interface Folder {
  id: string;
  name: string;
  parentId: string | null;
}
export interface Grant {
  id: string;
  principalType: "user" | "role" | "organisation";
  principalId: string;
  role: DocRole;
  expiresAt: string | null;
  revokedAt: string | null;
}
export interface Comment {
  id: string;
  authorId: string;
  body: string;
  parentId: string | null;
  resolvedAt: string | null;
  createdAt: string;
  anchor: { kind: "doc"; quote: string; from: number; to: number } | null;
}
export interface Version {
  id: string;
  name: string | null;
  trigger: string;
  note: string | null;
  createdAt: string;
}
export interface Template {
  id: string;
  kind: Kind;
  title: string;
  description: string;
  category: string | null;
  isSystem: boolean;
}
export interface Activity {
  id: string;
  action: string;
  createdAt: string;
}

const seg = encodeURIComponent;
export const docPath = (id: string, rest = "") => `/office/documents/${seg(id)}${rest}`;
export const keys = {
  document: (id: string) => ["office", "document", id] as const,
  folders: ["office", "folders"] as const,
  templates: (kind: string) => ["office", "templates", kind] as const,
  comments: (id: string) => ["office", "comments", id] as const,
  versions: (id: string) => ["office", "versions", id] as const,
  permissions: (id: string) => ["office", "permissions", id] as const,
  activity: (id: string) => ["office", "activity", id] as const,
};

export interface ListFilters {
  view: string;
  kind: string;
  q: string;
  ownerId: string;
  editedAfter: string;
  folderId: string | null;
}

export function listQuery(f: ListFilters, offset: number): string {
  const p = new URLSearchParams({ view: f.view, limit: String(PAGE_SIZE), offset: String(offset) });
  if (f.kind) p.set("kind", f.kind);
  if (f.q) p.set("q", f.q);
  if (f.ownerId) p.set("ownerId", f.ownerId);
  if (f.editedAfter) p.set("editedAfter", new Date(f.editedAfter).toISOString());
  p.set("folderId", f.folderId ?? "");
  return `/office/documents?${p}`;
}

/** The list with paging; a filter change starts again at page 0 and drops stale answers. */
export function useDocumentList(filters: ListFilters) {
  const [docs, setDocs] = useState<OfficeDoc[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<unknown>(null);
  const [more, setMore] = useState(false);
  const [offset, setOffset] = useState(0);
  const seq = useRef(sequencer());
  const key = JSON.stringify(filters);

  const load = useCallback(
    (at: number) => {
      const n = seq.current.next();
      setLoading(true);
      apiRequest<OfficeDoc[]>(listQuery(JSON.parse(key) as ListFilters, at)).then(
        (page) => {
          if (!seq.current.isLatest(n)) return;
          setDocs((list) => mergePage(list, page, at));
          setMore(page.length === PAGE_SIZE);
          setOffset(at);
          setError(null);
          setLoading(false);
        },
        (e) => {
          if (!seq.current.isLatest(n)) return;
          // A failed first page empties the list; a failed later page keeps what is shown.
          if (at === 0) setDocs([]);
          setError(e);
          setLoading(false);
        },
      );
    },
    [key],
  );

  useEffect(() => {
    setDocs([]);
    setMore(false);
    load(0);
  }, [load]);

  return {
    docs,
    loading,
    error,
    more,
    loadMore: () => load(offset + PAGE_SIZE),
    reload: () => load(0),
  };
}

export const getDocument = (id: string) => apiRequest<OfficeDoc>(docPath(id));
export const useFolders = () => useQuery({ queryKey: keys.folders, queryFn: () => apiRequest<Folder[]>("/office/folders") });
export const useTemplates = (kind: string) =>
  useQuery({
    queryKey: keys.templates(kind),
    queryFn: () => apiRequest<Template[]>(`/office/templates${kind ? `?kind=${seg(kind)}` : ""}`),
    staleTime: 60_000,
  });
export const useComments = (id: string) => useQuery({ queryKey: keys.comments(id), queryFn: () => apiRequest<Comment[]>(docPath(id, "/comments")) });
export const useVersions = (id: string, enabled = true) =>
  useQuery({ queryKey: keys.versions(id), queryFn: () => apiRequest<Version[]>(docPath(id, "/versions")), enabled });
export const usePermissions = (id: string) => useQuery({ queryKey: keys.permissions(id), queryFn: () => apiRequest<Grant[]>(docPath(id, "/permissions")) });
export const useActivity = (id: string) => useQuery({ queryKey: keys.activity(id), queryFn: () => apiRequest<Activity[]>(docPath(id, "/activity")) });

type Call = { path: string; method: string; body?: unknown };
/** One mutation that runs a call, toasts its success text or the server's message, and refreshes the given keys. */
export function useOfficeCall() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: (c: Call & { done?: string; refresh?: ReadonlyArray<readonly unknown[]> }) => apiRequest<unknown>(c.path, { method: c.method, body: c.body }),
    onSuccess: (_d, c) => {
      if (c.done) toast.success(c.done);
      for (const k of c.refresh ?? []) void qc.invalidateQueries({ queryKey: k as unknown[] });
    },
    onError: (e) => errorToast(e),
  });
}

/** Runs every call; failures do not stop the others. Answers how many succeeded and the first failure. */
export async function runAll(calls: Call[]): Promise<{ ok: number; failure: unknown }> {
  let ok = 0;
  let failure: unknown = null;
  for (const c of calls) {
    try {
      await apiRequest(c.path, { method: c.method, body: c.body });
      ok++;
    } catch (e) {
      failure ??= e;
    }
  }
  return { ok, failure };
}

export const createDocument = (body: { kind: Kind; title: string; templateId?: string; folderId?: string | null }) =>
  apiRequest<OfficeDoc>("/office/documents", { method: "POST", body });

export const askAi = (prompt: string, sourceText: string, system?: string) =>
  apiRequest<{ result: string }>("/ai/office", { method: "POST", body: { prompt, sourceText, system } });

// The stored-file operations every area shares: the record (cached five minutes under
// ["file", id]), its bytes and preview images for in-app previews, and the host download.
import { useQuery } from "@tanstack/react-query";
import { apiRequest, authHeaders } from "@/api/client";
import { ApiError, NO_NETWORK } from "@/api/errors";
import { apiBase, send } from "@/api/transport";
import { downloadStoredFile } from "@/desktop/save-file";

export interface StoredFile {
  id: string;
  originalName: string;
  mimeType: string;
  size: number;
  uploaderId?: string | null;
  driveId?: string | null;
  folderId?: string | null;
  resourceType?: string | null;
  resourceId?: string | null;
  version?: number | null;
  createdAt?: string | null;
  updatedAt?: string | null;
  downloadUrl?: string | null;
  url?: string | null;
  metadata?: { textPreview?: string | null; archiveEntries?: string[] | null; archiveEntryCount?: number | null } | null;
}

export const fileKey = (id: string) => ["file", id] as const;
export const FILE_STALE_MS = 5 * 60_000;

export const getFile = (id: string) => apiRequest<StoredFile>(`/files/${encodeURIComponent(id)}`);

/** The record of one stored file, shared by cards, previews and the drive's details. */
export function useStoredFile(id: string | null | undefined) {
  return useQuery({
    queryKey: fileKey(id ?? ""),
    queryFn: () => getFile(id!),
    enabled: !!id,
    staleTime: FILE_STALE_MS,
    meta: { suppressErrorToast: true },
  });
}

async function getResponse(path: string, signal?: AbortSignal): Promise<Response> {
  let res: Response;
  try {
    res = await send(apiBase() + path, { method: "GET", headers: await authHeaders(), signal });
  } catch (e) {
    if (signal?.aborted) throw e;
    throw new ApiError(0, NO_NETWORK);
  }
  if (res.status < 200 || res.status > 299) throw new ApiError(res.status, `Request failed with status ${res.status}`);
  return res;
}

const getBytes = async (path: string, signal?: AbortSignal): Promise<Blob> => (await getResponse(path, signal)).blob();
const filePath = (id: string) => `/files/${encodeURIComponent(id)}/download?stream=true`;

/** The whole file, through the REST client (never as a URL handed to a viewer). */
export function fetchFileBlob(id: string, signal?: AbortSignal): Promise<Blob> {
  return getBytes(filePath(id), signal);
}

/** The whole file as bytes, for what parses it in script: one copy, where a blob read back costs a second. */
export async function fetchFileBytes(id: string, signal?: AbortSignal): Promise<Uint8Array> {
  return new Uint8Array(await (await getResponse(filePath(id), signal)).arrayBuffer());
}

/** The service's preview image ("preview") or its small thumbnail ("thumbnail"); 404 when none. */
export function fetchPreviewBlob(id: string, type: "preview" | "thumbnail", signal?: AbortSignal): Promise<Blob> {
  return getBytes(`/files/${encodeURIComponent(id)}/preview?type=${type}`, signal);
}

/** The first loader that answers; the last failure when none does. */
export async function firstBlob(loaders: Array<(signal?: AbortSignal) => Promise<Blob>>, signal?: AbortSignal): Promise<Blob> {
  let last: unknown = new Error("no source");
  for (const load of loaders) {
    try {
      return await load(signal);
    } catch (e) {
      if (signal?.aborted) throw e;
      last = e;
    }
  }
  throw last;
}

/** Saves a stored file through the host's Save dialog (a download outside the host). */
export function downloadFile(file: Pick<StoredFile, "id" | "originalName">): Promise<string | null> {
  return downloadStoredFile(file.id, file.originalName || "download");
}

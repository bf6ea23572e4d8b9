// `uploadFile`: multipart straight to storage for large files, one presigned transfer below that,
// and the API's form upload as the last resort.
import { apiRequest, apiBaseUrl, authHeaders, isApiError, makeApiError, serverErrorText } from "./app-core";
import { sha256OfBlob } from "./upload-sha256";
import { storageTransfer } from "./upload-transfer";

export interface UploadResource {
  resourceType: string;
  resourceId: string;
  workspaceId?: string | null;
  metadata?: Record<string, unknown> | null;
}

export interface UploadPlacement {
  folderId?: string | null;
  driveId?: string | null;
}

export interface FileRecord {
  id: string;
  originalName: string;
  mimeType: string;
  size: number;
  [k: string]: unknown;
}

export type UploadProgress = (percent: number) => void;

export const MULTIPART_THRESHOLD = 67_108_864;
export const SIGN_BATCH = 100;

interface MultipartSession {
  sessionId: string;
  partCount: number;
  partSize: number;
}

interface PartRecord {
  partNumber: number;
  etag: string;
  size: number;
}

function mimeOf(file: File | Blob): string {
  return file.type || "application/octet-stream";
}

function initBody(file: File, sha256: string, resource?: UploadResource, placement?: UploadPlacement) {
  return {
    fileName: file.name,
    mimeType: mimeOf(file),
    size: file.size,
    category: "attachment",
    resourceType: resource?.resourceType,
    resourceId: resource?.resourceId,
    workspaceId: resource?.workspaceId,
    metadata: resource?.metadata,
    folderId: placement?.folderId,
    driveId: placement?.driveId,
    sha256,
  };
}

function statusOf(e: unknown): number | undefined {
  return isApiError(e) ? e.status : undefined;
}

async function multipartUpload(
  file: File,
  sha256: string,
  resource: UploadResource | undefined,
  placement: UploadPlacement | undefined,
  onProgress: UploadProgress | undefined,
  signal: AbortSignal | undefined,
): Promise<FileRecord> {
  const session = await apiRequest<MultipartSession>("/files/multipart/init", {
    method: "POST",
    body: initBody(file, sha256, resource, placement),
  });
  const sid = encodeURIComponent(session.sessionId);
  const { partCount, partSize } = session;
  const type = mimeOf(file);
  let finished = 0;
  const report = (inFlight: number) => onProgress?.(Math.min(99, Math.round((100 * (finished + inFlight)) / Math.max(1, file.size))));
  try {
    for (let first = 1; first <= partCount; first += SIGN_BATCH) {
      const numbers: number[] = [];
      for (let n = first; n < first + SIGN_BATCH && n <= partCount; n++) numbers.push(n);
      const urls = await apiRequest<Record<string, string>>(`/files/multipart/${sid}/sign-parts`, {
        method: "POST",
        body: { partNumbers: numbers },
      });
      const records: PartRecord[] = [];
      for (const n of numbers) {
        const start = (n - 1) * partSize;
        const end = Math.min(n * partSize, file.size);
        const size = end - start;
        const res = await storageTransfer(
          urls[String(n)],
          file.slice(start, end),
          { "Content-Type": type },
          (pct) => report(Math.round((size * pct) / 100)),
          signal,
        );
        if (!res.ok) throw makeApiError(res.status, `Couldn't upload part ${n} of ${partCount} — please try again.`);
        const etag = res.headers["etag"];
        if (!etag) throw makeApiError(0, "Missing ETag for part " + n);
        records.push({ partNumber: n, etag, size });
        finished += size;
        report(0);
      }
      await apiRequest(`/files/multipart/${sid}/parts`, { method: "PUT", body: { parts: records } });
    }
    return await apiRequest<FileRecord>(`/files/multipart/${sid}/complete`, { method: "POST", body: {} });
  } catch (e) {
    await apiRequest(`/files/multipart/${sid}/abort`, { method: "POST" }).catch(() => {});
    throw e;
  }
}

async function formUpload(file: File, resource?: UploadResource, placement?: UploadPlacement): Promise<FileRecord> {
  const form = new FormData();
  form.append("file", file, file.name);
  if (resource) {
    form.append("resourceType", resource.resourceType);
    form.append("resourceId", resource.resourceId);
    if (resource.workspaceId) form.append("workspaceId", resource.workspaceId);
    if (resource.metadata) form.append("metadata", JSON.stringify(resource.metadata));
  }
  if (placement?.folderId) form.append("folderId", placement.folderId);
  if (placement?.driveId) form.append("driveId", placement.driveId);
  let res: Response;
  try {
    res = await fetch(apiBaseUrl() + "/files/upload", { method: "POST", body: form, headers: await authHeaders() });
  } catch {
    throw makeApiError(0, "Can't reach the server — check your connection and try again.");
  }
  if (res.status < 200 || res.status > 299) {
    const { text, code } = serverErrorText(res.status, await res.text().catch(() => ""));
    throw makeApiError(res.status, text, text, code);
  }
  return (await res.json()) as FileRecord;
}

async function presignedUpload(
  file: File,
  sha256: string,
  resource: UploadResource | undefined,
  placement: UploadPlacement | undefined,
  onProgress: UploadProgress | undefined,
  signal: AbortSignal | undefined,
): Promise<FileRecord> {
  let presigned: { id: string; uploadUrl: string; uploadHeaders?: Record<string, string> | null };
  try {
    presigned = await apiRequest("/files/presign-upload", {
      method: "POST",
      body: initBody(file, sha256, resource, placement),
    });
  } catch (e) {
    if (statusOf(e) === 404) return formUpload(file, resource, placement);
    throw e;
  }
  try {
    const res = await storageTransfer(presigned.uploadUrl, file, { "Content-Type": mimeOf(file), ...(presigned.uploadHeaders ?? {}) }, onProgress, signal);
    if (!res.ok) throw makeApiError(res.status, "Couldn't upload the file — please try again.");
    return await apiRequest<FileRecord>(`/files/${encodeURIComponent(presigned.id)}/complete`, {
      method: "POST",
      body: { sha256 },
    });
  } catch (e) {
    if (signal?.aborted) throw e;
    return formUpload(file, resource, placement);
  }
}

/** Uploads one file and answers its stored record; throws ApiError. */
export async function uploadFile(
  file: File,
  resource?: UploadResource,
  placement?: UploadPlacement,
  onProgress?: UploadProgress,
  signal?: AbortSignal,
): Promise<FileRecord> {
  let sha256: string;
  try {
    sha256 = await sha256OfBlob(file);
  } catch {
    return formUpload(file, resource, placement);
  }
  if (file.size >= MULTIPART_THRESHOLD) {
    try {
      return await multipartUpload(file, sha256, resource, placement, onProgress, signal);
    } catch (e) {
      const status = statusOf(e);
      if (signal?.aborted || (status !== 404 && status !== 0)) throw e;
    }
  }
  return presignedUpload(file, sha256, resource, placement, onProgress, signal);
}

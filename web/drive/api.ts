// The drive's REST operations.
import { apiRequest } from "@/api/client";
import type { StoredFile } from "@/files/api";
import type { DriveFile, DriveFolder, Visibility } from "./rules";

export type NodeType = "file" | "folder";
export interface SharedDrive {
  id: string;
  name: string;
  description: string;
  role: string;
  quotaBytes: number | null;
}
export interface NodeListing {
  folders: DriveFolder[];
  files: DriveFile[];
}
export interface Grant {
  id: string;
  principalType: string;
  principalId: string;
  role: string;
  expiresAt: string | null;
  revokedAt: string | null;
}
export interface ExternalShare {
  id: string;
  token: string;
  viewCount: number;
}
export interface FileVersion {
  id: string;
  version: number;
  createdAt: string;
  size: number;
  versionNote: string | null;
}
export interface FileComment {
  id: string;
  authorId: string;
  body: string;
  createdAt: string;
}
export interface Usage {
  organisation: { usedBytes: number; limitBytes: number; memberCount: number; remainingBytes: number };
  user: { usedBytes: number; limitBytes: number };
}

const e = encodeURIComponent;
const node = (type: NodeType, id: string) => `/drive/nodes/${type}/${e(id)}`;
const post = <T = unknown>(path: string, body?: unknown) => apiRequest<T>(path, { method: "POST", body });

export const driveApi = {
  getDrives: () => apiRequest<{ shared: SharedDrive[] }>("/drive/drives"),
  createDrive: (name: string, description: string) => post<SharedDrive>("/drive/drives", { name, description }),
  listDriveNodes: (q: { folderId?: string | null; driveId?: string | null; personal?: boolean; sharedWithMe?: boolean }) => {
    const p = new URLSearchParams();
    if (q.sharedWithMe) p.set("sharedWithMe", "true");
    else {
      p.set("folderId", q.folderId ?? "");
      p.set("driveId", q.driveId ?? "");
      if (q.personal) p.set("scope", "personal");
    }
    return apiRequest<NodeListing>("/drive/nodes?" + p.toString());
  },
  createDriveFolder: (name: string, parentId: string | null, driveId: string | null) => post<DriveFolder>("/drive/folders", { name, parentId, driveId }),
  renameNode: (type: NodeType, id: string, name: string) => apiRequest(node(type, id), { method: "PATCH", body: { name } }),
  moveNode: (type: NodeType, id: string, folderId: string | null, driveId: string | null) => post(node(type, id) + "/move", { folderId, driveId }),
  copyNode: (type: NodeType, id: string) => post(node(type, id) + "/copy", {}),
  trashNode: (type: NodeType, id: string) => post(node(type, id) + "/trash"),
  starNode: (type: NodeType, id: string) => post(node(type, id) + "/star"),
  unstarNode: (type: NodeType, id: string) => post(node(type, id) + "/unstar"),
  getTrash: () => apiRequest<NodeListing>("/drive/trash"),
  restoreNode: (type: NodeType, id: string) => post(`/drive/trash/${type}/${e(id)}/restore`),
  purgeNode: (type: NodeType, id: string) => apiRequest(`/drive/trash/${type}/${e(id)}`, { method: "DELETE" }),
  getStarred: () => apiRequest<NodeListing>("/drive/starred"),
  getRecent: () => apiRequest<DriveFile[]>("/drive/recent?take=100"),
  searchDrive: (query: string) => apiRequest<DriveFile[]>("/drive/search?" + query),
  listPermissions: (type: NodeType, id: string) => apiRequest<Grant[]>(node(type, id) + "/permissions"),
  grantPermission: (type: NodeType, id: string, g: { principalType: string; principalId: string; role: string; expiresAt?: string | null }) =>
    post<Grant>(node(type, id) + "/permissions", { scopeType: type, ...g, expiresAt: g.expiresAt ?? null }),
  revokePermission: (id: string) => apiRequest(`/drive/permissions/${e(id)}`, { method: "DELETE" }),
  updateFolderVisibility: (id: string, visibility: Visibility) => apiRequest(`/drive/folders/${e(id)}/visibility`, { method: "PATCH", body: { visibility } }),
  listComments: (id: string) => apiRequest<FileComment[]>(`/drive/files/${e(id)}/comments`),
  createComment: (id: string, body: string) => post<FileComment>(`/drive/files/${e(id)}/comments`, { body }),
  getFileVersions: (id: string) => apiRequest<FileVersion[]>(`/files/${e(id)}/versions`),
  restoreFileVersion: (id: string, versionId: string) => post(`/drive/files/${e(id)}/versions/${e(versionId)}/restore`),
  getFileUsage: () => apiRequest<Usage>("/files/usage"),
  getStoragePolicy: () => apiRequest<{ maxFileSizeBytes: number }>("/drive/policy"),
  getFile: (id: string) => apiRequest<StoredFile>(`/files/${e(id)}`),
  getExternalShares: (id: string) => apiRequest<ExternalShare[]>(`/files/${e(id)}/shares`),
  createExternalShare: (id: string) => post<{ id?: string; token: string }>(`/files/${e(id)}/shares`, {}),
  revokeExternalShare: (id: string) => apiRequest(`/files/shares/${e(id)}`, { method: "DELETE" }),
};

/** The link handed out for a share token. */
export const shareLink = (token: string) => __CORVANTA_PROFILE__.webAppOrigin.replace(/\/$/, "") + "/shares/" + token;

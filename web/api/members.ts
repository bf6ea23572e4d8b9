import { apiRequest } from "./client";

export interface Member {
  id: string;
  userId: string;
  role: { id: string; name: string; description?: string; roleCategory: string } | null;
  createdAt: string;
  user?: { id: string; email: string; firstName?: string | null; lastName?: string | null; avatarFileId?: string | null } | null;
}

export const getMembers = (orgId: string) => apiRequest<Member[]>(`/organisations/${encodeURIComponent(orgId)}/members`);

// The administration view's service calls, all under the current organisation.
import { apiRequest } from "@/api/client";
import type { Organisation } from "@/api/orgs";
import type { StoredFile } from "@/files/api";

const o = (org: string) => `/organisations/${encodeURIComponent(org)}`;
const seg = encodeURIComponent;

export interface AdminOrganisation extends Organisation {
  ownerId?: string | null;
  isPlatform?: boolean;
  isPlatformOrganisation?: boolean;
  createdAt?: string;
  logoFileId?: string | null;
}
export interface Role {
  id: string;
  name: string;
  description?: string | null;
  roleCategory: string;
  isDefault?: boolean;
  isSystem?: boolean;
  mfaRequired?: boolean;
  rolePermissions?: Array<{ permissionId: string }>;
  roleScopes?: Array<{ module: string; scope: string }>;
}
export interface RoleBody {
  name: string;
  description: string;
  roleCategory: string;
  permissionIds: string[];
  scopes: Array<{ module: string; scope: string }>;
  mfaRequired: boolean;
}
export interface Permission {
  id: string;
  module: string;
  resource: string;
  action: string;
}
export interface MfaPolicy {
  required: boolean;
  enforcedAt?: string | null;
}
export type AiPolicyRecord = Record<string, boolean | undefined>;
export interface PrivacyRequest {
  id: string;
  type: string;
  subjectUserId?: string | null;
  subjectEmail?: string | null;
  status: string;
  error?: string | null;
  createdAt: string;
  completedAt?: string | null;
  exportData?: unknown;
}
export interface PendingAiAction {
  id: string;
  actionType: string;
  status: string;
  createdAt: string;
}
export interface AdminAction {
  id: string;
  createdAt: string;
  userId?: string | null;
  action: string;
  resourceType?: string | null;
  resourceId?: string | null;
  ipAddress?: string | null;
  userAgent?: string | null;
}
export interface AdminChannel {
  id: string;
  name: string;
  type: string;
  workspaceId?: string | null;
  createdAt: string;
  members?: Array<{ userId: string }>;
}
export interface AdminProject {
  id: string;
  name: string;
  description?: string | null;
  status: string;
  archived?: boolean;
  isTemplate?: boolean;
  workspaceId?: string | null;
  targetDate?: string | null;
  members?: Array<{ userId: string }>;
  createdAt: string;
}
export interface AdminMeeting {
  id: string;
  title: string;
  type: string;
  status: string;
  scheduledAt: string | null;
  startedAt?: string | null;
  joinCode: string | null;
  createdBy: string;
  invitees?: Array<{ userId: string }>;
  participants?: Array<{ userId: string; leftAt?: string | null }>;
}
export interface StorageUsage {
  organisation?: { usedBytes?: number; limitBytes?: number; memberCount?: number };
  user?: { usedBytes?: number; limitBytes?: number };
  perUserQuotaBytes?: number;
}
export interface Invitation {
  id: string;
  email: string | null;
  roleId: string | null;
  status: string;
  expiresAt?: string | null;
  userId?: string | null;
  acceptUrl?: string | null;
}
export interface Client {
  id: string;
  name: string;
  email?: string | null;
  createdAt?: string;
}
export interface AdminWorkspace {
  id: string;
  name: string;
  createdAt?: string;
}
export interface MailServer {
  host: string;
  port: number;
  secure: boolean;
  user?: string | null;
  from: string;
  enabled: boolean;
}
export interface AuditEvent {
  id: string;
  eventType: string;
  subject?: string | null;
  actorId?: string | null;
  resourceType?: string | null;
  resourceId?: string | null;
  timestamp: string;
}

export const adminApi = {
  workspaces: (org: string) => apiRequest<AdminWorkspace[]>(`${o(org)}/workspaces`),
  createWorkspace: (org: string, name: string) => apiRequest<AdminWorkspace>(`${o(org)}/workspaces`, { method: "POST", body: { name } }),
  roles: (org: string) => apiRequest<Role[]>(`${o(org)}/roles`),
  invitations: (org: string) => apiRequest<Invitation[]>(`${o(org)}/invitations`),
  resendInvitation: (org: string, id: string) => apiRequest(`${o(org)}/invitations/${seg(id)}/resend`, { method: "POST" }),
  revokeInvitation: (org: string, id: string) => apiRequest(`${o(org)}/invitations/${seg(id)}`, { method: "DELETE" }),
  clients: (org: string) => apiRequest<Client[]>(`${o(org)}/clients`),
  addClient: (org: string, c: { name: string; email: string | null }) => apiRequest<Client>(`${o(org)}/clients`, { method: "POST", body: c }),
  editClient: (org: string, id: string, c: { name: string; email: string | null }) =>
    apiRequest<Client>(`${o(org)}/clients/${seg(id)}`, { method: "PATCH", body: c }),
  removeClient: (org: string, id: string) => apiRequest(`${o(org)}/clients/${seg(id)}`, { method: "DELETE" }),
  removeMember: (org: string, membershipId: string) => apiRequest(`${o(org)}/members/${seg(membershipId)}`, { method: "DELETE" }),
  changeRole: (org: string, membershipId: string, roleId: string) =>
    apiRequest(`${o(org)}/members/${seg(membershipId)}/role`, { method: "PATCH", body: { roleId } }),
  invite: (org: string, body: { email: string; roleId: string; firstName?: string; lastName?: string }) =>
    apiRequest(`${o(org)}/members/invite`, { method: "POST", body }),
  resetMfa: (org: string, userId: string) => apiRequest(`${o(org)}/members/${seg(userId)}/mfa/reset`, { method: "POST" }),
  changeEmail: (org: string, userId: string, newEmail: string) => apiRequest(`${o(org)}/members/${seg(userId)}/email`, { method: "POST", body: { newEmail } }),
  updateProfile: (org: string, body: Record<string, string | null>) => apiRequest(`${o(org)}/profile`, { method: "PATCH", body }),
  mailServer: async (org: string) => (await apiRequest<MailServer | undefined>(`${o(org)}/email-provider`)) ?? null,
  saveMailServer: (org: string, body: Record<string, unknown>) => apiRequest(`${o(org)}/email-provider`, { method: "PATCH", body }),
  testMail: (org: string, to: string) => apiRequest(`${o(org)}/email-provider/test`, { method: "POST", body: { to } }),
  deleteOrganisation: (org: string, confirmName: string) => apiRequest(o(org), { method: "DELETE", body: { confirmName } }),
  // Overview sources.
  hrOverview: () =>
    apiRequest<{
      totalEmployees?: number;
      presentToday?: number;
      pendingLeaveRequests?: number;
      pendingCorrections?: number;
      byDepartment?: Array<{ name: string; count: number }>;
    }>("/hrms/overview"),
  onboarding: () => apiRequest<Array<{ status?: string }>>("/hrms/onboarding"),
  offboarding: () => apiRequest<Array<{ status?: string }>>("/hrms/offboarding"),
  pendingLeave: () => apiRequest<unknown[]>("/hrms/leave/requests?status=pending"),
  interviewOverview: () =>
    apiRequest<{
      openJobs?: number;
      totalCandidates?: number;
      interviewsToday?: number;
      upcomingInterviews?: number;
      pendingEvaluations?: number;
      candidatesByStage?: Record<string, number>;
    }>("/interview/overview"),
  tickets: (org: string) => apiRequest<Array<{ status?: string }>>(`${o(org)}/tickets`),
  projects: () => apiRequest<AdminProject[]>("/projects"),
  meetings: () => apiRequest<AdminMeeting[]>("/meetings"),
  usage: () => apiRequest<StorageUsage>("/files/usage"),
  auditEvents: (take: number) => apiRequest<AuditEvent[]>(`/audit/events?take=${take}`),
  // Security and compliance.
  permissions: (org: string) => apiRequest<Permission[]>(`${o(org)}/permissions`),
  createRole: (org: string, body: RoleBody) => apiRequest<Role>(`${o(org)}/roles`, { method: "POST", body }),
  editRole: (org: string, id: string, body: RoleBody) => apiRequest<Role>(`${o(org)}/roles/${seg(id)}`, { method: "PATCH", body }),
  deleteRole: (org: string, id: string) => apiRequest(`${o(org)}/roles/${seg(id)}`, { method: "DELETE" }),
  mfaPolicy: (org: string) => apiRequest<MfaPolicy>(`${o(org)}/mfa-policy`),
  saveMfaPolicy: (org: string, body: { required: boolean; enforceInDays?: number }) => apiRequest(`${o(org)}/mfa-policy`, { method: "PATCH", body }),
  aiPolicy: (org: string) => apiRequest<AiPolicyRecord>(`${o(org)}/ai-policy`),
  saveAiFlag: (org: string, flag: string, value: boolean) => apiRequest(`${o(org)}/ai-policy`, { method: "PATCH", body: { [flag]: value } }),
  exportData: (org: string) => apiRequest(`${o(org)}/privacy/export`, { method: "POST", body: {} }),
  erase: (org: string, subjectUserId: string, subjectEmail: string | null) =>
    apiRequest(`${o(org)}/privacy/erase`, { method: "POST", body: subjectEmail ? { subjectUserId, subjectEmail } : { subjectUserId } }),
  privacyRequests: (org: string) => apiRequest<PrivacyRequest[]>(`${o(org)}/privacy/requests`),
  pendingAiActions: () => apiRequest<PendingAiAction[]>("/ai/actions/pending"),
  // Operations over the other areas' records.
  channels: () => apiRequest<AdminChannel[]>("/channels"),
  editChannel: (id: string, body: { name: string; type: string }) => apiRequest(`/channels/${seg(id)}`, { method: "PATCH", body }),
  deleteChannel: (id: string) => apiRequest(`/channels/${seg(id)}`, { method: "DELETE" }),
  editProject: (id: string, body: Record<string, unknown>) => apiRequest(`/projects/${seg(id)}`, { method: "PATCH", body }),
  deleteProject: (id: string) => apiRequest(`/projects/${seg(id)}`, { method: "DELETE" }),
  endMeeting: (id: string) => apiRequest(`/meetings/${seg(id)}/end`, { method: "POST" }),
  clearEnded: () => apiRequest("/meetings/ended", { method: "DELETE" }),
  fileList: () => apiRequest<StoredFile[]>("/files"),
  deleteFile: (id: string) => apiRequest(`/files/${seg(id)}`, { method: "DELETE" }),
  // The audit log, one page by offset.
  auditPage: (query: string) => apiRequest<AuditEvent[]>(`/audit/events?${query}`),
  adminActions: (org: string, query: string) => apiRequest<AdminAction[]>(`${o(org)}/audit-logs?${query}`),
};

// The service operations of the settings page.
import { apiRequest } from "@/api/client";

export interface UserPreferences {
  showCodeWorkspace?: boolean;
  aiMomEnabled?: boolean;
  [key: string]: unknown;
}
export type NotificationFlag = "inApp" | "desktop" | "email" | "push";
export type NotificationPreference = Partial<Record<NotificationFlag, boolean>>;
export interface MfaStatus {
  enabled: boolean;
  enabledAt: string | null;
  required: boolean;
  recoveryCodesRemaining: number;
}
export interface AuthSession {
  id: string;
  deviceName?: string | null;
  userAgent?: string | null;
  ipAddress?: string | null;
  lastUsedAt?: string | null;
  expiresAt?: string | null;
}

export const MESSAGE_EVENT = "corvanta.message.created";

export const getUserPreferences = () => apiRequest<UserPreferences>("/auth/preferences");
export const updateUserPreferences = (body: UserPreferences) => apiRequest<UserPreferences>("/auth/preferences", { method: "PATCH", body });
export const getNotificationPreference = (eventType: string) =>
  apiRequest<NotificationPreference>(`/notifications/preferences/${encodeURIComponent(eventType)}`);
export const setNotificationPreference = (eventType: string, body: NotificationPreference) =>
  apiRequest<NotificationPreference>(`/notifications/preferences/${encodeURIComponent(eventType)}`, { method: "POST", body });
export const changePassword = (currentPassword: string, newPassword: string, mfaCode?: string) =>
  apiRequest<unknown>("/auth/change-password", { method: "POST", body: { currentPassword, newPassword, ...(mfaCode ? { mfaCode } : {}) } });
export const getMfaStatus = () => apiRequest<MfaStatus>("/auth/mfa");
export const beginMfaSetup = (password: string) =>
  apiRequest<{ secret: string; otpauthUrl: string }>("/auth/mfa/setup", { method: "POST", body: { password } });
export const enableMfa = (password: string, code: string) =>
  apiRequest<{ recoveryCodes: string[] }>("/auth/mfa/enable", { method: "POST", body: { password, code } });
export const disableMfa = (password: string, code: string) => apiRequest<unknown>("/auth/mfa/disable", { method: "POST", body: { password, code } });
export const regenerateMfaRecoveryCodes = (password: string, code: string) =>
  apiRequest<{ recoveryCodes: string[] }>("/auth/mfa/recovery-codes", { method: "POST", body: { password, code } });
export const getSessions = () => apiRequest<AuthSession[]>("/auth/sessions");
export const revokeSession = (id: string) => apiRequest<unknown>(`/auth/sessions/${encodeURIComponent(id)}`, { method: "DELETE" });

export const settingsKeys = {
  notificationPreference: (org: string | null, eventType: string) => ["notification-preference", org ?? "none", eventType] as const,
  mfaStatus: ["mfa-status"] as const,
  sessions: ["auth-sessions"] as const,
};

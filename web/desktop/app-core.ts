// The one place where the native operations, uploads and the realtime connection reach the
// interface core (store, REST client, error wording, toasts, session). Everything else in these
// modules depends only on this file, so tests can replace it with vi.mock.

import { ApiError, friendlyAuthMessage } from "@/api/errors";
import { apiRequest, authHeaders, downloadBinary, failureText } from "@/api/client";
import { getValidAccessToken, refreshAccessToken } from "@/api/session";
import { apiBase } from "@/api/transport";
import { logout } from "@/api/auth";
import { displayName, getUsers } from "@/api/users";
import { getActiveOrganisation, setActiveOrganisation } from "@/api/active-org";
import { useMainStore } from "@/store/main";
import { errorToast, toast } from "@/store/toasts";
import type { RealtimeStore } from "@/api/realtime";

export { setActiveOrganisation, apiRequest, authHeaders, downloadBinary, getValidAccessToken };

export type ApiErrorLike = ApiError;

export function makeApiError(status: number, text: string, rawMessage = text, code?: string): ApiError {
  return new ApiError(status, rawMessage, code, rawMessage === text ? undefined : text);
}

export function isApiError(e: unknown): e is ApiError {
  return e instanceof ApiError;
}

/** The worded error with a fallback, as every page shows errors. */
export function wordError(e: unknown, fallback: string): string {
  return friendlyAuthMessage(e, fallback);
}

export function showErrorToast(e: unknown, fallback: string): void {
  errorToast(e, fallback);
}

export function showSuccessToast(text: string): void {
  toast.success(text);
}

export function showInfoToast(text: string): void {
  toast.info(text);
}

export function selectedOrganisation(): string | null {
  return getActiveOrganisation();
}

export function mainStore(): RealtimeStore {
  return useMainStore as unknown as RealtimeStore;
}

/** The REST API's base address (the form upload is sent by the web view itself). */
export function apiBaseUrl(): string {
  return apiBase();
}

/** The error text of a failed answer, as the REST client works it out. */
export function serverErrorText(status: number, body: string): { text: string; code?: string } {
  return failureText(status, body);
}

export function refreshSession(): Promise<unknown> {
  return refreshAccessToken();
}

/** Signs out and reloads, as every sign-out of the interface does. */
export async function signOut(): Promise<void> {
  await logout();
  window.location.reload();
}

/** Display name of a user for notification titles; undefined when the look-up failed. */
export async function userDisplayName(userId: string): Promise<string | undefined> {
  try {
    const [u] = await getUsers([userId]);
    return u ? displayName(u, "Someone") : "Someone";
  } catch {
    return undefined;
  }
}

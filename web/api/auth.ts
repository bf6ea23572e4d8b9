// Sign-in, registration, second factor, sign-out and password operations.
import { apiRequest } from "./client";
import { setActiveOrganisation } from "./active-org";
import { clearAccessToken, getAccessToken, hasStoredSession, storeTokens, type TokenPair } from "./session";
import { readToken, REFRESH_KEY } from "./token-storage";

export interface User {
  id: string;
  email: string;
  firstName?: string | null;
  lastName?: string | null;
  avatarFileId?: string | null;
  mustChangePassword?: boolean;
  mfaEnabled?: boolean;
  active?: boolean;
}

export interface SignedIn {
  tokens: TokenPair;
  user: User;
}
export interface MfaChallenge {
  mfaRequired: true;
  mfaToken: string;
}
export interface MfaEnrollmentChallenge {
  mfaEnrollRequired: true;
  mfaToken: string;
}
export type LoginAnswer = SignedIn | MfaChallenge | MfaEnrollmentChallenge;

export const isMfaChallenge = (a: unknown): a is MfaChallenge => !!a && typeof a === "object" && "mfaRequired" in a;
export const isMfaEnrollmentChallenge = (a: unknown): a is MfaEnrollmentChallenge => !!a && typeof a === "object" && "mfaEnrollRequired" in a;

async function signedIn<T>(answer: T): Promise<T> {
  if (!isMfaChallenge(answer) && !isMfaEnrollmentChallenge(answer)) {
    const tokens = (answer as Partial<SignedIn>)?.tokens;
    if (tokens) {
      await storeTokens(tokens);
      setActiveOrganisation(null);
    }
  }
  return answer;
}

export async function login(email: string, password: string): Promise<LoginAnswer> {
  return signedIn(await apiRequest<LoginAnswer>("/auth/login", { method: "POST", body: { email, password } }));
}

export async function register(email: string, password: string, firstName: string, lastName: string): Promise<LoginAnswer> {
  return signedIn(await apiRequest<LoginAnswer>("/auth/register", { method: "POST", body: { email, password, firstName, lastName } }));
}

export async function verifyMfa(mfaToken: string, code: string): Promise<SignedIn> {
  return signedIn(await apiRequest<SignedIn>("/auth/mfa/verify", { method: "POST", body: { mfaToken, code } }));
}

export function enrollMfaSetup(mfaToken: string, password: string): Promise<{ manualSetupKey?: string; secret?: string; otpauthUrl: string }> {
  return apiRequest("/auth/mfa/enroll/setup", { method: "POST", body: { mfaToken, password } });
}

export async function verifyMfaEnrollment(mfaToken: string, password: string, code: string): Promise<SignedIn & { recoveryCodes: string[] }> {
  return signedIn(await apiRequest<SignedIn & { recoveryCodes: string[] }>("/auth/mfa/enroll/verify", { method: "POST", body: { mfaToken, password, code } }));
}

/** Signs out; succeeds locally even when the service cannot be reached. */
export async function logout(): Promise<void> {
  const rt = await readToken(REFRESH_KEY).catch(() => null);
  if (rt) {
    try {
      await apiRequest("/auth/logout", { method: "POST", body: { refreshToken: rt }, org: null }, false);
    } catch {
      // the local sign-out below is what matters
    }
  }
  await clearAccessToken();
  setActiveOrganisation(null);
}

export function requestPasswordReset(email: string): Promise<unknown> {
  return apiRequest("/auth/forgot-password", { method: "POST", body: { email } });
}

export function resetPassword(email: string, code: string, newPassword: string): Promise<unknown> {
  return apiRequest("/auth/reset-password", { method: "POST", body: { email, code, newPassword } });
}

export function changePassword(currentPassword: string, newPassword: string, mfaCode?: string): Promise<unknown> {
  return apiRequest("/auth/change-password", { method: "POST", body: { currentPassword, newPassword, mfaCode } });
}

export function getMe(): Promise<User> {
  return apiRequest<User>("/auth/me");
}

export { getAccessToken, hasStoredSession };

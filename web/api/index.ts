// The API module: one place areas import the client, session helpers and organisation store from.
export { apiRequest, authHeaders, downloadBinary, publicRequest, ApiError, type RequestOptions } from "./client";
export { friendlyAuthMessage, errorMessage } from "./errors";
export { getAccessToken, getValidAccessToken, clearAccessToken, hasStoredSession, setOnSessionCleared, refreshAccessToken } from "./session";
export { isMfaChallenge, isMfaEnrollmentChallenge, login, logout, register, getMe, type User } from "./auth";
export { setActiveOrganisation, getActiveOrganisation } from "./active-org";
export { ADMIN_MANAGED_ROLE_CATEGORIES } from "./permissions";
export { clientDeviceLabel, sessionDeviceLabel, systemName, HOST_AGENT_PREFIX } from "./device-label";

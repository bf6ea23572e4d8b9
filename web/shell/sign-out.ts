import { logout } from "@/api/auth";

/** Signs out on the service and starts the interface afresh. */
export async function signOutAndReload(): Promise<void> {
  await logout();
  window.location.reload();
}

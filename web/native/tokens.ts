// The host's token store (the operating system's credential store), under service "corvanta".
import { invoke } from "./ipc";

const SERVICE = "corvanta";

export async function storeSecureToken(account: string, token: string): Promise<void> {
  await invoke("store_secure_token", { service: SERVICE, account, token });
}

export async function getSecureToken(account: string): Promise<string | null> {
  const v = await invoke<string | null>("get_secure_token", { service: SERVICE, account });
  return typeof v === "string" && v ? v : null;
}

export async function deleteSecureToken(account: string): Promise<void> {
  await invoke("delete_secure_token", { service: SERVICE, account });
}

import { invoke } from "./ipc";
import pkg from "../package.json";

/** The interface's own version, shown until the host answers. */
export const INTERFACE_VERSION: string = pkg.version;

/** The host's version, or the interface's own when the host does not answer. */
export async function appVersion(): Promise<string> {
  try {
    const info = await invoke<{ version?: unknown }>("get_app_info");
    return typeof info?.version === "string" ? info.version : INTERFACE_VERSION;
  } catch {
    return INTERFACE_VERSION;
  }
}

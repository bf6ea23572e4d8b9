// Device names: the label this client sends with /auth/ requests, and the label a listed sign-in
// session gets from what the service recorded. Both share the system detection.

/** The agent the host's HTTP bridge sends when the page gives none ("corvanta/" + version). */
export const HOST_AGENT_PREFIX = "corvanta/";

/** The operating system named by a user agent, by the first matching test; null when none does. */
export function systemName(userAgent: string): string | null {
  const ua = userAgent.toLowerCase();
  if (ua.includes("android")) return "Android";
  if (/iphone|ipad|ipod/.test(ua)) return "iOS";
  if (ua.includes("windows")) return "Windows";
  if (/mac os|macintosh/.test(ua)) return "macOS";
  if (ua.includes("cros")) return "ChromeOS";
  if (ua.includes("linux")) return "Linux";
  return null;
}

/** The "x-device-name" this client sends: kind and system, e.g. "Desktop app (Linux)". */
export function clientDeviceLabel(userAgent = typeof navigator === "undefined" ? "" : navigator.userAgent): string {
  const system = systemName(userAgent);
  const kind = system === "Android" || system === "iOS" ? "Mobile app" : "Desktop app";
  return system ? `${kind} (${system})` : kind;
}

// Order matters: Edge and Opera agents also name Chrome, and Chrome's names Safari.
const BROWSERS: Array<[string, RegExp]> = [
  ["Edge", /edg(e|a|ios)?\//i],
  ["Opera", /opr\/|opera/i],
  ["Firefox", /firefox\/|fxios\//i],
  ["Chrome", /chrome\/|crios\//i],
  ["Safari", /safari\//i],
];

/** The label of a listed sign-in session. */
export function sessionDeviceLabel(session: { deviceName?: string | null; userAgent?: string | null }): string {
  if (session.deviceName?.trim()) return session.deviceName.trim();
  const agent = (session.userAgent ?? "").trim();
  if (!agent) return "Unknown device";
  if (agent.toLowerCase().startsWith(HOST_AGENT_PREFIX)) return "Desktop app";
  const browser = BROWSERS.find(([, re]) => re.test(agent))?.[0];
  if (browser) {
    const system = systemName(agent);
    return system ? `${browser} (${system})` : browser;
  }
  return agent.split(/\s+/).slice(0, 3).join(" ");
}

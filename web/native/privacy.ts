// Where the operating system keeps its camera and microphone permissions, for error hints.
export type PlatformName = "macos" | "windows" | "linux" | "unknown";

export function platformName(platform?: string, userAgent?: string): PlatformName {
  const nav = typeof navigator !== "undefined" ? navigator : undefined;
  const reported = platform ?? (nav as (Navigator & { userAgentData?: { platform?: string } }) | undefined)?.userAgentData?.platform ?? nav?.platform ?? "";
  const p = (reported || userAgent || nav?.userAgent || "").toLowerCase();
  if (p.includes("mac") || p.includes("darwin")) return "macos";
  if (p.includes("win")) return "windows";
  if (p.includes("linux")) return "linux";
  return "unknown";
}

export function privacySettingsName(platform?: string, userAgent?: string): string {
  switch (platformName(platform, userAgent)) {
    case "macos":
      return "System Settings > Privacy & Security";
    case "windows":
      return "Settings > Privacy & security";
    default:
      return "your OS privacy settings";
  }
}

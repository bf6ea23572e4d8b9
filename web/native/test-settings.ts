// Settings the host hands the page in its test mode only (next to the test-mode mark, before any
// page script runs): the service origins of the test's own service double and a shorter splash.
// A product run has neither, and the page keeps its compiled-in profile and the full splash.

// The host sets this mark on the page in its test mode, before any page script runs.
export const TEST_MODE_MARK = "__CORVANTA_TEST_MODE__";
export const TEST_SETTINGS_KEY = "__CORVANTA_TEST_SETTINGS__";

export interface TestSettings {
  profile: Partial<CorvantaProfile> | null;
  splashMs: number | null;
}

export function testSettings(target: Window = window): TestSettings | null {
  const w = target as unknown as Record<string, unknown>;
  if (typeof window === "undefined" || w[TEST_MODE_MARK] !== true) return null;
  const s = w[TEST_SETTINGS_KEY] as Partial<TestSettings> | undefined;
  if (!s || typeof s !== "object") return null;
  return { profile: s.profile && typeof s.profile === "object" ? s.profile : null, splashMs: typeof s.splashMs === "number" ? s.splashMs : null };
}

/** The deployment profile: the compiled-in one, with the test's service origins in test mode. */
export function serviceProfile(target?: Window): CorvantaProfile {
  const origins = testSettings(target)?.profile;
  if (!origins) return __CORVANTA_PROFILE__;
  const merged: Record<string, unknown> = { ...__CORVANTA_PROFILE__ };
  for (const [k, v] of Object.entries(origins)) if (typeof v === "string" && v && k in merged) merged[k] = v;
  return merged as unknown as CorvantaProfile;
}

/** How long the splash stays: `full`, or the test's shorter time in test mode. */
export function splashDuration(full: number, target?: Window): number {
  return testSettings(target)?.splashMs ?? full;
}

// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { serviceProfile, splashDuration, TEST_MODE_MARK, TEST_SETTINGS_KEY } from "./test-settings";

const settings = { profile: { appHttpOrigin: "http://localhost:4567", realtimeWsOrigin: "ws://localhost:4567", notAField: "x" }, splashMs: 100 };

describe("test settings", () => {
  // Only a page the host marked as test mode takes them; a page without the mark keeps the profile.
  it.each([
    { name: "test mode with settings", page: { [TEST_MODE_MARK]: true, [TEST_SETTINGS_KEY]: settings }, api: "http://localhost:4567", splash: 100 },
    { name: "settings without the mark", page: { [TEST_SETTINGS_KEY]: settings }, api: __CORVANTA_PROFILE__.appHttpOrigin, splash: 4000 },
    { name: "test mode without settings", page: { [TEST_MODE_MARK]: true }, api: __CORVANTA_PROFILE__.appHttpOrigin, splash: 4000 },
  ])("$name", ({ page, api, splash }) => {
    const w = page as unknown as Window;
    const p = serviceProfile(w);
    expect(p.appHttpOrigin).toBe(api);
    expect(p.mediaWsOrigin).toBe(__CORVANTA_PROFILE__.mediaWsOrigin);
    expect("notAField" in p).toBe(false);
    expect(splashDuration(4000, w)).toBe(splash);
  });
});

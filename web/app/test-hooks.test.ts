import { describe, expect, it } from "vitest";
import { installTestHooks, TEST_HOOKS_KEY, TEST_MODE_MARK } from "./test-hooks";

describe("test hooks", () => {
  // Only the host's test-mode mark counts; an automated browser alone is not test mode.
  it.each([
    { page: { [TEST_MODE_MARK]: true }, offered: true },
    { page: { [TEST_MODE_MARK]: "true" }, offered: false },
    { page: { navigator: { webdriver: true } }, offered: false },
    { page: {}, offered: false },
  ])("$page: offered $offered", ({ page, offered }) => {
    const w = { ...page } as unknown as Window;
    expect(installTestHooks(w)).toBe(offered);
    expect(TEST_HOOKS_KEY in w).toBe(offered);
  });
});

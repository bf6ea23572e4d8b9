import { expect, test } from "vitest";
import { modelBadge, PROMPTS } from "./rules";

test("the model badge is left out for none", () => {
  expect([modelBadge("corvanta-hr-1"), modelBadge("none"), modelBadge("")]).toEqual(["corvanta-hr-1", null, null]);
  expect(PROMPTS).toHaveLength(6);
});

import { describe, expect, it } from "vitest";
import { chipCount, inboxTitle, matchesChip } from "./inbox-rules";

const counts = { total: 7, counts: { message: 2, "direct-message": 1, task: 1, meeting: 1, other: 2 } };
const CH = "0000c101-0000-4000-8000-000000000001";
const find = (id: string) => (id === CH ? { id, name: "general", type: "public" } : undefined);

describe("inbox chips", () => {
  it.each([
    ["all", 7],
    ["messages", 3],
    ["tasks", 1],
    ["meetings", 1],
    ["approvals", 0],
  ])("%s counts %i", (chip, n) => expect(chipCount(chip, counts)).toBe(n));
  it("no counts yet", () => expect(chipCount("all", undefined)).toBe(0));
  it.each([
    ["messages", "direct-message", true],
    ["messages", "task", false],
    ["all", null, true],
    ["approvals", "approval", true],
  ])("%s matches %s: %s", (chip, type, want) => expect(matchesChip(chip, type)).toBe(want));
});

describe("inbox titles", () => {
  it.each([
    ["New message", "Ada", "Message from Ada"],
    ["New message", undefined, "New message"],
    [`Mentioned in channel ${CH}`, "Ada", "Mentioned in #general"],
    ["Task assigned", "Ada", "Task assigned"],
  ])("%s", (title, actor, want) => expect(inboxTitle({ title }, actor, find)).toBe(want));
});

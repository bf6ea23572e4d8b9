import { expect, test } from "vitest";
import { complete, deleteQuestion, dialogTitle, KINDS, structureBody } from "./kinds";

const kind = (id: string) => KINDS.find((k) => k.id === id)!;

test("bodies trim texts, leave blanks out and send the rank as a number", () => {
  expect(structureBody(kind("grade"), { name: " Senior ", code: "", rank: "3", description: "  " })).toEqual({ name: "Senior", rank: 3 });
  expect(structureBody(kind("location"), { name: "Pune", timezone: "Asia/Kolkata" })).toEqual({ name: "Pune", timezone: "Asia/Kolkata" });
  expect(complete(kind("centre"), { code: "CC", name: " " })).toBe(false);
  expect(complete(kind("centre"), { code: "CC", name: "Ops" })).toBe(true);
  expect([dialogTitle(kind("unit"), false), dialogTitle(kind("centre"), true), deleteQuestion("Pune")]).toEqual([
    "New business unit",
    "Edit cost centre",
    'Delete "Pune"?',
  ]);
});

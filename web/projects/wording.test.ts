import { expect, it } from "vitest";
import { projectHealth, projectProgress, bannerHash } from "./health";
import { activityText, ageText, durationText, initials, isExternalRole, kbText, plural, sizeText } from "./wording";

const now = new Date(2026, 11, 14, 12, 0, 0);

it.each([
  [{ status: "on_hold", targetDate: "2020-01-01" }, "On Hold"],
  [{ status: "completed" }, "Completed"],
  [{ status: "archived" }, "Archived"],
  [{ status: "active", targetDate: "2026-12-13" }, "At Risk"],
  [{ status: "active", targetDate: "2026-12-14" }, "On Track"],
  [{ status: "active", targetDate: null }, "On Track"],
])("health of %o is %s", (p, label) => expect(projectHealth(p, now)).toBe(label));

it.each([
  [[], 0],
  [["done", "todo", "todo"], 33],
  [["done", "done", "todo"], 67],
  [["done"], 100],
])("progress of %o is %d", (s, p) => expect(projectProgress(s.map((status) => ({ status })))).toBe(p));

it.each([
  ["", 0],
  ["a", 97],
  ["ab", 3105],
])("banner hash of %s is %d", (id, h) => expect(bannerHash(id)).toBe(h));

// Long ids wrap past 2^32 and must stay unsigned: checked against exact big-integer arithmetic.
it.each([["project-0123456789abcdef"], ["zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"]])("banner hash of %s wraps unsigned", (id) => {
  let ref = 0n;
  for (const c of id) ref = (ref * 31n + BigInt(c.charCodeAt(0))) % 2n ** 32n;
  expect(bannerHash(id)).toBe(Number(ref));
});

it.each([
  [0, "just now"],
  [59, "just now"],
  [60, "1m ago"],
  [3599, "59m ago"],
  [3600, "1h ago"],
  [86_399, "23h ago"],
  [86_400 * 3, "3d ago"],
])("%d s ago is %s", (s, t) => expect(ageText(new Date(now.getTime() - s * 1000).toISOString(), now)).toBe(t));

it.each([
  [0, "0m"],
  [45, "45m"],
  [60, "1h"],
  [120, "2h"],
  [65, "1h 05m"],
  [135, "2h 15m"],
])("%d min → %s", (m, t) => expect(durationText(m)).toBe(t));

it.each([
  [0, "0 B"],
  [512, "512 B"],
  [1024, "1 KB"],
  [1536, "1.5 KB"],
  [1048576, "1 MB"],
  [5 * 1024 ** 3, "5 GB"],
  [1100, "1.1 KB"],
])("%d bytes → %s", (b, t) => expect(sizeText(b)).toBe(t));

it.each([
  [1, "1 KB"],
  [1024, "1 KB"],
  [2600, "3 KB"],
])("picker size %d → %s", (b, t) => expect(kbText(b)).toBe(t));

it.each([
  [{ action: "task.created", metadata: { title: "Ship" } }, 'created a task "Ship"'],
  [{ action: "project.created", metadata: { name: "Apollo" } }, 'created the project "Apollo"'],
  [{ action: "project.updated", metadata: { name: "Apollo" } }, "updated the project"],
  [{ action: "comment.created" }, "posted a comment"],
  [{ action: "task.attachment.added", metadata: { title: "x" } }, "uploaded a file"],
  [{ action: "sprint.created_now" }, "sprint created now"],
  [{ action: "task.completed", metadata: null }, "completed a task"],
])("activity %o", (e, t) => expect(activityText(e)).toBe(t));

it.each([
  [0, "s"],
  [1, ""],
  [2, "s"],
])("plural of %d", (n, s) => expect(plural(n)).toBe(s));
it.each([
  ["Ada Lovelace King", "AL"],
  ["  prince ", "P"],
])("initials %s", (n, i) => expect(initials(n)).toBe(i));

it.each([
  ["Client Viewer", true],
  ["EXTERNAL", true],
  ["Member", false],
  [null, false],
] as const)("role %s external: %s", (r, out) => expect(isExternalRole(r)).toBe(out));

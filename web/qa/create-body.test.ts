import { expect, it } from "vitest";
import { bulkResultText, createBody, evidenceFailureText, evidenceSize, groupByProject, type BugForm } from "./create-body";

const form = (o: Partial<BugForm> = {}): BugForm => ({
  title: "Crash",
  description: "",
  severity: "major",
  priority: "medium",
  type: "bug",
  labels: " ui, ,login ,",
  components: "",
  assigneeId: "",
  taskId: "t1",
  sprintId: "",
  milestoneId: "",
  dueDate: "",
  shareWithClient: false,
  ...o,
});

it.each([
  ["internal, not shared", form(), false, { visibility: "internal" }, ["confirmSecurityShare", "assigneeId", "dueDate", "sprintId"]],
  [
    "security shared with the client asks for confirmation",
    form({ type: "security", shareWithClient: true }),
    false,
    { visibility: "client_visible", confirmSecurityShare: true },
    [],
  ],
  [
    "non-security shared",
    form({ shareWithClient: true, dueDate: "2026-12-20" }),
    false,
    { visibility: "client_visible", dueDate: "2026-12-20" },
    ["confirmSecurityShare"],
  ],
  ["external users send no visibility", form({ type: "security", shareWithClient: true }), true, {}, ["visibility", "confirmSecurityShare"]],
] as const)("%s", (_n, f, external, has, absent) => {
  const body = createBody(f, external);
  expect(body).toMatchObject({ title: "Crash", labels: ["ui", "login"], components: [], taskId: "t1", ...has });
  for (const k of absent) expect(body).not.toHaveProperty(k);
  expect(body).not.toHaveProperty("shareWithClient");
});

it("bulk over three projects with two failures", () => {
  const bugs = [
    { id: "1", projectId: "A" },
    { id: "2", projectId: "B" },
    { id: "3", projectId: "A" },
    { id: "4", projectId: "C" },
    { id: "5", projectId: "C" },
  ];
  const groups = groupByProject(bugs, new Set(["1", "2", "3", "4"]));
  expect([...groups]).toEqual([
    ["A", ["1", "3"]],
    ["B", ["2"]],
    ["C", ["4"]],
  ]);
  expect(bulkResultText([{ results: [{ ok: false }, { ok: true }] }, { results: [{ ok: false }] }, { results: [{ ok: true }] }])).toBe(
    "Could not apply to 2 bug(s).",
  );
  expect(bulkResultText([{ results: [{ ok: true }] }])).toBe("Bulk update applied.");
});

it.each([
  [0, "1 KB"],
  [1500, "1 KB"],
  [1_048_575, "1024 KB"],
  [1_048_576, "1.0 MB"],
  [5_500_000, "5.2 MB"],
])("evidence %d → %s", (b, t) => expect(evidenceSize(b)).toBe(t));
it.each([
  [1, "1 evidence file could"],
  [2, "2 evidence files could"],
])("%d failures", (n, t) => expect(evidenceFailureText(n)).toContain(t));

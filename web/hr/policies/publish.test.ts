import { describe, expect, it, vi } from "vitest";
import type { NewPolicy } from "./api";
import { formRefusal, NO_PROGRESS, savePolicy, type FormCheck, type PublishProgress } from "./publish";

const body = (audience: NewPolicy["audience"]): NewPolicy => ({
  title: "Code of Conduct",
  category: "Compliance",
  audience,
  departmentId: null,
  body: "<p>Be kind.</p>",
  acknowledgementText: null,
  effectiveDate: null,
  signatureDueDate: "2027-01-31",
});

function calls(failAssignTimes: number) {
  let fails = failAssignTimes;
  return {
    create: vi.fn(async () => ({ id: "pol-1" })),
    assign: vi.fn(async () => {
      if (fails-- > 0) throw new Error("Service unavailable");
    }),
    publish: vi.fn(async () => ({})),
  };
}

describe("savePolicy", () => {
  it("a failed assignment keeps the created policy, and the retry neither creates again nor skips publishing", async () => {
    const c = calls(1);
    let kept: PublishProgress = NO_PROGRESS;
    await expect(savePolicy(body("assigned"), ["e1", "e2"], true, kept, c, (p) => (kept = p))).rejects.toThrow("Service unavailable");
    expect(kept).toEqual({ policyId: "pol-1", assigned: false, published: false });
    const done = await savePolicy(body("assigned"), ["e1", "e2"], true, kept, c, (p) => (kept = p));
    expect(done).toEqual({ policyId: "pol-1", assigned: true, published: true });
    expect(c.create).toHaveBeenCalledTimes(1);
    expect(c.assign).toHaveBeenCalledTimes(2);
    expect(c.assign).toHaveBeenLastCalledWith("pol-1", ["e1", "e2"], "2027-01-31");
    expect(c.publish).toHaveBeenCalledWith("pol-1", "2027-01-31");
  });

  it.each([
    ["a draft for everyone: only created", "all", [], false, [1, 0, 0]],
    ["published to everyone: created and published, no assignment call", "all", [], true, [1, 0, 1]],
    ["a department audience is not assigned by hand", "department", ["e1"], true, [1, 0, 1]],
    ["selected employees as a draft: created and assigned", "assigned", ["e1"], false, [1, 1, 0]],
  ] as const)("%s", async (_name, audience, ids, publish, [created, assigned, published]) => {
    const c = calls(0);
    await savePolicy(body(audience), [...ids], publish, NO_PROGRESS, c, () => {});
    expect([c.create.mock.calls.length, c.assign.mock.calls.length, c.publish.mock.calls.length]).toEqual([created, assigned, published]);
  });
});

describe("formRefusal", () => {
  const ok: FormCheck = { title: "T", category: "HR", dueDate: "2027-01-01", audience: "all", departmentId: "", employeeIds: [], manage: true };
  const REQUIRED = "Title, signature due date and a valid audience are required";
  it.each([
    ["a draft needs only a title", { ...ok, category: "", dueDate: "" }, false, null],
    ["a draft without a title", { ...ok, title: "  " }, false, "Enter a title first"],
    ["publishing for everyone", ok, true, null],
    ["publishing without a due date", { ...ok, dueDate: "" }, true, REQUIRED],
    ["publishing without a category", { ...ok, category: " " }, true, REQUIRED],
    ["a department audience without a department", { ...ok, audience: "department" }, true, REQUIRED],
    ["a selected audience without employees", { ...ok, audience: "assigned" }, true, REQUIRED],
    ["a selected audience with one employee", { ...ok, audience: "assigned", employeeIds: ["e1"] }, true, null],
    ["publishing without the manage right", { ...ok, manage: false }, true, REQUIRED],
  ] as const)("%s", (_name, form, publish, want) => {
    expect(formRefusal(form as FormCheck, publish)).toBe(want);
  });
});

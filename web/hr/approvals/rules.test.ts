import { describe, expect, test } from "vitest";
import {
  approvalCards,
  approvalRef,
  contextFacts,
  entityTypesOf,
  filterRequests,
  NO_REQUEST_FILTERS,
  currentStepText,
  dueInfo,
  factLabel,
  passesStep,
  requestTitle,
  workflowBody,
  CONDITIONS_ERROR,
  type ApprovalRequest,
  type RequestFilters,
  type WorkflowDraft,
} from "./rules";

const steps = (n: number) => Array.from({ length: n }, (_, i) => ({ id: String(i), label: `S${i + 1}`, approverKind: "role" }));

test("the APR reference takes the last four letters or digits", () => {
  expect(approvalRef({ id: "apr-seed-0001", createdAt: "2026-02-01T00:00:00Z" }, 2030)).toBe("APR-2026-0001");
  expect(approvalRef({ id: "a-b", createdAt: null as never }, 2030)).toBe("APR-2030-00AB");
});

test("titles fall back from title to subject to kind to the type", () => {
  const cases: Array<[Record<string, unknown> | null, string, string]> = [
    [{ title: "Trip", subject: "x" }, "travel_request", "Trip"],
    [{ title: " ", subject: "Laptop" }, "expense_claim", "Laptop"],
    [{ kind: "Sick leave" }, "leave_request", "Sick leave"],
    [{ kind: 3 }, "employee_loan", "Loan request"],
    [null, "custom_thing", "custom thing request"],
  ];
  for (const [context, entityType, want] of cases) expect(requestTitle({ context, entityType })).toBe(want);
});

test("current step and due dates", () => {
  expect(currentStepText({ currentStep: 1, workflow: { name: "W", steps: steps(3) } })).toBe("S2 (2/3)");
  expect(currentStepText({ currentStep: 0, workflow: null })).toBe("—");
  const now = new Date("2026-05-10T12:00:00Z");
  expect(dueInfo({ createdAt: "2026-05-06T12:00:00Z", status: "pending" }, now).note).toBe("(1 days overdue)");
  expect(dueInfo({ createdAt: "2026-05-09T12:00:00Z", status: "pending" }, now).note).toBe("(2 days left)");
  expect(dueInfo({ createdAt: "2026-05-01T12:00:00Z", status: "approved" }, now).note).toBeNull();
});

describe("step filters", () => {
  const cases: Array<[string, number, number, string, boolean]> = [
    ["step 2 of 3 is not awaiting the first approver", 1, 3, "first", false],
    ["step 2 of 3 is not awaiting the final approver", 1, 3, "final", false],
    ["step 1 awaits the first approver", 0, 3, "first", true],
    ["step 3 of 3 awaits the final approver", 2, 3, "final", true],
    ["any step passes", 1, 3, "", true],
  ];
  test.each(cases)("%s", (_, currentStep, n, f, want) => {
    expect(passesStep({ currentStep, status: "pending", workflow: { name: "W", steps: steps(n) } }, f as never)).toBe(want);
  });
  test("a decided request is never left out by the final filter", () => {
    expect(passesStep({ currentStep: 0, status: "approved", workflow: { name: "W", steps: steps(3) } }, "final")).toBe(true);
  });
});

test("context facts: camel case split, skipped keys and empties dropped, objects as JSON, at most ten", () => {
  expect(factLabel("leaveTypeName")).toBe("Leave Type Name");
  const ctx: Record<string, unknown> = {
    title: "T",
    subject: "S",
    employeeName: "E",
    attachments: [1],
    empty: "",
    none: null,
    amountInr: 5000,
    trip: { from: "A" },
  };
  for (let i = 0; i < 12; i++) ctx[`extra${i}`] = i;
  const facts = contextFacts(ctx);
  expect(facts.slice(0, 2)).toEqual([
    ["Amount Inr", "5000"],
    ["Trip", '{"from":"A"}'],
  ]);
  expect(facts).toHaveLength(10);
});

describe("workflow editor body", () => {
  const draft = (over: Partial<WorkflowDraft> = {}): WorkflowDraft => ({
    name: " Big ",
    entityType: "expense_claim",
    description: "",
    conditions: "",
    steps: [
      { label: "Manager", approverKind: "manager", approverRef: "ignored" },
      { label: "  ", approverKind: "role", approverRef: "Finance" },
    ],
    ...over,
  });
  test("an empty second label is dropped, blank conditions are absent, a manager step sends no reference", () => {
    const got = workflowBody(draft(), true);
    expect(got).toEqual({
      ok: true,
      body: { name: "Big", description: "", entityType: "expense_claim", steps: [{ label: "Manager", approverKind: "manager" }] },
    });
    expect("conditions" in (got.ok ? got.body : {})).toBe(false);
  });
  test("an empty reference is not sent; conditions are parsed", () => {
    const got = workflowBody(
      draft({ conditions: '[{"path":"entity.amount","op":"gt","value":50000}]', steps: [{ label: "HR", approverKind: "role", approverRef: " " }] }),
      false,
    );
    expect(got).toEqual({
      ok: true,
      body: { name: "Big", description: "", steps: [{ label: "HR", approverKind: "role" }], conditions: [{ path: "entity.amount", op: "gt", value: 50000 }] },
    });
  });
  test("invalid JSON gives the exact text", () => {
    expect(workflowBody(draft({ conditions: "[{path:" }), true)).toEqual({ ok: false, error: CONDITIONS_ERROR });
  });
});

describe("the register's filters and cards", () => {
  const now = new Date("2026-05-10T12:00:00Z");
  const r = (id: string, over: Partial<ApprovalRequest> = {}): ApprovalRequest => ({
    id,
    entityType: "requisition",
    entityId: "e",
    status: "pending",
    currentStep: 0,
    createdAt: "2026-05-09T12:00:00Z",
    workflow: { name: "Hiring", steps: steps(3) },
    actions: [],
    ...over,
  });
  const list = [
    r("a1", {
      context: { title: "Data Engineer" },
      requesterEmployee: { firstName: "Sam", lastName: "Ortiz", department: { id: "d1", name: "Eng" } } as never,
    }),
    r("b2", { currentStep: 1, createdAt: "2026-04-01T12:00:00Z" }),
    r("c3", { status: "approved", entityType: "leave_request", currentStep: 2 }),
    r("d4", { status: "rejected", createdAt: "2026-05-01T12:00:00Z" }),
  ];
  test.each<[Partial<RequestFilters>, string[]]>([
    [{}, ["a1", "c3", "d4", "b2"]],
    [{ search: "ortiz" }, ["a1"]],
    [{ search: "leave request" }, ["c3"]],
    [{ entityType: "leave_request" }, ["c3"]],
    [{ departmentId: "d1" }, ["a1"]],
    [{ status: "rejected" }, ["d4"]],
    [{ days: 7 }, ["a1", "c3"]],
    [{ step: "first" }, ["a1", "d4"]],
    [{ step: "final" }, ["c3", "d4"]],
  ])("%j", (f, want) => {
    expect(filterRequests(list, { ...NO_REQUEST_FILTERS, ...f }, now, 2026).map((i) => i.id)).toEqual(want);
  });
  test("cards", () => {
    expect(approvalCards([list[0]!], list, now)).toEqual({ mine: 1, total: 4, thisWeek: 2, approved: 1, approvedPct: 25, rejected: 1, inProgress: 1 });
  });
  test("entity types add the ones found", () => {
    const t = entityTypesOf([{ entityType: "asset_request" }], [{ entityType: "leave_request" }]);
    expect(t).toHaveLength(8);
    expect(t[7]).toEqual(["asset_request", "asset request"]);
  });
});

import { expect, test } from "vitest";
import { actionTypesText, ruleBody, RULE_CONDITIONS_ERROR, type ActionDraft } from "./rules";

const action = (over: Partial<ActionDraft>): ActionDraft => ({
  type: "notify",
  recipient: "actor",
  roleName: "HR",
  employeeId: "e-1",
  title: " Hi {{payload.employeeName}} ",
  body: "",
  ...over,
});

test("rule bodies carry only the fields of each recipient kind", () => {
  const got = ruleBody({
    name: " Tell HR ",
    event: "custom",
    custom: " corvanta.hrms.custom ",
    conditions: "",
    actions: [
      action({ recipient: "role", body: " Body " }),
      action({ type: "create_task", recipient: "employee", body: "dropped" }),
      action({ recipient: "requester" }),
    ],
  });
  expect(got).toEqual({
    ok: true,
    body: {
      name: "Tell HR",
      eventType: "corvanta.hrms.custom",
      actions: [
        { type: "notify", recipient: "role", roleName: "HR", title: "Hi {{payload.employeeName}}", body: "Body" },
        { type: "create_task", recipient: "employee", employeeId: "e-1", title: "Hi {{payload.employeeName}}" },
        { type: "notify", recipient: "requester", title: "Hi {{payload.employeeName}}" },
      ],
    },
  });
  expect(ruleBody({ name: "x", event: "corvanta.hrms.leave.approved", custom: "", conditions: "nope", actions: [] })).toEqual({
    ok: false,
    error: RULE_CONDITIONS_ERROR,
  });
  expect(actionTypesText([{ type: "notify" }, { type: "create_task" }])).toBe("notify, create task");
});

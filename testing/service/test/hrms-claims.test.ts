import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { schedule } from "../src/hrms/loans.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const as = async (email: string) => {
  const token = await accessToken(d, call, email);
  const org = d.seed.ids.orgMain;
  return (method: string, path: string, body?: unknown) => call(method, path, { token, org, body });
};
const today = () => new Date().toISOString().slice(0, 10);

test("a claim goes manager → finance → paid; wrong states answer 409, missing rights 403, caps and receipts are refused", async () => {
  const [sam, lena, hana, greta] = await Promise.all(["sam", "lena", "hana", "greta"].map((n) => as(`${n}@corvanta.test`)));
  const cats = (await sam("GET", "/hrms/expenses/categories")).json as Array<{ id: string; code: string; isActive: boolean }>;
  assert.ok(
    cats.every((c) => c.isActive),
    "the claim form reads active categories only",
  );
  assert.ok((await hana("GET", "/hrms/expenses/categories?includeInactive=true")).json.some((c: { isActive: boolean }) => !c.isActive));
  const travel = cats.find((c) => c.code === "travel")!;
  const meals = cats.find((c) => c.code === "meals")!;
  const submit = (b: Record<string, unknown>) => sam("POST", "/hrms/expenses/claims", { title: "Taxi", amount: 900, expenseDate: today(), ...b });
  const refusals: Array<[Record<string, unknown>, number, string]> = [
    [{ categoryId: meals.id, amount: 3500 }, 422, "Meals claims are capped at ₹3,000 per claim"],
    [{ categoryId: travel.id }, 422, "Travel claims need a receipt"],
    [{ amount: 6000 }, 422, "A receipt is required for claims above ₹5,000"],
    [{ amount: 150000, receiptFileId: "f1" }, 422, "Claims are limited to ₹1,00,000 by the expense policy"],
    [{ title: " " }, 400, "title should not be empty"],
    [{ reimbursementMethod: "cash" }, 400, "reimbursementMethod must be one of manual, payroll"],
  ];
  for (const [body, status, message] of refusals) {
    const r = await submit(body);
    assert.equal(r.status, status, message);
    assert.deepEqual([r.json.message].flat(), [message]);
  }
  const claim = (await submit({ categoryId: travel.id, receiptFileId: "file-1", title: "Cab to client" })).json;
  assert.equal(claim.status, "submitted");
  assert.equal(claim.manager.firstName, "Lena");
  // Lena sees it waiting for her; Hana (manage) is not the manager step's queue for it until Lena approved.
  assert.ok((await lena("GET", "/hrms/expenses/claims?pendingMyApproval=true")).json.some((x: { id: string }) => x.id === claim.id));
  const steps: Array<[typeof sam, string, Record<string, unknown>, number]> = [
    [sam, "manager-review", { action: "approved" }, 403],
    [greta, "manager-review", { action: "approved" }, 404],
    [lena, "finance-review", { action: "approved" }, 409],
    [lena, "manager-review", { action: "approved" }, 200],
    [lena, "manager-review", { action: "approved" }, 409],
    [lena, "finance-review", { action: "approved" }, 403],
    [hana, "finance-review", { action: "approved" }, 200],
  ];
  for (const [who, path, body, want] of steps) assert.equal((await who("POST", `/hrms/expenses/claims/${claim.id}/${path}`, body)).status, want, path);
  assert.equal((await sam("POST", `/hrms/expenses/claims/${claim.id}/cancel`)).status, 409, "only a submitted claim can be cancelled");
  const paid = await hana("POST", `/hrms/expenses/claims/${claim.id}/pay`, { reference: "UTR-1" });
  assert.equal(paid.json.status, "paid");
  assert.deepEqual(
    paid.json.approvals.map((a: { step: string; action: string }) => `${a.step} ${a.action}`),
    ["manager approved", "finance approved"],
  );
  // A payroll claim is never paid by hand; the payroll run pays it.
  const viaPayroll = (await sam("POST", "/hrms/expenses/claims", { title: "Lunch", amount: 400, expenseDate: today(), reimbursementMethod: "payroll" })).json;
  await lena("POST", `/hrms/expenses/claims/${viaPayroll.id}/manager-review`, { action: "approved" });
  await hana("POST", `/hrms/expenses/claims/${viaPayroll.id}/finance-review`, { action: "approved" });
  assert.equal((await hana("POST", `/hrms/expenses/claims/${viaPayroll.id}/pay`, {})).status, 409);
  // A rejection keeps its note; the owner cancels a submitted claim, nobody else does.
  const other = (await submit({ title: "Snacks", amount: 100 })).json;
  assert.equal((await lena("POST", `/hrms/expenses/claims/${other.id}/cancel`)).status, 403);
  const rejected = (await lena("POST", `/hrms/expenses/claims/${other.id}/manager-review`, { action: "rejected", note: "Personal" })).json;
  assert.deepEqual([rejected.status, rejected.approvals[0].note], ["rejected", "Personal"]);
  const third = (await submit({ title: "Parking", amount: 50 })).json;
  assert.equal((await sam("POST", `/hrms/expenses/claims/${third.id}/cancel`)).json.status, "cancelled");
  // Finance's queue holds manager-approved claims; Sam's own list is his only.
  const financeQueue = (await hana("GET", "/hrms/expenses/claims?pendingMyApproval=true")).json as Array<{ status: string }>;
  assert.ok(financeQueue.length && financeQueue.every((x) => x.status === "manager_approved" || x.status === "submitted"));
  const mine = (await sam("GET", "/hrms/expenses/claims?mine=true")).json as Array<{ employee: { firstName: string } }>;
  assert.ok(mine.every((x) => x.employee.firstName === "Sam"));
});

test("an expense_claim workflow takes over both steps; its final decision moves the claim", async () => {
  const [sam, lena, hana] = await Promise.all(["sam", "lena", "hana"].map((n) => as(`${n}@corvanta.test`)));
  const wf = await hana("POST", "/hrms/approvals/workflows", {
    name: "Claims",
    entityType: "expense_claim",
    steps: [
      { label: "Manager", approverKind: "manager" },
      { label: "HR", approverKind: "employee", approverRef: "e-hr" },
    ],
  });
  assert.equal(wf.status, 201);
  const claim = (await sam("POST", "/hrms/expenses/claims", { title: "Books", amount: 800, expenseDate: today() })).json;
  assert.equal((await hana("POST", `/hrms/expenses/claims/${claim.id}/manager-review`, { action: "approved" })).status, 403, "not Hana's step yet");
  assert.equal((await lena("POST", `/hrms/expenses/claims/${claim.id}/manager-review`, { action: "approved" })).json.status, "manager_approved");
  const done = (await hana("POST", `/hrms/expenses/claims/${claim.id}/finance-review`, { action: "approved" })).json;
  assert.equal(done.status, "approved");
  assert.deepEqual(
    done.approvals.map((a: { step: string }) => a.step),
    ["manager", "finance"],
  );
});

test("a loan's schedule: standard amortisation, equal parts at 0%, the last instalment absorbs rounding", () => {
  const a = schedule(100000, 12, 12, "2031-01-31");
  assert.equal(a.emi, 8884.88);
  assert.deepEqual([a.installments[0]!.interestComponent, a.installments[0]!.principalComponent], [1000, 7884.88]);
  assert.deepEqual(
    a.installments.slice(0, 3).map((i) => i.dueDate),
    ["2031-01-31", "2031-02-28", "2031-03-31"],
  );
  const total = a.installments.reduce((s, i) => s + i.principalComponent, 0);
  assert.equal(Math.round(total * 100) / 100, 100000);
  const b = schedule(10000, 0, 3, "2031-05-01");
  assert.deepEqual(
    b.installments.map((i) => [i.amount, i.interestComponent]),
    [
      [3333.33, 0],
      [3333.33, 0],
      [3333.34, 0],
    ],
  );
});

test("a loan moves requested → approved → disbursed; payments cover the earliest instalments, settlement closes it", async () => {
  const [sam, hana] = await Promise.all(["sam", "hana"].map((n) => as(`${n}@corvanta.test`)));
  assert.equal((await sam("POST", "/hrms/loans", { employeeId: "e-member", principal: 1000, tenureMonths: 2 })).status, 403);
  assert.equal((await sam("POST", "/hrms/loans", { principal: 0, tenureMonths: 2 })).status, 400);
  assert.equal((await sam("POST", "/hrms/loans", { principal: 100, tenureMonths: 121 })).status, 400);
  const loan = (await sam("POST", "/hrms/loans", { kind: "advance", principal: 30000, tenureMonths: 3, reason: "Move" })).json;
  assert.equal((await sam("POST", `/hrms/loans/${loan.id}/approve`, {})).status, 403);
  const approved = (await hana("POST", `/hrms/loans/${loan.id}/approve`, { firstDueDate: "2031-02-01" })).json;
  assert.deepEqual([approved.status, approved.emiAmount, approved.installments.length], ["approved", 10000, 3]);
  assert.equal((await sam("POST", `/hrms/loans/${loan.id}/cancel`)).status, 409, "the owner cancels only while requested");
  assert.equal((await hana("POST", `/hrms/loans/${loan.id}/payments`, { amount: 100 })).status, 409, "not disbursed yet");
  await hana("POST", `/hrms/loans/${loan.id}/disburse`, { reference: "NEFT-9" });
  assert.equal((await hana("POST", `/hrms/loans/${loan.id}/payments`, { amount: 0 })).status, 400, "a payment of 0 is refused");
  const paid = (await hana("POST", `/hrms/loans/${loan.id}/payments`, { amount: 12000, reference: "UTR-2" })).json;
  assert.deepEqual(
    paid.installments.map((i: { status: string }) => i.status),
    ["paid", "scheduled", "scheduled"],
  );
  assert.equal(paid.outstanding, 18000, "the 2,000 over the first instalment comes off the balance");
  const upcoming = (await hana("GET", "/hrms/loans/installments/upcoming?days=36500")).json as Array<{ loan: { id: string }; sequence: number }>;
  assert.deepEqual(
    upcoming.filter((i) => i.loan.id === loan.id).map((i) => i.sequence),
    [2, 3],
  );
  const settled = (await hana("POST", `/hrms/loans/${loan.id}/settle`, {})).json;
  assert.deepEqual([settled.status, settled.outstanding, settled.payments.at(-1).kind, settled.payments.at(-1).amount], ["closed", 0, "settlement", 18000]);
  // Sam sees only his own loans; the seeded disbursed loan has deducted and paid instalments.
  const own = (await sam("GET", "/hrms/loans")).json as Array<{ employee: { firstName: string }; status: string; installments: Array<{ status: string }> }>;
  assert.ok(own.every((l) => l.employee.firstName === "Sam"));
  const seeded = own.find((l) => l.status === "disbursed")!;
  assert.ok(seeded.installments.some((i) => i.status === "deducted") && seeded.installments.some((i) => i.status === "paid"));
});

test("the payroll run pays payroll claims and deducts instalments that fell due", async () => {
  const hana = await as("hana@corvanta.test");
  const before = (await hana("GET", "/hrms/loans?status=disbursed")).json as Array<{ id: string; installments: Array<{ status: string; dueDate: string }> }>;
  const p = (await hana("POST", "/hrms/payroll/periods", { name: "Far", startDate: "2099-01-01", endDate: "2099-01-31" })).json;
  for (const step of ["process", "approve", "mark-paid"]) assert.equal((await hana("POST", `/hrms/payroll/periods/${p.id}/${step}`)).status, 200, step);
  const claims = (await hana("GET", "/hrms/expenses/claims")).json as Array<{ status: string; reimbursementMethod: string }>;
  assert.ok(!claims.some((x) => x.status === "approved" && x.reimbursementMethod === "payroll"));
  const after = (await hana("GET", "/hrms/loans")).json as Array<{ id: string; status: string; installments: Array<{ status: string }> }>;
  for (const l of before) {
    const now = after.find((x) => x.id === l.id)!;
    assert.equal(now.status, "closed", "every instalment fell due before 2099");
    assert.ok(now.installments.every((i) => i.status !== "scheduled"));
  }
});

test("travel: review, booking with the advance, progress and settlement as linked claims less the advance", async () => {
  const [sam, hana] = await Promise.all(["sam", "hana"].map((n) => as(`${n}@corvanta.test`)));
  const trip = (
    await sam("POST", "/hrms/travel/requests", {
      destination: "Pune",
      startDate: "2031-03-10",
      endDate: "2031-03-12",
      estimatedCost: 20000,
      advanceAmount: 5000,
    })
  ).json;
  assert.deepEqual([trip.status, trip.advanceStatus], ["submitted", "requested"]);
  const step = (path: string, body: unknown = {}) => hana("POST", `/hrms/travel/requests/${trip.id}/${path}`, body);
  assert.equal((await sam("POST", `/hrms/travel/requests/${trip.id}/review`, { action: "approved" })).status, 403);
  assert.equal((await step("book", { bookingRef: "X" })).status, 409);
  assert.equal((await step("review", { action: "approved" })).json.status, "approved");
  const booked = (await step("book", { bookingRef: "SG-1", advanceDisbursed: true })).json;
  assert.deepEqual([booked.status, booked.advanceStatus, booked.bookingRef], ["booked", "disbursed", "SG-1"]);
  assert.equal((await step("transition", { status: "completed" })).status, 409, "a booked trip starts before it completes");
  assert.equal((await step("transition", { status: "in_progress" })).json.status, "in_progress");
  assert.equal((await step("transition", { status: "completed" })).json.status, "completed");
  const claim = (await sam("POST", "/hrms/expenses/claims", { title: "Hotel", amount: 4000, expenseDate: today(), receiptFileId: "f" })).json;
  const cab = (await sam("POST", "/hrms/expenses/claims", { title: "Cab", amount: 2500, expenseDate: today() })).json;
  for (const id of [claim.id, cab.id])
    assert.equal((await call("POST", "/__control/hrms/travel/link", { body: { requestId: trip.id, claimId: id } })).status, 200);
  const settled = (await step("settle")).json;
  assert.equal(settled.status, "settled");
  assert.deepEqual([settled.settlement.totalExpenses, settled.settlement.advanceAmount, settled.settlement.payableAmount], [6500, 5000, 1500]);
  assert.equal(settled.expenses.length, 2);
  assert.equal((await step("settle")).status, 409);
  // The seed has every state.
  const all = (await hana("GET", "/hrms/travel/requests")).json as Array<{ status: string }>;
  assert.deepEqual(
    new Set(all.map((t) => t.status)),
    new Set(["submitted", "approved", "booked", "in_progress", "completed", "settled", "rejected", "cancelled"]),
  );
});

test("relations: the filer sees only his cases, HR never learns an anonymous filer, HR-only comments stay with HR", async () => {
  const [sam, hana, lena] = await Promise.all(["sam", "hana", "lena"].map((n) => as(`${n}@corvanta.test`)));
  const filed = (await sam("POST", "/hrms/hr-cases", { type: "grievance", subject: "Overtime", description: "Unpaid overtime", isAnonymous: true })).json;
  assert.equal(filed.employee.id, "e-sam", "the filer reads his own subject back");
  assert.ok(!("reporter" in filed));
  const hrView = (await hana("GET", `/hrms/hr-cases/${filed.id}`)).json;
  assert.equal(hrView.employee, null, "to HR an anonymous self-concern names nobody");
  assert.ok(!("reporter" in hrView));
  assert.ok(!JSON.stringify(hrView).includes("Ortiz"));
  assert.ok(
    !(await hana("GET", "/hrms/hr-cases?employeeId=e-sam")).json.some((x: { id: string }) => x.id === filed.id),
    "nor does a filter by employee find it",
  );
  // Another member's case is not Sam's to read; Lena (no relations right but filing) sees only her own.
  assert.equal((await lena("GET", `/hrms/hr-cases/${filed.id}`)).status, 404);
  const lenas = (await lena("GET", "/hrms/hr-cases")).json;
  assert.deepEqual(lenas, []);
  assert.equal((await sam("POST", "/hrms/hr-cases", { subject: "x", description: "y", employeeId: "e-nina" })).status, 403);
  // Comments: Sam cannot write HR-only ones; he reads the shared one, not the internal one.
  assert.equal((await sam("POST", `/hrms/hr-cases/${filed.id}/comments`, { body: "hi", visibility: "internal" })).status, 403);
  await hana("POST", `/hrms/hr-cases/${filed.id}/comments`, { body: "Internal note", visibility: "internal" });
  await hana("POST", `/hrms/hr-cases/${filed.id}/comments`, { body: "We are on it", visibility: "shared" });
  const reply = (await sam("POST", `/hrms/hr-cases/${filed.id}/comments`, { body: "Thanks" })).json;
  assert.deepEqual(
    reply.comments.map((c: { body: string }) => c.body),
    ["We are on it", "Thanks"],
  );
  const hrComments = (await hana("GET", `/hrms/hr-cases/${filed.id}`)).json.comments as Array<{ body: string; author: unknown }>;
  assert.equal(hrComments.find((c) => c.body === "Thanks")!.author, null, "the filer's reply names nobody to HR");
  // Managing: triage, resolve with a warning, close; a resolved case takes no triage.
  assert.equal((await sam("PATCH", `/hrms/hr-cases/${filed.id}/status`, { status: "under_investigation" })).status, 403);
  assert.equal((await hana("PATCH", `/hrms/hr-cases/${filed.id}/status`, { status: "resolved" })).status, 400);
  assert.equal((await hana("PATCH", `/hrms/hr-cases/${filed.id}/status`, { status: "under_investigation" })).json.status, "under_investigation");
  const resolved = (
    await hana("POST", `/hrms/hr-cases/${filed.id}/resolve`, {
      outcome: "warning_issued",
      summary: "Spoken to",
      warning: { severity: "final", reason: "Repeated" },
    })
  ).json;
  assert.deepEqual([resolved.status, resolved.resolution.outcome, resolved.warning.severity], ["resolved", "warning_issued", "final"]);
  assert.equal((await hana("PATCH", `/hrms/hr-cases/${filed.id}/status`, { status: "open" })).status, 409);
  assert.equal((await hana("POST", `/hrms/hr-cases/${filed.id}/close`)).json.status, "closed");
  // The seed: every status, anonymous cases among them, none of which carries a reporter.
  const all = (await hana("GET", "/hrms/hr-cases")).json as Array<{ status: string; isAnonymous: boolean; reporter?: unknown }>;
  assert.deepEqual(new Set(all.map((x) => x.status)), new Set(["open", "under_investigation", "action_required", "resolved", "closed"]));
  assert.ok(all.some((x) => x.isAnonymous) && all.filter((x) => x.isAnonymous).every((x) => !("reporter" in x)));
});

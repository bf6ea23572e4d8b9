import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";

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
type Api = Awaited<ReturnType<typeof as>>;
type Row = Record<string, any>;

async function cycle(hana: Api, name = "Spring Review") {
  const c = (await hana("POST", "/hrms/performance/cycles", { name, startDate: "2026-01-01", endDate: "2026-03-31" })).json;
  assert.equal((await hana("PATCH", `/hrms/performance/cycles/${c.id}`, { status: "active" })).status, 200);
  return c.id as string;
}

test("a cycle moves draft → active → closed → archived and refuses the moves its state does not allow", async () => {
  const hana = await as("hana@corvanta.test");
  const c = (await hana("POST", "/hrms/performance/cycles", { name: "Moves" })).json;
  for (const [to, status] of [
    ["closed", 409],
    ["active", 200],
    ["active", 200],
    ["closed", 200],
    ["active", 200],
    ["closed", 200],
    ["archived", 200],
    ["archived", 409],
    ["active", 409],
    ["draft", 400],
  ] as const)
    assert.equal((await hana("PATCH", `/hrms/performance/cycles/${c.id}`, { status: to })).status, status, `→ ${to}`);
  const sam = await as("sam@corvanta.test");
  assert.equal((await sam("POST", "/hrms/performance/cycles", { name: "Mine" })).status, 403);
});

test("only the reviewer writes a review, once, and only the reviewed employee acknowledges it", async () => {
  const hana = await as("hana@corvanta.test");
  const lena = await as("lena@corvanta.test");
  const sam = await as("sam@corvanta.test");
  const milo = await as("milo@corvanta.test");
  const cycleId = await cycle(hana);
  // The reviewer named by employee id, then by user id: both reach the reviewer.
  for (const reviewerId of ["e-lena", d.seed.ids.users.lineManager]) {
    const r = (await hana("POST", "/hrms/performance/reviews", { cycleId, employeeId: "e-sam", type: "manager", reviewerId })).json;
    assert.equal(r.status, "pending");
    const body = { overallRating: null, ratings: { quality: 4 }, strengths: "Ownership", improvements: null, comments: null };
    assert.equal((await sam("PATCH", `/hrms/performance/reviews/${r.id}`, body)).status, 403, "the reviewed employee");
    assert.equal((await milo("PATCH", `/hrms/performance/reviews/${r.id}`, body)).status, 403, "no HR right");
    const done = await lena("PATCH", `/hrms/performance/reviews/${r.id}`, body);
    assert.equal(done.status, 200);
    assert.equal(done.json.status, "submitted");
    assert.equal(done.json.overallRating, null);
    assert.ok(done.json.submittedAt);
    assert.equal((await lena("PATCH", `/hrms/performance/reviews/${r.id}`, body)).status, 409);
    assert.equal((await lena("POST", `/hrms/performance/reviews/${r.id}/acknowledge`)).status, 403);
    assert.equal((await sam("POST", `/hrms/performance/reviews/${r.id}/acknowledge`)).json.status, "acknowledged");
    assert.equal((await sam("POST", `/hrms/performance/reviews/${r.id}/acknowledge`)).status, 409);
  }
  // Stars outside 1–5 are refused.
  const r = (await hana("POST", "/hrms/performance/reviews", { cycleId, employeeId: "e-sam", reviewerId: "e-lena" })).json;
  assert.equal((await lena("PATCH", `/hrms/performance/reviews/${r.id}`, { overallRating: 6 })).status, 400);
  assert.equal((await lena("PATCH", `/hrms/performance/reviews/${r.id}`, { ratings: { charm: 3 } })).status, 400);
});

test("nominated peers see their pending reviews, and only they may decline them", async () => {
  const hana = await as("hana@corvanta.test");
  const sam = await as("sam@corvanta.test");
  const lena = await as("lena@corvanta.test");
  const cycleId = await cycle(hana);
  assert.equal((await hana("POST", "/hrms/performance/peer-requests", { employeeId: "e-member", cycleId, reviewerEmployeeIds: ["e-member"] })).status, 400);
  assert.equal((await hana("POST", "/hrms/performance/peer-requests", { employeeId: "e-member", cycleId, reviewerEmployeeIds: [] })).status, 400);
  const made = (await hana("POST", "/hrms/performance/peer-requests", { employeeId: "e-member", cycleId, reviewerEmployeeIds: ["e-sam", "e-lena"] }))
    .json as Row[];
  assert.deepEqual(
    made.map((r) => [r.type, r.status, r.reviewerEmployee.id]),
    [
      ["peer", "pending", "e-sam"],
      ["peer", "pending", "e-lena"],
    ],
  );
  const pending = (await sam("GET", "/hrms/performance/reviews?pendingMyReview=true")).json as Row[];
  assert.ok(pending.length >= 2 && pending.every((r) => r.type === "peer" && r.reviewerEmployee.id === "e-sam"));
  const mine = made[0]!.id;
  assert.equal((await lena("POST", `/hrms/performance/peer-requests/${mine}/decline`)).status, 403);
  assert.equal((await sam("POST", `/hrms/performance/peer-requests/${mine}/decline`)).json.status, "cancelled");
  assert.ok(!((await sam("GET", "/hrms/performance/reviews?pendingMyReview=true")).json as Row[]).some((r) => r.id === mine));
  // A declined peer review takes no review any more.
  assert.equal((await sam("PATCH", `/hrms/performance/reviews/${mine}`, { overallRating: 3 })).status, 409);
});

test("a recommendation is made once on a submitted review and starts a revision recommended by the reviewer, or a plan", async () => {
  const hana = await as("hana@corvanta.test");
  const lena = await as("lena@corvanta.test");
  const cycleId = await cycle(hana);
  const open = (await hana("POST", "/hrms/performance/reviews", { cycleId, employeeId: "e-sam", reviewerId: "e-lena" })).json;
  const rec = { recommendation: "increment", proposedSalary: { ctc: 2_400_000, currency: "INR" }, effectiveDate: "2026-04-01", note: "Strong year" };
  assert.equal((await hana("POST", `/hrms/performance/reviews/${open.id}/recommend`, rec)).status, 409, "not yet submitted");
  await lena("PATCH", `/hrms/performance/reviews/${open.id}`, { overallRating: 5 });
  assert.equal((await lena("POST", `/hrms/performance/reviews/${open.id}/recommend`, rec)).status, 403, "a reviewer without the manage right");
  for (const [body, status] of [
    [{ ...rec, proposedSalary: { ctc: 0, currency: "INR" } }, 400],
    [{ recommendation: "bonus" }, 400],
    [rec, 200],
    [rec, 409],
  ] as const)
    assert.equal((await hana("POST", `/hrms/performance/reviews/${open.id}/recommend`, body)).status, status);
  const revs = (await hana("GET", "/hrms/compensation/revisions?employeeId=e-sam")).json as Row[];
  const made = revs.find((v) => v.reason === "Strong year");
  assert.ok(made, "the revision exists");
  assert.equal(made.status, "draft");
  assert.equal(made.type, "increment");
  assert.deepEqual(made.recommendedBy, { firstName: "Lena", lastName: "Vogel" });

  const other = (await hana("POST", "/hrms/performance/reviews", { cycleId, employeeId: "e-tara", reviewerId: "e-lena" })).json;
  await lena("PATCH", `/hrms/performance/reviews/${other.id}`, { overallRating: 2 });
  const pip = await hana("POST", `/hrms/performance/reviews/${other.id}/recommend`, {
    recommendation: "pip",
    objectives: [{ title: " Estimate in pairs " }, { title: "  " }],
  });
  assert.equal(pip.json.recommendation, "pip");
  const plans = (await hana("GET", "/hrms/performance/pips?employeeId=e-tara")).json as Row[];
  assert.deepEqual(
    plans.map((p) => p.objectives.map((o: Row) => o.title)),
    [["Estimate in pairs"]],
  );
});

test("goals: an OKR's key results and a KPI's current value move their progress; others' goals need the manage right", async () => {
  const sam = await as("sam@corvanta.test");
  const lena = await as("lena@corvanta.test");
  const okr = (
    await sam("POST", "/hrms/goals", { kind: "okr", title: "Reduce churn", keyResults: [{ title: "Churn", targetValue: 5, unit: "%" }, { title: "Calls" }] })
  ).json;
  assert.equal(okr.employee.id, "e-sam");
  const kr = okr.keyResults[0].id;
  const after = (await sam("PATCH", `/hrms/goals/key-results/${kr}`, { currentValue: 10 })).json;
  assert.deepEqual(
    after.keyResults.map((k: Row) => k.progress),
    [100, 0],
  );
  assert.equal(after.progress, 50);
  assert.equal((await sam("POST", "/hrms/goals", { kind: "kpi", title: "Cadence", metric: "Release cadence" })).status, 400, "a KPI without target");
  const kpi = (await sam("POST", "/hrms/goals", { kind: "kpi", title: "Cadence", metric: "Release cadence", targetValue: 8 })).json;
  assert.equal((await sam("PATCH", `/hrms/goals/${kpi.id}`, { currentValue: 2 })).json.progress, 25);
  assert.equal((await sam("PATCH", `/hrms/goals/${kpi.id}`, { progress: 140 })).json.progress, 100);
  assert.equal((await sam("PATCH", `/hrms/goals/${kpi.id}`, { status: "sleeping" })).status, 400);
  assert.equal((await lena("PATCH", `/hrms/goals/${kpi.id}`, { progress: 10 })).status, 403, "view without manage");
  assert.equal((await sam("POST", "/hrms/goals", { employeeId: "e-member", title: "For Milo" })).status, 403);
});

test("competency names stay unique in the organisation, on adding and on renaming", async () => {
  const hana = await as("hana@corvanta.test");
  const list = async () => (await hana("GET", "/hrms/competencies")).json as Row[];
  const legacy = (await list()).find((x) => x.name === "Legacy tooling")!;
  for (const [body, status] of [
    [{ name: "code review" }, 409],
    [{ name: " Code Review " }, 409],
    [{ name: "" }, 400],
    [{ name: "legacy TOOLING", isActive: true }, 200],
    [{ name: "Tooling" }, 200],
  ] as const)
    assert.equal((await hana("PATCH", `/hrms/competencies/${legacy.id}`, body)).status, status, JSON.stringify(body));
  assert.equal((await hana("POST", "/hrms/competencies", { name: "TOOLING" })).status, 409);
  const names = (await list()).map((x) => x.name).sort();
  assert.deepEqual(names, ["Code review", "Stakeholder communication", "Tooling"], "a refused rename changed nothing");
});

test("feedback reaches only its readers, and an anonymous item names its author to nobody else", async () => {
  const sam = await as("sam@corvanta.test");
  const lena = await as("lena@corvanta.test");
  const hana = await as("hana@corvanta.test");
  const sent = (
    await sam("POST", "/hrms/feedback", { employeeId: "e-lena", kind: "constructive", visibility: "public", isAnonymous: true, message: "Shorter meetings" })
  ).json;
  assert.equal(sent.authorEmployeeId, "e-sam", "the author reads their own");
  const named = (await sam("POST", "/hrms/feedback", { employeeId: "e-lena", kind: "praise", visibility: "public", isAnonymous: true, message: "Thanks" }))
    .json;
  assert.equal(named.isAnonymous, false, "recognition is always named");
  const lists = {
    sam: (await sam("GET", "/hrms/feedback")).json as Row[],
    lena: (await lena("GET", "/hrms/feedback")).json as Row[],
    hana: (await hana("GET", "/hrms/feedback")).json as Row[],
  };
  for (const [who, list] of Object.entries(lists))
    for (const anon of list.filter((f) => f.isAnonymous && !(who === "sam" && f.authorEmployeeId === "e-sam"))) {
      assert.ok(!("author" in anon) && !("authorEmployeeId" in anon), `${who} reads no author of "${anon.message}"`);
      assert.ok(!JSON.stringify({ ...anon, employee: null, employeeId: null }).includes('"e-'), `${who}: no employee id beside the recipient`);
    }
  const seen = (who: keyof typeof lists, message: string) => lists[who].some((f) => f.message === message);
  // Private Sam → Milo: its author only (Milo holds no HR right); managers-only about Sam: Lena (his manager) and HR.
  for (const [message, sam_, lena_, hana_] of [
    ["Please flag blockers sooner.", true, false, false],
    ["Reviews of my changes take days.", true, true, true],
    ["Could we plan the on-call rota earlier?", true, true, false],
    ["Stand-up notes would help the team.", true, true, true],
  ] as const)
    assert.deepEqual([seen("sam", message), seen("lena", message), seen("hana", message)], [sam_, lena_, hana_], message);
});

test("a 1:1 creates a meeting the report may open, mirrors action items into to-dos, and keeps private notes to their author", async () => {
  // Hana holds the 1:1 with Lena as the report.
  const hana = await as("hana@corvanta.test");
  const lena = await as("lena@corvanta.test");
  const sam = await as("sam@corvanta.test");
  assert.equal((await hana("POST", "/hrms/one-on-ones", { employeeId: "e-hr", scheduledAt: "2030-01-01T10:00:00Z" })).status, 400);
  assert.equal((await hana("POST", "/hrms/one-on-ones", { employeeId: "e-lena", scheduledAt: "2030-01-01T10:00:00Z", durationMinutes: 20 })).status, 400);
  assert.equal((await sam("POST", "/hrms/one-on-ones", { employeeId: "e-lena", scheduledAt: "2030-01-01T10:00:00Z" })).status, 403);
  const o = (
    await hana("POST", "/hrms/one-on-ones", { employeeId: "e-lena", scheduledAt: "2030-01-01T10:00:00+01:00", durationMinutes: 45, recurrence: "weekly" })
  ).json;
  assert.equal(o.manager.id, "e-hr");
  assert.equal(o.scheduledAt, "2030-01-01T09:00:00.000Z");
  const meeting = await lena("GET", `/meetings/${o.meetingId}`);
  assert.equal(meeting.status, 200);
  assert.equal(meeting.json.scheduledAt, o.scheduledAt);
  assert.ok(
    ((await lena("GET", "/notifications")).json as Row[]).some((n) => n.title === "1:1 scheduled"),
    "the report is notified",
  );
  assert.equal((await hana("PATCH", `/hrms/one-on-ones/${o.id}`, { meetingLink: "https://x.test" })).status, 400, "a linked meeting takes no link");

  const withItem = (await hana("POST", `/hrms/one-on-ones/${o.id}/action-items`, { text: "Write the rota", assigneeEmployeeId: "e-lena" })).json;
  const item = withItem.actionItems[0];
  assert.ok(item.externalTodoId);
  const todo = ((await lena("GET", "/todos")).json as Row[]).find((t) => t.id === item.externalTodoId);
  assert.equal(todo?.title, "Write the rota");
  assert.equal((await hana("POST", `/hrms/one-on-ones/${o.id}/action-items`, { text: "x", assigneeEmployeeId: "e-nina" })).status, 400);
  const ticked = await lena("PATCH", `/hrms/one-on-ones/action-items/${item.id}`, { status: "done" });
  assert.equal(ticked.json.actionItems?.[0].status, "done", JSON.stringify(ticked.json));
  assert.equal(((await lena("GET", "/todos")).json as Row[]).find((t) => t.id === item.externalTodoId)?.completed, true);
  assert.equal((await lena("PATCH", `/hrms/one-on-ones/action-items/${item.id}`, { status: "open" })).status, 400, "done for good");

  await hana("POST", `/hrms/one-on-ones/${o.id}/notes`, { text: "Hana alone", visibility: "private" });
  await lena("POST", `/hrms/one-on-ones/${o.id}/notes`, { text: "Lena alone", visibility: "private" });
  await lena("POST", `/hrms/one-on-ones/${o.id}/notes`, { text: "Both", visibility: "shared" });
  const notes = async (api: Api) => (((await api("GET", "/hrms/one-on-ones")).json as Row[]).flatMap((x) => x.notes) as Row[]).map((n) => n.text);
  const [forHana, forLena] = [await notes(hana), await notes(lena)];
  for (const [text, byHana, byLena] of [
    ["Hana alone", true, false],
    ["Lena alone", false, true],
    ["Both", true, true],
    // Lena's own private note of her 1:1 with Sam: not even HR reads it.
    ["Consider Sam for the lead role.", false, true],
  ] as const)
    assert.deepEqual([forHana.includes(text), forLena.includes(text)], [byHana, byLena], text);

  assert.equal((await hana("POST", `/hrms/one-on-ones/${o.id}/complete`, { summary: "Good" })).json.status, "completed");
  assert.equal((await hana("POST", `/hrms/one-on-ones/${o.id}/cancel`)).status, 409);
});

test("the lists count each cycle's reviews and give the reviews newest first with their people and cycle", async () => {
  const hana = await as("hana@corvanta.test");
  const busy = await cycle(hana, "Busy");
  const idle = await cycle(hana, "Idle");
  const made: string[] = [];
  for (const [employeeId, reviewerEmployeeId] of [
    ["e-sam", "e-lena"],
    ["e-lena", "e-sam"],
  ])
    made.push((await hana("POST", "/hrms/performance/reviews", { cycleId: busy, employeeId, type: "peer", reviewerEmployeeId })).json.id);
  const cycles = (await hana("GET", "/hrms/performance/cycles")).json as Row[];
  assert.deepEqual(
    cycles.filter((c) => c.id === busy || c.id === idle).map((c) => [c.name, c._count.reviews]),
    [
      ["Busy", 2],
      ["Idle", 0],
    ],
  );
  const reviews = (await hana("GET", "/hrms/performance/reviews")).json as Row[];
  const mine = reviews.filter((r) => made.includes(r.id)).sort((a, b) => a.employee.firstName.localeCompare(b.employee.firstName));
  assert.deepEqual(
    mine.map((r) => [r.employee.firstName, r.reviewerEmployee.firstName, r.cycle]),
    [
      ["Lena", "Sam", { id: busy, name: "Busy" }],
      ["Sam", "Lena", { id: busy, name: "Busy" }],
    ],
  );
  const at = reviews.map((r) => r.createdAt as string);
  assert.deepEqual(at, [...at].sort().reverse(), "newest first");
});

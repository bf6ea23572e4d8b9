import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { learningState } from "../src/hrms/learning.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const HR = "hana@corvanta.test";
const SAM = "sam@corvanta.test";
const as = async (email: string) => {
  const token = await accessToken(d, call, email);
  return (method: string, path: string, body?: unknown) => call(method, path, { token, org: d.seed.ids.orgMain, body });
};
const course = (title: string) => learningState(d.ctx).courses.find((c) => c.title === title)!;

test("an assessment is scored here as the percent of right answers, passed at the pass score, and takers never see the key", async () => {
  const hr = await as(HR);
  const sam = await as(SAM);
  const made = await hr("POST", "/hrms/learning/assessments", {
    title: "Laptop care",
    passScore: 50,
    questions: [
      { question: "Lock the screen when leaving?", options: ["Yes", "No"], answerIndex: 0 },
      { question: "Where do updates come from?", options: ["E-mail", "The updater", "A stick"], answerIndex: 1 },
      { question: "Drink at the desk?", options: ["Yes", "Away from it"], answerIndex: 1 },
    ],
  });
  assert.equal(made.status, 201);
  assert.equal(made.json.questions[1].answerIndex, 1);

  const seen = (await sam("GET", "/hrms/learning/assessments")).json.find((a: { id: string }) => a.id === made.json.id);
  assert.deepEqual(seen.questions[1], { question: "Where do updates come from?", options: ["E-mail", "The updater", "A stick"] });
  assert.ok(seen.questions.every((q: object) => !("answerIndex" in q)));
  const authored = (await hr("GET", "/hrms/learning/assessments")).json.find((a: { id: string }) => a.id === made.json.id);
  assert.equal(authored.questions[0].answerIndex, 0);

  for (const [answers, score, passed] of [
    [[0, 1, 1], 100, true],
    [[0, 0, 0], 33, false],
    [[0, 1, 0], 67, true],
    [[1, 0, 0], 0, false],
  ] as const) {
    const r = await sam("POST", `/hrms/learning/assessments/${made.json.id}/attempts`, { answers });
    assert.equal(r.status, 201);
    assert.deepEqual([r.json.score, r.json.passed], [score, passed], String(answers));
    assert.equal("answers" in r.json, false);
  }
  assert.equal((await sam("POST", `/hrms/learning/assessments/${made.json.id}/attempts`, { answers: [0] })).status, 400);
  const mine = (await sam("GET", `/hrms/learning/attempts?assessmentId=${made.json.id}`)).json;
  assert.equal(mine.length, 4);
  assert.equal(mine[0].employee.firstName, "Sam");
});

test("authoring refuses questions that cannot be taken", async () => {
  const hr = await as(HR);
  const sam = await as(SAM);
  for (const [questions, text] of [
    [[], "Add at least one question."],
    [[{ question: "One option", options: ["Only"], answerIndex: 0 }], "each question needs its text and at least two options"],
    [[{ question: "", options: ["A", "B"], answerIndex: 0 }], "each question needs its text and at least two options"],
    [[{ question: "Key out of range", options: ["A", "B"], answerIndex: 2 }], "answerIndex must point at one of the options"],
  ] as const) {
    const r = await hr("POST", "/hrms/learning/assessments", { title: "Quiz", questions });
    assert.equal(r.status, 400, text);
    assert.deepEqual(r.json.message, [text]);
  }
  const q = [{ question: "Q", options: ["A", "B"], answerIndex: 0 }];
  assert.equal((await sam("POST", "/hrms/learning/assessments", { title: "Quiz", questions: q })).status, 403);
});

test("self-enrolment is refused for mandatory, archived and already assigned courses", async () => {
  const sam = await as(SAM);
  for (const [title, status, message] of [
    ["Data Privacy Basics", 409, "Only optional courses are open for enrolment"],
    ["Legacy Tooling", 409, "This course is archived"],
    ["Effective Communication", 409, "You are already enrolled in this course"],
    ["Leadership Essentials", 201, null],
    ["Leadership Essentials", 409, "You are already enrolled in this course"],
  ] as const) {
    const r = await sam("POST", `/hrms/learning/courses/${course(title).id}/enroll`);
    assert.equal(r.status, status, title);
    if (message) assert.equal(r.json.message, message);
  }
  const mine = (await sam("GET", "/hrms/learning/assignments")).json as Array<{ employee: { firstName: string }; course: { title: string } }>;
  assert.ok(mine.every((a) => a.employee.firstName === "Sam"));
  assert.ok(mine.some((a) => a.course.title === "Leadership Essentials"));
});

test("assigning tells each assignee; only the assignee or a manager moves an assignment", async () => {
  const hr = await as(HR);
  const sam = await as(SAM);
  const r = await hr("POST", `/hrms/learning/courses/${course("Leadership Essentials").id}/assign`, {
    employeeIds: ["e-sam", "e-member"],
    dueDate: "2030-01-15",
  });
  assert.equal(r.status, 201);
  assert.deepEqual(
    r.json.map((a: { employee: { id: string }; dueDate: string }) => [a.employee.id, a.dueDate]),
    [
      ["e-sam", "2030-01-15"],
      ["e-member", "2030-01-15"],
    ],
  );
  const told = (await sam("GET", "/notifications")).json as Array<{ resourceType: string; body: string }>;
  assert.ok(told.some((n) => n.resourceType === "training-assignment" && n.body === "Leadership Essentials · due 2030-01-15"));

  const milos = r.json.find((a: { employee: { id: string } }) => a.employee.id === "e-member");
  assert.equal((await sam("PATCH", `/hrms/learning/assignments/${milos.id}`, { status: "completed" })).status, 404);
  const sams = r.json.find((a: { employee: { id: string } }) => a.employee.id === "e-sam");
  const done = await sam("PATCH", `/hrms/learning/assignments/${sams.id}`, { status: "completed", progress: 100 });
  assert.deepEqual([done.json.status, done.json.progress, !!done.json.completedAt], ["completed", 100, true]);
  assert.equal((await hr("PATCH", `/hrms/learning/assignments/${milos.id}`, { status: "in_progress" })).json.status, "in_progress");
  assert.equal((await hr("PATCH", `/hrms/learning/assignments/${milos.id}`, { status: "done" })).status, 400);
});

test("certifications: own ones or with the manage right, expiring within a window, expiry cleared by null", async () => {
  const hr = await as(HR);
  const sam = await as(SAM);
  const soon = (await hr("GET", "/hrms/learning/certifications?expiringWithinDays=90")).json.map((c: { name: string }) => c.name);
  assert.deepEqual(soon, ["Cloud Practitioner"]);
  const mine = await sam("GET", "/hrms/learning/certifications");
  assert.ok(mine.json.length > 0 && mine.json.every((c: { employeeId: string }) => c.employeeId === "e-sam"));
  assert.equal((await sam("POST", "/hrms/learning/certifications", { name: "Forklift", employeeId: "e-member" })).status, 403);
  const added = await sam("POST", "/hrms/learning/certifications", { name: "Forklift", issuer: "Depot", issuedAt: "2026-01-02", expiresAt: "2027-01-02" });
  assert.equal(added.status, 201);
  const cleared = await sam("PATCH", `/hrms/learning/certifications/${added.json.id}`, { expiresAt: null });
  assert.equal(cleared.json.expiresAt, null);
  const lenas = learningState(d.ctx).certifications.find((c) => c.employeeId === "e-lena")!;
  assert.equal((await sam("PATCH", `/hrms/learning/certifications/${lenas.id}`, { name: "Mine now" })).status, 404);
  assert.equal((await hr("PATCH", `/hrms/learning/certifications/${lenas.id}`, { expiresAt: "2031-05-01" })).json.expiresAt, "2031-05-01");
});

test("a course's material must be a web address", async () => {
  const hr = await as(HR);
  for (const [contentUrl, status] of [
    ["https://learn.example/intro", 201],
    ["javascript:alert(1)", 400],
    ["file:///etc/passwd", 400],
    ["", 201],
  ] as const) {
    assert.equal((await hr("POST", "/hrms/learning/courses", { title: "Intro", type: "optional", contentUrl })).status, status, contentUrl);
  }
});

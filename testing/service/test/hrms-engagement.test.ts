import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { engagementState } from "../src/hrms/engagement.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const HR = "hana@corvanta.test";
const SAM = "sam@corvanta.test";
const GRETA = "greta@corvanta.test";
const LENA = "lena@corvanta.test";
const ADA = "ada@corvanta.test";
const as = async (email: string) => {
  const token = await accessToken(d, call, email);
  return (method: string, path: string, body?: unknown) => call(method, path, { token, org: d.seed.ids.orgMain, body });
};
type Api = Awaited<ReturnType<typeof as>>;
const QUESTIONS = [
  { text: "How happy are you?", type: "rating" },
  { text: "Would you recommend us?", type: "score" },
  { text: "Remote days enough?", type: "choice", options: ["Yes", "No", " "] },
  { text: "Anything else?", type: "text" },
  { text: "   ", type: "rating" },
];

async function publishedSurvey(hr: Api, isAnonymous: boolean) {
  const made = await hr("POST", "/hrms/engagement/surveys", { title: "Spring check-in", type: "enps", isAnonymous, questions: QUESTIONS });
  assert.equal(made.status, 201);
  assert.equal(made.json.status, "draft");
  assert.deepEqual(
    made.json.questions.map((q: { type: string; options: unknown }) => [q.type, q.options]),
    [
      ["rating", null],
      ["score", null],
      ["choice", ["Yes", "No"]],
      ["text", null],
    ],
  );
  const published = await hr("PATCH", `/hrms/engagement/surveys/${made.json.id}/status`, { status: "active" });
  assert.equal(published.status, 200);
  assert.ok(published.json.startAt);
  return published.json as { id: string; questions: Array<{ id: string }> };
}

test("an anonymous survey's answers are stored without the respondent, and no route names who gave them", async () => {
  const hr = await as(HR);
  const sam = await as(SAM);
  const s = await publishedSurvey(hr, true);
  const [rating, score, choice, free] = s.questions.map((q) => q.id) as [string, string, string, string];
  const samUser = d.seed.ids.users.staff;

  const r = await sam("POST", `/hrms/engagement/surveys/${s.id}/responses`, {
    answers: { [rating]: 4, [score]: 9, [choice]: "Yes", [free]: "Quiet rooms, please." },
  });
  assert.equal(r.status, 201);
  assert.equal(r.json.responded, true);
  assert.equal((await sam("POST", `/hrms/engagement/surveys/${s.id}/responses`, { answers: { [rating]: 1 } })).status, 409);

  const st = engagementState(d.ctx);
  const stored = st.answerSets.filter((x) => x.surveyId === s.id);
  assert.deepEqual(stored, [{ surveyId: s.id, userId: null, answers: { [rating]: 4, [score]: 9, [choice]: "Yes", [free]: "Quiet rooms, please." } }]);
  assert.ok(st.respondents.get(s.id)?.has(samUser));

  const mine = (await sam("GET", "/hrms/engagement/surveys?self=true")).json.find((x: { id: string }) => x.id === s.id);
  assert.equal(mine.responded, true);
  const hrs = (await hr("GET", "/hrms/engagement/surveys")).json.find((x: { id: string }) => x.id === s.id);
  assert.deepEqual([hrs.responded, hrs._count.responses], [false, 1]);

  const results = await hr("GET", `/hrms/engagement/surveys/${s.id}/results`);
  assert.equal(results.status, 200);
  const raw = JSON.stringify(results.json);
  for (const who of [samUser, "e-sam", "Sam", "Ortiz", SAM]) assert.ok(!raw.includes(who), who);
  assert.ok(!JSON.stringify((await hr("GET", "/hrms/engagement/surveys")).json).includes(samUser));
  assert.equal((await sam("GET", `/hrms/engagement/surveys/${s.id}/results`)).status, 403);

  // A named survey keeps who answered, as its respondents are told.
  const named = await publishedSurvey(hr, false);
  await sam("POST", `/hrms/engagement/surveys/${named.id}/responses`, { answers: {} });
  assert.equal(st.answerSets.find((x) => x.surveyId === named.id)?.userId, samUser);
});

test("results aggregate averages, distributions, free texts and the eNPS of the score question", async () => {
  const hr = await as(HR);
  const s = await publishedSurvey(hr, true);
  const [rating, score, choice, free] = s.questions.map((q) => q.id) as [string, string, string, string];
  const answers = [
    [SAM, { [rating]: 5, [score]: 10, [choice]: "Yes", [free]: "Great team." }],
    [GRETA, { [rating]: 4, [score]: 9, [choice]: "No" }],
    [LENA, { [rating]: 2, [score]: 6, [choice]: "Yes", [free]: "  " }],
    [ADA, { [score]: 8 }],
  ] as const;
  for (const [who, a] of answers) assert.equal((await (await as(who))("POST", `/hrms/engagement/surveys/${s.id}/responses`, { answers: a })).status, 201, who);
  const r = (await hr("GET", `/hrms/engagement/surveys/${s.id}/results`)).json;
  assert.equal(r.responseCount, 4);
  assert.equal(r.enps, 25); // two promoters, one detractor, of four scores
  const [qr, qs, qc, qt] = r.questions;
  assert.deepEqual([qr.count, qr.average, qr.distribution], [3, 3.67, { "5": 1, "4": 1, "2": 1 }]);
  assert.deepEqual([qs.count, qs.average], [4, 8.25]);
  assert.deepEqual([qc.count, qc.distribution, "average" in qc], [3, { Yes: 2, No: 1 }, false]);
  assert.deepEqual([qt.count, qt.answers], [1, ["Great team."]]);
});

test("surveys follow draft → active → closed; answers are checked against their questions", async () => {
  const hr = await as(HR);
  const sam = await as(SAM);
  const made = (await hr("POST", "/hrms/engagement/surveys", { title: "Draft", questions: [{ text: "Q", type: "rating" }] })).json;
  assert.equal(made.isAnonymous, true);
  assert.equal((await sam("POST", `/hrms/engagement/surveys/${made.id}/responses`, { answers: {} })).status, 404);
  assert.equal(
    (await sam("GET", "/hrms/engagement/surveys")).json.some((x: { id: string }) => x.id === made.id),
    false,
  );
  assert.equal((await hr("PATCH", `/hrms/engagement/surveys/${made.id}/status`, { status: "closed" })).status, 409);
  const s = await publishedSurvey(hr, true);
  const [rating, score, choice] = s.questions.map((q) => q.id) as [string, string, string];
  for (const [answers, status] of [
    [{ [rating]: 6 }, 400],
    [{ [score]: 10.5 }, 400],
    [{ [choice]: "Maybe" }, 400],
    [{ unknown: 1 }, 400],
  ] as const)
    assert.equal((await sam("POST", `/hrms/engagement/surveys/${s.id}/responses`, { answers })).status, status, JSON.stringify(answers));
  assert.equal((await hr("PATCH", `/hrms/engagement/surveys/${s.id}/status`, { status: "closed" })).status, 200);
  assert.equal((await sam("POST", `/hrms/engagement/surveys/${s.id}/responses`, { answers: { [rating]: 3 } })).status, 409);
  assert.equal((await sam("POST", "/hrms/engagement/surveys", { title: "Mine", questions: [{ text: "Q" }] })).status, 403);
  for (const [body, message] of [
    [{ title: " ", questions: [{ text: "Q" }] }, "title should not be empty"],
    [{ title: "T", questions: [{ text: " " }] }, "questions should not be empty"],
    [{ title: "T", questions: [{ text: "Q", type: "choice", options: ["Only"] }] }, "a choice question needs at least two options"],
  ] as const)
    assert.deepEqual((await hr("POST", "/hrms/engagement/surveys", body)).json.message, [message]);

  // Open to me: what runs and what I answered, never drafts.
  const self = (await sam("GET", "/hrms/engagement/surveys?self=true")).json as Array<{ status: string; responded: boolean }>;
  assert.ok(self.every((x) => x.status === "active" || (x.status === "closed" && x.responded)));
  assert.ok(self.some((x) => x.status === "closed" && x.responded));
});

test("votes: one per caller, one option unless multiple choice, none once closed or past the closing time", async () => {
  const hr = await as(HR);
  const sam = await as(SAM);
  const greta = await as(GRETA);
  assert.deepEqual((await hr("POST", "/hrms/engagement/polls", { question: "Lunch?", options: ["Pizza", " "] })).json.message, [
    "a poll needs at least two options",
  ]);
  const single = (await hr("POST", "/hrms/engagement/polls", { question: "Lunch?", options: ["Pizza", "", "Sushi"] })).json;
  assert.deepEqual(
    single.options.map((o: { text: string }) => o.text),
    ["Pizza", "Sushi"],
  );
  const [pizza, sushi] = single.options.map((o: { id: string }) => o.id);
  assert.equal((await sam("POST", `/hrms/engagement/polls/${single.id}/votes`, { optionIds: [pizza, sushi] })).status, 400);
  assert.equal((await sam("POST", `/hrms/engagement/polls/${single.id}/votes`, { optionIds: ["elsewhere"] })).status, 400);
  const voted = await sam("POST", `/hrms/engagement/polls/${single.id}/votes`, { optionIds: [sushi] });
  assert.deepEqual([voted.status, voted.json.voted, voted.json.totalVotes], [201, true, 1]);
  assert.equal((await sam("POST", `/hrms/engagement/polls/${single.id}/votes`, { optionIds: [pizza] })).status, 409);

  const multi = (await hr("POST", "/hrms/engagement/polls", { question: "Perks?", options: ["Gym", "Books", "Bikes"], multipleChoice: true })).json;
  const both = await sam("POST", `/hrms/engagement/polls/${multi.id}/votes`, { optionIds: [multi.options[0].id, multi.options[2].id] });
  assert.deepEqual(
    both.json.options.map((o: { votes: number }) => o.votes),
    [1, 0, 1],
  );

  const lapsed = (await hr("POST", "/hrms/engagement/polls", { question: "Late?", options: ["A", "B"], closesAt: new Date(Date.now() - 60_000).toISOString() }))
    .json;
  const late = await greta("POST", `/hrms/engagement/polls/${lapsed.id}/votes`, { optionIds: [lapsed.options[0].id] });
  assert.deepEqual([late.status, late.json.message], [409, "This poll is closed"]);
  assert.equal((await sam("POST", `/hrms/engagement/polls/${multi.id}/close`)).status, 403);
  assert.equal((await hr("POST", `/hrms/engagement/polls/${multi.id}/close`)).json.status, "closed");
  assert.equal((await greta("POST", `/hrms/engagement/polls/${multi.id}/votes`, { optionIds: [multi.options[1].id] })).status, 409);
});

test("a department's announcement reaches its members only; lists put pinned first, then newest", async () => {
  const hr = await as(HR);
  const sam = await as(SAM);
  const greta = await as(GRETA);
  const made = await hr("POST", "/hrms/engagement/announcements", {
    title: "People huddle",
    body: "Room 4 at noon.",
    audience: "department",
    departmentId: "dep-people",
  });
  assert.equal(made.status, 201);
  const seen = async (api: Api) => ((await api("GET", "/hrms/engagement/announcements")).json as Array<{ title: string }>).map((a) => a.title);
  assert.ok((await seen(greta)).includes("People huddle"));
  assert.ok(!(await seen(sam)).includes("People huddle"));
  assert.ok((await seen(hr)).includes("People huddle"));
  const told = [...d.ctx.store.notifications.values()].filter((n) => n.type === "announcement" && n.resourceId === made.json.id).map((n) => n.userId);
  assert.ok(told.includes(d.seed.ids.users.hrAssistant));
  assert.ok(!told.includes(d.seed.ids.users.staff));
  const list = (await greta("GET", "/hrms/engagement/announcements")).json as Array<{ pinned: boolean; publishedAt: string }>;
  const pinnedEnd = list.findIndex((a) => !a.pinned);
  assert.ok(list.slice(pinnedEnd).every((a) => !a.pinned));
  assert.ok(list.slice(pinnedEnd).every((a, i, xs) => i === 0 || xs[i - 1]!.publishedAt >= a.publishedAt));
  assert.equal((await hr("POST", "/hrms/engagement/announcements", { title: "T", body: "B", audience: "department" })).status, 400);
  assert.equal((await sam("POST", "/hrms/engagement/announcements", { title: "T", body: "B" })).status, 403);
});

test("rewards give 50 points unless told, accept 0, and need a reason", async () => {
  const hr = await as(HR);
  const given = async (body: object) => hr("POST", "/hrms/engagement/rewards", { employeeId: "e-greta", ...body });
  assert.equal((await given({ reason: "Great onboarding." })).json.points, 50);
  assert.equal((await given({ reason: "Helped out.", points: 0, badge: "helper" })).json.points, 0);
  assert.deepEqual((await given({ reason: " " })).json.message, ["reason should not be empty"]);
  const list = (await hr("GET", "/hrms/engagement/rewards?employeeId=e-greta")).json;
  assert.deepEqual(
    list.map((x: { badge: string | null; employee: { firstName: string } }) => [x.badge, x.employee.firstName]),
    [
      ["helper", "Greta"],
      [null, "Greta"],
    ],
  );
});

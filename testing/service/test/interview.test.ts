import { after, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());
const org = IDS.orgMain;
const U = IDS.users;
const as = (userId: string) => d.ctx.auth.issue(userId).accessToken;
const role = (name: string, permissions: string[], dataScopes: unknown[] = []) =>
  call("POST", "/__control/home/role", { body: { name, permissions, dataScopes } });

test("each route refuses a member without its permission, in the service's error shape", async () => {
  await role("External", ["interview.access", "interview.job.view", "interview.candidate.view", "interview.interview.view"]);
  const cases: Array<[string, string, unknown]> = [
    ["POST", "/interview/jobs", { title: "Forged", status: "open" }],
    ["PATCH", "/interview/jobs/j-backend", { status: "closed" }],
    ["POST", "/interview/candidates", { name: "X", email: "x@example.com" }],
    ["POST", "/interview/sessions", { candidateId: "c-sam" }],
    ["POST", "/interview/applications/a-sam-1/screen", {}],
    ["POST", "/interview/applications/a-sam-1/decision", { decision: "hire" }],
    ["GET", "/interview/decisions", undefined],
    ["GET", "/interview/templates", undefined],
    ["DELETE", "/interview/templates/t-backend", undefined],
    ["POST", "/ai/interview/job-content", { action: "description", job: {} }],
  ];
  for (const [method, path, body] of cases) {
    const res = await call(method, path, { token: as(U.external), org, body });
    assert.equal(res.status, 403, `${method} ${path}`);
    assert.deepEqual([res.json.message, res.json.code], ["Insufficient permissions", "FORBIDDEN"], path);
  }
  // The reads the role holds answer.
  for (const path of ["/interview/jobs", "/interview/candidates", "/interview/sessions", "/interview/overview"]) {
    assert.equal((await call("GET", path, { token: as(U.external), org })).status, 200, path);
  }
  assert.equal((await call("GET", "/interview/jobs", { token: as(U.member), org })).status, 403);
});

test("an own scope leaves only the caller's sessions, their candidates and jobs", async () => {
  await role("External", ["interview.*"], [{ module: "interview", scope: "own" }]);
  const get = async (path: string) => (await call("GET", path, { token: as(U.external), org })).json;
  assert.deepEqual(
    (await get("/interview/sessions")).map((s: { id: string }) => s.id),
    ["s-next"],
  );
  assert.deepEqual(
    (await get("/interview/candidates")).map((c: { name: string }) => c.name),
    ["Omar Haddad"],
  );
  assert.deepEqual(await get("/interview/jobs"), []);
  assert.equal((await get("/interview/overview")).totalCandidates, 1);
  // A record outside the scope is not found, even for a write the role holds.
  const other = await call("PATCH", "/interview/sessions/s-live", { token: as(U.external), org, body: { status: "cancelled" } });
  assert.equal(other.status, 404);
  // The recruiter, with no scope, sees everything.
  assert.equal((await call("GET", "/interview/sessions", { token: as(U.recruiter), org })).json.length, 6);
});

test("screening matches the job's skills in the resume text or the stored file, 404 before any", async () => {
  const t = as(U.recruiter);
  assert.equal((await call("GET", "/interview/applications/a-lena-1/screening", { token: t, org })).status, 404);
  const lena = await call("POST", "/interview/applications/a-lena-1/screen", { token: t, org, body: {} });
  assert.equal(lena.status, 201);
  assert.deepEqual(
    [lena.json.skillsFound, lena.json.missingRequirements, lena.json.matchScore, lena.json.status],
    [["Go", "PostgreSQL", "Kubernetes"], [], 100, "ai_generated"],
  );
  // Without text the stored file's bytes are read.
  const file = (
    await call("POST", "/__control/files", {
      body: { name: "cv.pdf", mimeType: "application/pdf", content: "%PDF-1.4 (Worked with PostgreSQL)", userId: U.recruiter, organisationId: org },
    })
  ).json;
  await call("PATCH", "/interview/candidates/c-omar", { token: t, org, body: { resumeFileId: file.id, resumeFileName: "cv.pdf" } });
  const omar = (await call("POST", "/interview/applications/a-omar-1/screen", { token: t, org, body: {} })).json;
  assert.deepEqual([omar.skillsFound, omar.confidence, Math.round(omar.matchScore)], [["PostgreSQL"], "medium", 33]);
  // No résumé at all is refused.
  assert.equal((await call("POST", "/interview/applications/a-sam-1/screen", { token: t, org, body: {} })).status, 400);
  const reviewed = await call("POST", "/interview/applications/a-lena-1/screening/review", { token: t, org, body: {} });
  assert.equal(reviewed.json.status, "reviewed");
  assert.equal((await call("GET", "/interview/applications/a-lena-1/screening", { token: t, org })).json.status, "reviewed");
});

test("an offer moves draft → sent → accepted and refuses other steps", async () => {
  const t = as(U.recruiter);
  const o = (
    await call("POST", "/interview/offers", {
      token: t,
      org,
      body: { applicationId: "a-zoe-1", compensation: { amount: 90000, currency: "eur", period: "annual" } },
    })
  ).json;
  assert.deepEqual([o.status, o.title, o.compensation.currency], ["draft", "Employment Offer", "EUR"]);
  const step = (status: string) => call("PATCH", `/interview/offers/${o.id}/status`, { token: t, org, body: { status } });
  assert.equal((await step("accepted")).status, 400);
  assert.equal((await step("sent")).json.status, "sent");
  assert.equal((await step("accepted")).json.status, "accepted");
  const zoe = (await call("GET", "/interview/candidates", { token: t, org })).json.find((c: { id: string }) => c.id === "c-zoe");
  assert.equal(zoe.applications[0].stage, "hired");
});

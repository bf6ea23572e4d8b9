import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { hashSecret, newId, now, type DataScope } from "../src/store.ts";
import { tables as fileTables, type StoredFile } from "../src/routes/files.ts";
import { storageOf } from "../src/routes/storage.ts";
import { allMeetings } from "../src/meetings-store.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());

const U = IDS.users;
const ORG = IDS.orgMain;
const AGENT = "Corvanta-Test/1.0";
const as =
  (userId: string, org = ORG) =>
  (method: string, path: string, body?: unknown) =>
    call(method, path, { token: d.ctx.auth.issue(userId).accessToken, org, body, headers: { "user-agent": AGENT } });
const ada = (method: string, path: string, body?: unknown) => as(U.admin)(method, path, body);
const orgPath = (rest = "", org = ORG) => `/organisations/${org}${rest}`;
const roleNamed = (name: string, org = ORG) => [...d.ctx.store.roles.values()].find((r) => r.organisationId === org && r.name === name)!;
const membershipOf = (userId: string) => [...d.ctx.store.memberships.values()].find((m) => m.organisationId === ORG && m.userId === userId)!;
const context = async (userId: string) => (await as(userId)("GET", orgPath("/me/context"))).json;

/** A member of the main organisation whose role grants exactly `permissions` (and `scopes`). */
function memberWith(name: string, permissions: string[], scopes: DataScope[] = []): string {
  const s = d.ctx.store;
  const role = { id: newId(), organisationId: ORG, name, description: "", roleCategory: "managerial", permissions, dataScopes: scopes, isSuperAdmin: false };
  s.roles.set(role.id, role);
  const user = { ...s.users.get(U.member)!, id: newId(), email: `${name.toLowerCase()}@corvanta.test`, firstName: name, passwordHash: hashSecret("x") };
  s.users.set(user.id, user);
  s.memberships.set(newId(), { id: newId(), organisationId: ORG, userId: user.id, roleId: role.id, createdAt: now() });
  return user.id;
}

describe("permission catalogue", () => {
  it("lists every permission once with its module, and a two-part name's resource as *", async () => {
    const r = await ada("GET", orgPath("/permissions"));
    assert.equal(r.status, 200);
    const list = r.json as Array<{ id: string; module: string; resource: string; action: string }>;
    assert.equal(list.length, 361);
    assert.equal(new Set(list.map((e) => e.id)).size, 361);
    const byId = new Map(list.map((e) => [e.id, e]));
    const cases: Array<[string, string, string, string]> = [
      ["qa.view", "qa", "*", "view"],
      ["qa.change_status", "qa", "*", "change_status"],
      ["hrms.employee.view", "hrms", "employee", "view"],
      ["hrms.migration.sensitive_export", "hrms", "migration", "sensitive_export"],
      ["interview.interview.edit-evaluation", "interview", "interview", "edit-evaluation"],
      ["platform.support-access.request", "platform", "support-access", "request"],
      ["admin.audit.view", "admin", "audit", "view"],
    ];
    for (const [id, module, resource, action] of cases) assert.deepEqual(byId.get(id), { id, module, resource, action }, id);
    const perModule = Object.fromEntries([...new Set(list.map((e) => e.module))].map((m) => [m, list.filter((e) => e.module === m).length]));
    assert.deepEqual(perModule, {
      dashboard: 3,
      collaboration: 53,
      hrms: 104,
      interview: 25,
      qa: 30,
      social: 33,
      email: 16,
      growth: 42,
      office: 24,
      admin: 11,
      platform: 20,
    });
  });
});

describe("roles", () => {
  const body = {
    name: "  Content editor ",
    description: " Edits documents ",
    roleCategory: "managerial",
    permissionIds: ["office.doc.edit", "collaboration.project.view"],
    scopes: [{ module: "collaboration", scope: "team" }],
    mfaRequired: true,
  };

  it("a created role is listed in the selectors' shape and its members' context follows each edit at once", async () => {
    const made = await ada("POST", orgPath("/roles"), body);
    assert.equal(made.status, 201);
    const listed = ((await ada("GET", orgPath("/roles"))).json as any[]).find((r) => r.id === made.json.id);
    assert.deepEqual(
      { ...listed, id: undefined },
      {
        id: undefined,
        name: "Content editor",
        description: "Edits documents",
        roleCategory: "managerial",
        isDefault: false,
        isSystem: false,
        isSuperAdmin: false,
        mfaRequired: true,
        rolePermissions: [{ permissionId: "office.doc.edit" }, { permissionId: "collaboration.project.view" }],
        roleScopes: [{ module: "collaboration", scope: "team" }],
      },
    );
    assert.equal((await ada("PATCH", orgPath(`/members/${membershipOf(U.member).id}/role`), { roleId: made.json.id })).status, 200);
    let ctx = await context(U.member);
    assert.deepEqual([ctx.roleName, ctx.permissions, ctx.dataScopes], ["Content editor", body.permissionIds, body.scopes]);

    const edit = { name: "Editor", permissionIds: ["office.doc.view"], scopes: [{ module: "*", scope: "organisation" }] };
    assert.equal((await ada("PATCH", orgPath(`/roles/${made.json.id}`), edit)).status, 200);
    ctx = await context(U.member);
    assert.deepEqual([ctx.roleName, ctx.permissions, ctx.dataScopes], ["Editor", ["office.doc.view"], edit.scopes]);
  });

  it("refuses a body it cannot store, naming the field", async () => {
    const cases: Array<[Record<string, unknown>, RegExp]> = [
      [{ name: "   " }, /name should not be empty/],
      [{ roleCategory: "member" }, /roleCategory must be one of/],
      [{ permissionIds: ["office.doc.edit", "office.doc.fly"] }, /unknown permissions: office\.doc\.fly/],
      [{ permissionIds: "office.doc.edit" }, /permissionIds must be a list/],
      [{ scopes: [{ module: "hrms", scope: "everyone" }] }, /scopes must be a list/],
      [{ scopes: [{ module: "", scope: "own" }] }, /scopes must be a list/],
      [{ scopes: [{ module: "mars", scope: "own" }] }, /scopes must be a list/],
      [{ mfaRequired: "yes" }, /mfaRequired must be a boolean/],
    ];
    for (const [change, message] of cases) {
      const r = await ada("POST", orgPath("/roles"), { ...body, ...change });
      assert.equal(r.status, 400, JSON.stringify(change));
      assert.match(String(r.json.message), message);
    }
    assert.equal((await ada("POST", orgPath("/roles"), { ...body, name: "member" })).status, 409);
    assert.equal((await ada("GET", orgPath("/roles"))).json.length, [...d.ctx.store.roles.values()].filter((r) => r.organisationId === ORG).length);
  });

  it("system, default and restricted roles refuse every change; other organisations' roles are not found", async () => {
    const cases: Array<[string, string, number]> = [
      ["Owner", ORG, 409],
      ["Member", ORG, 409],
      ["Guest", ORG, 409],
      ["External", ORG, 409],
      ["Owner", IDS.orgSecond, 404],
    ];
    for (const [name, org, status] of cases) {
      const role = roleNamed(name, org);
      const before = JSON.stringify(role);
      const patched = await ada("PATCH", orgPath(`/roles/${role.id}`), { name: "Renamed", permissionIds: ["*"] });
      const deleted = await ada("DELETE", orgPath(`/roles/${role.id}`));
      assert.deepEqual([patched.status, deleted.status], [status, status], name);
      assert.equal(JSON.stringify(d.ctx.store.roles.get(role.id)), before, name);
    }
  });

  it("a deleted role's members fall back to the default role", async () => {
    const made = (await ada("POST", orgPath("/roles"), body)).json;
    await ada("PATCH", orgPath(`/members/${membershipOf(U.member).id}/role`), { roleId: made.id });
    const r = await ada("DELETE", orgPath(`/roles/${made.id}`));
    assert.deepEqual(r.json, { ok: true, reassigned: 1 });
    assert.equal((await context(U.member)).roleName, "Member");
  });

  it("members holding a role that requires two-factor enrol at their next sign-in unless already enrolled", async () => {
    const strict = (await ada("POST", orgPath("/roles"), { ...body, mfaRequired: false })).json;
    const signIn = async (email: string) => (await call("POST", "/auth/login", { body: { email, password: d.seed.password } })).json;
    const cases: Array<[string, string, boolean]> = [
      [U.member, "milo@corvanta.test", true],
      [U.mfa, "mira@corvanta.test", false],
    ];
    for (const [userId, email] of cases) {
      await ada("PATCH", orgPath(`/members/${membershipOf(userId).id}/role`), { roleId: strict.id });
      assert.notEqual((await signIn(email)).mfaEnrollRequired, true, email);
    }
    await ada("PATCH", orgPath(`/roles/${strict.id}`), { mfaRequired: true });
    for (const [, email, enrols] of cases) assert.equal((await signIn(email)).mfaEnrollRequired === true, enrols, email);
    // A member moved onto such a role later is held to it as well.
    await ada("PATCH", orgPath(`/members/${membershipOf(U.recruiter).id}/role`), { roleId: strict.id });
    assert.equal((await signIn("rhea@corvanta.test")).mfaEnrollRequired, true);
  });

  it("a role manager who is not a super administrator grants only what their own role holds", async () => {
    const rex = as(memberWith("Rex", ["admin.role.manage", "office.*"]));
    const cases: Array<[string[], number]> = [
      [["office.doc.edit"], 201],
      [["office.*"], 201],
      [["admin.user.manage"], 403],
      [["*"], 403],
      [["hrms.*"], 403],
    ];
    for (const [permissionIds, status] of cases) {
      const r = await rex("POST", orgPath("/roles"), { ...body, name: "R " + permissionIds.join(), permissionIds });
      assert.equal(r.status, status, permissionIds.join());
    }
    const own = (await rex("POST", orgPath("/roles"), { ...body, name: "Mine", permissionIds: ["office.doc.view"] })).json;
    assert.equal((await rex("PATCH", orgPath(`/roles/${own.id}`), { permissionIds: ["office.doc.view", "admin.audit.view"] })).status, 403);
    assert.deepEqual(d.ctx.store.roles.get(own.id)!.permissions, ["office.doc.view"]);
  });
});

describe("rights of the security routes", () => {
  it("each answers only the rights it names, before looking at the body", async () => {
    const who = {
      ada: U.admin,
      sam: memberWith("Sam", ["admin.organization.settings"]),
      uma: memberWith("Uma", ["admin.user.manage"]),
      rex: memberWith("Rex", ["admin.role.manage"]),
      aud: memberWith("Aud", ["admin.audit.view"]),
      milo: U.member,
    };
    type Who = keyof typeof who;
    const role = roleNamed("Owner").id;
    const cases: Array<[string, string, unknown, number, Who[]]> = [
      ["GET", orgPath("/permissions"), undefined, 200, ["ada", "rex"]],
      ["POST", orgPath("/roles"), { name: "" }, 400, ["ada", "rex"]],
      ["PATCH", orgPath(`/roles/${role}`), {}, 409, ["ada", "rex"]],
      ["DELETE", orgPath(`/roles/${role}`), undefined, 409, ["ada", "rex"]],
      ["GET", orgPath("/mfa-policy"), undefined, 200, ["ada", "sam", "uma", "rex"]],
      ["PATCH", orgPath("/mfa-policy"), {}, 400, ["ada", "sam"]],
      ["PATCH", orgPath("/ai-policy"), {}, 400, ["ada", "sam"]],
      ["POST", orgPath("/privacy/export"), { subjectUserId: "nobody" }, 400, ["ada", "uma"]],
      ["POST", orgPath("/privacy/erase"), {}, 400, ["ada", "uma"]],
      ["GET", orgPath("/privacy/requests"), undefined, 200, ["ada", "uma"]],
      ["GET", orgPath("/audit-logs"), undefined, 200, ["ada", "aud"]],
      ["GET", "/audit/events", undefined, 200, ["ada", "aud"]],
    ];
    for (const [method, path, body, allowed, holders] of cases) {
      for (const [name, id] of Object.entries(who) as Array<[Who, string]>) {
        const r = await as(id)(method, path, body);
        const label = `${name} ${method} ${path.replace(ORG, "{org}")}`;
        assert.equal(r.status, holders.includes(name) ? allowed : 403, label);
      }
    }
  });
});

describe("policies", () => {
  it("two-factor: a grace period from 0 to 90 days sets the enforcement date; anything else changes nothing", async () => {
    const cases: Array<[unknown, number, number | null]> = [
      [-1, 400, null],
      [91, 400, null],
      ["5", 400, null],
      ["abc", 400, null],
      [0, 200, 0],
      [90, 200, 90],
      [undefined, 200, 0],
    ];
    for (const [days, status, expected] of cases) {
      d.ctx.reset();
      const t0 = Date.now();
      const r = await ada("PATCH", orgPath("/mfa-policy"), { required: true, enforceInDays: days });
      assert.equal(r.status, status, String(days));
      const p = (await ada("GET", orgPath("/mfa-policy"))).json;
      if (expected === null) assert.deepEqual(p, { required: false, enforcedAt: null }, String(days));
      else {
        assert.equal(p.required, true);
        const offset = Date.parse(p.enforcedAt) - t0 - expected * 86_400_000;
        assert.ok(offset >= 0 && offset < 5_000, `${String(days)}: ${offset}`);
      }
    }
    const off = await ada("PATCH", orgPath("/mfa-policy"), { required: false });
    assert.deepEqual(off.json, { required: false, enforcedAt: null });
  });

  it("AI: one flag at a time, the others counting as on, and the member context follows", async () => {
    const all = {
      aiEnabled: true,
      externalProcessingAllowed: true,
      meetingTranscription: true,
      meetingSummaries: true,
      smartReplies: true,
      codeAssistant: true,
      recruitmentAi: true,
      workspaceAi: true,
    };
    assert.deepEqual((await ada("GET", orgPath("/ai-policy"))).json, all);
    assert.equal((await context(U.member)).aiPolicy, undefined);
    const r = await ada("PATCH", orgPath("/ai-policy"), { externalProcessingAllowed: false });
    assert.deepEqual(r.json, { ...all, externalProcessingAllowed: false });
    assert.deepEqual((await context(U.member)).aiPolicy, { ...all, externalProcessingAllowed: false });
    await ada("PATCH", orgPath("/ai-policy"), { smartReplies: false });
    assert.deepEqual((await context(U.member)).aiPolicy, { ...all, externalProcessingAllowed: false, smartReplies: false });
    for (const bad of [{ smartReplies: "no" }, { telepathy: false }, {}, [true]]) {
      assert.equal((await ada("PATCH", orgPath("/ai-policy"), bad)).status, 400, JSON.stringify(bad));
    }
    assert.deepEqual((await ada("GET", orgPath("/ai-policy"))).json, { ...all, externalProcessingAllowed: false, smartReplies: false });
  });
});

describe("privacy requests", () => {
  const statuses = async () => ((await ada("GET", orgPath("/privacy/requests"))).json as any[]).map((p) => p.status);

  it("move pending → processing → completed over successive reads; an export then holds the subject's records", async () => {
    const mine = await ada("POST", orgPath("/privacy/export"), {});
    assert.equal(mine.status, 201);
    assert.deepEqual([mine.json.type, mine.json.subjectUserId, mine.json.subjectEmail, mine.json.status], ["export", U.admin, "ada@corvanta.test", "pending"]);
    await ada("POST", orgPath("/privacy/export"), { subjectUserId: U.member });
    assert.deepEqual(await statuses(), ["pending", "pending"]);
    assert.deepEqual(await statuses(), ["processing", "processing"]);
    const done = (await ada("GET", orgPath("/privacy/requests"))).json as any[];
    assert.deepEqual(
      done.map((p) => [p.status, p.error, !!p.completedAt]),
      [
        ["completed", null, true],
        ["completed", null, true],
      ],
    );
    const milo = done.find((p) => p.subjectUserId === U.member).exportData;
    assert.equal(milo.user.email, "milo@corvanta.test");
    assert.equal(milo.user.passwordHash, undefined);
    assert.equal(milo.membership.role, "Member");
    assert.ok(milo.channels.some((c: any) => c.id === IDS.channelGeneral));
    assert.ok(!milo.channels.some((c: any) => c.id === IDS.channelDm) || d.ctx.store.channels.get(IDS.channelDm)!.memberIds.includes(U.member));
  });

  it("end as the control says: partial and failed carry an error, a failed export no data", async () => {
    const cases: Array<[string, string, string | undefined, string, boolean]> = [
      ["partial", "erasure", "Search index unreachable", "Search index unreachable", false],
      ["failed", "export", undefined, "The export could not be finished", false],
      ["partial", "export", undefined, "The export could not be finished", true],
    ];
    for (const [status, type, error, shown, hasData] of cases) {
      d.ctx.reset();
      await call("POST", "/__control/privacy/outcome", { body: { status, error } });
      const path = type === "export" ? "/privacy/export" : "/privacy/erase";
      await ada("POST", orgPath(path), { subjectUserId: U.member });
      await statuses();
      await statuses();
      const [p] = (await ada("GET", orgPath("/privacy/requests"))).json as any[];
      assert.deepEqual([p.type, p.status, p.error, !!p.exportData], [type, status, shown, hasData], `${status} ${type}`);
    }
  });

  it("refuse subjects outside the organisation and the owner's erasure", async () => {
    const cases: Array<[string, unknown, number]> = [
      ["/privacy/export", { subjectUserId: U.outsider }, 400],
      ["/privacy/erase", { subjectUserId: U.outsider }, 400],
      ["/privacy/erase", { subjectEmail: "milo@corvanta.test" }, 400],
      ["/privacy/erase", { subjectUserId: U.admin }, 409],
    ];
    for (const [path, body, status] of cases) assert.equal((await ada("POST", orgPath(path), body)).status, status, JSON.stringify(body));
    assert.deepEqual(await statuses(), []);
  });
});

describe("admin action log", () => {
  it("every administrative change records the caller, the address and the client of its request", async () => {
    const made = (await ada("POST", orgPath("/roles"), { name: "Auditor", permissionIds: ["admin.audit.view"], scopes: [] })).json;
    const invited = (await ada("POST", orgPath("/members/invite"), { email: "new@corvanta.test", roleId: made.id })).json;
    const member = membershipOf(U.member).id;
    const changes: Array<[string, string, unknown, string, string]> = [
      ["PATCH", `/roles/${made.id}`, { description: "Reads the log" }, "role.updated", "role"],
      ["PATCH", `/members/${member}/role`, { roleId: roleNamed("Recruiter").id }, "member.role_changed", "membership"],
      ["POST", `/invitations/${invited.invitation.id}/resend`, undefined, "invitation.resent", "invitation"],
      ["DELETE", `/invitations/${invited.invitation.id}`, undefined, "invitation.revoked", "invitation"],
      ["POST", `/members/${U.member}/mfa/reset`, undefined, "member.mfa_reset", "user"],
      ["PATCH", "/mfa-policy", { required: true, enforceInDays: 7 }, "mfa_policy.required", "organisation"],
      ["PATCH", "/ai-policy", { aiEnabled: false }, "ai_policy.updated", "organisation"],
      ["PATCH", "/email-provider", { host: "smtp.test", port: 25, from: "a@b.test" }, "email_provider.updated", "organisation"],
      ["PATCH", "/profile", { cin: "U123" }, "organisation.profile_updated", "organisation"],
      ["POST", "/privacy/export", {}, "privacy.export_requested", "privacy_request"],
      ["DELETE", `/roles/${made.id}`, undefined, "role.deleted", "role"],
      ["DELETE", `/members/${member}`, undefined, "member.removed", "membership"],
    ];
    for (const [method, path, body, action, resourceType] of changes) {
      const r = await ada(method, orgPath(path), body);
      assert.ok(r.status < 300, `${method} ${path}: ${r.status} ${r.text}`);
      const [latest] = (await ada("GET", orgPath("/audit-logs?take=1"))).json as any[];
      assert.deepEqual(
        [latest.action, latest.resourceType, latest.userId, latest.ipAddress, latest.userAgent],
        [action, resourceType, U.admin, "127.0.0.1", AGENT],
        `${method} ${path}`,
      );
    }
    const actions = ((await ada("GET", orgPath("/audit-logs?take=200"))).json as any[]).map((a) => a.action);
    assert.deepEqual(actions.slice(-2), ["invitation.created", "role.created"]);
    // Another organisation's log holds none of it.
    assert.deepEqual((await ada("GET", orgPath("/audit-logs", IDS.orgSecond))).json, []);
  });

  it("pages by take and skip, newest first, and filters by the query's keys", async () => {
    await call("POST", "/__control/audit/admin-actions", { body: { count: 120 } });
    const ids: string[] = [];
    for (const [skip, size] of [
      [0, 50],
      [50, 50],
      [100, 20],
      [120, 0],
    ] as const) {
      const rows = (await ada("GET", orgPath(`/audit-logs?take=50&skip=${skip}`))).json as any[];
      assert.equal(rows.length, size, `skip ${skip}`);
      ids.push(...rows.map((a) => a.id));
    }
    assert.equal(new Set(ids).size, 120);
    const all = (await ada("GET", orgPath("/audit-logs?take=200"))).json as any[];
    assert.deepEqual(
      all.map((a) => a.createdAt),
      [...all.map((a) => a.createdAt)].sort().reverse(),
    );
    const mid = all[60].createdAt;
    const filters: Array<[string, (a: any) => boolean]> = [
      ["action=role", (a) => a.action.startsWith("role.")],
      ["action=mfa_policy.updated", (a) => a.action === "mfa_policy.updated"],
      ["action=mfa", () => false],
      [`userId=${U.admin}`, (a) => a.userId === U.admin],
      [`userId=${U.member}`, () => false],
      ["resourceType=MEMBER", (a) => a.resourceType === "membership"],
      [`from=${encodeURIComponent(mid)}`, (a) => a.createdAt >= mid],
      [`to=${encodeURIComponent(mid)}`, (a) => a.createdAt <= mid],
      ["action=&userId=", () => true],
    ];
    for (const [query, keep] of filters) {
      const rows = (await ada("GET", orgPath(`/audit-logs?take=200&${query}`))).json as any[];
      assert.deepEqual(
        rows.map((a) => a.id),
        all.filter(keep).map((a) => a.id),
        query,
      );
    }
  });

  it("workspace events page by take and skip over seeded ones, newest first", async () => {
    const before = ((await ada("GET", "/audit/events?take=200")).json as any[]).length;
    await call("POST", "/__control/audit/events", { body: { count: 120 } });
    const sizes: number[] = [];
    const ids = new Set<string>();
    for (let skip = 0; skip < before + 120; skip += 50) {
      const rows = (await ada("GET", `/audit/events?take=50&skip=${skip}`)).json as any[];
      sizes.push(rows.length);
      for (const e of rows) ids.add(e.id);
    }
    assert.equal(ids.size, before + 120);
    assert.ok(sizes.slice(0, -1).every((n) => n === 50));
    assert.equal(sizes.at(-1), (before + 120) % 50 || 50);
    const all = (await ada("GET", "/audit/events?take=200")).json as any[];
    assert.deepEqual(
      all.map((e) => e.timestamp),
      all
        .map((e) => e.timestamp)
        .sort()
        .reverse(),
    );
    const seededTickets = ((await ada("GET", "/audit/events?take=200&module=ticket")).json as any[]).filter((e) => e.subject?.startsWith("Seeded"));
    assert.equal(seededTickets.length, 15);
  });

  it("workspace events come from the modules' activity and filter by module, actor and time", async () => {
    const project = (await ada("POST", "/projects", { name: "Zephyr" })).json;
    await ada("DELETE", `/projects/${project.id}`);
    const events = async (q: string) => (await ada("GET", `/audit/events?take=200&${q}`)).json as any[];
    const projectEvents = await events("module=project");
    assert.deepEqual(
      projectEvents.slice(0, 2).map((e) => [e.eventType, e.subject, e.actorId, e.resourceId]),
      [
        ["corvanta.project.deleted", "Zephyr", U.admin, project.id],
        ["corvanta.project.created", "Zephyr", U.admin, project.id],
      ],
    );
    assert.ok(projectEvents.every((e) => e.eventType.startsWith("corvanta.project.")));
    const everything = await events("");
    const cases: Array<[string, (e: any) => boolean]> = [
      ["module=hrms", (e) => e.eventType.startsWith("corvanta.hrms.")],
      [`actorId=${U.hr}`, (e) => e.actorId === U.hr],
      ["resourceType=project", (e) => e.resourceType === "project"],
      [`from=${encodeURIComponent(everything[3].timestamp)}`, (e) => e.timestamp >= everything[3].timestamp],
    ];
    for (const [q, keep] of cases) {
      const want = everything.filter(keep);
      const got = await events(q);
      assert.deepEqual(
        got.map((e) => e.id),
        want.map((e) => e.id),
        q,
      );
      assert.ok(got.length > 0, q);
    }
    const paged = (await ada("GET", "/audit/events?skip=2&take=3")).json as any[];
    assert.deepEqual(
      paged.map((e) => e.id),
      everything.slice(2, 5).map((e) => e.id),
    );
  });
});

describe("operations on the organisation's records", () => {
  /** A channel, a project, a live meeting and a file of Milo's (he owns them all). */
  async function records() {
    const milo = as(U.member);
    const channel = (await milo("POST", "/channels", { name: "ops-room", type: "public", memberIds: [U.member] })).json;
    const project = (await milo("POST", "/projects", { name: "Ops project" })).json;
    const meeting = (await milo("POST", "/meetings", { title: "Ops sync" })).json;
    await milo("POST", `/meetings/${meeting.id}/start`);
    const file: StoredFile = {
      id: newId(),
      originalName: "ops.txt",
      mimeType: "text/plain",
      size: 3,
      sha256: "",
      category: "document",
      resourceType: null,
      resourceId: null,
      folderId: null,
      driveId: null,
      organisationId: ORG,
      uploadedBy: U.member,
      key: "ops",
      status: "ready",
      createdAt: now(),
      updatedAt: now(),
      version: 1,
      metadata: {},
      trashedAt: null,
    };
    fileTables(d.ctx).files.set(file.id, file);
    return { channel, project, meeting, file };
  }

  it("each refuses callers without the right it names, and lets organisation-wide holders act on others' records", async () => {
    const wide: DataScope[] = [{ module: "collaboration", scope: "organisation" }];
    const own: DataScope[] = [{ module: "collaboration", scope: "own" }];
    const view = ["collaboration.access", "collaboration.project.view", "collaboration.meeting.view"];
    type Op = [string, (r: Awaited<ReturnType<typeof records>>) => [string, string, unknown?], string[]];
    const ops: Op[] = [
      ["rename channel", (r) => ["PATCH", `/channels/${r.channel.id}`, { name: "renamed" }], ["collaboration.channel.manage", "collaboration.channel.create"]],
      ["delete channel", (r) => ["DELETE", `/channels/${r.channel.id}`], ["collaboration.channel.delete"]],
      ["edit project", (r) => ["PATCH", `/projects/${r.project.id}`, { status: "archived" }], ["collaboration.project.manage", "collaboration.project.create"]],
      ["delete project", (r) => ["DELETE", `/projects/${r.project.id}`], ["collaboration.project.delete"]],
      ["end meeting", (r) => ["POST", `/meetings/${r.meeting.id}/end`], ["collaboration.meeting.conduct", "collaboration.meeting.delete"]],
      ["clear ended", () => ["DELETE", "/meetings/ended"], ["collaboration.meeting.delete"]],
      ["delete file", (r) => ["DELETE", `/files/${r.file.id}`], ["collaboration.file.delete"]],
    ];
    let n = 0;
    for (const [label, request, rights] of ops) {
      const everyOther = ops.flatMap((o) => o[2]).filter((p) => !rights.includes(p));
      const callers: Array<[string, string[], DataScope[], boolean]> = [
        ...rights.map((p): [string, string[], DataScope[], boolean] => [`wide ${p}`, [...view, p], wide, true]),
        ["wide without the right", [...view, ...everyOther], [], false],
        [`own ${rights[0]}`, [...view, rights[0]!], own, label === "clear ended"],
      ];
      for (const [who, perms, scopes, allowed] of callers) {
        d.ctx.reset();
        const r = await records();
        const [method, path, body] = request(r);
        const caller = memberWith(`Op${++n}`, perms, scopes);
        // Wide callers reach records they are not in; without the right they may still see some.
        const res = await as(caller)(method, path, body);
        if (allowed) assert.ok(res.status < 300, `${label} / ${who}: ${res.status} ${res.text}`);
        else assert.ok([403, 404].includes(res.status), `${label} / ${who}: ${res.status}`);
      }
    }
  });

  it("the channel and project lists hold the organisation's records each caller may administer, never others' conversations", async () => {
    const milo = as(U.member);
    const hidden = (await milo("POST", "/channels", { name: "milo-private", type: "private", memberIds: [] })).json;
    const dm = (await milo("POST", "/channels/direct", { memberIds: [U.mfa] })).json;
    const project = (await milo("POST", "/projects", { name: "Milo's own project" })).json;
    const base = ["collaboration.access", "collaboration.channel.view", "collaboration.project.view"];
    // [caller, sees the private channel, sees the project]
    const callers: Array<[string, string, boolean, boolean]> = [
      ["Ada (owner)", U.admin, true, true],
      // Without data scopes a right reaches every record of the organisation.
      ["channel deleter", memberWith("Chan", [...base, "collaboration.channel.delete"]), true, false],
      ["project manager", memberWith("Proj", [...base, "collaboration.project.manage"]), false, true],
      [
        "project manager of their own",
        memberWith("Mine", [...base, "collaboration.project.manage"], [{ module: "collaboration", scope: "own" }]),
        false,
        false,
      ],
      ["viewer only", memberWith("View", base), false, false],
    ];
    for (const [who, userId, channel, proj] of callers) {
      const ids = ((await as(userId)("GET", "/channels")).json as Array<{ id: string }>).map((c) => c.id);
      assert.deepEqual([ids.includes(hidden.id), ids.includes(dm.id)], [channel, false], who);
      const projects = ((await as(userId)("GET", "/projects")).json as Array<{ id: string }>).map((p) => p.id);
      assert.equal(projects.includes(project.id), proj, who);
    }
    const own = ((await milo("GET", "/channels")).json as Array<{ id: string }>).map((c) => c.id);
    assert.deepEqual([own.includes(hidden.id), own.includes(dm.id)], [true, true], "Milo keeps his own");
  });

  it("an uploader removes their own file without the delete right (a recruiter's résumé), bytes and all", async () => {
    d.ctx.reset();
    const { file } = await records();
    const rec = memberWith("Recruiter", ["interview.access", "interview.candidate.edit"]);
    fileTables(d.ctx).files.set(file.id, { ...file, uploadedBy: rec });
    storageOf(d.ctx).objects.set(file.key, Buffer.from("cv"));
    assert.equal((await as(memberWith("Other", ["collaboration.access"]))("DELETE", `/files/${file.id}`)).status, 403);
    assert.equal((await as(rec)("DELETE", `/files/${file.id}`)).status, 204);
    assert.equal(fileTables(d.ctx).files.has(file.id), false);
    assert.equal(storageOf(d.ctx).objects.has(file.key), false);
  });

  it("the administrator's changes land: a renamed channel, an archived then deleted project, an ended meeting cleared, a file gone", async () => {
    const r = await records();
    assert.equal((await ada("PATCH", `/channels/${r.channel.id}`, { name: "renamed", type: "private" })).json.type, "private");
    assert.equal((await ada("PATCH", `/projects/${r.project.id}`, { status: "archived" })).json.status, "archived");
    assert.equal((await ada("DELETE", `/projects/${r.project.id}`)).status, 204);
    assert.equal((await ada("POST", `/meetings/${r.meeting.id}/end`)).json.status, "ended");
    const ended = allMeetings(d.ctx).filter((m) => m.organisationId === ORG && m.status === "ended").length;
    assert.deepEqual((await ada("DELETE", "/meetings/ended")).json, { deleted: ended });
    assert.equal((await ada("DELETE", `/files/${r.file.id}`)).status, 204);
    assert.equal(fileTables(d.ctx).files.has(r.file.id), false);
    const usage = (await ada("GET", "/files/usage")).json;
    assert.equal(usage.perUserQuotaBytes, usage.user.limitBytes);
    const events = ((await ada("GET", "/audit/events?take=10")).json as any[]).map((e) => [
      e.eventType.replace("corvanta.", ""),
      e.actorId === U.admin ? "ada" : "milo",
    ]);
    assert.deepEqual(events, [
      ["file.deleted", "ada"],
      ["meeting.cleared", "ada"],
      ["meeting.ended", "ada"],
      ["project.deleted", "ada"],
      ["project.updated", "ada"],
      ["channel.updated", "ada"],
      ["meeting.started", "milo"],
      ["meeting.created", "milo"],
      ["project.created", "milo"],
      ["channel.created", "milo"],
    ]);
  });
});

import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { publishRealtime } from "../src/realtime/hub.ts";
import { terminateEmployee } from "../src/hrms/employees.ts";
import { hrData } from "../src/hrms/store.ts";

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

test("the home and recruiting pages read the HR records as before", async () => {
  const cases: Array<[string, string, (json: any) => unknown, unknown]> = [
    ["milo@corvanta.test", "/hrms/employees/me", (j) => [j.id, j.firstName, j.lastName], ["e-member", "Milo", "Fischer"]],
    [
      "milo@corvanta.test",
      "/hrms/employees/birthdays?days=7",
      (j) => j.map((b: any) => [b.name, b.department, b.daysUntil, "salary" in b]),
      [
        ["Hana Sato", "People", 0, false],
        ["Ada Lindqvist", "Operations", 3, false],
      ],
    ],
    [
      "milo@corvanta.test",
      "/hrms/leave/balances",
      (j) => j.map((b: any) => [b.leaveType, b.remaining]),
      [
        ["Annual", 14],
        ["Sick", 9],
      ],
    ],
    ["eli@corvanta.test", "/hrms/leave/requests?mine=true&status=pending", (j) => j.map((l: any) => l.id), ["lr2"]],
    ["ada@corvanta.test", "/hrms/attendance/corrections?status=pending", (j) => j.map((x: any) => x.employeeName), ["Milo Fischer", "Arjun Patel"]],
    ["ada@corvanta.test", "/hrms/onboarding", (j) => j.map((x: any) => x.status), ["pending", "completed", "in_progress", "cancelled", "pending"]],
    ["ada@corvanta.test", "/hrms/offboarding", (j) => j.map((x: any) => x.status), ["in_progress", "completed", "cancelled", "cancelled"]],
    [
      "ada@corvanta.test",
      "/hrms/overview",
      (j) => Object.keys(j).sort(),
      ["byDepartment", "pendingCorrections", "pendingLeaveRequests", "presentToday", "totalEmployees"],
    ],
    // The recruiting job form: departments and office locations with their active flags.
    [
      "rhea@corvanta.test",
      "/hrms/departments",
      (j) => j.filter((x: any) => ["dep-eng", "dep-old"].includes(x.id)).map((x: any) => [x.name, x.active]),
      [
        ["Engineering", true],
        ["Legacy Ops", false],
      ],
    ],
    [
      "rhea@corvanta.test",
      "/hrms/locations",
      (j) => j.map((x: any) => [x.name, x.city, x.state, x.country, x.active]),
      [
        ["Berlin HQ", "Berlin", null, "Germany", true],
        ["Pune Office", "Pune", "Maharashtra", "India", true],
        ["pune office", "pune", "maharashtra", "india", true],
        ["Old Office", "Bonn", null, "Germany", false],
      ],
    ],
  ];
  for (const [email, path, pick, want] of cases) {
    const r = await (await as(email))("GET", path);
    assert.equal(r.status, 200, `${email} ${path}: ${r.text}`);
    assert.deepEqual(pick(r.json), want, `${email} ${path}`);
  }
});

// The Member role (Milo's) granted exactly these permissions and scopes.
const grantMember = (permissions: string[], dataScopes: unknown[] = []) =>
  call("POST", "/__control/home/role", { body: { name: "Member", permissions, dataScopes } });

test("each route wants its own permission: every other HR permission leaves it refused", async () => {
  const cases: Array<[string, string, string, unknown?]> = [
    ["hrms.employee.view", "GET", "/hrms/employees"],
    ["hrms.employee.view", "GET", "/hrms/employees/e-sam"],
    ["hrms.employee.view", "GET", "/hrms/employees/e-sam/profile"],
    ["hrms.employee.create", "POST", "/hrms/employees", { firstName: "Ann", lastName: "Lee" }],
    ["hrms.employee.edit", "PATCH", "/hrms/employees/e-sam", { phone: "+49 30 1" }],
    ["hrms.department.view", "GET", "/hrms/departments"],
    ["hrms.department.create", "POST", "/hrms/departments", { name: "Finance" }],
    ["hrms.department.edit", "PATCH", "/hrms/departments/dep-design", { description: "Brand" }],
    ["hrms.department.delete", "DELETE", "/hrms/departments/dep-old"],
    ["hrms.designation.view", "GET", "/hrms/designations"],
    ["hrms.designation.create", "POST", "/hrms/designations", { title: "Architect" }],
    ["hrms.designation.edit", "PATCH", "/hrms/designations/des-eng", { level: "L3" }],
    ["hrms.designation.delete", "DELETE", "/hrms/designations/des-operator"],
    ["hrms.structure.view", "GET", "/hrms/job-grades"],
    ["hrms.structure.view", "GET", "/hrms/business-units"],
    ["hrms.attendance.view", "GET", "/hrms/attendance?employeeId=e-sam"],
    ["hrms.attendance.view", "GET", "/hrms/attendance/corrections"],
    ["hrms.leave.view", "GET", "/hrms/leave/requests?status=pending"],
    ["hrms.onboarding.view", "GET", "/hrms/onboarding"],
    ["hrms.offboarding.view", "GET", "/hrms/offboarding"],
  ];
  const every = [...new Set(cases.map(([p]) => p))];
  const milo = await as("milo@corvanta.test");
  for (const [permission, method, path, body] of cases) {
    d.ctx.reset({ keepSessions: true });
    await grantMember(every.filter((p) => p !== permission));
    const refused = await milo(method, path, body);
    assert.equal(refused.status, 403, `${method} ${path} without ${permission}`);
    assert.deepEqual(refused.json, { statusCode: 403, message: "Insufficient permissions", code: "FORBIDDEN" });
    await grantMember([permission]);
    const let_ = await milo(method, path, body);
    assert.ok(let_.status < 300, `${method} ${path} with ${permission}: ${let_.status} ${let_.text}`);
  }
  // The overview opens to any HR permission, and to nobody without one.
  await grantMember(["dashboard.view"]);
  assert.equal((await milo("GET", "/hrms/overview")).status, 403);
  await grantMember(["*.view", "hrmsx.view"]);
  assert.equal((await milo("GET", "/hrms/overview")).status, 403);
  for (const any of [["hrms.leave.apply"], ["hrms.*"], ["*"]]) {
    await grantMember(any);
    assert.equal((await milo("GET", "/hrms/overview")).status, 200, any[0]);
  }
});

test("salaries reach only holders of the payroll right, in the list, one record and the own record", async () => {
  const greta = await as("greta@corvanta.test"); // HR assistant: every record, no payroll
  const hana = await as("hana@corvanta.test"); // HR manager: hrms.*
  const reads: Array<[string, (json: any) => any[]]> = [
    ["/hrms/employees", (j) => j],
    ["/hrms/employees?search=ortiz", (j) => j],
    ["/hrms/employees/e-sam", (j) => [j]],
    ["/hrms/employees/me", (j) => [j]],
  ];
  for (const [path, records] of reads) {
    const hidden = records((await greta("GET", path)).json);
    assert.ok(hidden.length > 0 && hidden.every((e) => !("salary" in e)), `assistant ${path}`);
    assert.ok(
      records((await hana("GET", path)).json).some((e) => e.salary?.base > 0),
      `manager ${path}`,
    );
  }
  const sam = (await hana("GET", "/hrms/employees/e-sam")).json;
  assert.deepEqual(sam.salary, {
    base: 180000,
    hra: 72000,
    specialAllowance: 18000,
    professionalTax: 200,
    pfEnabled: true,
    esiEnabled: false,
    currency: "INR",
  });
  // Nor may the assistant write one; the rest of that body is not applied either.
  const write = await greta("PATCH", "/hrms/employees/e-sam", { phone: "+1 555", salary: { base: 1 } });
  assert.equal(write.status, 403);
  const after = (await hana("GET", "/hrms/employees/e-sam")).json;
  assert.deepEqual([after.salary, after.phone], [sam.salary, sam.phone]);
  // A salary kept without currency comes back without one.
  assert.deepEqual((await hana("GET", "/hrms/employees/e-lea")).json.salary, { base: 90000, pfEnabled: true, esiEnabled: true });
});

test("the hrms data scope narrows the records: organisation, department, team, own", async () => {
  const hana = await as("hana@corvanta.test");
  const all = (await hana("GET", "/hrms/employees")).json as any[];
  const ids = (list: any[]) => list.map((e) => e.id).sort();
  const byDept = (dep: string) => ids(all.filter((e) => e.departmentId === dep));
  const lenaTeam = ["e-lena", ...all.filter((e) => e.manager?.id === "e-lena").map((e) => e.id)].sort();
  assert.ok(lenaTeam.length > 4);
  const milo = await as("milo@corvanta.test");
  const cases: Array<[string, unknown[], string[]]> = [
    ["organisation", [{ module: "hrms", scope: "organisation" }], ids(all)],
    ["a named department", [{ module: "hrms", scope: "department", scopeValue: "dep-design" }], byDept("dep-design")],
    ["the caller's department", [{ module: "hrms", scope: "department" }], byDept("dep-eng")],
    ["own", [{ module: "hrms", scope: "own" }], ["e-member"]],
    ["own, other modules ignored", [{ module: "collaboration", scope: "own" }], ids(all)],
    [
      "own beside department",
      [
        { module: "hrms", scope: "own" },
        { module: "*", scope: "department", scopeValue: "dep-ops" },
      ],
      [...byDept("dep-ops"), "e-member"].sort(),
    ],
  ];
  for (const [name, scopes, want] of cases) {
    await grantMember(["hrms.employee.view"], scopes);
    assert.deepEqual(ids((await milo("GET", "/hrms/employees")).json), want, name);
  }
  // The seeded line manager reaches his reports (and their reports), nobody else.
  const lena = await as("lena@corvanta.test");
  assert.deepEqual(ids((await lena("GET", "/hrms/employees")).json), lenaTeam);
  assert.equal((await lena("GET", "/hrms/employees/e-sam")).status, 200);
  assert.equal((await lena("GET", "/hrms/employees/e-hr")).status, 403);
  const overview = (await lena("GET", "/hrms/overview")).json;
  assert.equal(overview.totalEmployees, lenaTeam.length);
  assert.deepEqual(overview.byDepartment, [{ name: "Engineering", count: lenaTeam.length }]);
  // An editor scoped to a department neither edits outside it nor moves a record out of it.
  await grantMember(["hrms.employee.edit"], [{ module: "hrms", scope: "department", scopeValue: "dep-eng" }]);
  assert.equal((await milo("PATCH", "/hrms/employees/e-nina", { phone: "1" })).status, 403);
  assert.equal((await milo("PATCH", "/hrms/employees/e-sam", { departmentId: "dep-design", designationId: null })).status, 403);
  assert.equal((await hana("GET", "/hrms/employees/e-sam")).json.departmentId, "dep-eng");
  assert.equal((await milo("PATCH", "/hrms/employees/e-sam", { phone: "2" })).status, 200);
});

test("creating links a member of this organisation who has no record yet, and nobody else", async () => {
  const hana = await as("hana@corvanta.test");
  const U = d.seed.ids.users;
  const membership = (org: string, user: string) => [...d.ctx.store.memberships.values()].find((m) => m.organisationId === org && m.userId === user)!.id;
  const main = d.seed.ids.orgMain;
  const body = (link: Record<string, unknown>) => ({ firstName: "Mira", lastName: "Okafor", suppressLifecycleAutomation: true, ...link });
  const cases: Array<[string, Record<string, unknown>, number]> = [
    ["a membership of another organisation", { membershipId: membership(d.seed.ids.orgSecond, U.admin) }, 409],
    ["a user outside the organisation", { userId: U.outsider }, 409],
    ["a member already linked", { userId: U.member }, 409],
    ["a membership of someone else than the user", { userId: U.mfa, membershipId: membership(main, U.enroll) }, 409],
    ["an unknown membership", { membershipId: "nope" }, 409],
    ["a draft member", { userId: U.mfa, membershipId: membership(main, U.mfa) }, 201],
    ["the same member again", { membershipId: membership(main, U.mfa) }, 409],
  ];
  for (const [name, link, status] of cases) {
    const r = await hana("POST", "/hrms/employees", body(link));
    assert.equal(r.status, status, `${name}: ${r.text}`);
    if (status === 201) assert.deepEqual([r.json.userId, r.json.membershipId, r.json.status], [U.mfa, membership(main, U.mfa), "active"]);
    else assert.equal(r.json.code, "CONFLICT", name);
  }
  assert.equal(((await hana("GET", "/hrms/employees?search=okafor")).json as unknown[]).length, 1);
  const invalid = await hana("POST", "/hrms/employees", { firstName: " ", lastName: "X", joiningDate: "soon" });
  assert.deepEqual([invalid.status, invalid.json.message], [400, ["firstName should not be empty"]]);
});

test("a new hire starts onboarding unless created as existing staff, and every change, a termination too, tells the organisation", async () => {
  const seen: Array<[string, string, unknown]> = [];
  publishRealtime(d.ctx, { emit: (event, payload: any, room) => seen.push([event, String(room), payload.tag]) });
  const hana = await as("hana@corvanta.test");
  const room = `organisation:${d.seed.ids.orgMain}`;
  const onboardingOf = async (id: string) => ((await hana("GET", "/hrms/onboarding")).json as any[]).filter((o) => o.employeeId === id).map((o) => o.status);
  const hire = (await hana("POST", "/hrms/employees", { firstName: "Ann", lastName: "Lee", departmentId: "dep-eng" })).json;
  assert.deepEqual(await onboardingOf(hire.id), ["pending"]);
  const staff = (await hana("POST", "/hrms/employees", { firstName: "Bo", lastName: "Lin", suppressLifecycleAutomation: true })).json;
  assert.deepEqual(await onboardingOf(staff.id), []);
  await hana("PATCH", `/hrms/employees/${staff.id}`, { status: "inactive" });
  await hana("POST", "/hrms/departments", { name: "Finance" });
  await hana("PATCH", "/hrms/designations/des-eng", { level: "L2a" });
  // Offboarding ends an employment through the same events.
  terminateEmployee(d.ctx, d.seed.ids.orgMain, "e-jonas", null);
  assert.equal((await hana("GET", "/hrms/employees/e-jonas")).json.status, "terminated");
  assert.deepEqual(seen, [
    ["sync", room, "hrms.onboarding.created"],
    ["sync", room, "hrms.employee.created"],
    ["sync", room, "hrms.employee.created"],
    ["sync", room, "hrms.employee.deactivated"],
    ["sync", room, "hrms.department.created"],
    ["sync", room, "hrms.designation.updated"],
    ["sync", room, "hrms.employee.terminated"],
  ]);
});

test("an update changes only the keys it names; null clears; the status follows the exit cases", async () => {
  const hana = await as("hana@corvanta.test");
  const get = async (id: string) => (await hana("GET", `/hrms/employees/${id}`)).json;
  const before = await get("e-sam");
  const strip = ({ updatedAt: _u, ...rest }: any) => rest;
  const edits: Array<[string, Record<string, unknown>, Record<string, unknown>]> = [
    ["nothing named", {}, {}],
    ["one key", { phone: "+49 30 123" }, { phone: "+49 30 123" }],
    ["null clears", { phone: null, managerEmployeeId: null }, { phone: null, managerEmployeeId: null, manager: null }],
    ["a date is cut to the day", { joiningDate: "2024-02-29T10:00:00.000Z" }, { joiningDate: "2024-02-29" }],
    ["a salary replaces the old one whole", { salary: { base: 200000, currency: "usd" } }, { salary: { base: 200000, currency: "USD" } }],
    ["a null salary removes it", { salary: null }, { salary: null }],
  ];
  let want = strip(before);
  for (const [name, body, changed] of edits) {
    const r = await hana("PATCH", "/hrms/employees/e-sam", body);
    assert.equal(r.status, 200, `${name}: ${r.text}`);
    want = { ...want, ...changed };
    assert.deepEqual(strip(r.json), want, name);
  }
  const refused: Array<[string, string, Record<string, unknown>, number]> = [
    ["a blank name", "e-sam", { lastName: "  " }, 400],
    ["a designation of another department", "e-sam", { designationId: "des-designer" }, 400],
    ["an unknown department", "e-sam", { departmentId: "dep-none" }, 400],
    ["the own manager", "e-sam", { managerEmployeeId: "e-sam" }, 400],
    ["a negative allowance", "e-sam", { salary: { base: 1, hra: -5 } }, 400],
    ["terminating outside offboarding", "e-sam", { status: "terminated" }, 400],
    ["an open exit case", "e-nina", { status: "inactive" }, 409],
    ["a terminated record with its case", "e-owen", { status: "active" }, 409],
    ["an unknown record", "e-none", { phone: "1" }, 404],
  ];
  for (const [name, id, body, status] of refused) {
    const old = id === "e-none" ? null : await get(id);
    assert.equal((await hana("PATCH", `/hrms/employees/${id}`, body)).status, status, name);
    if (old) assert.deepEqual(await get(id), old, `${name} leaves the record`);
  }
  // Without an open case the status moves both ways.
  assert.equal((await hana("PATCH", "/hrms/employees/e-jonas", { status: "inactive" })).json.status, "inactive");
  assert.equal((await hana("PATCH", "/hrms/employees/e-ravi", { status: "active" })).json.status, "active");
});

test("departments and designations count their employees and refuse deletion while assigned", async () => {
  const hana = await as("hana@corvanta.test");
  const all = (await hana("GET", "/hrms/employees")).json as any[];
  const holding = (key: string, id: string) => all.filter((e) => e[key] === id && e.status !== "terminated").length;
  const deps = (await hana("GET", "/hrms/departments")).json as any[];
  for (const x of deps) assert.equal(x.memberCount, holding("departmentId", x.id), x.name);
  const des = (await hana("GET", "/hrms/designations")).json as any[];
  for (const x of des) assert.equal(x.memberCount, holding("designationId", x.id), x.title);
  assert.deepEqual(
    des.filter((x) => ["des-eng", "des-advisor"].includes(x.id)).map((x) => [x.title, x.departmentName]),
    [
      ["Software Engineer", "Engineering"],
      ["Advisor", null],
    ],
  );
  const eng = deps.find((x) => x.id === "dep-eng");
  const refused = await hana("DELETE", "/hrms/departments/dep-eng");
  assert.deepEqual(
    [refused.status, refused.json.message],
    [409, `"Engineering" is assigned to ${eng.memberCount} employee(s). Reassign them before deleting it.`],
  );
  assert.equal((await hana("DELETE", "/hrms/designations/des-advisor")).status, 409);
  await hana("PATCH", "/hrms/employees/e-external", { designationId: null });
  assert.equal((await hana("DELETE", "/hrms/designations/des-advisor")).status, 204);
  // A department held only by a terminated record goes, and the record loses it.
  const finance = (await hana("POST", "/hrms/departments", { name: "Finance", description: "Books" })).json;
  assert.deepEqual([finance.memberCount, finance.isActive, finance.description], [0, true, "Books"]);
  assert.equal((await hana("POST", "/hrms/departments", { name: " finance " })).status, 409);
  assert.equal((await hana("PATCH", "/hrms/departments/" + finance.id, { description: null })).json.description, null);
  await hana("PATCH", "/hrms/employees/e-owen", { departmentId: finance.id, designationId: null });
  assert.equal((await hana("DELETE", "/hrms/departments/" + finance.id)).status, 204);
  assert.equal((await hana("GET", "/hrms/employees/e-owen")).json.department, null);
  assert.equal((await hana("DELETE", "/hrms/departments/" + finance.id)).status, 404);
});

test("an invitation makes the login with a temporary password to change, and refuses what it may not do", async () => {
  const hana = await as("hana@corvanta.test");
  const ada = await as("ada@corvanta.test");
  const roleId = (name: string) => [...d.ctx.store.roles.values()].find((r) => r.organisationId === d.seed.ids.orgMain && r.name === name)!.id;
  const refused: Array<[string, string, Record<string, unknown>, number]> = [
    ["a terminated record", "e-owen", {}, 409],
    ["a record whose exit is open", "e-nina", {}, 409],
    ["an inactive record", "e-ravi", {}, 409],
    ["a login that is another employee's", "e-arjun", { email: "milo@corvanta.test" }, 409],
    ["a malformed address", "e-arjun", { email: "arjun" }, 400],
    ["a role of another organisation", "e-arjun", { roleId: [...d.ctx.store.roles.values()].find((r) => r.organisationId === d.seed.ids.orgSecond)!.id }, 400],
    ["the owner's role from a non-super-administrator", "e-arjun", { roleId: roleId("Owner") }, 403],
    ["an unknown record", "e-none", {}, 404],
  ];
  for (const [name, id, body, status] of refused) assert.equal((await hana("POST", `/hrms/employees/${id}/invite`, body)).status, status, name);
  assert.equal((await (await as("greta@corvanta.test"))("POST", "/hrms/employees/e-arjun/invite", { roleId: roleId("Owner") })).status, 403);
  assert.deepEqual((await call("GET", "/__control/outbox")).json, []);

  // The work address by default, the default role, a copy to the personal address.
  await hana("PATCH", "/hrms/employees/e-arjun", { personalEmail: "arjun@home.test" });
  const tags: unknown[] = [];
  publishRealtime(d.ctx, { emit: (_event, payload: any) => tags.push(payload.tag) });
  const sent = await hana("POST", "/hrms/employees/e-arjun/invite", {});
  assert.equal(sent.status, 200, sent.text);
  assert.deepEqual(tags, ["organisation.member_added", "hrms.employee.invited"]);
  const mails = (await call("GET", "/__control/outbox?kind=employee-invitation")).json as any[];
  assert.deepEqual(
    mails.map((m) => m.to),
    ["arjun.patel@corvanta.test", "arjun@home.test"],
  );
  const password = mails[0].temporaryPassword as string;
  assert.ok(password.length >= 12 && mails[0].text.includes(password));
  const login = await call("POST", "/auth/login", { body: { email: "arjun.patel@corvanta.test", password } });
  assert.equal(login.status, 200);
  assert.equal(login.json.user.mustChangePassword, true);
  const members = (await ada("GET", `/organisations/${d.seed.ids.orgMain}/members`)).json as any[];
  assert.equal(members.find((m) => m.userId === sent.json.userId).role.name, "Member");
  assert.deepEqual(
    await (async () => {
      const e = (await hana("GET", "/hrms/employees/e-arjun")).json;
      return [e.userId, e.membershipId];
    })(),
    [sent.json.userId, sent.json.membershipId],
  );

  // Sent again before the first sign-in's change: a new password replaces the old one.
  await call("DELETE", "/__control/outbox");
  await hana("POST", "/hrms/employees/e-arjun/invite", { email: "arjun.patel@corvanta.test" });
  const again = (await call("GET", "/__control/outbox?to=arjun.patel@corvanta.test")).json[0].temporaryPassword;
  assert.notEqual(again, password);
  assert.equal((await call("POST", "/auth/login", { body: { email: "arjun.patel@corvanta.test", password } })).status, 401);
  assert.equal((await call("POST", "/auth/login", { body: { email: "arjun.patel@corvanta.test", password: again } })).status, 200);

  // A draft member's own login keeps its password; the named role is not forced on an existing member.
  await call("DELETE", "/__control/outbox");
  const linked = await hana("POST", "/hrms/employees/e-sofia/invite", { email: "mira@corvanta.test", roleId: roleId("Line Manager") });
  assert.equal(linked.json.userId, d.seed.ids.users.mfa);
  assert.equal((await call("GET", "/__control/outbox")).json[0].temporaryPassword, null);
  assert.equal((await call("POST", "/auth/login", { body: { email: "mira@corvanta.test", password: d.seed.password } })).status, 200);
  // A new login under a named role.
  const kenji = await hana("POST", "/hrms/employees/e-kenji/invite", { roleId: roleId("Line Manager") });
  const roleOf = (userId: string) => [...d.ctx.store.memberships.values()].find((m) => m.userId === userId && m.organisationId === d.seed.ids.orgMain)!.roleId;
  assert.equal(roleOf(kenji.json.userId), roleId("Line Manager"));
});

test("the large directory control adds employees without a login and members without a record", async () => {
  const hana = await as("hana@corvanta.test");
  const before = (await hana("GET", "/hrms/employees")).json.length;
  assert.deepEqual((await call("POST", "/__control/hrms/generate", { body: { employees: 5000, drafts: 500 } })).json, { employees: 5000, drafts: 500 });
  const list = (await hana("GET", "/hrms/employees")).json as any[];
  assert.equal(list.length, before + 5000);
  assert.ok(list.slice(before).every((e) => e.userId === null && e.department?.name && e.designation?.title));
  const members = (await hana("GET", `/organisations/${d.seed.ids.orgMain}/members`)).json as any[];
  const linked = new Set(list.map((e) => e.userId));
  assert.equal(members.filter((m) => m.user?.email.endsWith("@bulk.corvanta.test") && !linked.has(m.userId)).length, 500);
  assert.equal((await hana("GET", "/hrms/employees?search=staff4999")).json.length, 1);
});

test("the seed holds every state of the grid's card menu: logins, statuses and exit cases", async () => {
  const hana = await as("hana@corvanta.test");
  const list: any[] = (await hana("GET", "/hrms/employees")).json;
  const byId = new Map(list.map((e) => [e.id, e]));
  const ids = list.map((e) => e.userId).filter(Boolean);
  const users: any[] = (await hana("GET", `/auth/users?${ids.map((u) => `ids=${u}`).join("&")}`)).json;
  const user = (id: string | null) => (id ? users.find((u) => u.id === id) : undefined);
  const state = (id: string) => {
    const e = byId.get(id);
    const u = user(e.userId);
    return [
      e.status,
      e.offboardingCases.map((c: any) => c.status).join(","),
      !e.userId ? "no login" : !u ? "login gone" : u.mustChangePassword ? "must change" : "login",
    ];
  };
  const cases: Array<[string, string, unknown[]]> = [
    ["a login that must change its password", "e-tara", ["active", "", "must change"]],
    ["no login", "e-arjun", ["active", "", "no login"]],
    ["a login that was removed", "e-victor", ["active", "", "login gone"]],
    ["inactive", "e-ravi", ["inactive", "", "no login"]],
    ["terminated, its case cancelled", "e-petra", ["terminated", "cancelled", "no login"]],
    ["an open exit case", "e-nina", ["active", "in_progress", "no login"]],
    ["an active login", "e-member", ["active", "", "login"]],
  ];
  for (const [name, id, want] of cases) assert.deepEqual(state(id), want, name);
});

test("status changes: active and inactive both ways without an open case, refused with one; terminated only through offboarding", async () => {
  const hana = await as("hana@corvanta.test");
  const status = async (id: string) => (await hana("GET", `/hrms/employees/${id}`)).json.status;
  // An inactive record whose exit opened meanwhile.
  hrData(d.ctx).offboarding.push({
    id: "off-ravi",
    organisationId: d.seed.ids.orgMain,
    employeeId: "e-ravi",
    status: "initiated",
    createdAt: new Date().toISOString(),
  });
  const steps: Array<[string, string, string, number, string]> = [
    ["deactivating with an open case", "e-nina", "inactive", 409, "active"],
    ["activating with an open case", "e-ravi", "active", 409, "inactive"],
    ["terminating by hand", "e-member", "terminated", 400, "active"],
    ["an unknown status", "e-member", "retired", 400, "active"],
    ["reactivating after a completed exit", "e-owen", "active", 409, "terminated"],
    ["reactivating after a cancelled exit", "e-petra", "active", 200, "active"],
    ["deactivating", "e-member", "inactive", 200, "inactive"],
    ["activating", "e-member", "active", 200, "active"],
  ];
  for (const [name, id, to, code, after] of steps) {
    const r = await hana("PATCH", `/hrms/employees/${id}`, { status: to });
    assert.equal(r.status, code, `${name}: ${r.text}`);
    if (code === 409)
      assert.deepEqual([r.json.code, r.json.message], ["OFFBOARDING_OPEN", "Cancel the employee's offboarding before changing the status"], name);
    assert.equal(await status(id), after, name);
  }
});

test("a profile reaches its employee and those who may view the record; skills and contacts are the record's own", async () => {
  const read = async (email: string, id: string) => (await as(email))("GET", `/hrms/employees/${id}/profile`);
  const milo = await read("hana@corvanta.test", "e-member");
  assert.equal(milo.status, 200);
  assert.deepEqual(Object.keys(milo.json).sort(), [
    "addresses",
    "bankAccounts",
    "educations",
    "emergencyContacts",
    "familyMembers",
    "skills",
    "statutoryProfile",
    "workExperiences",
  ]);
  assert.deepEqual(
    milo.json.emergencyContacts.map((c: any) => [c.name, c.isPrimary]),
    [
      ["Clara Fischer", false],
      ["Jonas Fischer", true],
    ],
  );
  assert.deepEqual(
    milo.json.skills.map((s: any) => [s.skill.name, s.yearsExperience]),
    [
      ["TypeScript", 6],
      ["React", 8],
      ["SQL", 3],
    ],
  );
  const reach: Array<[string, string, string, number]> = [
    ["his own, without the view right", "sam@corvanta.test", "e-sam", 200],
    ["another's, without the view right", "sam@corvanta.test", "e-member", 403],
    ["a report, in a manager's team", "lena@corvanta.test", "e-member", 200],
    ["outside a manager's team", "lena@corvanta.test", "e-hr", 403],
    ["an unknown record", "hana@corvanta.test", "e-none", 404],
  ];
  for (const [name, email, id, code] of reach) assert.equal((await read(email, id)).status, code, name);
});

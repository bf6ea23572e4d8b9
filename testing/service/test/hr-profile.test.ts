import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { profileData } from "../src/hrms/profile.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());

const U = IDS.users;
const as = (userId: string) => {
  const token = d.ctx.auth.issue(userId).accessToken;
  return (method: string, path: string, body?: unknown) => call(method, path, { token, org: IDS.orgMain, body });
};
const MILO = "/hrms/employees/e-member";
const stored = () => profileData(d.ctx).statutory.get("e-member")!;

describe("profile: who sees account numbers and statutory identifiers", () => {
  it("shows them clear to payroll managers, masked to the employee and HR editors, and leaves them out for the rest", async () => {
    const cases: Array<[string, string, "clear" | "masked" | "hidden"]> = [
      ["ada (super administrator)", U.admin, "clear"],
      ["hana (HR manager, payroll.manage)", U.hr, "clear"],
      ["milo (himself)", U.member, "masked"],
      ["greta (employee.edit, no payroll)", U.hrAssistant, "masked"],
      ["lena (Milo's manager, view only)", U.lineManager, "hidden"],
    ];
    for (const [who, id, view] of cases) {
      const r = await as(id)("GET", `${MILO}/profile`);
      assert.equal(r.status, 200, who);
      if (view === "hidden") {
        assert.ok(!("bankAccounts" in r.json) && !("statutoryProfile" in r.json), who);
        continue;
      }
      const p = r.json;
      const [acct] = p.bankAccounts;
      const s = p.statutoryProfile;
      if (view === "clear") assert.deepEqual([acct.accountNumber, s.taxId, s.aadhaarNumber], ["50100123456789", "ABCPF1234K", "123456789012"], who);
      else assert.deepEqual([acct.accountNumber, s.taxId, s.aadhaarNumber, s.taxRegime], ["••••••••••6789", "••••••234K", "••••••••9012", "old"], who);
    }
  });

  it("a control switches one user's view", async () => {
    assert.equal((await call("POST", "/__control/hrms/profile-view", { body: { email: "hana@corvanta.test", view: "hidden" } })).status, 200);
    const p = (await as(U.hr)("GET", `${MILO}/profile`)).json;
    assert.ok(!("bankAccounts" in p) && !("statutoryProfile" in p));
    assert.equal((await as(U.hr)("PUT", `${MILO}/statutory`, { taxRegime: "new" })).status, 403, "no writes to what one cannot see");
    await call("POST", "/__control/hrms/profile-view", { body: { email: "hana@corvanta.test", view: null } });
    assert.equal((await as(U.hr)("GET", `${MILO}/profile`)).json.bankAccounts[0].accountNumber, "50100123456789");
  });

  it("a viewer without any record statutory profile reads null, not an absent key", async () => {
    const p = (await as(U.staff)("GET", "/hrms/employees/e-sam/profile")).json;
    assert.deepEqual([p.statutoryProfile, p.bankAccounts, p.addresses], [null, [], []]);
  });
});

describe("profile: the statutory PUT", () => {
  it("keeps absent keys, clears null ones and refuses masked values, so a stored identifier survives every save", async () => {
    const greta = as(U.hrAssistant);
    const masked = (await greta("GET", `${MILO}/profile`)).json.statutoryProfile;
    const cases: Array<[string, Record<string, unknown>, number, Partial<Record<string, unknown>>]> = [
      ["masked values sent back", { ...masked, taxRegime: "new" }, 400, { taxId: "ABCPF1234K", taxRegime: "old" }],
      ["only the regime", { taxRegime: "new" }, 200, { taxId: "ABCPF1234K", aadhaarNumber: "123456789012", taxRegime: "new" }],
      ["the ESI number cleared", { esiNumber: null, ptState: null }, 200, { ptState: null, passportNumber: "Z1234567" }],
      ["a retyped PAN", { taxId: " ABCPF9999Z " }, 200, { taxId: "ABCPF9999Z", aadhaarNumber: "123456789012" }],
      ["the country blanked", { countryCode: null }, 400, { countryCode: "IN" }],
    ];
    for (const [what, body, status, expect] of cases) {
      const r = await greta("PUT", `${MILO}/statutory`, body);
      assert.equal(r.status, status, what);
      for (const [k, v] of Object.entries(expect)) assert.equal((stored() as any)[k], v, `${what}: ${k}`);
    }
    const refused = await greta("PUT", `${MILO}/statutory`, { aadhaarNumber: "••••••••9012" });
    assert.deepEqual(refused.json.message, ["aadhaarNumber must not contain masked characters"]);
  });

  it("creates a profile with the country defaulting to IN", async () => {
    const r = await as(U.staff)("PUT", "/hrms/employees/e-sam/statutory", { taxId: "QWERT1234Y" });
    assert.equal(r.status, 200);
    assert.deepEqual([r.json.countryCode, r.json.taxId], ["IN", "••••••234Y"]);
  });
});

describe("profile: sub-records", () => {
  it("adds, changes and deletes each kind with its body rules, keeping one primary", async () => {
    const sam = as(U.staff);
    const base = "/hrms/employees/e-sam";
    const cases: Array<[string, Record<string, unknown>, number, string?]> = [
      ["addresses", { line1: " 1 Main St ", city: "Pune" }, 201],
      ["addresses", { city: "Pune" }, 400, "line1 should not be empty"],
      ["addresses", { line1: "x", type: "castle" }, 400],
      ["emergency-contacts", { name: "Ana", phone: "+1 555" }, 201],
      ["emergency-contacts", { name: "Ana" }, 400, "phone should not be empty"],
      ["family-members", { name: "Ana", dateOfBirth: "2001-02-03" }, 201],
      ["educations", { fieldOfStudy: "Art" }, 400, "schoolName or degree should not be empty"],
      ["educations", { degree: "B.A.", completionYear: 2020 }, 201],
      ["work-experiences", { occupation: "Dev", durationYears: 2.5 }, 201],
      ["work-experiences", { occupation: "Dev", durationYears: 2.3 }, 400],
      ["bank-accounts", { bankName: "Axis" }, 400, "accountNumber should not be empty"],
      ["bank-accounts", { bankName: "Axis", accountNumber: "••••1234" }, 400],
      ["bank-accounts", { bankName: "Axis", accountNumber: "999988887777", isPrimary: true }, 201],
    ];
    for (const [kind, body, status, message] of cases) {
      const r = await sam("POST", `${base}/${kind}`, body);
      assert.equal(r.status, status, `${kind} ${JSON.stringify(body)}`);
      if (message) assert.ok(JSON.stringify(r.json.message).includes(message), `${kind}: ${JSON.stringify(r.json.message)}`);
    }
    const p = (await sam("GET", `${base}/profile`)).json;
    assert.deepEqual(
      [p.addresses[0].line1, p.addresses[0].type, p.addresses[0].line2, p.bankAccounts[0].accountNumber],
      ["1 Main St", "home", null, "••••••••7777"],
    );
    // A second primary address takes the mark from the first.
    const one = p.addresses[0].id;
    await sam("PATCH", `${base}/addresses/${one}`, { isPrimary: true });
    await sam("POST", `${base}/addresses`, { line1: "2 Side St", isPrimary: true });
    const after2 = (await sam("GET", `${base}/profile`)).json.addresses;
    assert.deepEqual(
      after2.map((a: any) => [a.line1, a.isPrimary]),
      [
        ["1 Main St", false],
        ["2 Side St", true],
      ],
    );
    assert.equal((await sam("DELETE", `${base}/addresses/${one}`)).status, 200);
    assert.equal((await sam("GET", `${base}/profile`)).json.addresses.length, 1);
  });

  it("a bank edit without a number keeps the stored one; a masked number is refused", async () => {
    const greta = as(U.hrAssistant);
    assert.equal((await greta("PATCH", `${MILO}/bank-accounts/bank-milo`, { branch: "Baner" })).status, 200);
    assert.equal((await greta("PATCH", `${MILO}/bank-accounts/bank-milo`, { accountNumber: "••••••••••6789" })).status, 400);
    const row = profileData(d.ctx).bankAccounts.find((x) => x.id === "bank-milo")!;
    assert.deepEqual([row.accountNumber, row.branch], ["50100123456789", "Baner"]);
  });

  it("the editors are the employee, HR editors and payroll managers reaching the record", async () => {
    const cases: Array<[string, string, string, number]> = [
      ["milo on himself", U.member, "e-member", 201],
      ["milo on sam", U.member, "e-sam", 403],
      ["greta (employee.edit)", U.hrAssistant, "e-sam", 201],
      ["hana (hrms.*)", U.hr, "e-sam", 201],
      ["lena (view only)", U.lineManager, "e-sam", 403],
    ];
    for (const [who, id, emp, status] of cases)
      assert.equal((await as(id)("POST", `/hrms/employees/${emp}/family-members`, { name: "Kid" })).status, status, who);
  });

  it("a new skill name lands in the catalogue; a skill already held is refused; an edit changes only the levels", async () => {
    const sam = as(U.staff);
    const add = await sam("POST", "/hrms/employees/e-sam/skills", { skillName: " Rust ", proficiency: "advanced", yearsExperience: 1.5 });
    assert.equal(add.status, 201);
    assert.equal((await sam("POST", "/hrms/employees/e-sam/skills", { skillName: "rust" })).status, 409);
    const catalogue = (await as(U.hr)("GET", "/hrms/skills")).json.map((s: any) => s.name);
    assert.ok(catalogue.includes("Rust"), catalogue.join());
    const known = await sam("POST", "/hrms/employees/e-sam/skills", { skillName: "go" });
    assert.equal(known.json.skill.name, "Go", "a known name reuses the catalogue entry");
    assert.equal((await as(U.hr)("GET", "/hrms/skills")).json.filter((s: any) => s.name.toLowerCase() === "go").length, 1);
    const edit = await sam("PATCH", `/hrms/employees/e-sam/skills/${add.json.id}`, { proficiency: "expert", yearsExperience: null, skillName: "C" });
    assert.deepEqual([edit.json.skill.name, edit.json.proficiency, edit.json.yearsExperience], ["Rust", "expert", null]);
  });
});

describe("own record and account", () => {
  it("\"me\" reads the caller's own profile and documents, as his record's id would; without a record, 404", async () => {
    for (const [who, id, own] of [
      ["milo", U.member, "e-member"],
      ["sam", U.staff, "e-sam"],
    ]) {
      const read = as(id);
      for (const path of ["/hrms/employees/{id}/profile", "/hrms/documents?employeeId={id}"]) {
        const [mine, byId] = await Promise.all([read("GET", path.replace("{id}", "me")), read("GET", path.replace("{id}", own))]);
        assert.equal(mine.status, 200, `${who} ${path}`);
        assert.deepEqual(mine.json, byId.json, `${who} ${path}`);
      }
    }
    for (const path of ["/hrms/employees/me/profile", "/hrms/documents?employeeId=me"]) {
      const r = await as(U.guest)("GET", path);
      assert.deepEqual([r.status, r.json.message], [404, "No employee record"], path);
    }
  });

  it("PATCH /hrms/employees/me changes the personal fields only", async () => {
    const sam = as(U.staff);
    const r = await sam("PATCH", "/hrms/employees/me", { firstName: " Samuel ", phone: "", departmentId: "dep-ops", dateOfBirth: "1990-01-02" });
    assert.equal(r.status, 200);
    assert.deepEqual([r.json.firstName, r.json.phone, r.json.departmentId, r.json.dateOfBirth], ["Samuel", null, "dep-eng", "1990-01-02"]);
    assert.equal((await as(U.guest)("PATCH", "/hrms/employees/me", { firstName: "G" })).status, 404);
  });

  it("PATCH /auth/me sets the names and a photo the caller uploaded (images only)", async () => {
    const token = d.ctx.auth.issue(U.staff).accessToken;
    const upload = async (name: string, type: string, t = token) => {
      const form = new FormData();
      form.append("file", new Blob([Buffer.from("bytes")], { type }), name);
      form.append("resourceType", "avatar");
      form.append("resourceId", U.staff);
      const r = await fetch(`${d.url}/files/upload`, {
        method: "POST",
        headers: { authorization: `Bearer ${t}`, "x-organisation-id": IDS.orgMain },
        body: form,
      });
      return (await r.json()).id as string;
    };
    const me = as(U.staff);
    assert.deepEqual((await me("PATCH", "/auth/me", { firstName: " Sammy ", lastName: "O" })).json.firstName, "Sammy");
    assert.equal((await me("PATCH", "/auth/me", { firstName: " " })).status, 400);
    assert.equal((await me("PATCH", "/auth/me", { avatarFileId: await upload("a.txt", "text/plain") })).status, 400);
    const pic = await upload("me.png", "image/png");
    assert.equal((await me("PATCH", "/auth/me", { avatarFileId: pic })).json.avatarFileId, pic);
    assert.equal((await as(U.member)("PATCH", "/auth/me", { avatarFileId: pic })).status, 400, "another's file");
  });
});

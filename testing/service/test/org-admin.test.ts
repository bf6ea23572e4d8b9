import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { hashSecret, newId, now } from "../src/store.ts";
import { io, once } from "./realtime-client.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());

const U = IDS.users;
const ORG = IDS.orgMain;
const token = (userId: string) => d.ctx.auth.issue(userId).accessToken;
const as = (userId: string) => {
  const t = token(userId);
  return (method: string, path: string, body?: unknown) => call(method, path, { token: t, org: ORG, body });
};
const ada = (method: string, path: string, body?: unknown) => as(U.admin)(method, path, body);
const orgPath = (rest = "", org = ORG) => `/organisations/${org}${rest}`;
const roleId = (name: string, org = ORG) => [...d.ctx.store.roles.values()].find((r) => r.organisationId === org && r.name === name)!.id;
const membershipId = (userId: string, org = ORG) => [...d.ctx.store.memberships.values()].find((m) => m.organisationId === org && m.userId === userId)!.id;
const outbox = async (query = "") => (await call("GET", `/__control/outbox${query}`)).json as Array<Record<string, any>>;
const login = (email: string, password = d.seed.password) => call("POST", "/auth/login", { body: { email, password } });

/** A member of the main organisation whose role grants exactly `permissions`. */
function memberWith(name: string, permissions: string[]): string {
  const s = d.ctx.store;
  const role = { id: newId(), organisationId: ORG, name, description: "", roleCategory: "managerial", permissions, dataScopes: [], isSuperAdmin: false };
  s.roles.set(role.id, role);
  const user = {
    ...s.users.get(U.member)!,
    id: newId(),
    email: `${name.toLowerCase()}@corvanta.test`,
    firstName: name,
    passwordHash: hashSecret(d.seed.password),
  };
  s.users.set(user.id, user);
  const m = { id: newId(), organisationId: ORG, userId: user.id, roleId: role.id, createdAt: now() };
  s.memberships.set(m.id, m);
  return user.id;
}

describe("rights", () => {
  it("each administration route answers only the rights it names, before looking at the body", async () => {
    const sam = memberWith("Sam", ["admin.organization.settings"]);
    const uma = memberWith("Uma", ["admin.user.manage"]);
    const who = { ada: U.admin, sam, uma, milo: U.member, hana: U.hr };
    type Who = keyof typeof who;
    // Bodies and ids are invalid on purpose: a caller the rights let through gets the validation
    // answer (nothing changes), everyone else 403.
    const unknown = "00000000-0000-4000-8000-00000000dead";
    const cases: Array<[string, string, unknown, number, Who[]]> = [
      ["PATCH", orgPath("/profile"), { timezone: "Mars/Olympus" }, 400, ["ada", "sam"]],
      ["GET", orgPath("/email-provider"), undefined, 200, ["ada", "sam", "uma"]],
      ["PATCH", orgPath("/email-provider"), {}, 400, ["ada", "sam"]],
      ["POST", orgPath("/email-provider/test"), { to: "nobody" }, 400, ["ada", "sam"]],
      ["POST", orgPath("/workspaces"), { name: " " }, 400, ["ada", "sam", "milo"]],
      ["GET", orgPath("/invitations"), undefined, 200, ["ada", "sam", "uma"]],
      ["POST", orgPath(`/invitations/${unknown}/resend`), undefined, 404, ["ada", "uma"]],
      ["DELETE", orgPath(`/invitations/${unknown}`), undefined, 404, ["ada", "uma"]],
      ["POST", orgPath("/members/invite"), { email: "x", roleId: "" }, 400, ["ada", "uma"]],
      ["POST", orgPath("/invitations"), { email: "x", roleId: "" }, 400, ["ada", "uma"]],
      ["PATCH", orgPath(`/members/${unknown}/role`), { roleId: "" }, 404, ["ada", "uma"]],
      ["DELETE", orgPath(`/members/${unknown}`), undefined, 404, ["ada", "uma"]],
      ["POST", orgPath(`/members/${unknown}/mfa/reset`), undefined, 404, ["ada", "uma"]],
      ["POST", orgPath(`/members/${unknown}/email`), { newEmail: "a@b.test" }, 404, ["ada", "uma"]],
      ["POST", orgPath("/clients"), { name: "" }, 400, ["ada", "sam", "uma"]],
      ["PATCH", orgPath(`/clients/${unknown}`), { name: "X" }, 404, ["ada", "sam", "uma"]],
      ["DELETE", orgPath(`/clients/${unknown}`), undefined, 404, ["ada", "sam", "uma"]],
    ];
    for (const [method, path, body, allowed, holders] of cases) {
      for (const [name, id] of Object.entries(who) as Array<[Who, string]>) {
        const r = await as(id)(method, path, body);
        const label = `${name} ${method} ${path.replace(ORG, "{org}")}`;
        if (holders.includes(name)) assert.equal(r.status, allowed, label);
        else {
          assert.equal(r.status, 403, label);
          assert.equal(r.json.code, "FORBIDDEN", label);
          assert.match(r.json.message, /^Insufficient permissions: requires /, label);
        }
      }
    }
    // Reads every member needs stay open to all of them; someone outside gets the membership refusal.
    for (const rest of ["/members", "/roles", "/workspaces", "/clients"]) {
      assert.equal((await as(U.guest)("GET", orgPath(rest))).status, 200, rest);
      assert.equal((await as(U.outsider)("GET", orgPath(rest))).status, 403, rest);
    }
    assert.equal((await call("GET", orgPath("/invitations"))).status, 401);
  });

  it("a role's organisation-wide data scope passes its module's checks", async () => {
    const sam = memberWith("Scoped", []);
    const role = d.ctx.store.roles.get([...d.ctx.store.memberships.values()].find((m) => m.userId === sam)!.roleId)!;
    assert.equal((await as(sam)("GET", orgPath("/invitations"))).status, 403);
    role.dataScopes = [{ module: "admin", scope: "organisation" }];
    assert.equal((await as(sam)("GET", orgPath("/invitations"))).status, 200);
  });
});

describe("roles", () => {
  it("answers the selectors' shape: permissions, scopes and the default, system and two-factor marks", async () => {
    const roles = (await ada("GET", orgPath("/roles"))).json as Array<Record<string, any>>;
    const by = Object.fromEntries(roles.map((r) => [r.name, r]));
    assert.deepEqual(Object.keys(by).sort(), ["Employee", "External", "Guest", "HR Assistant", "HR Manager", "Line Manager", "Member", "Owner", "Recruiter"]);
    assert.deepEqual(
      [by.Owner.isSystem, by.Owner.isDefault, by.Member.isSystem, by.Member.isDefault, by.Member.mfaRequired],
      [true, false, false, true, false],
    );
    assert.deepEqual(by["HR Manager"].roleScopes, [{ module: "hrms", scope: "organisation" }]);
    assert.deepEqual(by.Member.rolePermissions, [
      { permissionId: "dashboard.view" },
      { permissionId: "collaboration.*" },
      { permissionId: "office.*" },
      { permissionId: "email.admin.view" },
    ]);
  });
});

describe("invitations with account creation", () => {
  it("makes an account with a temporary password, mails it, and the first sign-in accepts the invitation", async () => {
    const made = await ada("POST", orgPath("/members/invite"), {
      email: " Nina@Corvanta.test ",
      roleId: roleId("Member"),
      firstName: "Nina",
      lastName: "Berg",
    });
    assert.equal(made.status, 201);
    assert.equal(made.json.userCreated, true);
    assert.equal(made.json.member.role.name, "Member");
    const inv = made.json.invitation;
    assert.deepEqual([inv.email, inv.status, inv.roleId, inv.userId], ["Nina@Corvanta.test", "pending", roleId("Member"), made.json.member.userId]);
    assert.match(inv.acceptUrl, /^http:\/\/localhost:\d+\/invitations\/accept\?token=[\w-]{32}$/);

    const [mail, ...more] = await outbox("?to=nina@corvanta.test");
    assert.equal(more.length, 0);
    assert.equal(mail!.kind, "invitation");
    assert.equal(mail!.via, "smtp.example.com");
    assert.ok(mail!.text.includes(mail!.temporaryPassword), "the mail carries the password");
    const listed = (await ada("GET", orgPath("/members"))).json.map((m: any) => m.user?.email);
    assert.ok(listed.includes("Nina@Corvanta.test"));

    const signedIn = await login("nina@corvanta.test", mail!.temporaryPassword);
    assert.equal(signedIn.status, 200);
    assert.equal(signedIn.json.user.mustChangePassword, true);
    const after = (await ada("GET", orgPath("/invitations"))).json.find((i: any) => i.id === inv.id);
    assert.equal(after.status, "accepted");
    const ctx = await call("GET", orgPath("/me/context"), { token: signedIn.json.tokens.accessToken });
    assert.equal(ctx.json.roleName, "Member");

    const again = await ada("POST", orgPath("/members/invite"), { email: "nina@corvanta.test", roleId: roleId("Member") });
    assert.deepEqual([again.status, again.json.code], [409, "MEMBER_EXISTS"]);
  });

  it("adds an existing account as it is: no new password, none mailed", async () => {
    const made = await ada("POST", orgPath("/members/invite"), { email: "nora@corvanta.test", roleId: roleId("Guest") });
    assert.equal(made.json.userCreated, false);
    const [mail] = await outbox("?to=nora@corvanta.test");
    assert.equal(mail!.temporaryPassword, null);
    assert.equal((await login("nora@corvanta.test")).status, 200);
  });

  it("refuses roles outside the five invitable categories, and a super-administrator role from anyone else", async () => {
    const uma = memberWith("Uma", ["admin.user.manage"]);
    d.ctx.store.roles.get(roleId("Guest"))!.roleCategory = "candidate";
    const cases: Array<[string, string, number, string]> = [
      [U.admin, roleId("Guest"), 400, "roleId must name an administrative, managerial, member, external or guest role"],
      [U.admin, roleId("Owner", IDS.orgSecond), 400, "roleId must name a role of this organisation"],
      [uma, roleId("Owner"), 403, "Insufficient permissions: only a super administrator can assign this role"],
    ];
    for (const [caller, role, status, message] of cases) {
      const r = await as(caller)("POST", orgPath("/members/invite"), { email: "new.one@corvanta.test", roleId: role });
      assert.equal(r.status, status, message);
      assert.equal([r.json.message].flat()[0], message);
    }
    assert.equal((await as(U.admin)("POST", orgPath("/members/invite"), { email: "new.one@corvanta.test", roleId: roleId("Owner") })).status, 201);
  });

  it("a resend issues a new temporary password; a revoke takes the membership back", async () => {
    const made = (await ada("POST", orgPath("/members/invite"), { email: "nina@corvanta.test", roleId: roleId("Member") })).json;
    const id = made.invitation.id;
    const first = (await outbox("?kind=invitation"))[0]!.temporaryPassword;
    const resent = await ada("POST", orgPath(`/invitations/${id}/resend`));
    assert.equal(resent.json.status, "pending");
    const mails = await outbox("?to=nina@corvanta.test");
    assert.equal(mails.length, 2);
    const second = mails[1]!.temporaryPassword;
    assert.notEqual(second, first);
    assert.equal((await login("nina@corvanta.test", first)).status, 401);

    const revoked = await ada("DELETE", orgPath(`/invitations/${id}`));
    assert.equal(revoked.json.status, "revoked");
    assert.equal(d.ctx.store.memberships.has(made.member.id), false);
    for (const [method, path] of [
      ["POST", `/invitations/${id}/resend`],
      ["DELETE", `/invitations/${id}`],
    ] as const) {
      const r = await ada(method, orgPath(path));
      assert.deepEqual([r.status, r.json.code], [409, "INVITATION_NOT_PENDING"], `${method} ${path}`);
    }
    // Signing in later no longer accepts it.
    await login("nina@corvanta.test", second);
    assert.equal((await ada("GET", orgPath("/invitations"))).json.find((i: any) => i.id === id).status, "revoked");
  });

  it("lists the organisation's invitations only, an overdue pending one as expired", async () => {
    const list = (await ada("GET", orgPath("/invitations"))).json;
    assert.deepEqual(
      list.map((i: any) => [i.email, i.status]),
      [["new@corvanta.test", "pending"]],
    );
    d.ctx.store.invitations.get("invite-vorlumex-0001")!.expiresAt = new Date(Date.now() - 1000).toISOString();
    assert.equal((await ada("GET", orgPath("/invitations"))).json[0].status, "expired");
    assert.equal((await call("POST", "/organisations/invitations/accept", { token: token(U.noorg), body: { token: "invite-vorlumex-0001" } })).status, 404);
  });
});

describe("external invitations", () => {
  it("invite a client or guest by link only: no account or membership until the invitee accepts", async () => {
    const made = await ada("POST", orgPath("/invitations"), { email: " Olga@Client.test ", roleId: roleId("External") });
    assert.equal(made.status, 201);
    const inv = made.json;
    assert.deepEqual([inv.email, inv.status, inv.userId, inv.roleId], ["Olga@Client.test", "pending", null, roleId("External")]);
    const link = new URL(inv.acceptUrl).searchParams.get("token")!;
    assert.ok(link.length >= 32, inv.acceptUrl);
    const [mail] = await outbox("?to=olga@client.test");
    assert.ok(mail.text.includes(inv.acceptUrl), mail.text);
    assert.equal(mail.temporaryPassword, null);
    assert.equal(
      [...d.ctx.store.users.values()].some((u) => u.email.toLowerCase() === "olga@client.test"),
      false,
    );
    // Listed with its link; taken up by the account with that address, in any letter case.
    assert.equal((await ada("GET", orgPath("/invitations"))).json.find((i: any) => i.id === inv.id).acceptUrl, inv.acceptUrl);
    const olga = (
      await call("POST", "/auth/register", { body: { email: "olga@client.test", password: "Olga-Client-2024!", firstName: "Olga", lastName: "Ries" } })
    ).json;
    const olgaToken = olga.tokens?.accessToken ?? (await login("olga@client.test", "Olga-Client-2024!")).json.tokens.accessToken;
    const milo = token(U.member);
    assert.equal((await call("POST", "/organisations/invitations/accept", { token: milo, body: { token: link } })).status, 403);
    const accepted = await call("POST", "/organisations/invitations/accept", { token: olgaToken, body: { token: link } });
    assert.deepEqual([accepted.status, accepted.json.organisationId], [200, ORG]);
    const joined = (await ada("GET", orgPath("/members"))).json.find((m: any) => m.user?.email === "olga@client.test");
    assert.equal(joined.role.name, "External");
    // Resending mails the link again, not sign-in details.
    const again = await ada("POST", orgPath("/invitations"), { email: "pia@client.test", roleId: roleId("Guest") });
    await ada("POST", orgPath(`/invitations/${again.json.id}/resend`));
    const mails = await outbox("?to=pia@client.test");
    assert.equal(mails.length, 2);
    assert.ok(mails[1].text.includes(again.json.acceptUrl), mails[1].text);
  });

  it("refuses roles outside the external and guest categories, members and addresses already invited", async () => {
    await ada("POST", orgPath("/invitations"), { email: "pia@client.test", roleId: roleId("Guest") });
    const cases: Array<[unknown, number, string]> = [
      [{ email: "x@client.test", roleId: roleId("Member") }, 400, "VALIDATION_FAILED"],
      [{ email: "x@client.test", roleId: roleId("Owner") }, 400, "VALIDATION_FAILED"],
      [{ email: "x@client.test", roleId: roleId("Owner", IDS.orgOther) }, 400, "VALIDATION_FAILED"],
      [{ email: "not an address", roleId: roleId("Guest") }, 400, "VALIDATION_FAILED"],
      [{ email: "MILO@corvanta.test", roleId: roleId("Guest") }, 409, "MEMBER_EXISTS"],
      [{ email: "Pia@Client.test", roleId: roleId("External") }, 409, "INVITATION_EXISTS"],
    ];
    for (const [body, status, code] of cases) {
      const r = await ada("POST", orgPath("/invitations"), body);
      assert.deepEqual([r.status, r.json.code], [status, code], JSON.stringify(body));
    }
  });
});

describe("members", () => {
  it("changes a role to an administrative or managerial one, never the owner's", async () => {
    const cases: Array<[string, string, number]> = [
      [membershipId(U.member), roleId("Recruiter"), 200],
      [membershipId(U.member), roleId("Guest"), 400],
      [membershipId(U.guest), roleId("Guest"), 200], // the current role is sent back as it is
      [membershipId(U.admin), roleId("Member"), 409],
      [membershipId(U.admin, IDS.orgSecond), roleId("Member"), 404],
    ];
    for (const [m, role, status] of cases) assert.equal((await ada("PATCH", orgPath(`/members/${m}/role`), { roleId: role })).status, status, `${m} → ${role}`);
    const ctx = await call("GET", orgPath("/me/context"), { token: token(U.member) });
    assert.equal(ctx.json.roleName, "Recruiter");
  });

  it("removes a member but not the owner", async () => {
    const removed = await ada("DELETE", orgPath(`/members/${membershipId(U.member)}`));
    assert.equal(removed.status, 200);
    assert.equal((await call("GET", orgPath("/members"), { token: token(U.member) })).status, 403);
    const owner = await ada("DELETE", orgPath(`/members/${membershipId(U.admin)}`));
    assert.deepEqual([owner.status, owner.json.code], [409, "OWNER_MEMBER"]);
  });
});

describe("credentials an administrator reissues", () => {
  it("a two-factor reset ends the member's sessions and asks for enrolment at the next sign-in", async () => {
    const mira = token(U.mfa);
    assert.equal((await call("GET", "/auth/me", { token: mira })).status, 200);
    assert.equal((await ada("POST", orgPath(`/members/${U.mfa}/mfa/reset`))).status, 200);
    assert.equal((await call("GET", "/auth/me", { token: mira })).status, 401);
    const again = await login("mira@corvanta.test");
    assert.equal(again.json.mfaEnrollRequired, true);
    const user = (await call("GET", "/__control/users?email=mira@corvanta.test")).json;
    assert.deepEqual([user.mfaEnabled, user.recoveryCodesLeft], [false, 0]);
  });

  it("a new sign-in address ends the sessions, resets two-factor and mails a temporary password there", async () => {
    const milo = token(U.member);
    const r = await ada("POST", orgPath(`/members/${U.member}/email`), { newEmail: " milo.new@corvanta.test " });
    assert.deepEqual(r.json, { ok: true, email: "milo.new@corvanta.test" });
    assert.equal((await call("GET", "/auth/me", { token: milo })).status, 401);
    assert.equal((await login("milo@corvanta.test")).status, 401);
    const [mail] = await outbox("?to=milo.new@corvanta.test");
    assert.equal(mail!.kind, "temporary-password");
    assert.equal((await login("milo.new@corvanta.test")).status, 401, "the old password is gone");
    const signedIn = await login("milo.new@corvanta.test", mail!.temporaryPassword);
    assert.equal(signedIn.json.mfaEnrollRequired, true);
    assert.equal(d.ctx.store.users.get(U.member)!.mustChangePassword, true);
  });

  it("refuses a taken or malformed address, and an administrator's account to anyone but a super administrator", async () => {
    const uma = memberWith("Uma", ["admin.user.manage"]);
    const cases: Array<[string, string, unknown, number]> = [
      [U.admin, `/members/${U.member}/email`, { newEmail: "HANA@corvanta.test" }, 409],
      [U.admin, `/members/${U.member}/email`, { newEmail: "milo@corvanta" }, 400],
      [U.admin, `/members/${U.outsider}/email`, { newEmail: "o@corvanta.test" }, 404],
      [uma, `/members/${U.admin}/email`, { newEmail: "mine@corvanta.test" }, 403],
      [uma, `/members/${U.admin}/mfa/reset`, undefined, 403],
      [uma, `/members/${U.mfa}/mfa/reset`, undefined, 200],
    ];
    for (const [caller, path, body, status] of cases) assert.equal((await as(caller)("POST", orgPath(path), body)).status, status, path);
    assert.equal(d.ctx.store.users.get(U.admin)!.email, "ada@corvanta.test");
  });
});

describe("company profile", () => {
  it("sets, clears with null and refuses what would break the organisation's dates or logo", async () => {
    const file = async (organisationId: string) =>
      (await call("POST", "/__control/files", { body: { userId: U.admin, name: "logo.png", content: "x", organisationId, mimeType: "image/png" } })).json.id;
    const mine = await file(ORG);
    const foreign = await file(IDS.orgSecond);
    const cases: Array<[Record<string, unknown>, number, Record<string, unknown>]> = [
      [
        { cin: "U1", gstin: " 22AAA ", address: "1 Main St", timezone: "Asia/Kolkata", logoFileId: mine },
        200,
        { cin: "U1", gstin: "22AAA", timezone: "Asia/Kolkata", logoFileId: mine },
      ],
      [{ cin: null, gstin: "", timezone: null, logoFileId: null }, 200, { cin: null, gstin: null, timezone: null, logoFileId: null, address: "1 Main St" }],
      [{ timezone: "Mars/Olympus" }, 400, {}],
      [{ logoFileId: foreign }, 400, {}],
      [{ cin: 7 }, 400, {}],
    ];
    for (const [body, status, want] of cases) {
      const r = await ada("PATCH", orgPath("/profile"), body);
      assert.equal(r.status, status, JSON.stringify(body));
      for (const [k, v] of Object.entries(want)) assert.equal(r.json[k], v, `${JSON.stringify(body)} ${k}`);
    }
  });

  it("organisations carry their owner and platform mark", async () => {
    const list = (await call("GET", "/organisations", { token: token(U.admin) })).json;
    assert.deepEqual(
      list.map((o: any) => [o.name, o.ownerId === U.admin, o.isPlatform]),
      [
        ["Vorlumex Demo", true, true],
        ["Northwind Labs", true, false],
      ],
    );
  });
});

describe("mail server", () => {
  it("keeps the stored user and password when they are left out, and never answers the password", async () => {
    const server = { host: " smtp.vorlumex.test ", port: 465, secure: true, from: '"Vorlumex" <hi@vorlumex.test>', enabled: true };
    await ada("PATCH", orgPath("/email-provider"), { ...server, user: "mailer2", pass: "s3cret-pass" });
    const kept = await ada("PATCH", orgPath("/email-provider"), { ...server, user: "", port: 587 });
    assert.deepEqual(kept.json, { host: "smtp.vorlumex.test", port: 587, secure: true, from: '"Vorlumex" <hi@vorlumex.test>', enabled: true, user: "mailer2" });
    assert.equal(d.ctx.store.organisations.get(ORG)!.emailProvider!.pass, "s3cret-pass");
    const read = await ada("GET", orgPath("/email-provider"));
    assert.equal(read.text.includes("s3cret"), false);
  });

  it("a test mail goes through the stored server, fails when it refuses, and needs one stored and enabled", async () => {
    const sent = await ada("POST", orgPath("/email-provider/test"), { to: "ada@corvanta.test" });
    assert.deepEqual(sent.json, { ok: true, to: "ada@corvanta.test" });
    const [mail] = await outbox("?kind=email-provider-test");
    assert.deepEqual([mail!.to, mail!.via], ["ada@corvanta.test", "smtp.example.com"]);

    await call("POST", "/__control/outbox/mail-server", { body: { fails: true } });
    const refused = await ada("POST", orgPath("/email-provider/test"), { to: "ada@corvanta.test" });
    assert.deepEqual([refused.status, refused.json.message], [502, "The test email could not be delivered"]);

    d.ctx.store.organisations.get(ORG)!.emailProvider!.enabled = false;
    assert.equal((await ada("POST", orgPath("/email-provider/test"), { to: "ada@corvanta.test" })).json.code, "EMAIL_PROVIDER_DISABLED");
    d.ctx.store.organisations.get(ORG)!.emailProvider = null;
    assert.equal((await ada("POST", orgPath("/email-provider/test"), { to: "ada@corvanta.test" })).json.code, "EMAIL_PROVIDER_MISSING");
    assert.equal((await outbox()).length, 1);
  });
});

describe("workspaces and clients", () => {
  it("creates workspaces and keeps clients (add, edit, clear the e-mail, remove)", async () => {
    const w = await ada("POST", orgPath("/workspaces"), { name: " Studio " });
    assert.deepEqual([w.status, w.json.name], [201, "Studio"]);
    const c = (await ada("POST", orgPath("/clients"), { name: "Initech", email: "ops@initech.test" })).json;
    assert.equal((await ada("POST", orgPath("/clients"), { name: "Bad", email: "not-an-email" })).status, 400);
    assert.deepEqual((await ada("PATCH", orgPath(`/clients/${c.id}`), { email: "" })).json.email, null);
    assert.equal((await ada("PATCH", orgPath(`/clients/${c.id}`), { name: "Initech Ltd" })).json.name, "Initech Ltd");
    assert.equal((await ada("PATCH", orgPath(`/clients/${c.id}`, IDS.orgSecond), { name: "X" })).status, 404);
    assert.equal((await ada("DELETE", orgPath(`/clients/${c.id}`))).status, 200);
    assert.deepEqual(
      (await ada("GET", orgPath("/clients"))).json.map((x: any) => x.name),
      ["Globex Corporation"],
    );
  });
});

describe("deleting an organisation", () => {
  it("only its owner, with its name typed byte for byte", async () => {
    const path = orgPath("", IDS.orgSecond);
    const cases: Array<[string, unknown, number]> = [
      [U.member, { confirmName: "Northwind Labs" }, 403],
      [U.admin, { confirmName: "northwind labs" }, 400],
      [U.admin, { confirmName: "Northwind Labs " }, 400],
      [U.admin, {}, 400],
    ];
    for (const [who, body, status] of cases) assert.equal((await call("DELETE", path, { token: token(who), body })).status, status, JSON.stringify(body));
    const done = await call("DELETE", path, { token: token(U.admin), body: { confirmName: "Northwind Labs" } });
    assert.deepEqual(done.json, { ok: true, id: IDS.orgSecond });
    assert.deepEqual(
      (await call("GET", "/organisations", { token: token(U.member) })).json.map((o: any) => o.name),
      ["Vorlumex Demo"],
    );
    assert.equal((await call("GET", orgPath("/members", IDS.orgSecond), { token: token(U.admin) })).status, 404);
  });
});

describe("realtime", () => {
  it("a member's open app hears of an invitation and of the organisation's deletion", async () => {
    const s = io(d.url + "/realtime", { transports: ["websocket"], auth: { token: token(U.member) }, reconnection: false });
    try {
      await once(s, "connect");
      s.emit("join-organisation", ORG);
      // The double logs an event once its handlers have run, so the socket is in the room then.
      const joined = async () =>
        ((await call("GET", "/__control/realtime/received")).json as Array<{ userId: string; event: string }>).some(
          (e) => e.userId === U.member && e.event === "join-organisation",
        );
      while (!(await joined())) await new Promise((r) => setImmediate(r));
      const invited = once(s, "sync");
      const made = (await ada("POST", orgPath("/members/invite"), { email: "nina@corvanta.test", roleId: roleId("Member") })).json;
      assert.deepEqual(await invited, { tag: "organisation.member_invited", resourceId: made.invitation.id });
      const deleted = once(s, "sync");
      await ada("DELETE", orgPath(), { confirmName: "Vorlumex Demo" });
      assert.deepEqual(await deleted, { tag: "organisation.deleted", resourceId: ORG });
    } finally {
      s.close();
    }
  });
});

import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import MailComposer from "nodemailer/lib/mail-composer";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { ADDRESSES, EMAIL_IDS } from "../src/email/seed.ts";
import { SEEDED_DOMAIN } from "../src/email/setup-seed.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());

type As = (method: string, path: string, body?: unknown) => ReturnType<Call>;
const as =
  (user: string, org = IDS.orgMain): As =>
  (method, path, body) =>
    call(method, path, { token: d.ctx.auth.issue(user).accessToken, org, body });
const ada = as(IDS.users.admin);
const adaElsewhere = as(IDS.users.admin, IDS.orgSecond);
const milo = as(IDS.users.member);
const hana = as(IDS.users.hr);
const control = async (path: string, body?: unknown) => {
  const r = await call(body === undefined ? "GET" : "POST", path, { body });
  assert.ok(r.status < 300, `${path}: ${r.status} ${r.text}`);
  return r.json;
};
const ok = async (p: ReturnType<Call>, status = 200) => {
  const r = await p;
  assert.equal(r.status, status, r.text);
  return r.json;
};

/** Starts an OAuth connection as `who` and consents as the system browser would → the deep link. */
async function consent(who: As, client: "desktop" | "web" = "desktop"): Promise<URL> {
  const { url } = await ok(who("POST", "/email/providers/gmail/connect", client === "desktop" ? { client } : {}));
  assert.deepEqual([new URL(url).port, new URL(url).pathname], [new URL(d.url).port, "/email/oauth/consent"], "the double's own consent page");
  const r = await fetch(url, { redirect: "manual" });
  assert.equal(r.status, 302);
  return new URL(r.headers.get("location")!);
}
const tokenOf = (link: URL) => link.searchParams.get("connect")!;
const mailboxes = async (who: As) => (await ok(who("GET", "/email/mailboxes"))) as Array<{ id: string; emailAddress: string; access: string }>;

describe("OAuth connections through the provider's consent page", () => {
  it("sends the desktop app a corvanta link and the web app its own page, each with the pending token", async () => {
    const desktop = await consent(ada);
    assert.equal(`${desktop.protocol}//${desktop.host}${desktop.pathname}`, "corvanta://email/connect");
    assert.match(tokenOf(desktop), /^[\w-]{20,}$/);
    const web = await consent(ada, "web");
    assert.equal(web.port, new URL(d.url).port);
    assert.ok(tokenOf(web) && tokenOf(web) !== tokenOf(desktop));
  });

  it("refuses providers that cannot start OAuth here", async () => {
    const cases: Array<[string, number, string]> = [
      ["microsoft", 400, "PROVIDER_NOT_CONFIGURED"],
      ["zoho", 400, "NOT_OAUTH"],
      ["yahoo", 404, "NOT_FOUND"],
    ];
    for (const [provider, status, code] of cases) {
      const r = await ada("POST", `/email/providers/${provider}/connect`, { client: "desktop" });
      assert.deepEqual([provider, r.status, r.json.code], [provider, status, code]);
    }
    const { providers } = await ok(ada("GET", "/email/providers"));
    assert.deepEqual(
      providers.map((p: { provider: string; oauth: boolean; configured: boolean }) => `${p.provider}:${p.oauth}:${p.configured}`),
      ["gmail:true:true", "microsoft:true:false", "zoho:false:true", "cpanel:false:true", "hostinger:false:true", "imap:false:true"],
    );
  });

  it("lets only the member who started it, in that organisation and in time, confirm or cancel the token", async () => {
    const token = tokenOf(await consent(ada));
    const cases: Array<[string, As, string, number]> = [
      ["another member confirms", milo, "POST", 404],
      ["another member cancels", milo, "DELETE", 404],
      ["the same member in another organisation", adaElsewhere, "POST", 404],
    ];
    for (const [name, who, method, status] of cases) {
      const path = method === "POST" ? `/email/providers/connect/${token}/confirm` : `/email/providers/connect/${token}`;
      assert.equal((await who(method, path, method === "POST" ? {} : undefined)).status, status, name);
    }
    const conn = await ok(ada("POST", `/email/providers/connect/${token}/confirm`, {}), 201);
    assert.deepEqual([conn.provider, conn.kind, conn.status, conn.emailAddress], ["gmail", "oauth", "active", "ada@gmail.example"]);
    const box = (await mailboxes(ada)).find((m) => m.emailAddress === "ada@gmail.example");
    assert.equal(box?.access, "manage");
    const inbox = await ok(ada("GET", `/email/threads?mailboxId=${box!.id}&folder=inbox`));
    assert.ok(inbox.threads.length > 0, "a new mailbox holds a little mail");
    assert.equal((await ada("POST", `/email/providers/connect/${token}/confirm`, {})).status, 404, "a token confirms once");
    // The consent link itself cannot be replayed for a second token.
    const pending = await control("/__control/email/pending-connects");
    assert.equal(pending.length, 0);
  });

  it("expires a pending token, and a cancelled one is gone", async () => {
    const late = tokenOf(await consent(ada));
    const cancelled = tokenOf(await consent(ada));
    assert.equal((await ada("DELETE", `/email/providers/connect/${cancelled}`)).status, 204);
    assert.equal((await ada("POST", `/email/providers/connect/${cancelled}/confirm`, {})).status, 404);
    await control("/__control/email/clock", { advanceMs: 11 * 60_000 });
    const r = await ada("POST", `/email/providers/connect/${late}/confirm`, {});
    assert.deepEqual([r.status, r.json.code], [410, "EXPIRED"]);
    const { url } = await ok(ada("POST", "/email/providers/gmail/connect", { client: "desktop" }));
    await control("/__control/email/clock", { advanceMs: 11 * 60_000 });
    assert.equal((await fetch(url, { redirect: "manual" })).status, 400, "an expired consent page sends nobody back");
    assert.equal((await mailboxes(ada)).length, 2);
  });
});

describe("IMAP connections", () => {
  const form = {
    provider: "hostinger",
    emailAddress: "ada@shop.example",
    password: "app-pass-1",
    imapHost: "imap.hostinger.com",
    imapPort: 993,
    smtpHost: "smtp.hostinger.com",
    smtpPort: 465,
  };
  beforeEach(() => control("/__control/email/imap-accounts", { emailAddress: form.emailAddress, password: form.password, imapHost: form.imapHost }));

  it("accepts only the sign-in the server knows, with the server's own words otherwise", async () => {
    const cases: Array<[string, Record<string, unknown>, number, string]> = [
      ["wrong password", { password: "nope" }, 400, "IMAP login failed: [AUTHENTICATIONFAILED] Invalid credentials (Failure)"],
      ["unknown address", { emailAddress: "bob@shop.example" }, 400, "IMAP login failed: [AUTHENTICATIONFAILED] Invalid credentials (Failure)"],
      ["another server", { imapHost: "imap.example.com" }, 400, "Couldn't connect to imap.example.com:993 — check the server name and port"],
      ["ports as text", { imapPort: "993" }, 400, "imapPort and smtpPort must be port numbers"],
      ["an OAuth provider", { provider: "gmail" }, 400, "provider must be an IMAP provider"],
      ["no password", { password: "" }, 400, "A password is required"],
    ];
    for (const [name, change, status, message] of cases) {
      const r = await ada("POST", "/email/providers/imap/connect", { ...form, ...change });
      assert.deepEqual([name, r.status, r.json?.message], [name, status, message]);
    }
    assert.equal((await mailboxes(ada)).length, 2, "no failed attempt made a mailbox");
    const conn = await ok(ada("POST", "/email/providers/imap/connect", form), 201);
    assert.deepEqual([conn.kind, conn.provider, conn.status], ["imap", "hostinger", "active"]);
    assert.ok(!JSON.stringify(conn).includes(form.password));
    assert.ok((await mailboxes(ada)).some((m) => m.id === conn.mailboxId));
  });

  it("tests a connection by signing in again and disconnects it with its mailbox", async () => {
    const conn = await ok(ada("POST", "/email/providers/imap/connect", form), 201);
    assert.equal((await milo("POST", `/email/connections/${conn.id}/test`)).status, 404, "another member's connection");
    await control("/__control/email/imap-accounts", { emailAddress: form.emailAddress, remove: true });
    const tested = await ok(ada("POST", `/email/connections/${conn.id}/test`));
    assert.deepEqual([tested.status, tested.statusReason], ["error", "IMAP login failed: [AUTHENTICATIONFAILED] Invalid credentials (Failure)"]);
    assert.equal((await ok(ada("GET", "/email/connections")))[0].status, "error");
    assert.equal((await ada("DELETE", `/email/connections/${conn.id}`)).status, 204);
    assert.deepEqual(await ok(ada("GET", "/email/connections")), []);
    assert.ok(!(await mailboxes(ada)).some((m) => m.id === conn.mailboxId));
    assert.equal((await ada("GET", `/email/threads?mailboxId=${conn.mailboxId}`)).status, 404);
  });

  it("reconnects its own account but never takes over a mailbox that is not a connection's", async () => {
    const conn = await ok(ada("POST", "/email/providers/imap/connect", form), 201);
    const again = await ok(ada("POST", "/email/providers/imap/connect", form), 201);
    assert.deepEqual([again.id, again.mailboxId], [conn.id, conn.mailboxId], "the same account reconnects in place");
    const cases: Array<[string, string, string]> = [
      ["another member's mailbox", ADDRESSES.milo, "This address is already connected by another member"],
      ["the member's own mailbox kept here", ADDRESSES.ada, "This address already has a mailbox in this organisation"],
    ];
    for (const [name, emailAddress, message] of cases) {
      await control("/__control/email/imap-accounts", { emailAddress, password: "pw" });
      const r = await ada("POST", "/email/providers/imap/connect", { ...form, emailAddress, password: "pw", imapHost: "imap.example.com" });
      assert.deepEqual([r.status, r.json.message], [409, message], name);
    }
    assert.deepEqual(
      (await ok(ada("GET", "/email/connections"))).map((x: { emailAddress: string }) => x.emailAddress),
      [form.emailAddress],
    );
  });
});

describe(".eml import", () => {
  const eml = (o: { id: string; subject: string; inReplyTo?: string; references?: string; from?: string; date: string }): Promise<Buffer> =>
    new Promise((resolve, reject) =>
      new MailComposer({
        from: o.from ?? "Lena Hoffmann <lena@northwind.example>",
        to: ADDRESSES.ada,
        subject: o.subject,
        messageId: o.id,
        inReplyTo: o.inReplyTo,
        references: o.references,
        date: new Date(o.date),
        text: `${o.subject} body`,
        attachments: [{ filename: "notes.txt", content: "attached notes" }],
      })
        .compile()
        .build((err, out) => (err ? reject(err) : resolve(out))),
    );
  const upload = async (bytes: Buffer, userId: string = IDS.users.admin) =>
    (await control("/__control/files", { userId, name: "m.eml", mimeType: "message/rfc822", contentBase64: bytes.toString("base64") })).id as string;
  const importInto = async (bytes: Buffer, mailboxId = EMAIL_IDS.mailboxAda, who = ada) =>
    who("POST", "/email/import", { mailboxId, fileId: await upload(bytes) });

  it("threads by In-Reply-To and References, in either order of import, and files a message once", async () => {
    const root = await eml({ id: "<root@northwind.example>", subject: "Pallet count", date: "2024-03-01T09:00:00Z" });
    const reply = await eml({
      id: "<r1@northwind.example>",
      subject: "Re: Pallet count",
      inReplyTo: "<root@northwind.example>",
      date: "2024-03-02T09:00:00Z",
      from: `Ada Lindqvist <${ADDRESSES.ada}>`,
    });
    const third = await eml({
      id: "<r2@northwind.example>",
      subject: "Re: Pallet count",
      references: "<root@northwind.example> <r1@northwind.example>",
      date: "2024-03-03T09:00:00Z",
    });
    // The reply comes first: the root joins the reply's conversation when it arrives.
    const first = await ok(importInto(reply), 201);
    const second = await ok(importInto(root), 201);
    const last = await ok(importInto(third), 201);
    assert.deepEqual([second.threadId, last.threadId], [first.threadId, first.threadId]);
    const t = await ok(ada("GET", `/email/threads/${first.threadId}`));
    assert.deepEqual(
      t.messages.map((m: { headers: Record<string, string> }) => m.headers["message-id"]),
      ["<root@northwind.example>", "<r1@northwind.example>", "<r2@northwind.example>"],
    );
    assert.deepEqual(
      t.messages[0].attachments.map((a: { filename: string }) => a.filename),
      ["notes.txt"],
    );
    assert.equal(t.folder, "inbox");
    const again = await ok(importInto(root));
    assert.deepEqual([again.duplicate, again.threadId], [true, first.threadId]);
    assert.equal((await ok(ada("GET", `/email/threads/${first.threadId}`))).messages.length, 3);
    const other = await ok(importInto(await eml({ id: "<x@acme.example>", subject: "Pallet count", date: "2024-03-04T09:00:00Z" })), 201);
    assert.notEqual(other.threadId, first.threadId, "the same subject alone does not thread");
    const found = await ok(ada("GET", `/email/search?mailboxId=${EMAIL_IDS.mailboxAda}&q=${encodeURIComponent("subject:pallet")}`));
    assert.equal(found.threads.length, 2);
  });

  it("refuses what is not the caller's to import", async () => {
    const bytes = await eml({ id: "<a@b.example>", subject: "Hi", date: "2024-01-01T00:00:00Z" });
    const cases: Array<[string, () => ReturnType<Call>, number]> = [
      [
        "another member's upload",
        async () => ada("POST", "/email/import", { mailboxId: EMAIL_IDS.mailboxAda, fileId: await upload(bytes, IDS.users.member) }),
        404,
      ],
      ["a read-only mailbox", () => importInto(bytes, EMAIL_IDS.mailboxShared, milo), 403],
      ["another member's mailbox", () => importInto(bytes, EMAIL_IDS.mailboxMilo, ada), 404],
      ["a file that holds no message", () => importInto(Buffer.from("\u0000\u0001 not mail")), 400],
    ];
    for (const [name, run, status] of cases) assert.equal((await run()).status, status, name);
  });
});

describe("mailbox sharing", () => {
  it("lets only `manage` grant, change and revoke, and only for members who may hold a grant", async () => {
    const grant = (who: As, mailboxId: string, userId: string, level: string) => who("POST", `/email/mailboxes/${mailboxId}/permissions`, { userId, level });
    const cases: Array<[string, () => ReturnType<Call>, number]> = [
      ["read access cannot grant", () => grant(milo, EMAIL_IDS.mailboxShared, IDS.users.hr, "read"), 403],
      ["read access cannot revoke", () => milo("DELETE", `/email/mailboxes/${EMAIL_IDS.mailboxShared}/permissions/${IDS.users.member}`), 403],
      ["no access: the mailbox is not there", () => grant(milo, EMAIL_IDS.mailboxAda, IDS.users.member, "manage"), 404],
      ["a guest", () => grant(ada, EMAIL_IDS.mailboxAda, IDS.users.guest, "read"), 400],
      ["someone outside the organisation", () => grant(ada, EMAIL_IDS.mailboxAda, IDS.users.outsider, "read"), 400],
      ["the owner", () => grant(ada, EMAIL_IDS.mailboxAda, IDS.users.admin, "read"), 400],
      ["an unknown level", () => grant(ada, EMAIL_IDS.mailboxAda, IDS.users.member, "owner"), 400],
      ["a revoke of nothing", () => ada("DELETE", `/email/mailboxes/${EMAIL_IDS.mailboxAda}/permissions/${IDS.users.hr}`), 404],
    ];
    for (const [name, run, status] of cases) assert.equal((await run()).status, status, name);
    assert.deepEqual(await ok(ada("GET", `/email/mailboxes/${EMAIL_IDS.mailboxAda}/permissions`)), []);

    await ok(grant(ada, EMAIL_IDS.mailboxAda, IDS.users.member, "read"));
    assert.equal((await mailboxes(milo)).find((m) => m.id === EMAIL_IDS.mailboxAda)?.access, "read");
    assert.deepEqual(await ok(milo("GET", `/email/mailboxes/${EMAIL_IDS.mailboxAda}/permissions`)), [{ userId: IDS.users.member, level: "read" }]);
    assert.equal((await grant(milo, EMAIL_IDS.mailboxAda, IDS.users.hr, "read")).status, 403, "a reader still cannot grant");
    await ok(grant(ada, EMAIL_IDS.mailboxAda, IDS.users.member, "manage"));
    await ok(grant(milo, EMAIL_IDS.mailboxAda, IDS.users.hr, "send"));
    assert.equal((await mailboxes(hana))[0]?.access, "send");
    assert.equal((await ada("DELETE", `/email/mailboxes/${EMAIL_IDS.mailboxAda}/permissions/${IDS.users.member}`)).status, 204);
    assert.equal((await milo("GET", `/email/threads?mailboxId=${EMAIL_IDS.mailboxAda}`)).status, 404);
  });
});

describe("migrations", () => {
  type Job = {
    id: string;
    status: string;
    mailboxes: Array<{ id: string; sourceAddress: string; messageDone: number; messageFailed: number; status: string }>;
    errors: unknown[];
  };
  const step = async (id: string, action: string, body?: unknown): Promise<{ status: number; job: Job; message?: string }> => {
    const r = await ada("POST", `/email/migrations/${id}/${action}`, body);
    return { status: r.status, job: r.json, message: r.json?.message };
  };

  it("moves through its states by the actions, refusing what the status does not allow", async () => {
    const created: Job = await ok(ada("POST", "/email/migrations", { provider: "imap" }), 201);
    const id = created.id;
    assert.equal(created.status, "draft");
    const start = await step(id, "start");
    assert.deepEqual([start.status, start.message], [409, "Cannot start a migration that is draft"]);
    const found = (await step(id, "discover")).job;
    assert.deepEqual([found.status, found.mailboxes.map((m) => m.sourceAddress)], ["mapping", ["ada@legacy-mail.example", "sales@legacy-mail.example"]]);
    assert.equal((await step(id, "mailboxes", { mailboxes: [{ sourceAddress: "old@legacy-mail.example", password: "secret" }] })).job.mailboxes.length, 3);
    const [a, b, c] = found.mailboxes.map((m) => m.id).concat((await ok(ada("GET", "/email/migrations")))[0].mailboxes[2].id);
    await ok(ada("POST", `/email/migrations/${id}/mapping`, { migrationMailboxIds: [a, b], targetMailboxId: EMAIL_IDS.mailboxAda }));
    assert.equal((await step(id, "start")).message, "Map old@legacy-mail.example to a mailbox first");
    await ok(ada("POST", `/email/migrations/${id}/mapping`, { migrationMailboxIds: [c], targetMailboxId: EMAIL_IDS.mailboxShared }));

    // [action, expected HTTP status, status after]
    const path: Array<[string, number, string]> = [
      ["start", 200, "running"],
      ["complete", 409, "running"],
      ["pause", 200, "paused"],
      ["reconcile", 409, "paused"],
      ["start", 200, "running"],
    ];
    for (const [action, status, after] of path) {
      const r = await step(id, action);
      assert.equal(r.status, status, `${action}: ${r.message}`);
      assert.equal((await ok(ada("GET", "/email/migrations")))[0].status, after, action);
    }
    let job: Job = await control(`/__control/email/migrations/latest/advance`, {
      messages: 100,
      failures: 2,
      source: "ada@legacy-mail.example",
      error: "Message too large",
    });
    assert.deepEqual(
      job.mailboxes.map((m) => [m.messageDone, m.messageFailed, m.status]),
      [
        [98, 2, "running"],
        [0, 0, "running"],
        [0, 0, "running"],
      ],
    );
    assert.equal(job.errors.length, 2);
    job = await control(`/__control/email/migrations/${id}/advance`, { fail: "Source server closed the connection" });
    assert.equal(job.status, "failed");
    assert.equal((await step(id, "pause")).status, 409);
    job = (await step(id, "start")).job;
    assert.deepEqual([job.status, job.mailboxes[0]!.messageFailed], ["running", 0], "a retry copies the failures again");
    job = await control(`/__control/email/migrations/${id}/advance`, { messages: 1000 });
    assert.deepEqual(
      job.mailboxes.map((m) => m.status),
      ["done", "done", "done"],
    );
    assert.equal((await step(id, "reconcile")).job.status, "reconciling");
    assert.equal((await control(`/__control/email/migrations/${id}/advance`, { reconciled: true })).status, "verifying");
    assert.equal((await step(id, "complete")).job.status, "completed");
    assert.deepEqual([(await step(id, "cancel")).status, (await step(id, "start")).status], [409, 409]);
    assert.equal((await step(id, "explode")).status, 404);
  });

  it("leaves no source running once the migration completes", async () => {
    // [how it ends, source rows after completion: done, failed, status]
    const endings: Array<[string, string[], Array<[number, number, string]>]> = [
      [
        "reconciliation finishes, then complete",
        ["reconciled", "complete"],
        [
          [38, 2, "failed"],
          [7, 0, "done"],
        ],
      ],
      [
        "complete straight from reconciling",
        ["complete"],
        [
          [38, 2, "failed"],
          [7, 0, "done"],
        ],
      ],
    ];
    for (const [name, steps, rows] of endings) {
      await control("/__control/email/migration-sources", {
        provider: "imap",
        sources: [
          { address: "a@old.test", total: 40 },
          { address: "b@old.test", total: 7 },
        ],
      });
      const { id } = await ok(ada("POST", "/email/migrations", { provider: "imap" }), 201);
      const ids = (await step(id, "discover")).job.mailboxes.map((m) => m.id);
      await ok(ada("POST", `/email/migrations/${id}/mapping`, { migrationMailboxIds: ids, targetMailboxId: EMAIL_IDS.mailboxAda }));
      assert.equal((await step(id, "start")).status, 200, name);
      await control(`/__control/email/migrations/${id}/advance`, { messages: 5, failures: 2, source: "a@old.test" });
      assert.equal((await step(id, "reconcile")).job.status, "reconciling", name);
      for (const s of steps) {
        if (s === "reconciled") await control(`/__control/email/migrations/${id}/advance`, { reconciled: true });
        else assert.equal((await step(id, s)).status, 200, `${name}: ${s}`);
      }
      const job: Job = (await ok(ada("GET", "/email/migrations"))).find((j: Job) => j.id === id);
      assert.equal(job.status, "completed", name);
      assert.deepEqual(
        job.mailboxes.map((m) => [m.messageDone, m.messageFailed, m.status]),
        rows,
        name,
      );
    }
  });

  it("discovers through a connected account, needs its rights, and cancels until completed", async () => {
    const token = tokenOf(await consent(ada));
    const conn = await ok(ada("POST", `/email/providers/connect/${token}/confirm`, {}), 201);
    const bad = await ada("POST", "/email/migrations", { provider: "microsoft", connectionId: conn.id });
    assert.equal(bad.status, 400);
    const job: Job = await ok(ada("POST", "/email/migrations", { provider: "gmail", connectionId: conn.id }), 201);
    assert.deepEqual(
      (await step(job.id, "discover")).job.mailboxes.map((m) => m.sourceAddress),
      [conn.emailAddress],
    );
    assert.equal((await step(job.id, "cancel")).job.status, "cancelled");
    const cases: Array<[string, As, string, string, number]> = [
      ["a member may not list", milo, "GET", "/email/migrations", 403],
      ["a member may not create", milo, "POST", "/email/migrations", 403],
      ["another organisation's job is not there", adaElsewhere, "POST", `/email/migrations/${job.id}/start`, 404],
    ];
    for (const [name, who, method, path, status] of cases)
      assert.equal((await who(method, path, method === "POST" ? { provider: "imap" } : undefined)).status, status, name);
  });
});

describe("domains and DNS", () => {
  it("takes a domain from its TXT proof to records applied and found again", async () => {
    const dom = await ok(ada("POST", "/email/domains", { name: "  Mail.Example.ORG " }), 201);
    assert.deepEqual([dom.name, dom.status], ["mail.example.org", "pending"]);
    assert.equal((await ada("POST", "/email/domains", { name: "mail.example.org" })).status, 409);
    assert.equal((await ada("POST", `/email/domains/${dom.id}/propose`)).status, 409, "records wait for the proof");
    const failed = await ok(ada("POST", `/email/domains/${dom.id}/verify`));
    assert.equal(failed.status, "failed");
    await control("/__control/email/dns", { domain: "mail.example.org", verify: true });
    assert.equal((await ok(ada("POST", `/email/domains/${dom.id}/verify`))).status, "verified");
    const proposed = await ok(ada("POST", `/email/domains/${dom.id}/propose`));
    assert.deepEqual(
      proposed.records.map((r: { type: string; name: string; status: string }) => `${r.type} ${r.name} ${r.status}`),
      ["MX @ proposed", "TXT @ proposed", "TXT corvanta._domainkey proposed", "TXT _dmarc proposed"],
    );
    const mx = proposed.records[0].id;
    const apply = (body: unknown) => ada("POST", `/email/domains/${dom.id}/apply`, body);
    assert.equal((await apply({ recordIds: [mx] })).status, 400, "applying needs the confirmation");
    assert.equal((await apply({ recordIds: ["nope"], confirmed: true })).status, 404);
    const applied = await ok(apply({ recordIds: [mx], confirmed: true }));
    assert.equal(applied.records[0].status, "applied");
    assert.equal((await apply({ recordIds: [mx], confirmed: true })).status, 409, "only proposed records");
    assert.equal((await ok(ada("POST", `/email/domains/${dom.id}/reconcile`))).records[0].status, "applied", "not published yet");
    await control("/__control/email/dns", { domain: "mail.example.org", publishApplied: true });
    const checked = await ok(ada("POST", `/email/domains/${dom.id}/reconcile`));
    assert.deepEqual(
      checked.records.map((r: { status: string }) => r.status),
      ["verified", "proposed", "proposed", "proposed"],
    );
  });

  it("detects what the domain's DNS holds and never proposes over existing mail records", async () => {
    const seeded = await ok(ada("POST", "/email/domains", { name: SEEDED_DOMAIN }), 201);
    const fresh = await ok(ada("POST", "/email/domains", { name: "blank.example" }), 201);
    const seen = await ok(ada("POST", `/email/domains/${seeded.id}/detect`));
    assert.deepEqual(
      [seen.mxProvider, seen.dnsProvider, seen.spfRecords.length, !!seen.dmarc, seen.dkimSelectors, seen.mtaSts?.txt, seen.mx[0]],
      ["Google Workspace", "Cloudflare", 1, true, [{ selector: "google" }], "v=STSv1; id=20240101", { host: "aspmx.l.google.com", priority: 1 }],
    );
    assert.deepEqual(await ok(ada("POST", `/email/domains/${fresh.id}/detect`)), {
      mxProvider: null,
      dnsProvider: null,
      registrarGuess: null,
      spfRecords: [],
      dmarc: null,
      dkimSelectors: [],
      mtaSts: null,
      tlsRpt: null,
      mx: [],
    });
    await control("/__control/email/dns", { domain: SEEDED_DOMAIN, verify: true });
    await ok(ada("POST", `/email/domains/${seeded.id}/verify`));
    const proposed = await ok(ada("POST", `/email/domains/${seeded.id}/propose`));
    assert.deepEqual(
      proposed.records.map((r: { name: string; status: string }) => `${r.name} ${r.status}`),
      ["@ conflicting", "@ conflicting", "corvanta._domainkey proposed", "_dmarc conflicting"],
    );
  });

  it("keeps domains to those with the domain rights", async () => {
    const cases: Array<[string, As, string, string, number]> = [
      ["a member may not list", milo, "GET", "/email/domains", 403],
      ["a member may not add", milo, "POST", "/email/domains", 403],
      ["an HR manager may not list", hana, "GET", "/email/domains", 403],
    ];
    for (const [name, who, method, path, status] of cases)
      assert.equal((await who(method, path, method === "POST" ? { name: "x.example" } : undefined)).status, status, name);
  });
});

describe("signatures, rules and contacts", () => {
  it("keeps one default signature per mailbox", async () => {
    const path = `/email/signatures?mailboxId=${EMAIL_IDS.mailboxAda}`;
    const first = await ok(ada("POST", path, { name: "", bodyHtml: "<p>Ada</p>", isDefault: false }), 201);
    assert.deepEqual([first.name, first.isDefault], ["Signature", true], "the first signature is the default");
    const second = await ok(ada("POST", path, { name: "Short", bodyHtml: "A.", isDefault: true }), 201);
    assert.deepEqual(
      (await ok(ada("GET", path))).map((s: { id: string; isDefault: boolean }) => [s.id, s.isDefault]),
      [
        [first.id, false],
        [second.id, true],
      ],
    );
    assert.equal((await ada("DELETE", `/email/signatures/${second.id}`)).status, 204);
    assert.deepEqual(
      (await ok(ada("GET", path))).map((s: { isDefault: boolean }) => s.isDefault),
      [true],
    );
    assert.equal((await milo("POST", `/email/signatures?mailboxId=${EMAIL_IDS.mailboxShared}`, { name: "x", bodyHtml: "" })).status, 403);
  });

  it("accepts a rule with a condition and one action, and switches it", async () => {
    const path = `/email/rules?mailboxId=${EMAIL_IDS.mailboxAda}`;
    const cases: Array<[string, unknown, number]> = [
      ["no condition", { name: "Rule 1", conditions: { from: " ", subject: "" }, actions: { archive: true } }, 400],
      ["two actions", { name: "Rule 1", conditions: { from: "lena" }, actions: { archive: true, star: true } }, 400],
      ["an unknown action", { name: "Rule 1", conditions: { from: "lena" }, actions: { forward: true } }, 400],
      ["no name", { conditions: { from: "lena" }, actions: { star: true } }, 400],
    ];
    for (const [name, body, status] of cases) assert.equal((await ada("POST", path, body)).status, status, name);
    const rule = await ok(ada("POST", path, { name: "Rule 1", conditions: { from: " lena@northwind.example " }, actions: { markRead: true } }), 201);
    assert.deepEqual([rule.conditions, rule.actions, rule.enabled], [{ from: "lena@northwind.example" }, { markRead: true }, true]);
    assert.equal((await ok(ada("PATCH", `/email/rules/${rule.id}`, { enabled: false }))).enabled, false);
    assert.equal((await milo("PATCH", `/email/rules/${rule.id}`, { enabled: true })).status, 404);
    assert.equal((await ada("DELETE", `/email/rules/${rule.id}`)).status, 204);
  });

  it("works the mailbox's enabled rules on mail as it arrives, from outside or from a member", async () => {
    const rule = (name: string, conditions: Record<string, string>, action: string) =>
      ok(ada("POST", `/email/rules?mailboxId=${EMAIL_IDS.mailboxAda}`, { name, conditions, actions: { [action]: true } }), 201);
    await rule("Rule 1", { from: "NORTHWIND" }, "archive");
    await rule("Rule 2", { subject: "invoice" }, "star");
    const off = await rule("Rule 3", { subject: "weekly" }, "trash");
    await ok(ada("PATCH", `/email/rules/${off.id}`, { enabled: false }));
    await rule("Rule 4", { from: "milo" }, "markRead");
    const arrive = (from: string, subject: string) => control("/__control/email/incoming", { mailbox: ADDRESSES.ada, from, subject, bodyText: "x", now: true });
    await arrive("lena@northwind.example", "Pallets");
    await arrive("paloma@finance.example", "Invoice 42");
    await arrive("paloma@finance.example", "Weekly digest");
    const draft = await ok(milo("POST", "/email/drafts", { mailboxId: EMAIL_IDS.mailboxMilo, to: [{ address: ADDRESSES.ada }], subject: "From Milo" }), 201);
    await ok(milo("POST", `/email/drafts/${draft.id}/send`, {}));
    const found = async (subject: string) =>
      (await ok(ada("GET", `/email/search?mailboxId=${EMAIL_IDS.mailboxAda}&q=${encodeURIComponent(`subject:"${subject}"`)}`))).threads[0];
    const cases: Array<[string, string, boolean, boolean]> = [
      // subject, folder, starred, read
      ["Pallets", "archive", false, false],
      ["Invoice 42", "inbox", true, false],
      ["Weekly digest", "inbox", false, false],
      ["From Milo", "inbox", false, true],
    ];
    for (const [subject, folder, starred, read] of cases) {
      const t = await found(subject);
      assert.deepEqual([subject, t?.folder, t?.isStarred, t?.isRead], [subject, folder, starred, read]);
    }
  });

  it("counts frequent contacts by conversation, leaving out the member's own mailboxes", async () => {
    const list: Array<{ address: string; name: string; count: number }> = await ok(milo("GET", "/email/contacts/frequent"));
    const addresses = list.map((c) => c.address);
    assert.ok(!addresses.includes(ADDRESSES.milo) && !addresses.includes(ADDRESSES.shared));
    assert.deepEqual(
      list.find((c) => c.address === ADDRESSES.ada),
      { address: ADDRESSES.ada, name: "Ada Lindqvist", count: 2 },
    );
    assert.deepEqual(
      list.map((c) => c.count),
      [...list.map((c) => c.count)].sort((a, b) => b - a),
    );
  });
});

describe("mail administration", () => {
  it("answers each list only to the rights that open it", async () => {
    const lists = ["overview", "mailboxes", "storage", "deliveries", "audit"];
    const cases: Array<[string, As, number[]]> = [
      ["the owner", ada, [200, 200, 200, 200, 200]],
      ["a member with the admin view", milo, [200, 200, 200, 403, 403]],
      ["a member without mail rights", hana, [403, 403, 403, 403, 403]],
    ];
    for (const [name, who, statuses] of cases) {
      const got = [];
      for (const l of lists) got.push((await who("GET", `/email/admin/${l}`)).status);
      assert.deepEqual(got, statuses, name);
    }
    const refused = await milo("GET", "/email/admin/deliveries");
    assert.deepEqual(refused.json, { message: "Insufficient permissions", code: "FORBIDDEN", statusCode: 403 });
  });

  it("counts the organisation's mail and records every setup action in the audit log", async () => {
    const overview = await ok(ada("GET", "/email/admin/overview"));
    assert.deepEqual([overview.mailboxes, overview.queuedDeliveries, overview.failedDeliveries, overview.domains], [3, 1, 1, 0]);
    assert.ok(overview.messages > 120);
    const storage = await ok(ada("GET", "/email/admin/storage"));
    assert.ok(storage.messageBytes > 0 && storage.attachmentBytes > 0);
    const failed = await ok(ada("GET", "/email/admin/deliveries?status=failed"));
    assert.deepEqual(
      failed.map((r: { status: string; attempts: number }) => [r.status, r.attempts]),
      [["failed", 3]],
    );

    const dom = await ok(ada("POST", "/email/domains", { name: "audit.example" }), 201);
    await ok(ada("POST", `/email/domains/${dom.id}/verify`));
    await ok(ada("POST", `/email/mailboxes/${EMAIL_IDS.mailboxAda}/permissions`, { userId: IDS.users.member, level: "read" }));
    await ok(ada("POST", "/email/migrations", { provider: "zoho" }), 201);
    const rows = await ok(ada("GET", "/email/admin/audit"));
    assert.deepEqual(
      rows.map((r: { action: string; resourceType: string }) => `${r.action} ${r.resourceType}`),
      ["migration.create migration", "mailbox.grant mailbox", "domain.verify domain", "domain.create domain"],
    );
    assert.equal(rows[3].resourceId, dom.id);
    const after = await ok(ada("GET", "/email/admin/overview"));
    assert.deepEqual([after.domains, after.verifiedDomains, after.activeMigrations], [1, 0, 0]);
    // Generated older rows (for figures over long lists) sort after what just happened.
    await control("/__control/email/admin-rows", { audit: 3, deliveries: 10 });
    const longer = await ok(ada("GET", "/email/admin/audit"));
    assert.deepEqual([longer.length, longer[0].action], [7, "migration.create"]);
    assert.equal((await ok(ada("GET", "/email/admin/overview"))).failedDeliveries, 2);
  });
});

import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { simpleParser } from "mailparser";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { ADDRESSES, EMAIL_IDS } from "../src/email/seed.ts";
import { startOfDay, dateIn } from "../src/email/days.ts";
import { io, once } from "./realtime-client.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());

const as = (user: string) => (method: string, path: string, body?: unknown) =>
  call(method, path, { token: d.ctx.auth.issue(user).accessToken, org: IDS.orgMain, body });
const ada = as(IDS.users.admin);
const milo = as(IDS.users.member);
const hana = as(IDS.users.hr);
const control = async (path: string, body?: unknown) => (await call(body === undefined ? "GET" : "POST", path, { body })).json;
const clockNow = async () => Date.parse((await control("/__control/email/clock", { advanceMs: 0 })).now);
const advance = (ms: number) => control("/__control/email/clock", { advanceMs: ms });

const ADA = EMAIL_IDS.mailboxAda;
const MILO = EMAIL_IDS.mailboxMilo;
const SHARED = EMAIL_IDS.mailboxShared;
type Summary = { id: string; subject: string; senders: string[]; isRead: boolean; hasAttachments: boolean; lastMessageAt: string; folder: string };
const list = async (who: typeof ada, query: string): Promise<Summary[]> => {
  const out: Summary[] = [];
  let cursor = "";
  for (;;) {
    const r = await who("GET", `/email/threads?${query}&take=50${cursor ? `&cursor=${encodeURIComponent(cursor)}` : ""}`);
    assert.equal(r.status, 200, r.text);
    out.push(...r.json.threads);
    if (!r.json.nextCursor) return out;
    cursor = r.json.nextCursor;
  }
};
const subjects = (threads: Summary[]) => threads.map((t) => t.subject);
const search = async (q: string, mailboxId = ADA) => ada("GET", `/email/search?mailboxId=${mailboxId}&q=${encodeURIComponent(q)}`);

describe("mailboxes and rights", () => {
  it("lists only the mailboxes a member may use, with their level and unread count", async () => {
    const view = async (who: typeof ada) =>
      (await who("GET", "/email/mailboxes")).json.map((m: { emailAddress: string; access: string }) => `${m.emailAddress}:${m.access}`);
    assert.deepEqual(await view(ada), [`${ADDRESSES.ada}:manage`, `${ADDRESSES.shared}:manage`]);
    assert.deepEqual(await view(milo), [`${ADDRESSES.milo}:manage`, `${ADDRESSES.shared}:read`]);
    assert.deepEqual(await view(hana), []);
    const [own] = (await ada("GET", "/email/mailboxes")).json;
    const unreadInbox = (await list(ada, `mailboxId=${ADA}&folder=inbox`)).filter((t) => !t.isRead).length;
    assert.equal(own.unread, unreadInbox);
    assert.equal((await ada("GET", "/email/mailboxes/unread")).json.folders[`${ADA}:inbox`], unreadInbox);
  });

  it("refuses what a member's level does not allow, in the service's error shape", async () => {
    const sharedThread = (await list(ada, `mailboxId=${SHARED}&folder=inbox`))[0]!.id;
    const sharedDraft = (await ada("POST", "/email/drafts", { mailboxId: SHARED, to: [{ address: ADDRESSES.milo }], subject: "s" })).json.id;
    const cases: Array<[string, typeof ada, string, string, unknown, number]> = [
      ["read may list the shared inbox", milo, "GET", `/email/threads?mailboxId=${SHARED}`, undefined, 200],
      ["read may mark read", milo, "POST", `/email/threads/${sharedThread}/actions`, { action: "read" }, 200],
      ["read cannot save a draft", milo, "POST", "/email/drafts", { mailboxId: SHARED, subject: "x" }, 403],
      ["read cannot change a draft", milo, "PATCH", `/email/drafts/${sharedDraft}`, { subject: "y" }, 403],
      ["read cannot send", milo, "POST", `/email/drafts/${sharedDraft}/send`, { undoWindowSeconds: 10 }, 403],
      ["read cannot archive", milo, "POST", "/email/threads/bulk", { action: "archive", threadIds: [sharedThread] }, 403],
      ["read cannot label", milo, "POST", `/email/labels?mailboxId=${SHARED}`, { name: "Mine" }, 403],
      ["no access: another's mailbox is not there", milo, "GET", `/email/threads?mailboxId=${ADA}`, undefined, 404],
      ["no access: another's thread is not there", milo, "GET", `/email/threads/${EMAIL_IDS.invoiceThread}`, undefined, 404],
      [
        "no access: another's attachment is not there",
        hana,
        "GET",
        `/email/messages/${EMAIL_IDS.invoiceMessage}/attachments/${EMAIL_IDS.invoicePdf}`,
        undefined,
        404,
      ],
      ["no access: another's export is not there", milo, "GET", `/email/messages/${EMAIL_IDS.invoiceMessage}/export`, undefined, 404],
      ["no access: another's draft is not there", milo, "DELETE", `/email/drafts/${EMAIL_IDS.draftAda}`, undefined, 404],
    ];
    for (const [name, who, method, path, body, status] of cases) {
      const r = await who(method, path, body);
      assert.equal(r.status, status, `${name}: ${r.text}`);
      if (status === 403) assert.deepEqual(r.json, { message: "Insufficient permissions for this mailbox", code: "FORBIDDEN", statusCode: 403 }, name);
    }
    assert.equal((await call("GET", "/email/mailboxes")).status, 401);
    assert.equal((await ada("GET", `/email/drafts?mailboxId=${SHARED}`)).json.length, 1, "the refused saves made nothing");
  });
});

describe("thread pages", () => {
  it("walks the inbox in pages of 50 with opaque cursors, newest first, without repeats", async () => {
    const first = await ada("GET", `/email/threads?mailboxId=${ADA}&folder=inbox&take=50`);
    assert.equal(first.json.threads.length, 50);
    assert.match(first.json.nextCursor, /^[A-Za-z0-9_-]+$/);
    const all = await list(ada, `mailboxId=${ADA}&folder=inbox`);
    assert.equal(all.length, 120);
    assert.equal(new Set(all.map((t) => t.id)).size, 120);
    const times = all.map((t) => t.lastMessageAt);
    assert.deepEqual(times, [...times].sort().reverse());
    assert.equal((await ada("GET", `/email/threads?mailboxId=${ADA}&cursor=not-a-cursor`)).status, 400);
  });

  it("keeps its place when new mail arrives between pages", async () => {
    const first = (await ada("GET", `/email/threads?mailboxId=${ADA}&take=50`)).json;
    await control("/__control/email/incoming", { mailbox: ADDRESSES.ada, from: "new@sender.example", subject: "Just arrived", bodyText: "hi", now: true });
    const second = (await ada("GET", `/email/threads?mailboxId=${ADA}&take=50&cursor=${first.nextCursor}`)).json;
    const whole = await list(ada, `mailboxId=${ADA}`);
    assert.equal(whole[0]!.subject, "Just arrived");
    assert.deepEqual(
      second.threads.map((t: Summary) => t.id),
      whole.slice(51, 101).map((t) => t.id),
    );
  });

  it("spreads the seeded inbox over today, this year and earlier years of the organisation's day", async () => {
    const now = await clockNow();
    const today = startOfDay("Europe/Berlin", now);
    const year = dateIn("Europe/Berlin", now).year;
    const all = await list(ada, `mailboxId=${ADA}&folder=inbox`);
    const when = all.map((t) => Date.parse(t.lastMessageAt));
    assert.ok(when.filter((t) => t >= today && t <= now).length >= 10);
    assert.ok(when.filter((t) => t < today && dateIn("Europe/Berlin", t).year === year).length >= 50 || dateIn("Europe/Berlin", now).month === 1);
    assert.ok(when.filter((t) => dateIn("Europe/Berlin", t).year < year).length >= 50);
  });

  it("answers each folder and a label with the threads that belong there", async () => {
    const cases: Array<[string, (t: Summary[]) => void]> = [
      ["folder=spam", (t) => assert.deepEqual(subjects(t).sort(), ["You have won 1 million", "You have won 2 million"])],
      ["folder=trash", (t) => assert.deepEqual(subjects(t), ["Old shipping label"])],
      ["folder=snoozed", (t) => assert.deepEqual(subjects(t).sort(), ["Snoozed reminder 1", "Snoozed reminder 2"])],
      ["folder=sent", (t) => assert.ok(subjects(t).includes("Follow-up 1") && t.some((x) => x.folder === "inbox"), "own replies count as sent")],
      ["folder=all", (t) => assert.ok(subjects(t).includes("Archived note 1") && !subjects(t).includes("Old shipping label"))],
      ["folder=inbox", (t) => assert.ok(!subjects(t).some((s) => /Archived|Snoozed|won|shipping/.test(s)))],
      ["folder=drafts", (t) => assert.deepEqual(t, [])],
      [`labelId=${EMAIL_IDS.labelFinance}`, (t) => assert.deepEqual(subjects(t), ["Invoice 2024-117 for March"])],
    ];
    for (const [query, check] of cases) check(await list(ada, `mailboxId=${ADA}&${query}`));
    assert.equal((await ada("GET", `/email/threads?mailboxId=${ADA}&folder=nowhere`)).status, 400);
  });
});

describe("search", () => {
  it("reads from:, subject:, has:attachment, is:unread, after: and free words", async () => {
    const now = await clockNow();
    const t = dateIn("Europe/Berlin", now);
    const todayQ = `after:${t.year}/${String(t.month).padStart(2, "0")}/${String(t.day).padStart(2, "0")}`;
    const dayStart = startOfDay("Europe/Berlin", now);
    const cases: Array<[string, (r: Summary[]) => boolean]> = [
      ["from:paloma", (r) => r.length > 0 && r.every((x) => x.senders.includes("Paloma Reyes"))],
      ['subject:"invoice 2024"', (r) => subjects(r).join() === "Invoice 2024-117 for March"],
      ["has:attachment", (r) => r.length >= 10 && r.every((x) => x.hasAttachments)],
      ["is:unread", (r) => r.length > 0 && r.every((x) => !x.isRead)],
      [todayQ, (r) => r.length >= 10 && r.every((x) => Date.parse(x.lastMessageAt) >= dayStart)],
      ["statement", (r) => subjects(r).join() === "Monthly digest — formatting sampler"],
      [
        "from:paloma has:attachment is:unread",
        (r) => subjects(r).includes("Invoice 2024-117 for March") && r.every((x) => x.senders.includes("Paloma Reyes") && x.hasAttachments && !x.isRead),
      ],
      ["usage-chart", (r) => subjects(r).join() === "Invoice 2024-117 for March"],
      ["million", (r) => r.length === 0],
    ];
    for (const [q, ok] of cases) {
      const r = await search(q);
      assert.equal(r.status, 200, `${q}: ${r.text}`);
      assert.ok(ok(r.json.threads), `${q}: ${subjects(r.json.threads).join(" | ")}`);
    }
    assert.equal((await search("after:yesterday")).status, 400);
  });

  it("pages its results with the thread cursor", async () => {
    const first = (await search("ada")).json;
    assert.equal(first.threads.length, 50);
    const second = (await ada("GET", `/email/search?mailboxId=${ADA}&q=ada&cursor=${first.nextCursor}`)).json;
    assert.equal(second.threads.length, 50);
    assert.equal(new Set([...first.threads, ...second.threads].map((t: Summary) => t.id)).size, 100);
  });
});

describe("thread reads and actions", () => {
  it("answers a thread with its messages, headers, labels and attachments with bytes", async () => {
    const t = (await ada("GET", `/email/threads/${EMAIL_IDS.invoiceThread}`)).json;
    const m = t.messages[0];
    assert.match(m.headers["message-id"], /^<.+@finance\.example>$/);
    assert.match(m.headers["authentication-results"], /spf=pass/);
    assert.deepEqual(m.recipients, [
      { type: "to", name: "Ada Lindqvist", address: ADDRESSES.ada },
      { type: "cc", name: "Milo Fischer", address: ADDRESSES.milo },
    ]);
    assert.ok(m.labels.some((l: { label: { name: string } }) => l.label.name === "Finance"));
    const files: Array<[string, string, (b: Buffer) => boolean]> = [
      [EMAIL_IDS.invoicePdf, "application/pdf", (b) => b.subarray(0, 5).toString() === "%PDF-" && b.includes("%%EOF")],
      [EMAIL_IDS.invoicePng, "image/png", (b) => b.subarray(1, 4).toString() === "PNG"],
    ];
    for (const [id, type, looks] of files) {
      const a = m.attachments.find((x: { id: string }) => x.id === id);
      const r = await fetch(`${d.url}/email/messages/${m.id}/attachments/${id}`, {
        headers: { authorization: `Bearer ${d.ctx.auth.issue(IDS.users.admin).accessToken}`, "x-organisation-id": IDS.orgMain },
      });
      const bytes = Buffer.from(await r.arrayBuffer());
      assert.equal(r.headers.get("content-type"), type);
      assert.match(r.headers.get("content-disposition") ?? "", /^attachment; filename="/);
      assert.equal(r.headers.get("x-content-type-options"), "nosniff");
      assert.equal(bytes.length, a.size);
      assert.ok(looks(bytes), id);
    }
  });

  it("changes threads in bulk only when every named thread may be changed", async () => {
    const inbox = await list(ada, `mailboxId=${ADA}&folder=inbox`);
    const [a, b] = inbox;
    const sharedThread = (await list(ada, `mailboxId=${SHARED}`))[0]!.id;
    const refused = await milo("POST", "/email/threads/bulk", { action: "archive", threadIds: [sharedThread] });
    assert.equal(refused.status, 403);
    assert.equal((await ada("POST", "/email/threads/bulk", { action: "archive", threadIds: [a!.id, "no-such-thread"] })).status, 404);
    assert.equal((await list(ada, `mailboxId=${ADA}&folder=inbox`)).length, 120, "a refused bulk call changes nothing");
    assert.deepEqual((await ada("POST", "/email/threads/bulk", { action: "archive", threadIds: [a!.id, b!.id] })).json, { updated: 2 });
    const after = await list(ada, `mailboxId=${ADA}&folder=inbox`);
    assert.deepEqual(
      after.map((t) => t.id),
      inbox.slice(2).map((t) => t.id),
    );
    assert.ok((await list(ada, `mailboxId=${ADA}&folder=all`)).some((t) => t.id === a!.id && t.folder === "archive"));
    assert.equal((await ada("POST", "/email/threads/bulk", { action: "explode", threadIds: [a!.id] })).status, 400);
  });

  it("stars and reads single messages by id, and marks a read thread unread", async () => {
    const t = (await ada("GET", `/email/threads/${EMAIL_IDS.hostileThread}`)).json;
    await ada("POST", "/email/threads/bulk", { action: "star", messageIds: [t.messages[0].id] });
    await ada("POST", "/email/threads/bulk", { action: "read", messageIds: t.messages.map((m: { id: string }) => m.id) });
    const after = (await ada("GET", `/email/threads/${EMAIL_IDS.hostileThread}`)).json;
    assert.deepEqual(
      after.messages.map((m: { isStarred: boolean; isRead: boolean }) => [m.isStarred, m.isRead]),
      [
        [true, true],
        [false, true],
      ],
    );
    assert.equal(after.isStarred, true);
    const r = await ada("POST", `/email/threads/${EMAIL_IDS.hostileThread}/actions`, { action: "unread" });
    assert.equal(r.json.isRead, false);
  });

  it("applies and removes user labels, refusing system labels and duplicates", async () => {
    const created = await ada("POST", `/email/labels?mailboxId=${ADA}`, { name: "  Board  " });
    assert.equal(created.status, 201);
    assert.equal(created.json.name, "Board");
    assert.equal((await ada("POST", `/email/labels?mailboxId=${ADA}`, { name: "board" })).status, 409);
    assert.equal((await ada("POST", `/email/labels?mailboxId=${ADA}`, { name: "   " })).status, 400);
    const labelled = async () => subjects(await list(ada, `mailboxId=${ADA}&labelId=${created.json.id}`));
    const body = { threadIds: [EMAIL_IDS.invoiceThread], labelIds: [created.json.id] };
    await ada("POST", "/email/threads/labels", { ...body, remove: false });
    assert.deepEqual(await labelled(), ["Invoice 2024-117 for March"]);
    await ada("POST", "/email/threads/labels", { ...body, remove: true });
    assert.deepEqual(await labelled(), []);
    const inboxLabel = (await ada("GET", `/email/labels?mailboxId=${ADA}`)).json.find((l: { role: string | null }) => l.role === "INBOX");
    assert.equal((await ada("POST", "/email/threads/labels", { ...body, labelIds: [inboxLabel.id], remove: false })).status, 400);
  });

  it("snoozes a thread out of the inbox until the double's clock passes its time", async () => {
    const inbox = async () => (await list(ada, `mailboxId=${ADA}&folder=inbox`)).map((t) => t.id);
    const id = EMAIL_IDS.invoiceThread;
    const now = await clockNow();
    assert.equal((await ada("POST", `/email/threads/${id}/snooze`, { until: new Date(now - 1000).toISOString() })).status, 400);
    const r = await ada("POST", `/email/threads/${id}/snooze`, { until: new Date(now + 3_600_000).toISOString() });
    assert.equal(r.json.snoozedUntil, new Date(now + 3_600_000).toISOString());
    assert.ok(!(await inbox()).includes(id));
    assert.ok((await list(ada, `mailboxId=${ADA}&folder=snoozed`)).some((t) => t.id === id));
    await advance(3_600_000 + 1000);
    assert.ok((await inbox()).includes(id));
    assert.ok(!(await list(ada, `mailboxId=${ADA}&folder=snoozed`)).some((t) => t.id === id));
  });
});

describe("drafts and sending", () => {
  const compose = async (extra: Record<string, unknown> = {}) => {
    const r = await ada("POST", "/email/drafts", {
      mailboxId: ADA,
      to: [{ name: "Milo Fischer", address: "Milo@Corvanta.test" }],
      cc: [],
      bcc: [],
      subject: "Plans",
      bodyText: "Hello Milo",
      bodyHtml: "<p>Hello <b>Milo</b></p>",
      attachments: [],
      ...extra,
    });
    assert.equal(r.status, 201, r.text);
    return r.json as { id: string };
  };
  const drafts = async (path = "/email/drafts") => (await ada("GET", `${path}?mailboxId=${ADA}`)).json.map((x: { id: string }) => x.id);
  const miloInbox = async () => list(milo, `mailboxId=${MILO}&folder=inbox`);

  it("saves, changes and discards drafts", async () => {
    const made = await compose();
    const patched = await ada("PATCH", `/email/drafts/${made.id}`, { subject: "Plans v2" });
    assert.equal(patched.json.subject, "Plans v2");
    assert.equal(patched.json.bodyHtml, "<p>Hello <b>Milo</b></p>", "a partial change keeps the rest");
    assert.deepEqual(await drafts(), [made.id, EMAIL_IDS.draftAda]);
    const bad: Array<[string, unknown]> = [
      ["to", "milo@corvanta.test"],
      ["attachments", [{ fileId: "no-such-file", filename: "x" }]],
      ["replyKind", "bounce"],
      ["threadId", (await list(milo, `mailboxId=${MILO}`))[0]!.id],
    ];
    for (const [key, value] of bad) assert.equal((await ada("PATCH", `/email/drafts/${made.id}`, { [key]: value })).status, 400, key);
    assert.equal((await ada("DELETE", `/email/drafts/${made.id}`)).status, 204);
    assert.deepEqual(await drafts(), [EMAIL_IDS.draftAda]);
  });

  it("holds a send for its undo window, gives the draft back on undo, then delivers to the recipient's mailbox", async () => {
    const file = (
      await control("/__control/files", { userId: IDS.users.admin, organisationId: IDS.orgMain, name: "plan.txt", content: "the plan", mimeType: "text/plain" })
    ).id;
    const draft = await compose({ attachments: [{ fileId: file, filename: "plan.txt", mimeType: "text/plain", size: 8 }] });
    const held = await ada("POST", `/email/drafts/${draft.id}/send`, { undoWindowSeconds: 10 });
    assert.equal(held.json.state, "pending");
    assert.deepEqual(await drafts(), [EMAIL_IDS.draftAda], "a held send is no longer a draft");
    assert.equal((await ada("PATCH", `/email/drafts/${draft.id}`, { subject: "late" })).status, 409);
    const undone = await ada("POST", `/email/drafts/${draft.id}/undo-send`);
    assert.equal(undone.json.state, "draft");
    assert.deepEqual(await drafts(), [draft.id, EMAIL_IDS.draftAda]);
    assert.ok(!subjects(await miloInbox()).includes("Plans"));

    await ada("POST", `/email/drafts/${draft.id}/send`, { undoWindowSeconds: 10 });
    await advance(9_000);
    assert.ok(!subjects(await miloInbox()).includes("Plans"), "still inside the window");
    await advance(1_500);
    const arrived = (await miloInbox()).find((t) => t.subject === "Plans");
    assert.ok(arrived && !arrived.isRead);
    const got = (await milo("GET", `/email/threads/${arrived.id}`)).json.messages[0];
    assert.equal(got.bodyHtml, "<p>Hello <b>Milo</b></p>");
    assert.equal(got.fromAddress, ADDRESSES.ada);
    assert.deepEqual(
      got.attachments.map((a: { filename: string; size: number }) => [a.filename, a.size]),
      [["plan.txt", 8]],
    );
    assert.ok(subjects(await list(ada, `mailboxId=${ADA}&folder=sent`)).includes("Plans"));
    assert.equal((await ada("POST", `/email/drafts/${draft.id}/undo-send`)).status, 409);
    const outbox = await control("/__control/outbox?kind=email");
    assert.deepEqual(
      outbox.map((o: { subject: string; to: string }) => [o.subject, o.to]),
      [["Plans", "milo@corvanta.test"]],
    );
  });

  it("files a reply on both sides' copy of the conversation, bringing the sender's back to the inbox", async () => {
    const draft = await compose({ subject: "Lunch?" });
    await ada("POST", `/email/drafts/${draft.id}/send`, {});
    const mine = (await list(ada, `mailboxId=${ADA}&folder=sent`)).find((t) => t.subject === "Lunch?")!;
    assert.equal(mine.folder, "sent");
    assert.ok(!subjects(await list(ada, `mailboxId=${ADA}&folder=inbox`)).includes("Lunch?"));
    const theirs = (await miloInbox()).find((t) => t.subject === "Lunch?")!;
    const original = (await milo("GET", `/email/threads/${theirs.id}`)).json.messages[0];
    const reply = (
      await milo("POST", "/email/drafts", {
        mailboxId: MILO,
        threadId: theirs.id,
        inReplyToMessageId: original.id,
        replyKind: "reply",
        to: [{ address: ADDRESSES.ada }],
        subject: "Lunch?",
        bodyText: "Yes, noon.",
      })
    ).json;
    assert.equal((await milo("POST", `/email/drafts/${reply.id}/send`, {})).json.state, "sent");
    const back = (await ada("GET", `/email/threads/${mine.id}`)).json;
    assert.deepEqual(
      back.messages.map((m: { fromAddress: string; bodyText: string }) => [m.fromAddress, m.bodyText]),
      [
        [ADDRESSES.ada, "Hello Milo"],
        [ADDRESSES.milo, "Yes, noon."],
      ],
    );
    assert.equal(back.messages[1].headers["in-reply-to"], original.headers["message-id"]);
    assert.ok((await list(ada, `mailboxId=${ADA}&folder=inbox`)).some((t) => t.id === mine.id && !t.isRead));
    assert.equal((await milo("GET", `/email/threads/${theirs.id}`)).json.messages.length, 2);
  });

  it("tells the recipient's open views when a held send goes out", async () => {
    const s = io(d.url + "/realtime", { transports: ["websocket"], auth: { token: d.ctx.auth.issue(IDS.users.member).accessToken }, reconnection: false });
    try {
      await once(s, "connect");
      s.emit("join-user");
      const draft = await compose();
      await ada("POST", `/email/drafts/${draft.id}/send`, { undoWindowSeconds: 1 });
      const events: Array<{ tag: string; resourceId: string }> = [];
      await new Promise<void>((resolve) =>
        s.on("sync", (e: { tag: string; resourceId: string }) => {
          events.push(e);
          if (e.resourceId === MILO) resolve();
        }),
      );
      assert.deepEqual(
        events.find((e) => e.resourceId === MILO),
        { tag: "email.updated", resourceId: MILO },
      );
    } finally {
      s.close();
    }
  });

  it("keeps a scheduled send in Scheduled until the clock reaches it", async () => {
    const draft = await compose({ subject: "Later" });
    const at = new Date((await clockNow()) + 3_600_000).toISOString();
    const r = await ada("POST", `/email/drafts/${draft.id}/send`, { scheduledAt: at });
    assert.deepEqual([r.json.state, r.json.scheduledAt], ["scheduled", at]);
    assert.deepEqual(await drafts("/email/drafts/scheduled"), [draft.id, EMAIL_IDS.scheduledAda]);
    assert.equal((await ada("GET", "/email/mailboxes/unread")).json.folders[`${ADA}:scheduled`], 2);
    await advance(3_500_000);
    assert.ok(!subjects(await miloInbox()).includes("Later"));
    await advance(200_000);
    assert.ok(subjects(await miloInbox()).includes("Later"));
    assert.deepEqual(await drafts("/email/drafts/scheduled"), [EMAIL_IDS.scheduledAda]);
  });

  it("refuses a send it could not deliver", async () => {
    const cases: Array<[string, Record<string, unknown>, Record<string, unknown>, number]> = [
      ["no recipient", { to: [] }, { undoWindowSeconds: 10 }, 400],
      ["no dot after the at-sign", { to: [{ address: "milo@corvanta" }] }, { undoWindowSeconds: 10 }, 400],
      ["a blank in the address", { to: [{ address: "mi lo@corvanta.test" }] }, { undoWindowSeconds: 10 }, 400],
      ["an unreadable time", {}, { scheduledAt: "tomorrow" }, 400],
      ["an over-long window", {}, { undoWindowSeconds: 3600 }, 400],
    ];
    for (const [name, fields, body, status] of cases) {
      const draft = await compose(fields);
      const r = await ada("POST", `/email/drafts/${draft.id}/send`, body);
      assert.equal(r.status, status, `${name}: ${r.text}`);
      assert.ok((await drafts()).includes(draft.id), `${name}: the draft stays`);
    }
    assert.deepEqual(await control("/__control/outbox?kind=email"), []);
  });
});

describe("export", () => {
  it("exports a message as .eml that parses back with its headers, bodies and attachment bytes", async () => {
    const token = d.ctx.auth.issue(IDS.users.admin).accessToken;
    const get = async (path: string) =>
      Buffer.from(await (await fetch(d.url + path, { headers: { authorization: `Bearer ${token}`, "x-organisation-id": IDS.orgMain } })).arrayBuffer());
    const r = await ada("GET", `/email/messages/${EMAIL_IDS.invoiceMessage}/export`);
    assert.equal(r.headers.get("content-type"), "message/rfc822");
    assert.match(r.headers.get("content-disposition") ?? "", /filename="Invoice 2024-117 for March\.eml"/);
    const parsed = await simpleParser(await get(`/email/messages/${EMAIL_IDS.invoiceMessage}/export`));
    const m = (await ada("GET", `/email/threads/${EMAIL_IDS.invoiceThread}`)).json.messages[0];
    assert.equal(parsed.subject, m.subject);
    assert.equal(parsed.messageId, m.headers["message-id"]);
    assert.equal(parsed.from?.value[0]?.address, m.fromAddress);
    assert.deepEqual(
      [parsed.to, parsed.cc].map((x) => (Array.isArray(x) ? x : x ? [x] : []).flatMap((a) => a.value.map((v) => v.address))),
      [[ADDRESSES.ada], [ADDRESSES.milo]],
    );
    assert.equal(parsed.html, m.bodyHtml);
    assert.equal(parsed.text?.trim(), m.bodyText.trim());
    assert.equal(parsed.date?.toISOString(), m.internalDate.replace(/\.\d{3}Z$/, ".000Z"));
    assert.equal(parsed.headers.get("authentication-results"), m.headers["authentication-results"]);
    for (const a of m.attachments) {
      const part = parsed.attachments.find((p) => p.filename === a.filename);
      assert.ok(part, a.filename);
      assert.equal(part.contentType, a.mimeType);
      assert.ok(part.content.equals(await get(`/email/messages/${m.id}/attachments/${a.id}`)), a.filename);
    }
  });
});

describe("sync, contacts, templates and AI", () => {
  it("files incoming mail on the mailbox's next sync", async () => {
    await control("/__control/email/incoming", {
      mailbox: ADDRESSES.ada,
      from: "zoe@client.example",
      fromName: "Zoe",
      subject: "Fresh lead",
      bodyText: "Call me.",
    });
    const has = async () => subjects(await list(ada, `mailboxId=${ADA}`)).includes("Fresh lead");
    assert.equal(await has(), false);
    assert.deepEqual((await ada("POST", `/email/mailboxes/${ADA}/sync`)).json, { synced: 1, status: "active" });
    assert.equal(await has(), true);
    assert.deepEqual((await ada("POST", `/email/mailboxes/${ADA}/sync`)).json, { synced: 0, status: "active" });
  });

  it("suggests contacts from two characters and keeps templates per mailbox", async () => {
    assert.deepEqual((await ada("GET", "/email/contacts?q=p")).json, []);
    const found = (await ada("GET", "/email/contacts?q=paloma")).json;
    assert.deepEqual(found, [{ name: "Paloma Reyes", address: "paloma@finance.example" }]);
    const t = await ada("POST", `/email/templates?mailboxId=${ADA}`, { name: "Thanks", subject: "", bodyHtml: "<p>Thanks!</p>" });
    assert.equal(t.status, 201);
    assert.deepEqual(
      (await ada("GET", `/email/templates?mailboxId=${ADA}`)).json.map((x: { name: string }) => x.name),
      ["Meeting follow-up", "Thanks"],
    );
    assert.deepEqual((await ada("GET", `/email/templates?mailboxId=${SHARED}`)).json, []);
  });

  it("answers AI assist with the double's text, a scripted one, or a failure", async () => {
    const ask = (body: unknown) => ada("POST", "/email/ai/assist", body);
    const summary = await ask({ kind: "summarize", threadId: EMAIL_IDS.invoiceThread });
    assert.match(summary.json.text, /Invoice 2024-117/);
    assert.equal((await ask({ kind: "improve", text: "  " })).status, 400);
    assert.equal((await ask({ kind: "poem" })).status, 400);
    assert.equal((await milo("POST", "/email/ai/assist", { kind: "summarize", threadId: EMAIL_IDS.invoiceThread })).status, 404);
    await control("/__control/email/ai", { text: "Scripted reply" });
    assert.deepEqual((await ask({ kind: "reply", threadId: EMAIL_IDS.invoiceThread })).json, { text: "Scripted reply" });
    await control("/__control/email/ai", { fail: true });
    const failed = await ask({ kind: "reply", threadId: EMAIL_IDS.invoiceThread });
    assert.equal(failed.status, 503);
    assert.equal(failed.json.code, "AI_UNAVAILABLE");
  });
});

// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { hasAreaPermission, type MemberContext } from "@/api/permissions";
import {
  bulkTransform,
  commitRecipient,
  composeTitle,
  folderCounts,
  initials,
  listDate,
  quotedBlock,
  replySeed,
  senderSummary,
  sizeText,
  snoozeInstant,
  textToParagraphs,
  type BulkAction,
} from "./rules";
import type { Message, ThreadPage, ThreadSummary } from "./types";

describe("sender summary", () => {
  it.each([
    [[], "—"],
    [["Ada"], "Ada"],
    [["Ada", "Milo"], "Ada, Milo"],
    [["Ada", "Milo", "Zoe"], "Ada, Milo +1"],
    [["Ada", "Milo", "Zoe", "Kim", "Lu"], "Ada, Milo +3"],
  ])("%j → %s", (senders, text) => expect(senderSummary(senders)).toBe(text));
});

describe("list dates in the display zone", () => {
  // 23:30 on 31 Dec in Auckland is 10:30 UTC the same day; in UTC it is still the morning.
  const now = new Date("2026-12-31T10:30:00Z");
  it.each([
    ["a moment after Auckland's midnight is today there", "2026-12-30T11:05:00Z", "Pacific/Auckland", "12:05 AM"],
    ["the minute before it is yesterday", "2026-12-30T10:59:00Z", "Pacific/Auckland", "Dec 30"],
    ["the same instant in UTC is yesterday", "2026-12-30T11:05:00Z", "UTC", "Dec 30"],
    ["today in UTC", "2026-12-31T00:00:00Z", "UTC", "12:00 AM"],
    ["late evening in Auckland is still today", "2026-12-31T10:00:00Z", "Pacific/Auckland", "11:00 PM"],
    ["last year", "2025-12-31T12:00:00Z", "UTC", "Dec 31, 2025"],
    ["last year in UTC is this year in Auckland", "2025-12-31T12:00:00Z", "Pacific/Auckland", "Jan 1"],
  ])("%s", (_c, iso, zone, text) => expect(listDate(iso, now, zone)).toBe(text));
});

describe("size texts", () => {
  it.each([
    [0, "1 KB"],
    [300, "1 KB"],
    [1536, "2 KB"],
    [1_048_576, "1024 KB"],
    [1_048_577, "1.0 MB"],
    [5_452_595, "5.2 MB"],
  ])("%d → %s", (bytes, text) => expect(sizeText(bytes)).toBe(text));
});

describe("initials", () => {
  it.each([
    ["Ada Lovelace King", null, "AL"],
    ["milo", null, "M"],
    ["", "ada@corvanta.test", "A"],
    [null, null, "?"],
  ])("%s / %s → %s", (name, address, text) => expect(initials(name, address)).toBe(text));
});

describe("recipient commits", () => {
  const ada = { address: "ada@corvanta.test" };
  it.each([
    ["name and address with trailing comma", "  Milo Park <milo@corvanta.test>, ", [], [{ name: "Milo Park", address: "milo@corvanta.test" }]],
    ["empty name dropped", "<milo@corvanta.test>", [], [{ address: "milo@corvanta.test" }]],
    ["bare address", "milo@corvanta.test", [ada], [ada, { address: "milo@corvanta.test" }]],
    ["no dot after the at-sign", "milo@localhost", [], null],
    ["dot right after the at-sign only", "milo@.test", [], null],
    ["dot at the end", "milo@corvanta.", [], null],
    ["two at-signs", "mi@lo@corvanta.test", [], null],
    ["nothing before the at-sign", "@corvanta.test", [], null],
    ["a blank inside", "milo park@corvanta.test", [], null],
    ["only a comma", ",", [], null],
    ["duplicate is added once", "ada@corvanta.test,", [ada], [ada]],
    ["a differently cased address is another one", "Ada@corvanta.test", [ada], [ada, { address: "Ada@corvanta.test" }]],
  ])("%s", (_c, text, list, out) => expect(commitRecipient(text, list)).toEqual(out));
});

const message: Message = {
  id: "m1",
  threadId: "t1",
  fromAddress: "zoe@partner.test",
  fromName: "Zoe",
  recipients: [
    { type: "to", address: "ADA@corvanta.test", name: "Ada" },
    { type: "to", address: "milo@corvanta.test", name: "Milo" },
    { type: "cc", address: "kim@partner.test" },
  ],
  subject: "Plans",
  snippet: "",
  internalDate: "2026-12-01T10:00:00Z",
  isRead: true,
  isStarred: false,
  isImportant: false,
  bodyHtml: "<p>Hello</p>",
  bodyText: "Hello",
  attachments: [
    { id: "a1", filename: "plan.pdf", size: 10, mimeType: "application/pdf" },
    { id: "a2", filename: "logo.png", size: 5, mimeType: "image/png", isInline: true },
  ],
};

describe("reply seeds", () => {
  it.each([
    [
      "reply",
      message,
      {
        replyKind: "reply",
        threadId: "t1",
        inReplyToMessageId: "m1",
        to: [{ name: "Zoe", address: "zoe@partner.test" }],
        subject: "Plans",
        quoted: "<p>Hello</p>",
      },
    ],
    [
      "replyAll",
      message,
      {
        replyKind: "replyAll",
        threadId: "t1",
        inReplyToMessageId: "m1",
        to: [{ name: "Zoe", address: "zoe@partner.test" }],
        cc: [{ name: "Milo", address: "milo@corvanta.test" }, { address: "kim@partner.test" }],
        subject: "Plans",
        quoted: "<p>Hello</p>",
      },
    ],
    ["reply", { ...message, bodyHtml: null }, { quoted: "Hello" }],
    [
      "forward",
      message,
      {
        replyKind: "forward",
        subject: "Fwd: Plans",
        quoted: "<p>Hello</p>",
        copyAttachments: [{ messageId: "m1", attachmentId: "a1", filename: "plan.pdf", mimeType: "application/pdf", size: 10 }],
      },
    ],
  ] as const)("%s", (kind, m, expected) => {
    const seed = replySeed(kind, m, "ada@corvanta.test");
    expect(seed).toMatchObject(expected);
    if (kind === "forward") expect(seed.to ?? []).toEqual([]);
  });
});

describe("folder counts", () => {
  const box = { id: "b1", emailAddress: "ada@corvanta.test", status: "active" };
  const map = { folders: { "b1:inbox": 7, "b1:drafts": 1, "b1:spam": 2, "b2:spam": 9 } };
  it.each([
    ["the mailbox's unread wins for the Inbox", { ...box, unread: 3 }, 2, { inbox: 3, drafts: 3, spam: 2, trash: 0 }],
    ["a zero unread on the mailbox still wins", { ...box, unread: 0 }, 0, { inbox: 0, drafts: 1 }],
    ["else the map's inbox value", box, 0, { inbox: 7, drafts: 1, spam: 2, sent: 0 }],
    ["another mailbox's values never count", { ...box, id: "b3" }, 4, { inbox: 0, drafts: 4, spam: 0 }],
  ])("%s", (_c, mailbox, drafts, expected) => expect(folderCounts(mailbox, map, drafts)).toMatchObject(expected));
});

describe("bulk transform", () => {
  const row = (id: string): ThreadSummary => ({
    id,
    senders: [],
    messageCount: 1,
    subject: id,
    snippet: "",
    isRead: false,
    isStarred: false,
    isImportant: false,
    hasAttachments: false,
    lastMessageAt: "",
    folder: "inbox",
  });
  const pages: ThreadPage[] = [
    { threads: [row("a"), row("b")], nextCursor: "c1" },
    { threads: [row("c"), row("d")], nextCursor: null },
  ];
  const chosen = new Set(["b", "c"]);
  const view = (out: ThreadPage[]) => out.map((p) => p.threads.map((t) => `${t.id}:${t.folder}:${t.isRead ? "r" : "u"}`).join(" "));
  it.each<[BulkAction, string, string[]]>([
    ["archive", "inbox", ["a:inbox:u", "d:inbox:u"]],
    ["archive", "starred", ["a:inbox:u b:archive:u", "c:archive:u d:inbox:u"]],
    ["trash", "inbox", ["a:inbox:u", "d:inbox:u"]],
    ["trash", "trash", ["a:inbox:u b:trash:u", "c:trash:u d:inbox:u"]],
    ["spam", "spam", ["a:inbox:u b:spam:u", "c:spam:u d:inbox:u"]],
    ["spam", "all", ["a:inbox:u", "d:inbox:u"]],
    ["delete", "trash", ["a:inbox:u", "d:inbox:u"]],
    ["read", "inbox", ["a:inbox:u b:inbox:r", "c:inbox:r d:inbox:u"]],
  ])("%s in %s", (action, folder, expected) => expect(view(bulkTransform(pages, chosen, action, folder))).toEqual(expected));

  it("leaves the remembered pages untouched for an exact restore", () => {
    const before = structuredClone(pages);
    const out = bulkTransform(pages, chosen, "archive", "inbox");
    expect(pages).toEqual(before);
    expect(out[0]!.nextCursor).toBe("c1");
  });
});

describe("snooze instants", () => {
  // Pick zones far from the machine's so a device-zone computation cannot pass by accident.
  const now = new Date("2026-03-07T20:00:00Z"); // Sunday 09:00 in Auckland (summer time), Saturday 12:00 in Los Angeles
  it.each([
    ["tomorrow in Auckland", 1, "Pacific/Auckland", "2026-03-08T19:00:00.000Z"],
    ["+3 days in Auckland", 3, "Pacific/Auckland", "2026-03-10T19:00:00.000Z"],
    ["next week in Auckland", 7, "Pacific/Auckland", "2026-03-14T19:00:00.000Z"],
    ["tomorrow in Los Angeles, across the clock change", 1, "America/Los_Angeles", "2026-03-08T15:00:00.000Z"],
    ["+3 days in Los Angeles", 3, "America/Los_Angeles", "2026-03-10T15:00:00.000Z"],
  ])("%s", (_c, days, zone, iso) => expect(snoozeInstant(now, days, zone).toISOString()).toBe(iso));
});

describe("area permission test", () => {
  const member = (permissions: string[]) => ({ permissions }) as unknown as MemberContext;
  it.each([
    [["*"], "email.domain.view", true],
    [["email.domain.view"], "email.domain.view", true],
    [["email.*"], "email.domain.view", true],
    [["email.dom*"], "email.domain.view", false],
    [["email.domain.*"], "email.migration.view", false],
    [["email.domain.view"], "email.domain.manage", false],
    [["em*"], "email.admin.view", false],
  ])("%j holds %s: %s", (granted, wanted, held) => expect(hasAreaPermission(member(granted), wanted)).toBe(held));
});

describe("compose texts", () => {
  it.each([
    [undefined, "", "New Message"],
    ["reply", "Plans", "Reply — Plans"],
    ["replyAll", "", "Reply"],
    ["forward", "Fwd: Plans", "Forward — Fwd: Plans"],
  ] as const)("%s %s → %s", (kind, subject, text) => expect(composeTitle(kind, subject)).toBe(text));

  it("quotes the text of markup, never its scripts, cut to 4,000 characters", () => {
    expect(quotedBlock('<p>Hi &amp; <b onclick="x()">bye</b></p><script>steal()</script>')).toBe("\n\n---\nHi & bye");
    expect(quotedBlock("x".repeat(5000))).toHaveLength("\n\n---\n".length + 4000);
  });

  it("turns text into paragraphs with & and < escaped", () => {
    expect(textToParagraphs("a & b\n\n<c>")).toBe("<p>a &amp; b</p><p>&lt;c></p>");
  });
});

import { describe, expect, it } from "vitest";
import { shownPresence } from "@/api/presence";
import {
  firstUrl,
  conversationLabel,
  conversationStatus,
  conversationSubtitle,
  failureRoute,
  groupReactions,
  isSeen,
  listTime,
  messageRights,
  readReceiptTarget,
  sendRoute,
  typingLine,
  dayDividers,
  lastActivity,
  sortConversations,
} from "./rules";
import { readDrafts, draftTarget } from "./drafts";
import type { Channel, Message } from "./types";

const channel = (type: Channel["type"], members: Array<[string, "owner" | "moderator" | "member"]>, name = ""): Channel => ({
  id: "c1",
  name,
  type,
  createdAt: "2026-01-01T00:00:00Z",
  updatedAt: "2026-01-01T00:00:00Z",
  members: members.map(([userId, role]) => ({ id: "m-" + userId, userId, role })),
});
const msg = (senderId: string, createdAt = "2026-01-01T10:00:00Z", extra: Partial<Message> = {}): Message => ({
  id: "m" + Math.random(),
  channelId: "c1",
  senderId,
  parentMessageId: null,
  content: "x",
  createdAt,
  ...extra,
});

describe("send or queue", () => {
  it.each([
    [true, "connected", "send"],
    [true, "connecting", "queue"],
    [true, "syncing", "queue"],
    [true, "offline", "queue"],
    [false, "connected", "queue"],
  ] as const)("online %s, %s → %s", (online, conn, route) => {
    expect(sendRoute(online, conn)).toBe(route);
  });
  it.each([
    [{ status: 0 }, "queue"],
    [{ status: 403 }, "refused"],
    [{ status: 500 }, "refused"],
    [new Error("x"), "refused"],
  ])("failure %j → %s", (e, route) => {
    expect(failureRoute(e)).toBe(route);
  });
});

describe("conversation list", () => {
  const names: Record<string, string> = { me: "Me", a: "Ann", b: "Bo", c: "Cy", d: "Di" };
  const nameOf = (id: string) => names[id]!;
  it.each([
    [["me"], "room", "room"],
    [["me"], "", "Direct message"],
    [["me", "a"], "", "Ann"],
    [["me", "a", "b"], "", "Ann, Bo"],
    [["me", "a", "b", "c", "d"], "", "Ann, Bo +2"],
  ])("label of %j", (ids, chName, label) => {
    expect(
      conversationLabel(
        channel(
          "direct",
          ids.map((id) => [id, "member"]),
          chName,
        ),
        "me",
        nameOf,
      ),
    ).toBe(label);
  });
  it.each([
    [["me", "a"], "ann@x.test"],
    [["me", "a", "b"], "3 members"],
    [["me"], "Direct message"],
  ])("subtitle of %j", (ids, sub) => {
    expect(
      conversationSubtitle(
        channel(
          "direct",
          ids.map((id) => [id, "member"]),
        ),
        "me",
        (id) => (id === "a" ? "ann@x.test" : undefined),
      ),
    ).toBe(sub);
  });
  it("shows the time of day today and day and month before", () => {
    const now = new Date(2026, 5, 10, 15, 0);
    expect(listTime(new Date(2026, 5, 10, 9, 5).toISOString(), now)).toMatch(/09.05/);
    expect(listTime(new Date(2026, 5, 9, 9, 5).toISOString(), now)).toMatch(/9 Jun|Jun 9/);
  });
});

describe("typing, seen and presence", () => {
  it.each([
    [[], ""],
    [["Ann"], "Ann is typing…"],
    [["Ann", "Bo"], "Ann, Bo are typing…"],
  ])("typing line of %j", (names, line) => {
    expect(typingLine(names)).toBe(line);
  });

  it.each([
    ["read after my newest", "2026-01-01T10:00:01Z", true],
    ["read exactly at it", "2026-01-01T10:00:00Z", true],
    ["read before it", "2026-01-01T09:59:59Z", false],
    ["no receipt", undefined, false],
  ])("Seen: %s", (_n, readAt, seen) => {
    const list = [msg("a", "2026-01-01T09:00:00Z"), msg("me", "2026-01-01T10:00:00Z")];
    expect(isSeen(list, "me", ["a", "b"], readAt ? { a: readAt } : {})).toBe(seen);
  });
  it("Seen follows the first other member only", () => {
    const list = [msg("me", "2026-01-01T10:00:00Z")];
    expect(isSeen(list, "me", ["a", "b"], { b: "2026-01-02T00:00:00Z" })).toBe(false);
  });
  it("acknowledges only a newest message that is someone else's", () => {
    const other = msg("a");
    expect(readReceiptTarget([msg("me"), other], "me")).toBe(other.id);
    expect(readReceiptTarget([other, msg("me")], "me")).toBeNull();
    expect(readReceiptTarget([], "me")).toBeNull();
  });

  const now = 1_000_000;
  it.each([
    ["no record", undefined, "offline"],
    ["another organisation", { status: "online", at: now, organisationId: "o2" }, "offline"],
    ["older than 75 s", { status: "online", at: now - 75_001, organisationId: "o1" }, "offline"],
    ["fresh", { status: "away", at: now - 75_000, organisationId: "o1" }, "away"],
  ])("presence: %s", (_n, entry, status) => {
    expect(shownPresence(entry, "o1", now)).toBe(status);
  });
  it("a conversation's dot is the first status that is not offline", () => {
    const s: Record<string, "offline" | "busy" | "online"> = { a: "offline", b: "busy", c: "online" };
    expect(conversationStatus(["a", "b", "c"], (id) => s[id]!)).toBe("busy");
    expect(conversationStatus(["a"], (id) => s[id]!)).toBe("offline");
  });
});

describe("message rights", () => {
  const all = () => true;
  const ch = channel("public", [
    ["me", "member"],
    ["mod", "moderator"],
    ["a", "member"],
  ]);
  const dm = channel("direct", [
    ["me", "owner"],
    ["a", "member"],
  ]);
  it.each([
    ["own in a channel", msg("me"), ch, "me", all, { edit: true, delete: true }],
    ["another's as member", msg("a"), ch, "me", all, { edit: false, delete: false }],
    ["another's as moderator", msg("a"), ch, "mod", all, { edit: false, delete: true }],
    ["moderator without the delete permission", msg("a"), ch, "mod", (p: string) => p !== "collaboration.message.delete", { edit: false, delete: false }],
    ["own call message", msg("me", undefined, { type: "call" }), ch, "me", all, { edit: false, delete: true }],
    ["another's in a conversation, even as owner", msg("a"), dm, "me", all, { edit: false, delete: false }],
    ["own in a conversation without edit", msg("me"), dm, "me", (p: string) => p !== "collaboration.message.edit", { edit: false, delete: true }],
    ["a pending message", msg("me", undefined, { pending: true }), ch, "me", all, { edit: false, delete: false }],
    ["a deleted message", msg("me", undefined, { deletedAt: "x" }), ch, "me", all, { edit: false, delete: false }],
  ])("%s", (_n, m, c, me, can, rights) => {
    expect(messageRights(m, c, me, can)).toEqual(rights);
  });

  it("groups reactions by emoji with counts and the user's own", () => {
    expect(
      groupReactions(
        [
          { emoji: "👍", userId: "a" },
          { emoji: "🎉", userId: "me" },
          { emoji: "👍", userId: "me" },
        ],
        "me",
      ),
    ).toEqual([
      { emoji: "👍", count: 2, mine: true },
      { emoji: "🎉", count: 1, mine: true },
    ]);
  });
});

describe("drafts", () => {
  it.each([
    ["the current form", { "channel:a": { value: "hi", updatedAt: "t" } }, { "channel:a": { value: "hi", updatedAt: "t" } }],
    ["the older bare text", { "channel:a": "hi" }, { "channel:a": { value: "hi", updatedAt: "" } }],
    ["a JSON text", '{"channel:a":"hi"}', { "channel:a": { value: "hi", updatedAt: "" } }],
    ["garbage", "not json", {}],
    ["entries of the wrong type dropped", { a: 5, "channel:b": { value: 1 } }, {}],
  ])("reads %s", (_n, raw, drafts) => {
    expect(readDrafts(raw)).toEqual(drafts);
  });
  it.each([
    ["channel:c1", { channelId: "c1", thread: false }],
    ["thread:c1:m1", { channelId: "c1", thread: true, parentId: "m1" }],
    ["other", null],
  ])("target of %s", (key, target) => {
    expect(draftTarget(key)).toEqual(target);
  });
});

describe("the first URL of a message", () => {
  it.each([
    ["see https://example.com/a.", "https://example.com/a"],
    ["(https://example.com/x) and http://second.org", "https://example.com/x"],
    ["two: http://a.org/p?q=1!?, https://b.org", "http://a.org/p?q=1"],
    ["quoted 'https://a.org/it's'", "https://a.org/it"],
    ["<https://a.org/in>", "https://a.org/in"],
    ["[label](https://a.org/l) text", "https://a.org/l"],
    ["mailto:x@y.org and ftp://x.org", null],
    ["https://", null],
  ])("%j", (content, want) => expect(firstUrl(content)).toBe(want));
});

describe("dayDividers", () => {
  const at = (id: string, createdAt: string) => ({ id, createdAt });
  // Berlin is an hour ahead of UTC in December: 23:30 UTC is already the next day there.
  it.each([
    [
      "one per day, before its first message",
      [at("a", "2026-12-16T09:00:00Z"), at("b", "2026-12-16T15:00:00Z"), at("c", "2026-12-17T08:00:00Z")],
      "UTC",
      [
        ["a", "Dec 16, 2026"],
        ["c", "Dec 17, 2026"],
      ],
    ],
    [
      "a new day at the zone's midnight",
      [at("a", "2026-12-16T22:30:00Z"), at("b", "2026-12-16T23:30:00Z")],
      "Europe/Berlin",
      [
        ["a", "Dec 16, 2026"],
        ["b", "Dec 17, 2026"],
      ],
    ],
    ["the same messages in UTC", [at("a", "2026-12-16T22:30:00Z"), at("b", "2026-12-16T23:30:00Z")], "UTC", [["a", "Dec 16, 2026"]]],
    ["none for no messages", [], "UTC", []],
  ] as const)("%s", (_, list, zone, want) => {
    expect([...dayDividers(list, zone)]).toEqual(want);
  });
});

describe("a conversation's last activity follows messages seen after the list was read", () => {
  const c = (id: string, updatedAt: string) => ({ id, updatedAt, createdAt: "2026-12-01T00:00:00.000Z" });
  const a = c("a", "2026-12-17T05:57:00.000Z");
  const b = c("b", "2026-12-17T06:00:00.000Z");
  it.each([
    ["nothing seen", new Map<string, string>(), "2026-12-17T05:57:00.000Z", ["b", "a"]],
    ["a newer message", new Map([["a", "2026-12-17T06:09:00.000Z"]]), "2026-12-17T06:09:00.000Z", ["a", "b"]],
    ["an older message", new Map([["a", "2026-12-17T05:00:00.000Z"]]), "2026-12-17T05:57:00.000Z", ["b", "a"]],
  ])("%s", (_, seen, at, order) => {
    expect(lastActivity(a, seen)).toBe(at);
    expect(sortConversations([a, b] as never, seen).map((x: { id: string }) => x.id)).toEqual(order);
  });
});

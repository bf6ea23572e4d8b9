import { describe, expect, it } from "vitest";
import { messageLinks, moderatorAction, pinExcerpt } from "./rules";
import type { Channel, Message } from "../types";

const msg = (content: string, extra: Partial<Message> = {}): Message => ({
  id: content,
  channelId: "c",
  senderId: "u",
  parentMessageId: null,
  content,
  createdAt: "",
  ...extra,
});

describe("links of the loaded messages", () => {
  it("collects each http(s) URL once, without trailing punctuation, skipping deleted and pending messages", () => {
    const list = [
      msg("see https://a.example/x, and (http://b.example/y) too!"),
      msg("again https://a.example/x."),
      msg("gone https://c.example", { deletedAt: "2026-01-01" }),
      msg("queued https://d.example", { pending: true }),
      msg("ftp://e.example mailto:x@y.z https:// <https://f.example/q?a=1&b=2>"),
    ];
    expect(messageLinks(list)).toEqual(["https://a.example/x", "http://b.example/y", "https://f.example/q?a=1&b=2"]);
  });
});

describe("pinned excerpts and moderator actions", () => {
  it.each([
    ["x".repeat(80), "x".repeat(80)],
    ["x".repeat(81), "x".repeat(80) + "…"],
  ])("cuts at 80 characters", (text, out) => expect(pinExcerpt(text)).toBe(out));

  const ch: Channel = {
    id: "c",
    name: "n",
    type: "public",
    createdAt: "",
    updatedAt: "",
    createdBy: "own",
    members: [
      { id: "1", userId: "own", role: "owner" },
      { id: "2", userId: "mod", role: "moderator" },
      { id: "3", userId: "mem", role: "member" },
    ],
  };
  it.each([
    [true, "own", "mem", "Moderator"],
    [true, "own", "mod", "Demote"],
    [true, "own", "own", null],
    [true, "mod", "own", null],
    [false, "own", "mem", null],
  ] as const)("may moderate %s, me %s, member %s → %s", (may, me, who, out) => expect(moderatorAction(ch, may, me, who)).toBe(out));
});

import { describe, expect, it } from "vitest";
import { galleryLayout, galleryPage } from "./layout";
import { elapsedText, headerStamp, ordinal, unreadBadge } from "./stamp";
import { eventSender, moderationOrder } from "@/media/ui/moderation";
import { keepInside } from "./drag";
import { partyTitle } from "@/api/ring-machine";
import { mergeHistory } from "./use-chat";
import type { ChatMessage } from "./api";

describe("gallery layout", () => {
  it.each([
    // n, W, H, columns, rows
    [5, 1600, 600, 3, 2],
    [1, 1600, 900, 1, 1],
    [2, 1600, 900, 2, 1],
    [2, 500, 900, 1, 2],
    [4, 1600, 900, 2, 2],
    [8, 1600, 900, 4, 2],
    [3, 1600, 400, 3, 1],
  ])("%i tiles in %i×%i → %i columns × %i rows", (n, W, H, c, r) => {
    const l = galleryLayout(n, W, H);
    expect([l.columns, l.rows]).toEqual([c, r]);
    expect(l.tileHeight).toBeCloseTo((l.tileWidth * 9) / 16);
  });

  it("before the size is known takes half of n, from 1 to 4", () => {
    expect([1, 3, 5, 8].map((n) => galleryLayout(n, 0, 0).columns)).toEqual([1, 2, 3, 4]);
  });

  it("nine tiles show eight and a second page", () => {
    const tiles = Array.from({ length: 9 }, (_, i) => i);
    const first = galleryPage(tiles, 0);
    expect([first.tiles.length, first.pages, first.label]).toEqual([8, 2, "1–8 of 9"]);
    const second = galleryPage(tiles, 1);
    expect([second.tiles, second.label]).toEqual([[8], "9–9 of 9"]);
    expect(galleryPage(tiles.slice(0, 8), 0).label).toBe("");
  });
});

describe("header stamp and clock", () => {
  it.each([
    [1, "1st"],
    [2, "2nd"],
    [3, "3rd"],
    [4, "4th"],
    [11, "11th"],
    [12, "12th"],
    [13, "13th"],
    [21, "21st"],
    [22, "22nd"],
    [23, "23rd"],
    [30, "30th"],
    [31, "31st"],
    [111, "111th"],
    [112, "112th"],
  ])("%i → %s", (n, text) => expect(ordinal(n)).toBe(text));

  it("stamps month, ordinal day, year and US time", () => {
    expect(headerStamp(new Date(2026, 2, 12, 14, 5), null)).toBe("March 12th, 2026 | 2:05 PM");
    expect(headerStamp(new Date(2026, 11, 22, 9, 0), null)).toBe("December 22nd, 2026 | 9:00 AM");
  });

  it.each([
    // 22:30 UTC on the 31st is already the next day and year in Kolkata, still the 31st in New York.
    ["Asia/Kolkata", "January 1st, 2027 | 4:00 AM"],
    ["America/New_York", "December 31st, 2026 | 5:30 PM"],
  ])("stamps the day and time of the organisation's zone %s", (zone, text) => {
    expect(headerStamp(new Date("2026-12-31T22:30:00Z"), zone)).toBe(text);
  });

  it.each([
    [0, "00:00"],
    [59_999, "00:59"],
    [61_000, "01:01"],
    [3_599_000, "59:59"],
    [3_600_000, "1:00:00"],
    [37_230_000, "10:20:30"],
  ])("%i ms → %s", (ms, text) => expect(elapsedText(ms)).toBe(text));

  it("caps the unread badge at 99+", () => expect([0, 99, 100].map(unreadBadge)).toEqual(["0", "99", "99+"]));
});

describe("moderation", () => {
  const HOST = "u-host";
  const me = { userId: "u-me", participantId: "p-me" };
  const ev = (sender: string | null, data: Record<string, unknown>) => ({ userId: sender, from: "p-x", data: { kind: "moderate_media", ...data } });
  it.each([
    ["host, target by user id, off", HOST, { targetUserId: "u-me", media: "audio", enabled: false }, { media: "audio", enabled: false }],
    ["host, target by participant id, on", HOST, { participantId: "p-me", media: "video", enabled: true }, { media: "video", enabled: true }],
    ["host, someone else", HOST, { targetUserId: "u-other", participantId: "p-other", media: "audio", enabled: false }, null],
    ["not the host, by = host", "u-other", { targetUserId: "u-me", media: "audio", enabled: false, by: HOST }, null],
    ["no envelope user, by = host", null, { targetUserId: "u-me", media: "video", enabled: false, by: HOST }, null],
    ["host, unknown media", HOST, { targetUserId: "u-me", media: "screen", enabled: false }, null],
  ])("%s", (_name, sender, data, want) => expect(moderationOrder(ev(sender, data), HOST, me)).toEqual(want));

  it("ignores other kinds and a meeting without a known creator", () => {
    expect(moderationOrder({ userId: HOST, data: { kind: "reaction" } }, HOST, me)).toBeNull();
    expect(moderationOrder(ev(HOST, { targetUserId: "u-me", media: "audio", enabled: false }), null, me)).toBeNull();
  });

  it.each([
    ["own event", { userId: "u-a", from: "p-a", data: { userId: "u-a" } }, "u-a"],
    ["no user inside", { userId: "u-a", from: "p-a", data: {} }, "u-a"],
    ["naming another user", { userId: "u-a", from: "p-a", data: { userId: "u-b" } }, null],
    ["guest without user id", { userId: null, from: "p-g", data: {} }, "p-g"],
  ])("raise hand / reaction sender: %s", (_n, e, want) => expect(eventSender(e)).toBe(want));
});

describe("minimised window", () => {
  it.each([
    // x, y → kept at least 8 px inside a 1000 × 800 window for a 288 × 230 window
    [100, 100, 100, 100],
    [-50, -20, 8, 8],
    [900, 700, 704, 562],
    [704, 562, 704, 562],
  ])("(%i, %i) → (%i, %i)", (x, y, wx, wy) => expect(keepInside(x, y, 288, 230, 1000, 800)).toEqual({ x: wx, y: wy }));
});

describe("chat history arriving late", () => {
  const msg = (id: string, createdAt: string, content = id) => ({ id, userId: "u", content, createdAt }) as ChatMessage;
  it.each([
    { name: "a message sent while loading stays", history: [msg("a", "2026-01-01T10:00:00Z")], live: [msg("b", "2026-01-01T10:05:00Z")], ids: ["a", "b"] },
    {
      name: "the live copy of a message wins",
      history: [msg("a", "2026-01-01T10:00:00Z", "old")],
      live: [msg("a", "2026-01-01T10:00:00Z", "new")],
      ids: ["a"],
    },
    { name: "order by creation time", history: [msg("b", "2026-01-01T10:05:00Z")], live: [msg("a", "2026-01-01T10:00:00Z")], ids: ["a", "b"] },
  ])("$name", ({ history, live, ids }) => {
    const out = mergeHistory(history, live);
    expect(out.map((m) => m.id)).toEqual(ids);
    expect(out.find((m) => m.id === "a")?.content).not.toBe("old");
  });
});

describe("call title of a conversation's call", () => {
  it.each([
    // title, me, other, shown
    ["Milo Fischer video call", "Milo Fischer", "Ada Lindqvist", "Ada Lindqvist video call"],
    ["Milo Fischer voice call", "Milo Fischer", "Ada Lindqvist", "Ada Lindqvist voice call"],
    ["Milo Fischer video call", "Ada Lindqvist", "Milo Fischer", "Milo Fischer video call"],
    ["general video call", "Milo Fischer", "Ada Lindqvist", "general video call"],
    ["Milo Fischer voice", "Milo Fischer", "Ada Lindqvist", "Milo Fischer voice"],
    ["Milo Fischer video call", "Milo Fischer", "", "Milo Fischer video call"],
    ["Milo Fischer video call notes", "Milo Fischer", "Ada Lindqvist", "Milo Fischer video call notes"],
  ])("%s shown to %s (other: %s) → %s", (title, me, other, shown) => {
    expect(partyTitle(title, me, other)).toBe(shown);
  });
});

import { describe, expect, it } from "vitest";
import { applyRelay, EMPTY_CHAT, mergePoll, type ChatList } from "./chat";
import { meetingIdOfToken, parseGuestLink } from "./link";
import { fileAllowed, fileLabel, guestGoogleUrl, guestIcs, guestModeration, MAX_FILE_BYTES } from "./rules";
import type { GuestMessage } from "./api";

const HEX = "0123456789abcdef".repeat(4);
const TOKEN = `${btoa("meet-42").replace(/=+$/, "")}.1893456000000.${HEX}`;

describe("guest links", () => {
  it.each([
    ["deep link", `corvanta://join/${TOKEN}`, TOKEN],
    ["web link with a query", `  https://app.example/join/${TOKEN}?utm=mail `, TOKEN],
    ["web link with a fragment", `https://app.example/join/${TOKEN}#top`, TOKEN],
    ["web link with a path after", `https://app.example/join/${TOKEN}/extra`, TOKEN],
    ["percent-encoded", `https://app.example/join/${TOKEN.replace(/\./g, "%2E")}`, TOKEN],
    ["bare token", TOKEN, TOKEN],
    ["63 hexadecimal digits", `corvanta://join/${TOKEN.slice(0, -1)}`, null],
    ["upper-case hexadecimal", `corvanta://join/${TOKEN.slice(0, -64)}${HEX.toUpperCase()}`, null],
    ["no expiry digits", `corvanta://join/abc.x.${HEX}`, null],
    ["broken percent-encoding", `https://app.example/join/%E0%A4%A`, null],
    ["other text", "hello there", null],
  ])("%s", (_n, text, want) => {
    expect(parseGuestLink(text)).toBe(want);
  });

  it("reads the meeting id from the first part as base64url", () => {
    const id = "m_é?>~";
    const part = btoa(String.fromCharCode(...new TextEncoder().encode(id)))
      .replace(/\+/g, "-")
      .replace(/\//g, "_")
      .replace(/=+$/, "");
    expect([meetingIdOfToken(TOKEN), meetingIdOfToken(`${part}.1.${HEX}`), meetingIdOfToken(`*.1.${HEX}`)]).toEqual(["meet-42", id, ""]);
  });
});

const msg = (id: string, at: number, extra: Partial<GuestMessage> = {}): GuestMessage => ({
  id,
  userId: "u-1",
  senderName: "Ada",
  content: id,
  attachments: [],
  reactions: [],
  createdAt: new Date(1_700_000_000_000 + at * 1000).toISOString(),
  ...extra,
});
const ids = (l: ChatList) => l.messages.map((m) => m.id);
const relay = (userId: string | null, data: Record<string, unknown>) => ({ userId, data });

describe("guest chat merge", () => {
  it("updates known messages, appends new ones in time order and drops those gone since the last poll", () => {
    let l = mergePoll(EMPTY_CHAT, [msg("b", 2), msg("a", 1)], 1);
    expect(ids(l)).toEqual(["a", "b"]);
    l = mergePoll(l, [msg("a", 1, { content: "edited", updatedAt: "x", reactions: [{ emoji: "👍", userId: "u-2" }] }), msg("c", 0)], 2);
    expect(ids(l)).toEqual(["c", "a"]);
    expect(l.messages[1]).toMatchObject({ content: "edited", updatedAt: "x", reactions: [{ emoji: "👍", userId: "u-2" }] });
  });

  it("keeps own messages a poll has not caught up with yet", () => {
    const own = { messages: [msg("mine", 5)], polled: new Set<string>() };
    expect(ids(mergePoll(own, [msg("a", 1)], 9))).toEqual(["a", "mine"]);
  });

  it("takes relays only from members", () => {
    const base = mergePoll(EMPTY_CHAT, [msg("a", 1)], 1);
    const chat = { kind: "chat", message: { id: "r", userId: "u-2", name: "Bo", content: "hi", createdAt: msg("r", 3).createdAt } };
    const cases: Array<[string, ReturnType<typeof relay>, string[]]> = [
      ["member adds", relay("u-2", chat), ["a", "r"]],
      ["guest cannot add", relay("guest:x", chat), ["a"]],
      ["no envelope user cannot add", relay(null, chat), ["a"]],
      ["empty message is not added", relay("u-2", { kind: "chat", message: { id: "e", content: "", attachments: [] } }), ["a"]],
      ["member deletes", relay("u-2", { kind: "chat_delete", messageId: "a" }), []],
      ["guest cannot delete", relay("guest:x", { kind: "chat_delete", messageId: "a" }), ["a"]],
    ];
    for (const [name, ev, want] of cases) expect(ids(applyRelay(base, ev, 2)), name).toEqual(want);
    const upd = (userId: string) => applyRelay(base, relay(userId, { kind: "chat_update", message: { id: "a", content: "new" } }), 2).messages[0]!.content;
    expect([upd("u-2"), upd("guest:x")]).toEqual(["new", "a"]);
  });

  it("drops a relayed message that a poll started after it does not list; one newer than the poll stays", () => {
    let l = mergePoll(EMPTY_CHAT, [msg("a", 1)], 1);
    l = applyRelay(l, relay("u-2", { kind: "chat", message: { id: "forged", content: "x", createdAt: msg("f", 2).createdAt } }), 5);
    expect(ids(mergePoll(l, [msg("a", 1)], 4))).toEqual(["a", "forged"]);
    expect(ids(mergePoll(l, [msg("a", 1)], 6))).toEqual(["a"]);
    // Listed by the poll: it is now an ordinary message, dropped only when a later poll misses it.
    const listed = mergePoll(l, [msg("a", 1), msg("forged", 2)], 6);
    expect(ids(mergePoll(listed, [msg("a", 1)], 7))).toEqual(["a"]);
  });
});

describe("guest files and calendar", () => {
  it("accepts files by exact size up to 25 MB", () => {
    expect([fileAllowed(MAX_FILE_BYTES), fileAllowed(MAX_FILE_BYTES + 1), fileAllowed(0), fileAllowed(1)]).toEqual([true, false, false, true]);
    expect(fileLabel("a.pdf", 1_572_864)).toBe("a.pdf (1.5 MB)");
  });

  const m = { meetingId: "m-1", title: "Plan, review", scheduledAt: "2030-01-02T10:00:00.000Z" };
  it.each([
    ["with a token", TOKEN, "Join the meeting: corvanta://join/" + TOKEN],
    ["without a token", null, "Join via your Corvanta guest link."],
  ])("writes the guest entry %s", (_n, token, description) => {
    const ics = guestIcs(m, token, Date.UTC(2030, 0, 1)).replace(/\r\n /g, "");
    expect(ics).toContain("UID:meeting-m-1@corvanta\r\n");
    expect(ics).toContain("DTSTART:20300102T100000Z\r\nDTEND:20300102T110000Z\r\n");
    expect(ics).toContain("DESCRIPTION:" + description + "\r\n");
    expect(ics).toContain("TRIGGER:-PT15M");
    expect(ics).toContain("SUMMARY:Plan\\, review");
    expect(new URL(guestGoogleUrl(m, token)).searchParams.get("details")).toBe(description);
  });

  it("ends after the meeting's own duration when it has one", () => {
    expect(guestIcs({ ...m, durationMinutes: 30 }, null, 0)).toContain("DTEND:20300102T103000Z");
  });
});

describe("guest moderation", () => {
  const me = { userId: "guest:g1", participantId: "p-9" };
  const mute = { kind: "moderate_media", targetUserId: "guest:g1", media: "audio", enabled: false };
  it.each([
    ["a member's mute", "u-host", mute, { media: "audio", enabled: false }],
    [
      "a member's request by participant id",
      "u-host",
      { ...mute, targetUserId: null, participantId: "p-9", media: "video", enabled: true },
      { media: "video", enabled: true },
    ],
    ["another guest's request", "guest:g2", mute, null],
    ["no envelope user", null, mute, null],
    ["aimed at someone else", "u-host", { ...mute, targetUserId: "u-3" }, null],
  ])("%s", (_n, userId, data, want) => {
    expect(guestModeration({ userId, data }, me)).toEqual(want);
  });
});

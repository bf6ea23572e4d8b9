import { describe, expect, it } from "vitest";
import { meetingIdOfToken, parseJoinText } from "./join";

const TOKEN = "bS1zdGFuZHVw.1893456000000." + "a".repeat(64);

describe("join text", () => {
  it.each([
    ["guest link", `corvanta://join/${TOKEN}`, { kind: "guest", token: TOKEN }],
    ["web guest link with query", `https://x.test/join/${encodeURIComponent(TOKEN)}?x=1`, { kind: "guest", token: TOKEN }],
    ["bare token", `  ${TOKEN} `, { kind: "guest", token: TOKEN }],
    ["lower case code with a hyphen", "k7m2-p4nq", { kind: "code", code: "K7M2P4NQ", id: "k7m2-p4nq" }],
    ["code with blanks", "K7M 2P4", { kind: "code", code: "K7M2P4", id: "K7M 2P4" }],
    ["five characters: only an id", "abcde", { kind: "id", id: "abcde" }],
    ["letters outside the code alphabet", "K7M2P4N1", { kind: "id", id: "K7M2P4N1" }],
    ["eleven characters", "ABCDEFGHJKM", { kind: "id", id: "ABCDEFGHJKM" }],
    ["a join link with a bad token", "corvanta://join/nope", { kind: "id", id: "corvanta://join/nope" }],
    ["uuid", "6f1c-…", { kind: "id", id: "6f1c-…" }],
  ])("%s", (_n, text, want) => {
    expect(parseJoinText(text)).toEqual(want);
  });

  it("ignores empty text and reads the meeting id of a token", () => {
    expect(parseJoinText("   ")).toBeNull();
    expect([meetingIdOfToken(TOKEN), meetingIdOfToken("!!.1." + "a".repeat(64))]).toEqual(["m-standup", ""]);
  });
});

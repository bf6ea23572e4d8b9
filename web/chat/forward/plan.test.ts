import { describe, expect, it } from "vitest";
import type { Message } from "../types";
import { forwardedText, forwardPlan, isSelectable, runForward } from "./plan";

const msg = (id: string, extra: Partial<Message> = {}): Message => ({
  id,
  channelId: "c0",
  senderId: "u-" + id,
  parentMessageId: null,
  content: "text " + id,
  createdAt: "",
  ...extra,
});

describe("forwarding", () => {
  it.each([
    ["an ordinary message", {}, true],
    ["a deleted message", { deletedAt: "2026-01-01" }, false],
    ["a pending message", { pending: true }, false],
    ["a call message", { type: "call" }, false],
    ["a system message", { type: "system" }, false],
  ] as const)("%s selectable: %s", (_n, extra, want) => expect(isSelectable(msg("m", extra))).toBe(want));

  it("2 messages × 3 targets: 6 requests, target by target, messages in list order", () => {
    const listed = [msg("a", { attachments: [{ id: "x", fileId: "f1" }] }), msg("b"), msg("gone", { deletedAt: "d" })];
    const plan = forwardPlan(listed, new Set(["b", "a", "gone"]), ["t1", "t2", "t3"], {
      channelId: "c0",
      withSender: true,
      nameOf: (id) => (id === "u-a" ? "Ann" : undefined),
    });
    expect(plan.map((p) => p.channelId + ":" + p.metadata.forwarded.messageId)).toEqual(["t1:a", "t1:b", "t2:a", "t2:b", "t3:a", "t3:b"]);
    expect(plan[0]).toEqual({
      channelId: "t1",
      content: "text a",
      attachmentIds: ["f1"],
      metadata: { forwarded: { channelId: "c0", messageId: "a", senderId: "u-a", senderName: "Ann" } },
    });
    expect(plan[1]!.metadata.forwarded).toEqual({ channelId: "c0", messageId: "b", senderId: "u-b" });
  });

  it("without the original sender only the source is named", () => {
    const [p] = forwardPlan([msg("a")], new Set(["a"]), ["t"], { channelId: "c0", withSender: false, nameOf: () => "Ann" });
    expect(p!.metadata.forwarded).toEqual({ channelId: "c0", messageId: "a" });
  });

  it("stops at the first failure; what went stays counted", async () => {
    const seen: string[] = [];
    const plan = forwardPlan([msg("a"), msg("b")], new Set(["a", "b"]), ["t1", "t2"], { channelId: "c0", withSender: false, nameOf: () => undefined });
    const out = await runForward(plan, async (p) => {
      seen.push(p.channelId + ":" + p.metadata.forwarded.messageId);
      if (seen.length === 3) throw new Error("boom");
    });
    expect(out.sent).toBe(2);
    expect(seen).toEqual(["t1:a", "t1:b", "t2:a"]);
  });

  it.each([
    [1, "Forwarded 1 message"],
    [6, "Forwarded 6 messages"],
  ])("%i → %s", (n, text) => expect(forwardedText(n)).toBe(text));
});

import { describe, expect, it } from "vitest";
import { sameRow, type RowProps } from "./MessageRow";

const msg = { id: "m", channelId: "c", senderId: "u", parentMessageId: null, content: "x", createdAt: "" };
const members: RowProps["members"] = [];
const base = (): RowProps => ({
  msg,
  myId: "u",
  myName: "U",
  nameOf: () => undefined,
  members,
  rights: { edit: true, delete: false },
  saved: false,
  highlighted: false,
  onReact() {},
  onQuote() {},
  onEdit() {},
  onDelete() {},
  onToggleSave() {},
  onCopy() {},
  onJump() {},
});

// A new message in the list must not redraw every other row; a change a row shows must.
describe("row redraws", () => {
  it.each([
    ["fresh callbacks and an equal rights object", {}, true],
    ["another message object", { msg: { ...msg } }, false],
    ["saved", { saved: true }, false],
    ["rights changed", { rights: { edit: true, delete: true } }, false],
    ["a pin action now offered", { onPin: () => {} }, false],
    ["selection mode", { selecting: true }, false],
  ] as const)("%s → same: %s", (_n, change, same) => {
    expect(sameRow(base(), { ...base(), ...(change as Partial<RowProps>) })).toBe(same);
  });
});

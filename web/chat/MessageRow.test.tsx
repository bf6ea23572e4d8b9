// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { MessageRow, type RowProps } from "./MessageRow";

afterEach(cleanup);

const row = (id: string, extra: Partial<RowProps["msg"]> = {}): RowProps => ({
  msg: { id, channelId: "c", senderId: "u2", parentMessageId: null, content: `message ${id}`, createdAt: "2026-01-05T10:00:00Z", ...extra },
  myId: "u1",
  myName: "Ada",
  nameOf: () => "Milo",
  members: [],
  rights: { edit: false, delete: false },
  saved: false,
  highlighted: false,
  onReact() {},
  onQuote() {},
  onEdit() {},
  onDelete() {},
  onToggleSave() {},
  onCopy() {},
  onJump() {},
  onReplyInThread() {},
});

const rowOf = (id: string) => document.querySelector<HTMLElement>(`[data-message-id="${id}"]`)!;
const actionsOf = (id: string) => within(rowOf(id)).queryByTestId("message-actions");

// A long list draws many rows at once: each row's actions bar (a dozen icons) is built only for the
// row the pointer or the keyboard reaches.
describe("a row's actions bar", () => {
  it.each([
    { how: "the pointer enters the row", reach: (el: HTMLElement) => fireEvent.pointerEnter(el) },
    { how: "the keyboard's focus moves into the row", reach: (el: HTMLElement) => fireEvent.focus(within(el).getByRole("button", { name: "2 replies" })) },
  ])("is built when $how, for that row only", ({ reach }) => {
    render(
      <div>
        {["a", "b", "c"].map((id) => (
          <MessageRow key={id} {...row(id, { _count: { replies: 2 } })} />
        ))}
      </div>,
    );
    expect(screen.queryAllByTestId("message-actions")).toEqual([]);
    reach(rowOf("b"));
    const bar = actionsOf("b")!;
    expect(within(bar).getByRole("button", { name: "Quote reply" })).toBeTruthy();
    expect(within(bar).getByRole("button", { name: "Reply in thread" })).toBeTruthy();
    expect([actionsOf("a"), actionsOf("c")]).toEqual([null, null]);
  });

  it("is not built for a deleted or pending message, reached or not", () => {
    render(
      <div>
        <MessageRow {...row("d", { deletedAt: "2026-01-05T10:01:00Z" })} />
        <MessageRow {...row("p", { pending: true })} />
      </div>,
    );
    for (const id of ["d", "p"]) {
      fireEvent.pointerEnter(rowOf(id));
      expect(actionsOf(id)).toBeNull();
    }
  });
});

// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render } from "@testing-library/react";
import type { Comment } from "../store/board-store";
import { boardStore } from "../store/instance";
import { CommentCard } from "./CommentCard";

const patchComment = vi.fn((..._: unknown[]) => Promise.resolve());
vi.mock("../comments-api", () => ({
  patchComment: (...a: unknown[]) => patchComment(...a),
  deleteComment: vi.fn(),
  replyTo: vi.fn(),
  useMentionable: () => [],
}));

const thread = (unreadBy: string[]): Comment => ({
  id: "c1",
  authorId: "u2",
  body: "look here",
  status: "open",
  parentId: null,
  objectId: null,
  x: 0,
  y: 0,
  mentions: [],
  createdAt: "2024-05-01T10:00:00Z",
  metadata: { unreadBy },
});

afterEach(() => {
  cleanup();
  patchComment.mockClear();
});

describe("opening a comment thread reads it", () => {
  it.each([
    { what: "unread by me: marked read", meAtOpen: "u1", meLater: "u1", unreadBy: ["u1", "u3"], read: [["u3"]] },
    { what: "already read: left alone", meAtOpen: "u1", meLater: "u1", unreadBy: ["u3"], read: [] },
    { what: "who I am known only after opening: marked read then", meAtOpen: null, meLater: "u1", unreadBy: ["u1"], read: [[]] },
  ])("$what", ({ meAtOpen, meLater, unreadBy, read }) => {
    boardStore.setState({ canvasId: "b1", meId: meAtOpen, role: "editor", comments: [] });
    render(<CommentCard c={thread(unreadBy)} />);
    act(() => boardStore.setState({ meId: meLater }));
    expect(patchComment.mock.calls.map(([board, id, body]) => [board, id, (body as { metadata: { unreadBy: string[] } }).metadata.unreadBy])).toEqual(
      read.map((left) => ["b1", "c1", left]),
    );
  });

  it("marking it unread while it is open sticks", () => {
    boardStore.setState({ canvasId: "b1", meId: "u1", role: "editor", comments: [] });
    const view = render(<CommentCard c={thread([])} />);
    view.rerender(<CommentCard c={thread(["u1"])} />);
    expect(patchComment).not.toHaveBeenCalled();
  });
});

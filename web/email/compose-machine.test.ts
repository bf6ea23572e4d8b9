import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AUTOSAVE_MS, ComposeMachine, SAVE_FAILED_CLOSE, SAVE_FAILED_SEND, UNDO_FAILED, type DraftService } from "./compose-machine";
import type { DraftBody } from "./types";

// A service double whose calls are recorded and answered one at a time by the test.
function fakeService() {
  const calls: string[] = [];
  const pending: Array<{ resolve(v: unknown): void; reject(e: unknown): void }> = [];
  const call =
    (name: string) =>
    (...args: unknown[]) => {
      const body = args.find((a) => typeof a === "object") as DraftBody | undefined;
      calls.push(`${name}${typeof args[0] === "string" ? " " + args[0] : ""}${body?.subject !== undefined ? " " + body.subject : ""}`);
      return new Promise((resolve, reject) => pending.push({ resolve, reject }));
    };
  const service = {
    create: call("create"),
    update: call("update"),
    send: call("send"),
    undo: call("undo"),
    discard: call("discard"),
  } as unknown as DraftService;
  const settle = async (fn: (p: (typeof pending)[number]) => void) => {
    await vi.advanceTimersByTimeAsync(0);
    fn(pending.shift()!);
    await vi.advanceTimersByTimeAsync(0);
  };
  return {
    service,
    calls,
    ok: (v: unknown = {}) => settle((p) => p.resolve(v)),
    fail: () => settle((p) => p.reject(new Error("down"))),
    waiting: () => pending.length,
  };
}

function setup(draftId: string | null = null) {
  const svc = fakeService();
  let subject = "one";
  const closed = vi.fn();
  const m = new ComposeMachine(
    svc.service,
    () => ({ mailboxId: "b1", to: [{ address: "milo@corvanta.test" }], cc: [], bcc: [], subject, bodyText: subject, bodyHtml: "", attachments: [] }),
    () => {},
    closed,
    draftId,
  );
  const edit = (s: string) => {
    subject = s;
    m.changed();
  };
  return { svc, m, closed, edit };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("compose save machine", () => {
  it("autosaves 3 s after the last change, then patches the returned id", async () => {
    const { svc, m, edit } = setup();
    edit("o");
    await vi.advanceTimersByTimeAsync(AUTOSAVE_MS - 1);
    edit("on");
    await vi.advanceTimersByTimeAsync(AUTOSAVE_MS - 1);
    expect(svc.calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await svc.ok({ id: "d1" });
    edit("one");
    await vi.advanceTimersByTimeAsync(AUTOSAVE_MS);
    await svc.ok({ id: "d1" });
    expect(svc.calls).toEqual(["create on", "update d1 one"]);
    expect(m.dirty).toBe(false);
  });

  it("a slow first save never makes two drafts, and an edit during it stays dirty", async () => {
    const { svc, m, edit } = setup();
    edit("first");
    await vi.advanceTimersByTimeAsync(AUTOSAVE_MS);
    edit("second");
    const forced = m.save(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(svc.calls).toEqual(["create first"]);
    await svc.ok({ id: "d1" });
    expect(m.dirty).toBe(true);
    await svc.ok({ id: "d1" });
    expect(await forced).toBe(true);
    expect(svc.calls).toEqual(["create first", "update d1 second"]);
    expect(m.dirty).toBe(false);
  });

  it("sends nothing when the forced save before it fails, and keeps the window", async () => {
    const { svc, m, closed, edit } = setup("d1");
    edit("changed");
    const sending = m.send();
    await svc.fail();
    await sending;
    expect(svc.calls).toEqual(["update d1 changed"]);
    expect(m.state).toMatchObject({ phase: "editing", notice: SAVE_FAILED_SEND });
    expect(m.dirty).toBe(true);
    expect(closed).not.toHaveBeenCalled();
  });

  it("stays open with its text when the save on close fails", async () => {
    const { svc, m, closed, edit } = setup();
    edit("keep me");
    const closing = m.close();
    await svc.fail();
    await closing;
    expect(m.state.notice).toBe(SAVE_FAILED_CLOSE);
    expect(m.state.phase).toBe("editing");
    expect(closed).not.toHaveBeenCalled();
    const again = m.close();
    await svc.ok({ id: "d9" });
    await again;
    expect(closed).toHaveBeenCalledOnce();
  });

  it("closes an untouched new window without making a draft", async () => {
    const { svc, m, closed } = setup();
    await m.close();
    expect(svc.calls).toEqual([]);
    expect(closed).toHaveBeenCalledOnce();
  });

  it("undo within the window returns to editing; the window closes 10 s after a send otherwise", async () => {
    const { svc, m, closed, edit } = setup();
    edit("hello");
    const sending = m.send();
    await svc.ok({ id: "d1" });
    await svc.ok();
    await sending;
    expect(m.state.phase).toBe("undoable");
    const undoing = m.undo();
    await svc.ok();
    await undoing;
    expect(m.state.phase).toBe("editing");
    await vi.advanceTimersByTimeAsync(20_000);
    expect(closed).not.toHaveBeenCalled();
    const again = m.send();
    await svc.ok();
    await again;
    await vi.advanceTimersByTimeAsync(9_999);
    expect(closed).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(closed).toHaveBeenCalledOnce();
    expect(svc.calls).toEqual(["create hello", "send d1", "undo d1", "send d1"]);
  });

  it("a failed undo says the mail is going out and closes as after a send", async () => {
    const { svc, m, closed, edit } = setup();
    edit("hello");
    const sending = m.send();
    await svc.ok({ id: "d1" });
    await svc.ok();
    await sending;
    await vi.advanceTimersByTimeAsync(4000);
    const undoing = m.undo();
    await svc.fail();
    await undoing;
    expect(m.state).toMatchObject({ phase: "closing", notice: UNDO_FAILED });
    await m.send();
    await vi.advanceTimersByTimeAsync(6000);
    expect(closed).toHaveBeenCalledOnce();
    expect(svc.calls).toEqual(["create hello", "send d1", "undo d1"]);
  });

  it("a scheduled send closes after 0.8 s", async () => {
    const { svc, m, closed, edit } = setup();
    edit("later");
    const sending = m.send("2026-12-18T08:00:00.000Z");
    await svc.ok({ id: "d1" });
    await svc.ok();
    await sending;
    await vi.advanceTimersByTimeAsync(799);
    expect(closed).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(closed).toHaveBeenCalledOnce();
  });
});

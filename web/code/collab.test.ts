// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const api = vi.hoisted(() => ({ apiRequest: vi.fn() }));
vi.mock("@/api/client", () => api);
import { awarenessUser, collabRoom, collabTicket, CollabSession, TICKET_REUSE_MS } from "./collab";

beforeEach(() => {
  vi.useFakeTimers();
  api.apiRequest.mockReset();
});
afterEach(() => vi.useRealTimers());

describe("collaboration ticket", () => {
  it("is reused for 240 s, then asked for again; a refused one gives null and is not kept", async () => {
    let n = 0;
    api.apiRequest.mockImplementation(async () => ({ token: `t${++n}` }));
    expect(await collabTicket("w1")).toBe("t1");
    vi.advanceTimersByTime(TICKET_REUSE_MS - 1);
    expect(await collabTicket("w1")).toBe("t1");
    expect(await collabTicket("w2")).toBe("t2");
    vi.advanceTimersByTime(1);
    expect(await collabTicket("w1")).toBe("t3");
    api.apiRequest.mockRejectedValueOnce(new Error("503"));
    expect(await collabTicket("w1", true)).toBeNull();
    expect(await collabTicket("w1")).toBe("t4");
  });
});

describe("room and awareness user", () => {
  it("the room is the workspace id and the path as one encoded component", () => {
    expect(collabRoom("w", "src/a b.ts")).toBe("w/src%2Fa%20b.ts");
  });
  it.each([
    [{ id: "u1", firstName: "Ada", lastName: "L", email: "a@x" }, "u1", "Ada L"],
    [{ id: "u2", email: "b@x" }, "u2", "b@x"],
    [null, "anon", "You"],
  ])("%j", (me, id, name) => expect(awarenessUser(me)).toMatchObject({ id, name }));
});

describe("a session's traffic", () => {
  it("goes to the server only: an edit and a cursor move post nothing to other windows", async () => {
    api.apiRequest.mockResolvedValue({ token: "t" });
    const session = (await CollabSession.open("w-bc", "src/a.ts", null))!;
    const heard: unknown[] = [];
    const other = new BroadcastChannel(session.provider.bcChannel);
    other.onmessage = (e) => heard.push(e.data);
    try {
      session.text.insert(0, "typed");
      session.provider.awareness.setLocalStateField("selection", { anchor: 1, head: 2 });
      // A message posted on a channel arrives a turn of the event loop later.
      vi.useRealTimers();
      await new Promise((r) => setTimeout(r, 50));
      expect(heard).toEqual([]);
      expect(session.provider.bcconnected).toBe(false);
    } finally {
      other.close();
      session.destroy();
    }
  });
});

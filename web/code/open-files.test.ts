import { describe, expect, it, vi } from "vitest";

// No collaboration ticket: every file is backed by a REST saver.
vi.mock("./collab", () => ({ CollabSession: { open: async () => null } }));
vi.mock("@/store/toasts", () => ({ errorToast: () => {} }));
import { OpenFiles } from "./open-files";

function setup(putOk: boolean) {
  const puts: string[] = [];
  const f = new OpenFiles({
    workspaceId: "w",
    me: null,
    onSaved: () => {},
    read: async () => ({ content: "a", version: 1 }),
    put: async (path, content) => {
      puts.push(`${path}=${content}`);
      if (!putOk) throw new Error("503");
      return { version: 2 };
    },
  });
  return { f, puts };
}

describe("closing everything before a checkout", () => {
  it("saves a pending edit at once, then closes every tab", async () => {
    const { f, puts } = setup(true);
    await f.open("a.ts");
    await f.open("b.ts");
    f.edited("a.ts", "edited");
    expect(await f.closeAllSaved()).toBeNull();
    expect(puts).toEqual(["a.ts=edited"]);
    expect(f.tabs).toEqual({ tabs: [], active: null, states: {} });
    expect(f.savers.size).toBe(0);
  });
  it("keeps every tab open and names the file when its save fails", async () => {
    const { f } = setup(false);
    await f.open("a.ts");
    f.edited("a.ts", "edited");
    expect(await f.closeAllSaved()).toBe("a.ts");
    expect(f.tabs.tabs).toEqual(["a.ts"]);
    expect(f.tabs.states["a.ts"]?.dirty).toBe(true);
  });
});

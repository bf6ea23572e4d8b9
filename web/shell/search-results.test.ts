// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("@/native/ipc", () => ({ isNativeHost: () => false, invoke: vi.fn() }));

import { flushPersisted, resetPersistedForTests } from "@/native/db/persisted";
import { loadRecent, recentList, rememberSearch, resultCountText } from "./search-results";

beforeEach(() => {
  localStorage.clear();
  resetPersistedForTests();
});

it.each([
  [0, "0 results"],
  [1, "1 result"],
  [2, "2 results"],
])("count %i → %j", (n, text) => expect(resultCountText(n)).toBe(text));

describe("recent searches", () => {
  it("moves a text to the front, keeps eight, and keeps each user's list apart", async () => {
    for (let i = 1; i <= 9; i++) await rememberSearch("o1", "ada", `q${i}`);
    expect(await rememberSearch("o1", "ada", "q5")).toEqual(["q5", "q9", "q8", "q7", "q6", "q4", "q3", "q2"]);
    await rememberSearch("o1", "bo", "other");
    await flushPersisted();
    resetPersistedForTests();
    expect(await loadRecent("o1", "ada")).toHaveLength(8);
    expect(await loadRecent("o1", "bo")).toEqual(["other"]);
    expect(await loadRecent("o2", "ada")).toEqual([]);
  });

  it("adds to a list kept in an earlier run even when the dialog has not shown it yet", async () => {
    localStorage.setItem("corvanta:o1:recentSearches|user:ada", JSON.stringify(["earlier"]));
    expect(await rememberSearch("o1", "ada", "now")).toEqual(["now", "earlier"]);
  });

  it.each([[null], ["text"], [[1, "a", null, "b"]]])("reads %j as a list of texts", (v) => {
    expect(recentList(v)).toEqual(Array.isArray(v) ? ["a", "b"] : []);
  });
});

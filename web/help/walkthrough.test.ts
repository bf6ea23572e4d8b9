// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cardPosition, findMarked, keyAction, lookForTarget, missingNote, type Box } from "./walkthrough";

const WIN = { width: 1200, height: 800 };
const box = (left: number, top: number, width = 100, height = 40): Box => ({ left, top, width, height });

describe("card placement", () => {
  it.each<[string, Box | null, string | undefined, { left: number; top: number }]>([
    ["below, centred (the default)", box(500, 300), undefined, { left: 380, top: 356 }],
    ["above, moved up by its height", box(500, 400), "top", { left: 380, top: 234 }],
    ["to the left, vertically centred", box(600, 300), "left", { left: 244, top: 245 }],
    ["to the right", box(300, 300), "right", { left: 416, top: 245 }],
    ["centred with center", box(500, 300), "center", { left: 430, top: 325 }],
    ["centred without an element", null, "right", { left: 430, top: 325 }],
    ["left edge kept at 12", box(0, 300), "bottom", { left: 12, top: 356 }],
    ["right edge kept at width − 352", box(1150, 300), "bottom", { left: 848, top: 356 }],
    ["top kept at 12", box(500, 20), "top", { left: 380, top: 12 }],
    ["bottom kept at height − 220", box(500, 760), "bottom", { left: 380, top: 580 }],
    ["left of an element at the left edge", box(10, 300), "left", { left: 12, top: 245 }],
    ["right of an element at the right edge", box(1100, 300), "right", { left: 848, top: 245 }],
  ])("%s", (_what, target, placement, want) => expect(cardPosition(target, placement as never, WIN, 150)).toEqual(want));
});

describe("keys", () => {
  it.each([
    ["ArrowRight", "next"],
    ["Enter", "next"],
    ["ArrowLeft", "back"],
    ["Escape", "dismiss"],
    ["a", null],
    [" ", null],
  ])("%j → %s", (key, action) => expect(keyAction(key)).toBe(action));
});

describe("missing note", () => {
  it.each([
    ["files", "The highlighted element isn't on screen right now — you'll find it after opening the “files” view."],
    [null, "The highlighted element isn't on screen right now — you'll find it after opening the relevant view."],
  ])("%s", (view, text) => expect(missingNote(view)).toBe(text));
});

describe("finding a marked element", () => {
  afterEach(() => (document.body.innerHTML = ""));
  it.each(['a"]', "x] , *", 'b\\"', "with space", "line\nbreak"])("the mark %j is matched exactly, neither throwing nor matching others", (mark) => {
    document.body.innerHTML = '<div data-tour-id="a"></div><div data-tour-id="x"></div><span id="other"></span>';
    expect(findMarked(mark)).toBeNull();
    const el = document.createElement("p");
    el.setAttribute("data-tour-id", mark);
    document.body.append(el);
    expect(findMarked(mark)).toBe(el);
  });
});

describe("looking for a step's element", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const sized = (w: number) => ({ getBoundingClientRect: () => ({ width: w, height: w }) }) as unknown as HTMLElement;

  it("never found: 12 looks, missing once after about 3 seconds", () => {
    const find = vi.fn(() => null);
    const found = vi.fn();
    const missing = vi.fn();
    lookForTarget("gone", find, found, missing);
    vi.advanceTimersByTime(79);
    expect(find).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1 + 10 * 250);
    expect(find).toHaveBeenCalledTimes(11);
    expect(missing).not.toHaveBeenCalled();
    vi.advanceTimersByTime(250);
    expect(find).toHaveBeenCalledTimes(12);
    expect(missing).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(10_000);
    expect(find).toHaveBeenCalledTimes(12);
    expect(found).not.toHaveBeenCalled();
  });

  it("a zero-size element counts as not found until it has a size", () => {
    const answers = [null, sized(0), sized(20)];
    const find = vi.fn(() => answers.shift() ?? null);
    const found = vi.fn();
    const missing = vi.fn();
    lookForTarget("late", find, found, missing);
    vi.advanceTimersByTime(80 + 2 * 250);
    expect(found).toHaveBeenCalledTimes(1);
    expect(missing).not.toHaveBeenCalled();
  });

  it("without a mark the step shows at once; cancelling stops the looks", () => {
    const missing = vi.fn();
    lookForTarget(null, () => null, vi.fn(), missing);
    expect(missing).toHaveBeenCalledTimes(1);
    const find = vi.fn(() => null);
    const cancel = lookForTarget("x", find, vi.fn(), vi.fn());
    cancel();
    vi.advanceTimersByTime(5000);
    expect(find).not.toHaveBeenCalled();
  });
});

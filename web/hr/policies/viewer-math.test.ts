import { describe, expect, it } from "vitest";
import { currentPage, pageRotation, pageScale, rotate, zoomIn, zoomOut } from "./viewer-math";

describe("page scale", () => {
  it.each([
    // A4 in a 700 px viewer at 100 %: (700 − 48) / 595.
    ["fits the width", 700, 595, 842, 1, 1, { scale: 652 / 595, ratio: 1 }],
    ["zoom multiplies", 700, 595, 842, 2, 1, { scale: (652 / 595) * 2, ratio: 1 }],
    ["never below 0.1 × zoom", 40, 595, 842, 1, 1, { scale: 0.1, ratio: 1 }],
    ["pixel ratio at most 2", 700, 595, 842, 1, 3, { scale: 652 / 595, ratio: 2 }],
    // A huge page: sqrt(16e6 / (5000 × 5000)) / 2 = 0.4.
    ["capped at 16 million pixels", 12_000, 5000, 5000, 1, 2, { scale: 0.4, ratio: 2 }],
  ])("%s", (_n, w, pw, ph, zoom, dpr, want) => {
    const got = pageScale(w, pw, ph, zoom, dpr);
    expect(got.ratio).toBe(want.ratio);
    expect(got.scale).toBeCloseTo(want.scale, 6);
  });

  it("zoom steps of 25 % within 50–250 %, rotation in 90° steps", () => {
    expect([zoomOut(0.75), zoomOut(0.5), zoomIn(2.25), zoomIn(2.5), zoomIn(1)]).toEqual([0.5, 0.5, 2.5, 2.5, 1.25]);
    expect([rotate(270), pageRotation(90, 270), pageRotation(180, 90)]).toEqual([0, 0, 270]);
  });
});

describe("current page", () => {
  it.each([
    [0, 1],
    [967, 1],
    [968, 2],
    [2500, 3],
  ])("scroll %s → page %s", (scroll, page) => expect(currentPage([0, 1000, 2000], scroll)).toBe(page));
});

import { describe, expect, it } from "vitest";
import { nextPinIndex, pinBody, PIN_DURATIONS } from "./pins";

describe("pin durations", () => {
  it.each([
    ["Forever", false, { notify: false }],
    ["24 hours", true, { durationMinutes: 1440, notify: true }],
    ["7 days", true, { durationMinutes: 10080, notify: true }],
    ["30 days", false, { durationMinutes: 43200, notify: false }],
  ] as const)("%s (notify %s)", (label, notify, body) => {
    const d = PIN_DURATIONS.find((x) => x.label === label)!;
    expect(pinBody(d.minutes, notify)).toEqual(body);
  });

  it.each([
    [0, 3, 1],
    [2, 3, 0],
    [0, 0, 0],
  ])("from %i of %i the next is %i", (at, count, next) => expect(nextPinIndex(at, count)).toBe(next));
});

import { describe, expect, it } from "vitest";
import { applyOrganisationTimeZone, dateTimeFormat, wallClockInstant } from "./timezone";

// The browser's own methods, before the app patches them (it does at the first zone it is given).
const native = Object.fromEntries((["toLocaleString", "toLocaleDateString", "toLocaleTimeString"] as const).map((m) => [m, Date.prototype[m]])) as Record<
  string,
  (this: Date, l?: unknown, o?: unknown) => string
>;

// Kept formatters and the organisation's zone must change nothing but the zone: each call matches
// the browser's own method given that zone explicitly, or given nothing when there is no zone.
describe("dates shown in the organisation's zone", () => {
  const at = new Date(Date.UTC(2026, 11, 31, 20, 45, 7));
  const methods = ["toLocaleString", "toLocaleDateString", "toLocaleTimeString"] as const;
  const cases: Array<[string, string | string[] | undefined, Intl.DateTimeFormatOptions | undefined]> = [
    ["no arguments", undefined, undefined],
    ["a locale only", "de-DE", undefined],
    ["time fields only", "en-US", { hour: "2-digit", minute: "2-digit" }],
    ["date fields only", "en-GB", { day: "numeric", month: "short" }],
    ["a weekday only", "en-US", { weekday: "long" }],
    ["a day period only", "en-US", { dayPeriod: "short" }],
    ["hour12 without fields", "en-US", { hour12: false }],
    ["a date style", "en-US", { dateStyle: "medium" }],
    ["a time style", "en-GB", { timeStyle: "short" }],
    ["both styles", [], { dateStyle: "medium", timeStyle: "short" }],
    ["a style with a field", "en-US", { dateStyle: "long", hour: "numeric" }],
    ["several locales", ["fr-CA", "en-US"], { month: "long", year: "numeric" }],
  ];

  const zones = ["Asia/Kolkata", null];
  it.each(zones.flatMap((zone) => cases.map(([name, l, o]) => [`${name}, zone ${zone}`, zone, l, o] as const)))("%s", (_, zone, locales, options) => {
    applyOrganisationTimeZone(zone);
    for (const m of methods) {
      const shown = () => (at[m] as (l?: unknown, o?: unknown) => string)(locales, options);
      let expected: string | Error;
      try {
        expected = native[m]!.call(at, locales, zone ? { ...(options ?? {}), timeZone: zone } : options);
      } catch (e) {
        expected = e as Error;
      }
      if (expected instanceof Error) expect(shown).toThrow(expected.constructor as ErrorConstructor);
      else expect(shown(), m).toBe(expected);
    }
  });

  it("an invalid date and an invalid locale behave as the browser's", () => {
    applyOrganisationTimeZone("Asia/Kolkata");
    expect(new Date(NaN).toLocaleTimeString()).toBe("Invalid Date");
    expect(() => at.toLocaleDateString("not a locale!")).toThrow(RangeError);
  });

  it("an unknown zone clears the display zone", () => {
    applyOrganisationTimeZone("Mars/Olympus");
    expect(at.toLocaleString("en-US")).toBe(at.toLocaleString("en-US", { timeZone: Intl.DateTimeFormat().resolvedOptions().timeZone }));
  });

  it("keeps one formatter per locales and options", () => {
    const a = dateTimeFormat("en-CA", { timeZone: "UTC", year: "numeric" });
    expect(dateTimeFormat("en-CA", { timeZone: "UTC", year: "numeric" })).toBe(a);
    expect(dateTimeFormat("en-CA", { timeZone: "Europe/Berlin", year: "numeric" })).not.toBe(a);
    expect(() => dateTimeFormat("en-US", { timeZone: "Mars/Olympus" })).toThrow(RangeError);
  });
});

describe("wall-clock instant", () => {
  it.each<[string, string | null, string]>([
    ["2030-05-04T10:30", "Europe/Berlin", "2030-05-04T08:30:00.000Z"],
    ["2030-01-04T10:30", "Europe/Berlin", "2030-01-04T09:30:00.000Z"],
    ["2030-05-04T10:30", "Asia/Kolkata", "2030-05-04T05:00:00.000Z"],
    ["2030-05-04T10:30", "America/New_York", "2030-05-04T14:30:00.000Z"],
    ["2030-05-04T10:30", "UTC", "2030-05-04T10:30:00.000Z"],
  ])("%s in %s", (local, zone, want) => {
    expect(wallClockInstant(local, zone).toISOString()).toBe(want);
  });
});

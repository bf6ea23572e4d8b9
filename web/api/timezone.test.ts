import { describe, expect, it } from "vitest";
import { applyOrganisationTimeZone, dateTimeFormat } from "./timezone";

// The organisation's zone must change nothing but the zone: each call matches the browser's own
// method given that zone explicitly (which the patch leaves to the browser).
describe("dates shown in the organisation's zone", () => {
  const zone = "Asia/Kolkata";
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
    ["styles", "en-US", { dateStyle: "medium" }],
    ["several locales", ["fr-CA", "en-US"], { month: "long", year: "numeric" }],
  ];

  it.each(cases)("%s", (_, locales, options) => {
    applyOrganisationTimeZone(zone);
    for (const m of methods) {
      const call = (o?: Intl.DateTimeFormatOptions) => () => (at[m] as (l?: unknown, o?: unknown) => string)(locales, o);
      let expected: string | Error;
      try {
        expected = call({ ...(options ?? {}), timeZone: zone })();
      } catch (e) {
        expected = e as Error;
      }
      if (expected instanceof Error) expect(call(options)).toThrow(expected.constructor as ErrorConstructor);
      else expect(call(options)(), m).toBe(expected);
    }
  });

  it("an invalid date and an invalid locale behave as the browser's", () => {
    applyOrganisationTimeZone(zone);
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

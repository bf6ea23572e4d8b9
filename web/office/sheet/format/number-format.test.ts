// Run also with TZ=Asia/Kolkata and TZ=America/Los_Angeles: dates are drawn in UTC.
import { describe, expect, it } from "vitest";
import { formatValue } from "./number-format";

describe("number formats", () => {
  it.each([
    ["general", 1234567.891, "1234567.891"],
    ["number", 1234567.891, "1,234,567.89"],
    ["number0", 1234567.891, "1,234,568"],
    ["currency", 1234567.891, "₹12,34,567.89"],
    ["currency_usd", 1234567.891, "$1,234,567.89"],
    ["accounting", 1234567.891, "₹12,34,567.89"],
    ["percent", 1234567.891, "123,456,789.10%"],
    ["percent0", 1234567.891, "123,456,789%"],
    ["date", 1234567.891, "15/02/5280"],
    ["time", 1234567.891, "21:23:02"],
    ["datetime", 1234567.891, "15/02/5280 21:23:02"],
    ["scientific", 1234567.891, "1.23E+06"],
    ["fraction", 1234567.891, "1234567 8/9"],
    ["text", 1234567.891, "1234567.891"],
    ["unknown", 1234567.891, "1234567.891"],
    ["number", -1234.5, "-1,234.50"],
    ["currency", -1234.5, "-₹1,234.5"],
    ["accounting", -1234.5, "(₹1,234.50)"],
    ["percent", 0.123, "12.30%"],
    ["percent0", -0.5, "-50%"],
    ["scientific", 12345, "1.23E+04"],
    ["scientific", 0.000123, "1.23E-04"],
    ["scientific", -5, "-5.00E+00"],
    ["fraction", 1.25, "1 1/4"],
    ["fraction", 0.5, "1/2"],
    ["fraction", -2.75, "-2 3/4"],
    ["fraction", 3.00001, "3"],
    ["fraction", 0.99, "1"],
    ["fraction", 0.0625, "1/16"],
    ["date", 45352, "01/03/2024"],
    ["date", 45352.9999, "01/03/2024"],
    ["time", 0.5, "12:00:00"],
    ["time", 45352.75, "18:00:00"],
    ["time", 0.999999, "00:00:00"], // seconds rounded up into the next day
    ["datetime", 45352.999999, "02/03/2024 00:00:00"],
  ])("%s of %s → %s", (fmt, v, want) => {
    expect(formatValue(v, fmt)).toBe(want);
  });

  it("shows text and empty values as they are", () => {
    expect(formatValue("abc", "number")).toBe("abc");
    expect(formatValue(null, "number")).toBe("");
    expect(formatValue(12, "text", "012")).toBe("012");
  });
});

import { describe, expect, it } from "vitest";
import { zipSync, strToU8, deflateSync } from "fflate";
import { buildZip, zeroDeflate } from "./fixtures/zip";
import { checkSize, PackageRefused, scanPackage, SCAN_LIMITS } from "./package-scan";

const MIB = 1024 * 1024;
// 1 + 258 × 812,800 = 209,702,401 zero bytes, about 200 MB, in 1.3 MB of deflate.
const BOMB_REPEATS = 812_800;
const BOMB_SIZE = 1 + 258 * BOMB_REPEATS;

async function refusal(bytes: Uint8Array, limits = SCAN_LIMITS): Promise<string> {
  try {
    await scanPackage("evil.xlsx", bytes, limits);
  } catch (e) {
    expect(e).toBeInstanceOf(PackageRefused);
    return (e as Error).message;
  }
  throw new Error("not refused");
}

describe("package safety scan", () => {
  it("passes an ordinary package and lists its files without folders", async () => {
    const zip = zipSync({ "word/": {}, "word/document.xml": strToU8("<w:document/>".repeat(100)), "[Content_Types].xml": [strToU8("<Types/>"), { level: 0 }] });
    const entries = await scanPackage("a.docx", zip);
    expect(entries.map((e) => [e.name, e.size])).toEqual([
      ["word/document.xml", 1300],
      ["[Content_Types].xml", 8],
    ]);
  });

  it("refuses a file over the upload limit before reading it", () => {
    expect(() => checkSize({ name: "big.xlsx", size: 209_715_201 })).toThrow("big.xlsx is larger than the 200 MB upload limit.");
    expect(() => checkSize({ name: "ok.xlsx", size: 209_715_200 })).not.toThrow();
  });

  it("inflates an honest 200 MB entry of zeros in slices, with bounded memory", async () => {
    const zip = buildZip([{ name: "xl/worksheets/sheet1.xml", data: zeroDeflate(BOMB_REPEATS), method: 8, declared: BOMB_SIZE }]);
    const before = process.memoryUsage().arrayBuffers;
    let peak = before;
    const timer = setInterval(() => (peak = Math.max(peak, process.memoryUsage().arrayBuffers)), 1);
    const entries = await scanPackage("zeros.xlsx", zip);
    clearInterval(timer);
    peak = Math.max(peak, process.memoryUsage().arrayBuffers);
    expect(entries[0]!.size).toBe(BOMB_SIZE);
    // Freed slices wait for the collector, so the bound is loose; holding the entry would pass 200 MB.
    expect(peak - before).toBeLessThan(128 * MIB);
  }, 60_000);

  it.each([
    ["an entry over the per-entry limit", { entryBytes: 128 * MIB }, 1, BOMB_SIZE, "evil.xlsx expands to more than 128 MiB and can't be imported."],
    ["entries adding up past the total limit", {}, 3, BOMB_SIZE, "evil.xlsx expands to more than 512 MiB and can't be imported."],
    ["an entry inflating past its declared size", {}, 1, 1000, "evil.xlsx is damaged and can't be imported."],
  ])("refuses %s", async (_what, limits, copies, declared, text) => {
    const data = zeroDeflate(BOMB_REPEATS);
    const zip = buildZip(Array.from({ length: copies }, (_, i) => ({ name: `part${i}.xml`, data, method: 8 as const, declared })));
    expect(await refusal(zip, { ...SCAN_LIMITS, ...limits })).toBe(text);
  });

  it("stops counting at the limits even when the declared sizes agree with them", async () => {
    // Declared sizes under the limits but real output over them: the count stops the inflation.
    const data = deflateSync(new Uint8Array(3 * MIB));
    const zip = buildZip([
      { name: "a.xml", data, method: 8, declared: 3 * MIB },
      { name: "b.xml", data, method: 8, declared: 3 * MIB },
    ]);
    expect(await refusal(zip, { ...SCAN_LIMITS, totalBytes: 5 * MIB })).toBe("evil.xlsx expands to more than 5 MiB and can't be imported.");
  });

  it("refuses 10,001 entries, encrypted entries and what is not a zip", async () => {
    const many = buildZip(Array.from({ length: 10_001 }, (_, i) => ({ name: `f${i}`, data: new Uint8Array(0) })));
    expect(await refusal(many)).toBe("evil.xlsx has more than 10,000 entries and can't be imported.");
    const tenThousand = buildZip(Array.from({ length: 10_000 }, (_, i) => ({ name: `f${i}`, data: new Uint8Array(0) })));
    expect(await scanPackage("ok.xlsx", tenThousand)).toHaveLength(10_000);
    const locked = buildZip([{ name: "xl/workbook.xml", data: strToU8("<x/>"), flags: 1 }]);
    expect(await refusal(locked)).toBe("evil.xlsx is encrypted and can't be imported.");
    expect(await refusal(strToU8("just text, no archive here"))).toBe("evil.xlsx isn't a readable package and can't be imported.");
    const stored = buildZip([{ name: "a.xml", data: strToU8("abc"), declared: 10 }]);
    expect(await refusal(stored)).toBe("evil.xlsx is damaged and can't be imported.");
  });
});

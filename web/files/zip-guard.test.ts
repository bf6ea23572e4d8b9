import { describe, expect, it } from "vitest";
import { zipUncompressedTotal, zipWithinLimit } from "./zip-guard";

// A minimal archive of stored entries whose central directory claims the given uncompressed sizes.
function zip(entries: Array<{ name: string; data: Uint8Array; claimed?: number }>, comment = ""): Uint8Array {
  const enc = new TextEncoder();
  const local: number[] = [];
  const central: number[] = [];
  const u16 = (a: number[], v: number) => a.push(v & 0xff, (v >>> 8) & 0xff);
  const u32 = (a: number[], v: number) => a.push(v & 0xff, (v >>> 8) & 0xff, (v >>> 16) & 0xff, (v >>> 24) & 0xff);
  for (const e of entries) {
    const name = enc.encode(e.name);
    const offset = local.length;
    u32(local, 0x04034b50);
    u16(local, 20);
    u16(local, 0);
    u16(local, 0);
    u32(local, 0);
    u32(local, 0);
    u32(local, e.data.length);
    u32(local, e.claimed ?? e.data.length);
    u16(local, name.length);
    u16(local, 0);
    local.push(...name, ...e.data);
    u32(central, 0x02014b50);
    u16(central, 20);
    u16(central, 20);
    u16(central, 0);
    u16(central, 0);
    u32(central, 0);
    u32(central, 0);
    u32(central, e.data.length);
    u32(central, e.claimed ?? e.data.length);
    u16(central, name.length);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u32(central, 0);
    u32(central, offset);
    central.push(...name);
  }
  const end: number[] = [];
  const c = enc.encode(comment);
  u32(end, 0x06054b50);
  u16(end, 0);
  u16(end, 0);
  u16(end, entries.length);
  u16(end, entries.length);
  u32(end, central.length);
  u32(end, local.length);
  u16(end, c.length);
  end.push(...c);
  return new Uint8Array([...local, ...central, ...end]);
}

describe("zip size check", () => {
  const small = zip(
    [
      { name: "word/document.xml", data: new Uint8Array(100) },
      { name: "[Content_Types].xml", data: new Uint8Array(50) },
    ],
    "a comment",
  );

  it("adds up the central directory", () => {
    expect(zipUncompressedTotal(small)).toBe(150);
    expect(zipWithinLimit(small)).toBe(true);
  });

  it("refuses a crafted bomb: a few bytes that claim gigabytes", () => {
    const bomb = zip(Array.from({ length: 10 }, (_, i) => ({ name: `x${i}.xml`, data: new Uint8Array(10), claimed: 400 * 1024 * 1024 })));
    expect(bomb.length).toBeLessThan(2000);
    expect(zipWithinLimit(bomb)).toBe(false);
  });

  it.each([
    [300 * 1024 * 1024, true],
    [300 * 1024 * 1024 + 1, false],
  ])("an archive of %d bytes within the limit: %s", (claimed, ok) => {
    expect(zipWithinLimit(zip([{ name: "a", data: new Uint8Array(1), claimed }]))).toBe(ok);
  });

  it("refuses what is not a zip", () => {
    expect(zipUncompressedTotal(new TextEncoder().encode("not a zip at all, just text"))).toBeNull();
    expect(zipWithinLimit(new Uint8Array(0))).toBe(false);
  });
});

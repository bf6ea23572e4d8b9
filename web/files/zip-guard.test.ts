import { describe, expect, it } from "vitest";
import { deflateRawSync } from "node:zlib";
import { Inflate } from "fflate";
import { checkZip, inflateCounted, inflateCountedInSteps, ZipRefused, type ZipRefusal } from "./zip-guard";

interface Part {
  name: string;
  data: Uint8Array;
  /** The uncompressed size the headers claim; the real one by default. */
  claimed?: number;
  deflate?: boolean;
  flags?: number;
}

// A minimal archive whose headers claim whatever the case wants, with stored or deflated entries.
function zip(parts: Part[], comment = ""): Uint8Array {
  const enc = new TextEncoder();
  const local: number[] = [];
  const central: number[] = [];
  const u16 = (a: number[], v: number) => a.push(v & 0xff, (v >>> 8) & 0xff);
  const u32 = (a: number[], v: number) => a.push(v & 0xff, (v >>> 8) & 0xff, (v >>> 16) & 0xff, (v >>> 24) & 0xff);
  for (const p of parts) {
    const name = enc.encode(p.name);
    const body = p.deflate ? new Uint8Array(deflateRawSync(p.data)) : p.data;
    const method = p.deflate ? 8 : 0;
    const offset = local.length;
    u32(local, 0x04034b50);
    u16(local, 20);
    u16(local, p.flags ?? 0);
    u16(local, method);
    u32(local, 0);
    u32(local, 0);
    u32(local, body.length);
    u32(local, p.claimed ?? p.data.length);
    u16(local, name.length);
    u16(local, 0);
    local.push(...name);
    for (const b of body) local.push(b);
    u32(central, 0x02014b50);
    u16(central, 20);
    u16(central, 20);
    u16(central, p.flags ?? 0);
    u16(central, method);
    u32(central, 0);
    u32(central, 0);
    u32(central, body.length);
    u32(central, p.claimed ?? p.data.length);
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
  u16(end, parts.length);
  u16(end, parts.length);
  u32(end, central.length);
  u32(end, local.length);
  u16(end, c.length);
  end.push(...c);
  return new Uint8Array([...local, ...central, ...end]);
}

const KB = 1024;
const MB = 1024 * 1024;
const run = (bytes: Uint8Array, limit: number, slice?: number) => {
  const steps = inflateCounted(Inflate, bytes, limit, slice);
  let r = steps.next();
  while (!r.done) r = steps.next();
  return r.value;
};
const refusal = (f: () => unknown): ZipRefusal | null => {
  try {
    f();
    return null;
  } catch (err) {
    if (err instanceof ZipRefused) return err.reason;
    throw err;
  }
};

describe("zip guard", () => {
  // The workbook trick: a directory that declares 8 KB in all, over parts that inflate far past it.
  const bomb = zip(
    [
      { name: "[Content_Types].xml", data: new Uint8Array(2 * KB), claimed: 2 * KB, deflate: true },
      { name: "xl/worksheets/sheet1.xml", data: new Uint8Array(8 * MB).fill(0x20), claimed: 6 * KB, deflate: true },
    ],
    "a comment",
  );
  // The same parts declared honestly: only the limit stops them.
  const honest = zip([
    { name: "[Content_Types].xml", data: new Uint8Array(2 * KB), deflate: true },
    { name: "xl/worksheets/sheet1.xml", data: new Uint8Array(8 * MB).fill(0x20), deflate: true },
  ]);

  /** Runs the count with a small slice, answering the refusal and how many compressed bytes were read. */
  const measure = (bytes: Uint8Array, limit: number) => {
    let pushed = 0;
    class Counting extends Inflate {
      override push(chunk: Uint8Array, final?: boolean) {
        pushed += chunk.length;
        super.push(chunk, final);
      }
    }
    const steps = inflateCounted(Counting, bytes, limit, 256);
    let reason: ZipRefusal | null = null;
    try {
      for (let r = steps.next(); !r.done; r = steps.next());
    } catch (err) {
      if (!(err instanceof ZipRefused)) throw err;
      reason = err.reason;
    }
    return { reason, pushed };
  };

  it("counts the bytes inflated: an honest archive within the limit answers its real total", () => {
    expect(bomb.length).toBeLessThan(16 * KB);
    expect(run(honest, 64 * MB)).toBe(8 * MB + 2 * KB);
    // A claim larger than the truth refuses nothing: what would be inflated is what counts.
    expect(run(zip([{ name: "a.xml", data: new Uint8Array(10), claimed: 400 * MB, deflate: true }]), MB)).toBe(10);
  });

  it.each([
    ["the declared-small bomb, as soon as its sheet passes its 6 KB", () => bomb, 64 * MB, "damaged", 16],
    ["the honest one at the 1 MB limit", () => honest, MB, "expands", 4],
  ] as const)("refuses %s, having read a fraction of it", (_name, bytes, limit, reason, fraction) => {
    // 8 MB of blanks deflate to about 8 KB: stopping early means reading a small part of that.
    const got = measure(bytes(), limit);
    expect(got.reason).toBe(reason);
    expect(got.pushed).toBeGreaterThan(0);
    expect(got.pushed).toBeLessThan(bytes().length / fraction);
  });

  it.each([
    [MB, 100, null],
    [MB, MB - 100 + 1, "expands"],
  ] as const)("a limit of %d over parts of 100 and %d bytes: %s", (limit, second, reason) => {
    const bytes = zip([
      { name: "a", data: new Uint8Array(100) },
      { name: "b", data: new Uint8Array(second).fill(7), deflate: true },
    ]);
    expect(refusal(() => run(bytes, limit))).toBe(reason);
  });

  it.each<[string, Uint8Array, ZipRefusal]>([
    ["text", new TextEncoder().encode("not a zip at all, just text"), "unreadable"],
    ["nothing", new Uint8Array(0), "unreadable"],
    ["an encrypted entry", zip([{ name: "a", data: new Uint8Array(4), flags: 1 }]), "encrypted"],
    [
      "a cut-off entry",
      (() => {
        const whole = zip([{ name: "a", data: new Uint8Array(64 * KB).fill(1), deflate: true }]);
        // The directory survives, the data it points at is garbage.
        const broken = whole.slice();
        broken.fill(0xff, 40, 60);
        return broken;
      })(),
      "damaged",
    ],
  ])("refuses %s", (_name, bytes, reason) => {
    expect(refusal(() => run(bytes, 300 * MB))).toBe(reason);
  });

  it("gives the page its turn between steps when it counts on this thread", async () => {
    let ticks = 0;
    const timer = setInterval(() => ticks++, 0);
    try {
      await expect(inflateCountedInSteps(honest, MB, undefined, 0)).rejects.toBeInstanceOf(ZipRefused);
    } finally {
      clearInterval(timer);
    }
    expect(ticks).toBeGreaterThan(0);
  });

  it("checkZip answers the real total, and refuses a bomb, without a worker too", async () => {
    expect(typeof Worker).toBe("undefined");
    await expect(checkZip(honest, { limit: 64 * MB })).resolves.toBe(8 * MB + 2 * KB);
    await expect(checkZip(honest, { limit: MB })).rejects.toMatchObject({ reason: "expands" });
    await expect(checkZip(bomb, { limit: 64 * MB })).rejects.toMatchObject({ reason: "damaged" });
  });
});

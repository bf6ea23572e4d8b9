import { Blob as NodeBlob } from "node:buffer";
import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import { Sha256, sha256OfBlob } from "./upload-sha256";

const bytes = (n: number) => Uint8Array.from({ length: n }, (_, i) => (i * 31 + 7) & 0xff);
const reference = (b: Uint8Array) => createHash("sha256").update(b).digest("hex");

describe("slice-wise SHA-256", () => {
  // Lengths around the 64-byte block and the 56-byte padding boundary, plus a multi-block one.
  it.each([0, 1, 55, 56, 63, 64, 65, 119, 120, 1000, 100_003])("matches the reference for %i bytes", async (n) => {
    const data = bytes(n);
    expect(new Sha256().update(data).hex()).toBe(reference(data));
    // Slices that do not line up with the block size.
    expect(await sha256OfBlob(new NodeBlob([data]) as unknown as Blob, 37)).toBe(reference(data));
  });

  it("gives the same digest however the input is split", () => {
    const data = bytes(777);
    const h = new Sha256();
    for (const [a, b] of [
      [0, 1],
      [1, 64],
      [64, 65],
      [65, 500],
      [500, 777],
    ])
      h.update(data.subarray(a, b));
    expect(h.hex()).toBe(reference(data));
  });
});

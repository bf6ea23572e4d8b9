import { describe, expect, it } from "vitest";
import { MAX_SIGNATURE_BYTES, TOO_BIG, uploadRefusal } from "./SignaturePad";

describe("signature uploads", () => {
  it.each([
    ["a small PNG", { type: "image/png", size: 2048 }, null],
    ["a JPEG of exactly 1 MB", { type: "image/jpeg", size: MAX_SIGNATURE_BYTES }, null],
    ["a PNG one byte over 1 MB", { type: "image/png", size: MAX_SIGNATURE_BYTES + 1 }, TOO_BIG],
    ["a GIF", { type: "image/gif", size: 100 }, TOO_BIG],
    ["an SVG, which could carry script", { type: "image/svg+xml", size: 100 }, TOO_BIG],
  ])("%s", (_name, file, want) => expect(uploadRefusal(file)).toBe(want));
});

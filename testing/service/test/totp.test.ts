import { test } from "node:test";
import assert from "node:assert/strict";
import { base32Decode, base32Encode, hotp, totp, verifyTotp } from "../src/lib/totp.ts";

// RFC 6238 appendix B, SHA-1 key "12345678901234567890", 8 digits.
const RFC_KEY = Buffer.from("12345678901234567890");
const vectors: Array<[number, string]> = [
  [59, "94287082"],
  [1111111109, "07081804"],
  [1111111111, "14050471"],
  [1234567890, "89005924"],
  [2000000000, "69279037"],
  [20000000000, "65353130"],
];

test("hotp over the time counter matches the published vectors", () => {
  for (const [t, want] of vectors) assert.equal(hotp(RFC_KEY, Math.floor(t / 30), 8), want, `t=${t}`);
});

test("base32 round-trips and totp accepts the neighbouring steps only", () => {
  const secret = base32Encode(RFC_KEY);
  assert.equal(secret, "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
  assert.deepEqual(base32Decode(secret), RFC_KEY);
  const at = 1_700_000_000_000;
  const cases: Array<[number, boolean]> = [
    [-60_000, false],
    [-30_000, true],
    [0, true],
    [30_000, true],
    [60_000, false],
  ];
  for (const [offset, ok] of cases) assert.equal(verifyTotp(secret, totp(secret, at + offset), at), ok, `offset ${offset}`);
  assert.equal(verifyTotp(secret, "12345", at), false);
});

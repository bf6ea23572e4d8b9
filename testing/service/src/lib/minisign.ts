// A signing key for the double's test update feed, made with the minisign tool at first use and
// kept for the life of the process. It signs only test packages; no product carries it.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

let keyDir: string | undefined;

function keys(): string {
  if (keyDir) return keyDir;
  const dir = mkdtempSync(join(tmpdir(), "double-minisign-"));
  // -W: no password, so signing needs no prompt.
  execFileSync("minisign", ["-G", "-W", "-p", join(dir, "test.pub"), "-s", join(dir, "test.key")], { stdio: "ignore" });
  process.once("exit", () => rmSync(dir, { recursive: true, force: true }));
  return (keyDir = dir);
}

/** Base64 of the public-key file, the form the app's updater key setting takes. */
export function testPublicKey(): string {
  return readFileSync(join(keys(), "test.pub")).toString("base64");
}

/** Base64 of the .minisig file that signs `bytes`. */
export function signPackage(bytes: Buffer): string {
  const dir = mkdtempSync(join(tmpdir(), "double-package-"));
  try {
    const file = join(dir, "corvanta");
    writeFileSync(file, bytes);
    execFileSync("minisign", ["-S", "-s", join(keys(), "test.key"), "-m", file, "-t", "corvanta test package"], { stdio: "ignore" });
    return readFileSync(file + ".minisig").toString("base64");
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

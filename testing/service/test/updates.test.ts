import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

// What the app's updater does with the feed, done by the minisign tool itself.
async function verifies(pubkey: string): Promise<boolean> {
  const feed = (await call("GET", "/downloads/update.json")).json;
  const entry = feed.platforms["linux-x86_64"];
  const bytes = Buffer.from(await (await fetch(entry.url)).arrayBuffer());
  const dir = mkdtempSync(join(tmpdir(), "feed-test-"));
  writeFileSync(join(dir, "pkg"), bytes);
  writeFileSync(join(dir, "pkg.minisig"), Buffer.from(entry.signature, "base64"));
  writeFileSync(join(dir, "key.pub"), Buffer.from(pubkey, "base64"));
  try {
    execFileSync("minisign", ["-V", "-q", "-p", join(dir, "key.pub"), "-m", join(dir, "pkg")], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
}

test("the feed names the running version until an update is offered, and again after a reset", async () => {
  const feed = (await call("GET", "/downloads/update.json")).json;
  assert.equal(feed.version, "1.3.9");
  assert.ok(feed.platforms["linux-x86_64"], "an entry for the platform, or the app's check fails");
  await call("POST", "/__control/updates", { body: { version: "1.4.0", notes: "Faster" } });
  assert.equal((await call("GET", "/downloads/update.json")).json.version, "1.4.0");
  d.ctx.reset();
  assert.equal((await call("GET", "/downloads/update.json")).json.version, "1.3.9");
  assert.equal((await call("GET", "/downloads/corvanta-1.4.0")).status, 404);
});

test("an offered package verifies with the test key; a tampered one does not", async () => {
  for (const tamper of [false, true]) {
    const offered = (await call("POST", "/__control/updates", { body: { version: "1.4.0", tamper, size: 4096 } })).json;
    assert.equal(typeof offered.sha256, "string");
    assert.equal(await verifies(offered.pubkey), !tamper, `tamper ${tamper}`);
  }
});

// Deep links end to end: the first launch's link is the current list; a second launch hands its
// links to the running instance, which emits them and ends itself with 0.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { setTimeout as sleep } from "node:timers/promises";
import type { Page } from "playwright-core";
import { EXE, launchApp, type AppHome } from "../lib/app.js";

type Host = {
  invoke: (cmd: string, args?: unknown) => Promise<unknown>;
  listen: (event: string, handler: (payload: unknown) => void) => Promise<() => void>;
};
type HostWindow = Window & { __CORVANTA_HOST__?: Host; __deepLinkEvents?: unknown[] };

// Runs a second launch with the first one's environment; resolves with its exit code.
function secondLaunch(home: AppHome, args: string[]): Promise<number | null> {
  const proc = spawn(EXE, ["--test-mode", ...args], { env: home.env, stdio: "ignore" });
  return new Promise((resolve) => proc.on("exit", (code) => resolve(code)));
}

async function events(page: Page): Promise<unknown[]> {
  return page.evaluate(() => (window as HostWindow).__deepLinkEvents ?? []);
}

test("deep links of the first and of a second launch", async () => {
  const first = "corvanta://chat/general?id=7";
  const app = await launchApp({ args: [first] });
  try {
    const page = app.page;
    await page.waitForFunction(() => !!(window as HostWindow).__CORVANTA_HOST__);
    await page.evaluate(async () => {
      const w = window as HostWindow;
      w.__deepLinkEvents = [];
      await w.__CORVANTA_HOST__!.listen("deep-link://new-url", (p) => w.__deepLinkEvents!.push(p));
    });
    const current = () => page.evaluate(() => (window as HostWindow).__CORVANTA_HOST__!.invoke("get_deep_link"));
    assert.deepEqual(await current(), [first]);

    // A link and a switch: one event holding only the link, exactly as typed.
    const link = "corvanta://channel/c1/message/m9?x=A%20b";
    assert.equal(await secondLaunch(app.home, [link, "--minimized"]), 0);
    for (let i = 0; i < 100 && (await events(page)).length === 0; i++) await sleep(50);
    assert.deepEqual(await events(page), [[link]]);

    // No link, other letter case, a single slash: brought forward, nothing emitted.
    assert.equal(await secondLaunch(app.home, []), 0);
    assert.equal(await secondLaunch(app.home, ["CORVANTA://x", "corvanta:/x"]), 0);
    // Two links in one launch arrive in one event, in order; a marker launch proves the ones
    // before it emitted nothing.
    assert.equal(await secondLaunch(app.home, ["corvanta://b", "corvanta://a"]), 0);
    for (let i = 0; i < 100 && (await events(page)).length < 2; i++) await sleep(50);
    assert.deepEqual(await events(page), [[link], ["corvanta://b", "corvanta://a"]]);

    // The current list stays the first launch's.
    assert.deepEqual(await current(), [first]);
    assert.equal(app.proc.exitCode, null, "the running instance keeps running");
  } finally {
    await app.close();
  }
});

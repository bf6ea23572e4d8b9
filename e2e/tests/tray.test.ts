// The tray icon end to end: a stand-in panel (a StatusNotifierWatcher on the test's session bus)
// receives the item, finds exactly one entry "Quit" and clicks it; the program ends with 0. Also when
// the indicator library's own bus connection comes late.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { once } from "node:events";
import { createInterface } from "node:readline";
import { setTimeout as sleep } from "node:timers/promises";
import { launchApp } from "../lib/app.js";

// A C helper of e2e/lib, built once per file: a program, or a library to preload (shared).
function build(source: string, shared = false): string {
  const name = source.replace(/\.c$/, shared ? ".so" : "");
  const out = join(mkdtempSync(join(tmpdir(), "corvanta-tray-")), name);
  const flags = execFileSync("pkg-config", ["--cflags", "--libs", "gio-2.0"], { encoding: "utf8" }).trim().split(/\s+/);
  execFileSync("cc", [...(shared ? ["-shared", "-fPIC"] : []), join(import.meta.dirname, "../lib", source), ...flags, "-ldl", "-o", out]);
  return out;
}

const watcherExe = build("fake_sni_watcher.c");

// The second case preloads a stand-in for g_bus_get that answers the indicator library late (see
// e2e/lib/late_bus_get.c): it learns of the panel's watcher before it has its own bus connection and
// never registers its item by itself, an order a busy machine produced in about one run in ten.
const cases = [
  { name: "tray Quit exits with code 0", lateCaller: "" },
  { name: "the tray item reaches the panel when the indicator library gets its bus connection late", lateCaller: "appindicator" },
];

for (const c of cases) {
  test(c.name, async () => {
    // Other files' apps share the session bus: the watcher takes only the item of this test's app.
    const mark = `CORVANTA_TRAY_TEST=${process.pid}-${Date.now()}`;
    const watcher = spawn(watcherExe, ["Quit", mark], { stdio: ["ignore", "pipe", "inherit"] });
    const lines: Record<string, unknown>[] = [];
    const t0 = Date.now();
    createInterface({ input: watcher.stdout! }).on("line", (l) => lines.push({ ...JSON.parse(l), at: Date.now() - t0 }));
    let appPid: number | undefined;
    let launchedAt: number | undefined;
    const waitFor = async (key: string) => {
      for (let i = 0; i < 1200; i++) {
        const hit = lines.find((l) => key in l);
        if (hit) return hit;
        if (lines.some((l) => "error" in l)) break;
        await sleep(50);
      }
      throw new Error(`watcher never reported ${key} (the app is pid ${appPid}, attached at ${launchedAt} ms): ${JSON.stringify(lines)}`);
    };
    try {
      await waitFor("ready");
      const [name, value] = mark.split("=");
      const app = await launchApp({
        env: { [name]: value, ...(c.lateCaller ? { LD_PRELOAD: build("late_bus_get.c", true), LATE_BUS_CALLER: c.lateCaller } : {}) },
      });
      appPid = app.proc.pid;
      launchedAt = Date.now() - t0;
      try {
        const item = await waitFor("registered");
        assert.equal(item.title, "Corvanta");
        assert.deepEqual((await waitFor("labels")).labels, ["Quit"]);
        assert.equal(app.proc.exitCode, null);
        watcher.kill("SIGUSR1");
        await waitFor("clicked");
        const code = await Promise.race([app.exited, sleep(15000, undefined, { ref: false }).then(() => "still running")]);
        assert.equal(code, 0);
      } finally {
        await app.close();
      }
    } finally {
      // The next case's watcher takes the same name on the bus.
      if (watcher.exitCode === null && watcher.signalCode === null) {
        const gone = once(watcher, "exit");
        watcher.kill();
        await gone;
      }
    }
  });
}

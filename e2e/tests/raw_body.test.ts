// The raw-body command from the page: bytes and the caller's header reach save_blob unchanged,
// whatever characters the file name holds. The Save dialog is answered by the test seam: a folder
// path ending in "/" saves there under the suggested name.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp } from "../lib/app.js";

type HostWindow = Window & {
  __CORVANTA_HOST__?: {
    invoke: (cmd: string, args?: unknown, options?: { headers?: Record<string, string> }) => Promise<unknown>;
  };
};

test("save_blob keeps the bytes and the exact file name", async () => {
  const folder = mkdtempSync(join(tmpdir(), "corvanta-raw-")) + "/";
  const app = await launchApp({ env: { CORVANTA_TEST_SAVE_PATH: folder } });
  try {
    const names = ["Grüße aus Zürich.txt", "東京 report (1).csv", "100% sure+plus.txt", "a%20b.txt"];
    for (const name of names) {
      const result = await app.page.evaluate(async (fileName) => {
        const bytes = new Uint8Array(256);
        for (let i = 0; i < bytes.length; i++) bytes[i] = i;
        try {
          const path = await (window as HostWindow).__CORVANTA_HOST__!.invoke("save_blob", bytes, {
            headers: { "x-file-name": encodeURIComponent(fileName) },
          });
          return { ok: true, value: path };
        } catch (e) {
          return { ok: false, value: e };
        }
      }, name);
      assert.deepEqual(result, { ok: true, value: folder + name }, name);
      const saved = readFileSync(folder + name);
      assert.equal(saved.length, 256, name);
      assert.ok(
        saved.every((b, i) => b === i),
        name,
      );
    }
    assert.deepEqual(readdirSync(folder).sort(), [...names].sort());

    // 10 MB from the page, the way the interface saves large files; the time is printed, not judged.
    const ms = await app.page.evaluate(async () => {
      const bytes = new Uint8Array(10 * 1024 * 1024).fill(7);
      const host = (window as HostWindow).__CORVANTA_HOST__!;
      const runs: number[] = [];
      for (let i = 0; i < 5; i++) {
        const t0 = performance.now();
        await host.invoke("save_blob", bytes, { headers: { "x-file-name": "big.bin" } });
        runs.push(performance.now() - t0);
      }
      return runs;
    });
    assert.equal(readFileSync(folder + "big.bin").length, 10 * 1024 * 1024);
    console.log(`save_blob 10 MB round trips (ms): ${ms.map((t) => t.toFixed(1)).join(" ")}`);
  } finally {
    await app.close();
    rmSync(folder, { recursive: true, force: true });
  }
});

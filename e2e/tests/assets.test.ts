// The embedded interface as the real executable serves it: every built file byte for byte, the
// policy header on the page only, and a first paint that breaks none of the policy's rules.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { get } from "node:http";
import { join, relative } from "node:path";
import { launchApp } from "../lib/app.js";

const DIST = join(import.meta.dirname, "../../dist");

function distFiles(dir = DIST): string[] {
  return readdirSync(dir).flatMap((name) => {
    const p = join(dir, name);
    return statSync(p).isDirectory() ? distFiles(p) : [p];
  });
}

// The page's policy names every script file by its hash, which takes it past the 16 KB of headers
// Node's fetch accepts (the browser takes 256 KB): ask with a larger limit.
function fetchWhole(url: string): Promise<{ status: number; headers: Record<string, string | string[] | undefined>; body: Buffer }> {
  return new Promise((resolve, reject) => {
    get(url, { maxHeaderSize: 1 << 20 }, (res) => {
      const chunks: Buffer[] = [];
      res.on("data", (c: Buffer) => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode ?? 0, headers: res.headers, body: Buffer.concat(chunks) }));
      res.on("error", reject);
    }).on("error", reject);
  });
}

test("the running app serves every built file unchanged, with the policy only on the page", async () => {
  const app = await launchApp();
  try {
    const origin = new URL(app.page.url()).origin;
    const files = distFiles();
    assert.ok(files.length > 3, "dist/ holds the built interface");
    for (const file of files) {
      const path = "/" + relative(DIST, file).split("/").map(encodeURIComponent).join("/");
      const res = await fetchWhole(origin + path);
      assert.equal(res.status, 200, path);
      assert.equal(res.headers["cache-control"], "no-cache", path);
      const body = res.body;
      if (path === "/index.html") {
        const csp = String(res.headers["content-security-policy"] ?? "");
        const nonce = /'nonce-(\d+)'/.exec(csp)?.[1];
        assert.ok(nonce, "the page's policy carries a style nonce");
        assert.match(body.toString(), new RegExp(`nonce="${nonce}"`), "the page's inline style has the header's nonce");
      } else {
        assert.equal(res.headers["content-security-policy"], undefined, path);
        assert.ok(body.equals(readFileSync(file)), `${path} differs from dist/`);
      }
    }
    // A path with no file of its own falls back to the boot page.
    const fallback = await fetchWhole(origin + "/about");
    assert.equal(String(fallback.headers["content-type"]).split(";")[0], "text/html");
  } finally {
    await app.close();
  }
});

test("a reload paints the dark splash without any policy violation", async () => {
  const app = await launchApp();
  try {
    const violations: string[] = [];
    app.page.on("console", (m) => {
      if (/Content Security Policy|Refused to/i.test(m.text())) violations.push(m.text());
    });
    await app.page.reload({ waitUntil: "load" });
    await app.page.waitForTimeout(1500);
    const bg = await app.page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
    assert.equal(bg, "rgb(2, 4, 10)", "the boot style applies (its nonce matched the served policy)");
    assert.deepEqual(violations, []);
  } finally {
    await app.close();
  }
});

// What the window's browser does on its own around the app: it must not keep the service password or
// the typed sign-in, and the emoji of greetings and messages must draw as colour glyphs.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { launchApp, profileDir, type RunningApp } from "../lib/app.js";
import { useServiceDouble } from "../lib/double.js";
import { signIn } from "../lib/signin.js";
import { sqliteRead } from "../lib/sqlite.js";
import { until } from "../lib/until.js";
import { connected, messageRow, openChat, reportOnline, send } from "./chat/helpers.js";
import { shots } from "./home/helpers.js";

useServiceDouble();

// The browser's visible top-level windows: the app's own and any bubble the browser adds over it.
function browserWindows(app: RunningApp): string[] {
  const browsers = readdirSync("/proc").filter((n) => {
    if (!/^\d+$/.test(n)) return false;
    try {
      const stat = readFileSync(`/proc/${n}/stat`, "utf8");
      return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) === app.proc.pid;
    } catch {
      return false;
    }
  });
  return browsers.flatMap((pid) => {
    try {
      return execFileSync("xdotool", ["search", "--onlyvisible", "--pid", pid], { encoding: "utf8" }).trim().split("\n").filter(Boolean);
    } catch {
      return []; // xdotool exits 1 when nothing matches
    }
  });
}

// Rows of a table of one of the browser's databases (copied: the file stays locked after the browser ends).
function rows(app: RunningApp, file: string, table: string): number {
  const db = join(profileDir(app.home), "Default", file);
  if (!existsSync(db)) return 0;
  const copy = join(app.home.root, "copy.db");
  copyFileSync(db, copy);
  return Number(sqliteRead(copy, `SELECT count(*) FROM ${table}`).trim());
}

test("signing in shows no browser bubble and leaves no password or typed entry in the window's profile", async () => {
  const app = await launchApp();
  await signIn(app.page, "ada@corvanta.test");
  // The window can map after the page has signed in on a loaded machine: wait for it, then count.
  await until("the app's window shown", () => browserWindows(app).length > 0);
  assert.equal(browserWindows(app).length, 1, "only the app's window is shown");
  // The browser writes its stores when it ends.
  await app.close();
  assert.equal(rows(app, "Login Data", "logins"), 0, "saved passwords");
  assert.equal(rows(app, "Web Data", "autofill"), 0, "remembered form entries");
});

// Pixels of the box of the first occurrence of `glyph` inside `root` that are clearly coloured (a
// missing glyph draws as an outlined box in the text's grey).
async function colouredPixels(page: Page, rootSelector: string, glyph: string): Promise<number> {
  const box = await page.evaluate(
    ({ rootSelector, glyph }) => {
      const walker = document.createTreeWalker(document.querySelector(rootSelector)!, NodeFilter.SHOW_TEXT);
      for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        const at = n.textContent!.indexOf(glyph);
        if (at < 0) continue;
        const range = document.createRange();
        range.setStart(n, at);
        range.setEnd(n, at + glyph.length);
        const r = range.getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height };
      }
      return null;
    },
    { rootSelector, glyph },
  );
  assert.ok(box && box.width > 0, `${glyph} is on the page`);
  const png = await page.screenshot({ clip: box! });
  const rgb = execFileSync("convert", ["png:-", "-depth", "8", "rgb:-"], { input: png, maxBuffer: 1 << 24 });
  let coloured = 0;
  for (let i = 0; i + 2 < rgb.length; i += 3) {
    const [r, g, b] = [rgb[i]!, rgb[i + 1]!, rgb[i + 2]!];
    if (Math.max(r, g, b) - Math.min(r, g, b) > 60) coloured++;
  }
  return coloured;
}

test("emoji in the member home's greeting and in a sent message draw as colour glyphs", async () => {
  const app = await launchApp();
  await reportOnline(app.page);
  await signIn(app.page, "milo@corvanta.test");
  await app.page.getByTestId("home-greeting").filter({ hasText: "👋" }).waitFor();
  assert.ok((await colouredPixels(app.page, '[data-testid="home-greeting"]', "👋")) > 20, "the greeting's waving hand has colour");
  await shots(app.page, "emoji-greeting");

  await openChat(app.page, "Channels", "general");
  await connected(app.page);
  await send(app.page, "Shipped 🚀 thanks 🎉");
  await messageRow(app.page, "Shipped").waitFor();
  assert.ok((await colouredPixels(app.page, '[data-testid="message-pane"]', "🚀")) > 20, "the message's rocket has colour");
  await shots(app.page, "emoji-message");
});

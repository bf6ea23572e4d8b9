// The sign-in screen runs on the boot document's own scripts: every later chunk can be missing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { launchApp } from "../lib/app.js";
import { useServiceDouble } from "../lib/double.js";
import { fillSignIn } from "../lib/signin.js";

useServiceDouble();

test("the sign-in screen works with every script but the boot document's blocked", async () => {
  const app = await launchApp();
  const { page } = app;
  const html = await page.evaluate(() => fetch("/").then((r) => r.text()));
  const initial = new Set([...html.matchAll(/(?:src|href)="(\/assets\/[^"]+\.js)"/g)].map((m) => m[1]));
  assert.ok(initial.size > 0, "the boot document names its scripts");
  const blocked: string[] = [];
  await page.route(
    (url) => url.pathname.endsWith(".js") && !initial.has(url.pathname),
    (route) => {
      blocked.push(new URL(route.request().url()).pathname);
      return route.abort();
    },
  );
  await page.reload();
  await fillSignIn(page, "ada@corvanta.test", "not-the-password");
  await page
    .getByRole("alert")
    .getByText(/Incorrect email or password/)
    .waitFor();
  // The other forms of the screen switch in place.
  await page.getByRole("button", { name: "Reset it" }).click();
  await page.getByRole("heading", { name: "Forgot your password?" }).waitFor();
  // The signed-in part was asked for during the splash and refused; the screen never needed it.
  assert.ok(blocked.length > 0, "the signed-in chunk is apart from the boot scripts");
  assert.ok(blocked.every((p) => p.startsWith("/assets/")));
});

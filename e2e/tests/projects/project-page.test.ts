// A project in the real app against the double: opened from a task link, a task created and edited
// in the side sheet, its link copied, and another member's change arriving while the project is open.
import { test } from "node:test";
import assert from "node:assert/strict";
import { launchApp } from "../../lib/app.js";
import { useServiceDouble } from "../../lib/double.js";
import { signIn } from "../../lib/signin.js";
import { APOLLO, SHOTS, apiAs, openLink } from "./support.js";

useServiceDouble();

test("a task link opens the project and its sheet; create, edit, copy link; another member's change arrives", async () => {
  const app = await launchApp();
  const { page } = app;
  await signIn(page, "ada@corvanta.test");
  const tasks = (await apiAs("ada@corvanta.test", "GET", `/projects/${APOLLO}/tasks`)) as Array<{ id: string; title: string }>;
  const signUp = tasks.find((t) => t.title === "Sign-up screen")!;

  assert.equal(await openLink(app.home, `corvanta://project/${APOLLO}/task/${signUp.id}`), 0);
  const sheet = page.getByRole("dialog", { name: "Task details" });
  await sheet.waitFor();
  assert.equal(await sheet.getByLabel("Title").inputValue(), "Sign-up screen");
  await page.screenshot({ path: `${SHOTS}/task-sheet-light.png` });

  await sheet.getByLabel("Title").fill("Sign-up screen v2");
  await sheet.getByRole("button", { name: "Update" }).click();
  await page.getByText("Task updated.").waitFor();
  const after = (await apiAs("ada@corvanta.test", "GET", `/projects/${APOLLO}/tasks`)) as Array<{ id: string; title: string }>;
  assert.equal(after.find((t) => t.id === signUp.id)!.title, "Sign-up screen v2");

  await sheet.getByRole("button", { name: "Copy link" }).click();
  await sheet.getByRole("button", { name: "Copied" }).waitFor();
  await sheet.getByRole("button", { name: "Copy link" }).waitFor({ timeout: 4000 });
  await page.keyboard.press("Escape");
  await sheet.waitFor({ state: "detached" });

  await page.getByRole("button", { name: "New task" }).click();
  const dialog = page.getByRole("dialog", { name: "New task" });
  await dialog.getByLabel("Title").fill("Write onboarding copy");
  await dialog.getByRole("button", { name: "Create task" }).click();
  await page.getByRole("button", { name: /Write onboarding copy/ }).waitFor();

  // Milo (another member) renames a task; the open project shows it without a reload.
  const wire = tasks.find((t) => t.title === "Wireframes")!;
  await apiAs("milo@corvanta.test", "PATCH", `/tasks/${wire.id}`, { title: "Wireframes (final)" });
  await page.getByRole("button", { name: /Wireframes \(final\)/ }).waitFor();

  await page.screenshot({ path: `${SHOTS}/project-light.png` });
  await page.evaluate(() => document.documentElement.classList.add("dark"));
  await page.screenshot({ path: `${SHOTS}/project-dark.png` });
});

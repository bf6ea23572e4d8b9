// The bottom panel's sandbox terminal against the double's simulated sandbox: run `ls` with its
// coloured folder, a coloured `npm test` whose progress line shows only its last state, stdin to a
// running command from the terminal and the debug console, stopping a run, the command history,
// chunks that overtake earlier ones or come twice, the Output and Tests tabs and a second session.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { control, double } from "../../lib/double.js";
import { until } from "../../lib/until.js";
import { PAYMENTS, apiAs, openWorkspace, useRestCodeApp } from "./support.js";

const ADA = "ada@corvanta.test";
const app = useRestCodeApp(ADA);

const bottom = (page: Page) => page.getByRole("region", { name: "Bottom panel" });
const output = (page: Page) => bottom(page).getByRole("log", { name: "Terminal output" });
const lines = (page: Page) => output(page).locator("[data-line]").allInnerTexts();
async function openTerminal(page: Page) {
  await openWorkspace(page, "Payments API");
  await bottom(page).getByRole("tab", { name: "Terminal" }).click();
}
async function run(page: Page, command: string) {
  const input = bottom(page).getByLabel("Command");
  await input.fill(command);
  await input.press("Enter");
  await bottom(page).getByText(`$ ${command}`, { exact: true }).first().waitFor();
}
const showsLines = (page: Page, want: string[], what: string) =>
  until(what, async () => JSON.stringify((await lines(page)).slice(0, want.length)) === JSON.stringify(want));

test("ls and a coloured npm test with a progress line; the Tests and Output tabs list the runs", async () => {
  const { page } = await app();
  await openTerminal(page);
  await bottom(page).getByText("Sandboxed shell — commands run in an isolated container on a snapshot of this workspace.", { exact: false }).waitFor();
  assert.equal(await bottom(page).getByLabel("Command").getAttribute("placeholder"), "type a command — runs in the sandbox");
  await bottom(page).getByRole("button", { name: "ls", exact: true }).click();
  await bottom(page).getByLabel("Command").press("Enter");
  await showsLines(page, ["README.md", "package.json", "src"], "the listing");
  const color = await output(page)
    .getByText("src", { exact: true })
    .evaluate((el) => getComputedStyle(el).color);
  assert.equal(color, "rgb(96, 165, 250)", "folders are blue");

  await bottom(page).getByLabel("Run kind").selectOption("test");
  assert.equal(await bottom(page).getByLabel("Command").inputValue(), "npm test", "the Test kind fills its command");
  await bottom(page).getByLabel("Command").press("Enter");
  await bottom(page).getByText("succeeded", { exact: true }).first().waitFor();
  // Only the progress line's last state stays.
  await until("the whole test output", async () => (await lines(page)).join("\n") === "Running tests (4 files)\ntest 100%\n✓ 1 passed");
  const passed = output(page).getByText("1 passed");
  assert.equal(await passed.evaluate((el) => getComputedStyle(el).color), "rgb(74, 222, 128)");
  assert.equal(
    await output(page)
      .getByText("Running tests")
      .evaluate((el) => getComputedStyle(el).fontWeight),
    "600",
  );

  // Up walks back through the commands typed here.
  const input = bottom(page).getByLabel("Command");
  await input.press("ArrowUp");
  assert.equal(await input.inputValue(), "npm test");
  await input.press("ArrowUp");
  assert.equal(await input.inputValue(), "ls");
  await input.press("ArrowDown");
  await input.press("ArrowDown");
  assert.equal(await input.inputValue(), "");

  await bottom(page).getByRole("tab", { name: "Tests" }).click();
  // The terminal stays mounted (hidden) under the other tabs, and its output can hold the same words.
  await bottom(page).getByText("1 passed", { exact: true }).filter({ visible: true }).waitFor();
  await bottom(page).getByRole("tab", { name: "Output" }).click();
  const rows = bottom(page).getByRole("list", { name: "Runs" });
  await rows.getByRole("button", { name: /ls/ }).click();
  await bottom(page).getByRole("log", { name: "Run output" }).getByText("package.json").waitFor();
  await bottom(page).getByRole("button", { name: "← back to runs" }).click();
  await rows.getByRole("button", { name: /npm test/ }).waitFor();
});

test("stdin to a running command, stopping one, a second session; a chunk that overtakes another or comes twice", async () => {
  const { page } = await app();
  await openTerminal(page);
  await run(page, "read name");
  const input = bottom(page).getByLabel("Command");
  await until("the stdin placeholder", async () => (await input.getAttribute("placeholder")) === "send to stdin…");
  await bottom(page).getByText("running", { exact: true }).first().waitFor();
  await input.fill("Ada");
  await input.press("Enter");
  await until("the answer", async () => (await lines(page)).join("\n").includes("Hello, Ada!"));
  assert.ok((await lines(page)).includes("What is your name? $ Ada"), "the input is echoed after the prompt");

  await run(page, "sleep 30");
  // The run reaches the service a moment after its line shows.
  const sleeping = await until("the sleep's run at the service", async () =>
    ((await apiAs(ADA, "GET", `/code/workspaces/${PAYMENTS}/executions`)) as Array<{ id: string; command: string }>).find((r) => r.command === "sleep 30"),
  );
  // Chunks 1 and 2 are logged but only 2 arrives over realtime: it waits for 1, which the
  // gap's log read brings; a repeat of 1 then adds nothing.
  await control("POST", "/__control/code/exec/early", { executionId: sleeping.id, chunks: ["first\n", "second\n"] });
  await showsLines(page, ["first", "second"], "both chunks in order");
  await control("POST", "/__control/code/exec/repeat", { executionId: sleeping.id, seq: 1 });
  await control("POST", "/__control/code/exec/early", { executionId: sleeping.id, chunks: ["third\n"] });
  await showsLines(page, ["first", "second", "third"], "the third after the others");
  assert.deepEqual((await lines(page)).filter((l) => l === "first").length, 1, "the repeat added nothing");
  // CI / CD counts the active runs and opens the runs.
  const ci = page.getByRole("navigation", { name: "Workspace shortcuts" }).getByRole("button", { name: /CI \/ CD/ });
  await until("one active run", async () => (await ci.innerText()).replace(/\s+/g, " ").trim() === "CI / CD 1");
  await ci.click();
  await bottom(page)
    .getByRole("list", { name: "Runs" })
    .getByRole("button", { name: /sleep 30/ })
    .waitFor();
  await bottom(page).getByRole("tab", { name: "Terminal" }).click();
  await bottom(page).getByRole("button", { name: "Stop" }).click();
  await bottom(page).getByText("cancelled · 130").waitFor();

  await bottom(page).getByRole("button", { name: "New terminal" }).click();
  await bottom(page).getByRole("button", { name: "Terminal 2" }).waitFor();
  await bottom(page).getByText("Sandboxed shell", { exact: false }).waitFor();
  await run(page, "read name");
  await bottom(page).getByRole("tab", { name: "Debug Console" }).click();
  await bottom(page).getByText("attached", { exact: true }).waitFor();
  const debug = bottom(page).getByLabel("Debug input");
  assert.equal(await debug.getAttribute("placeholder"), "send input to the attached process…");
  await debug.fill("Milo");
  await bottom(page).getByRole("button", { name: "Send" }).click();
  await bottom(page)
    .getByRole("log", { name: "Debug output" })
    .getByText("Hello, Milo!")
    .waitFor()
    .catch(async (e: Error) => {
      // Seen once in a while on a loaded machine and not reproduced: say what the console and the service held.
      const shown = await bottom(page).getByRole("log", { name: "Debug output" }).innerText();
      const picked = await bottom(page)
        .getByLabel("Process")
        .evaluate((el: HTMLSelectElement) => [...el.options].map((o) => `${o.selected ? "*" : ""}${o.text}`));
      const sent = (await double.requests()).filter((r) => r.path.includes("/input")).map((r) => `${r.method} ${r.path} ${r.status}`);
      const runs = (await apiAs(ADA, "GET", `/code/workspaces/${PAYMENTS}/executions`)) as Array<{ command: string; status: string }>;
      e.message += `\nshown ${JSON.stringify(shown)}; process ${JSON.stringify(picked)}; input ${JSON.stringify(sent)}; runs ${JSON.stringify(runs.map((r) => `${r.command}: ${r.status}`))}`;
      throw e;
    });
  await until("no running process", async () => (await debug.getAttribute("placeholder")) === "no running process");
  // The finished process stays on screen with what it wrote.
  await bottom(page).getByRole("log", { name: "Debug output" }).getByText("Hello, Milo!").waitFor();
});

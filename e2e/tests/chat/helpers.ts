// Shared steps of the chat tests: launch a signed-in app, open a channel, write in the composer,
// collect policy violations, and talk to the double's chat controls.
import type { Locator, Page } from "playwright-core";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, chmodSync } from "node:fs";
import { join } from "node:path";
import { launchApp, newHome, type AppHome, type RunningApp } from "../../lib/app.js";
import { control } from "../../lib/double.js";
import { signIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";

export const ADA = "ada@corvanta.test";
export const MILO = "milo@corvanta.test";

export interface ChatApp extends RunningApp {
  violations: string[];
}

export function watchViolations(app: RunningApp): string[] {
  const v: string[] = [];
  app.page.on("console", (m) => {
    if (/Content Security Policy|Refused to/i.test(m.text())) v.push(m.text());
  });
  return v;
}

// Apps share the test session's keyring, where the signed-in tokens live: a second member on the
// same desktop needs a session bus and keyring of its own, as on another machine.
// They go when the process ends, whichever of the files sharing it started them.
const daemons: number[] = [];
process.on("exit", () => {
  for (const pid of daemons.splice(0)) {
    try {
      process.kill(pid);
    } catch {
      // already gone
    }
  }
});

export function privateKeyring(home: AppHome): NodeJS.ProcessEnv {
  const runtime = join(home.root, "run");
  mkdirSync(runtime, { recursive: true });
  chmodSync(runtime, 0o700);
  const out = execFileSync("dbus-daemon", ["--session", "--fork", "--print-address=1", "--print-pid=1"], { encoding: "utf8" }).trim().split("\n");
  const address = out[0]!.trim();
  daemons.push(Number(out[1]));
  const env = { ...home.env, DBUS_SESSION_BUS_ADDRESS: address, XDG_RUNTIME_DIR: runtime };
  const kr = spawnSync("gnome-keyring-daemon", ["--unlock", "--components=secrets", "--daemonize"], { env, input: "corvanta-test\n", encoding: "utf8" });
  const pid = /GNOME_KEYRING_PID=(\d+)/.exec(kr.stdout ?? "")?.[1];
  if (pid) daemons.push(Number(pid));
  return { DBUS_SESSION_BUS_ADDRESS: address, XDG_RUNTIME_DIR: runtime };
}

export async function chatApp(
  email: string,
  opts: { home?: AppHome; env?: NodeJS.ProcessEnv; signedIn?: boolean; ownKeyring?: boolean } = {},
): Promise<ChatApp> {
  const home = opts.home ?? newHome();
  const env = { ...(opts.ownKeyring ? privateKeyring(home) : {}), ...(opts.env ?? {}) };
  const app = await launchApp({ home, env });
  const violations = watchViolations(app);
  await reportOnline(app.page);
  if (opts.signedIn) await app.page.getByTestId("layout").waitFor({ timeout: 20_000 });
  else await signIn(app.page, email);
  return Object.assign(app, { violations });
}

// A network namespace with only loopback makes the browser report being offline although the
// double answers; a networked machine reports online, and sending depends on it. (Again after a reload;
// a page that already took itself for offline hears "online" and connects.)
export async function reportOnline(page: Page): Promise<void> {
  await page.evaluate(
    'Object.defineProperty(Navigator.prototype, "onLine", { configurable: true, get() { return true; } }); window.dispatchEvent(new Event("online")); true',
  );
}

/** Waits for the realtime connection (a send while connecting is queued, as it should be). */
export async function connected(page: Page): Promise<void> {
  await page
    .getByTestId("connection")
    .filter({ hasText: /^Connected$/ })
    .waitFor({ timeout: 30_000 });
}

/** Opens the channel or conversation page and, when named, that entry of its list. */
export async function openChat(page: Page, view: "Channels" | "Messages", entry?: string): Promise<void> {
  await page.getByRole("button", { name: view, exact: true }).first().click();
  await page.getByTestId("message-pane").waitFor({ timeout: 15_000 });
  if (entry) {
    await page.getByTestId("channel-entry").filter({ hasText: entry }).first().click();
    await page.getByTestId("channel-title").filter({ hasText: entry }).waitFor({ timeout: 15_000 });
  }
}

export function composer(page: Page) {
  return page.getByTestId("composer").locator("textarea");
}

export async function send(page: Page, text: string): Promise<void> {
  const box = composer(page);
  await box.click();
  await box.fill(text);
  await box.press("Enter");
}

export function messageRow(page: Page, text: string | RegExp) {
  return page.getByTestId("message").filter({ hasText: text });
}

export const refuseRealtime = (on: boolean) => control("POST", "/__control/realtime/refuse", { on });
export const postAs = (email: string, channelId: string, content: string) => control("POST", "/__control/messages", { email, channelId, content });
export const storedMessages = (
  channelId: string,
): Promise<Array<{ id: string; content: string; senderId: string; reactions: unknown[]; deletedAt: string | null; editedAt: string | null; metadata: any }>> =>
  control("GET", "/__control/messages?channelId=" + channelId);

export { until };

// The actions bar shows only while the row is hovered, and rows arriving or resizing can move the row
// from under a resting pointer: hover until the bar is shown, then press the button while it is.
export async function messageAction(row: Locator, name: string): Promise<void> {
  const button = row.getByRole("button", { name });
  await until(
    `the "${name}" button pressed`,
    async () => {
      // A menu button toggles: an attempt that timed out after its click landed has opened it.
      if ((await button.getAttribute("aria-expanded", { timeout: 1_000 }).catch(() => null)) === "true") return true;
      await row.hover();
      if (!(await button.isVisible())) return false;
      return button.click({ timeout: 3_000 }).then(
        () => true,
        () => false,
      );
    },
    45_000,
  );
}

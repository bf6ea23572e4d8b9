// Shared bits of the meetings suites: the double's REST as a seeded user, the desktop notifications
// the host sends on the session bus, and opening the meetings page.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import type { Page } from "playwright-core";
import { control, DOUBLE_URL } from "../../lib/double.js";
import { PASSWORD } from "../../lib/signin.js";
import { until } from "../../lib/until.js";

export const ORG = "000000a1-0000-4000-8000-000000000001";
export const USERS = { ada: "000000d1-0000-4000-8000-000000000001", milo: "000000d1-0000-4000-8000-000000000006" };
export const GENERAL = "000000c1-0000-4000-8000-000000000001";

/** Waits until each user's app is on its realtime user room (where rings arrive). */
export async function listening(userIds: string[]): Promise<void> {
  await until("the apps on their user rooms", async () => {
    const clients = (await control("GET", "/__control/realtime/clients")) as Array<{ userId: string; rooms: string[] }>;
    return userIds.every((id) => clients.some((c) => c.userId === id && c.rooms.includes("user:" + id)));
  });
}

/** A REST call to the double as a seeded user of the main organisation. */
export async function asUser(email: string) {
  const login = await (
    await fetch(DOUBLE_URL + "/auth/login", {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ email, password: PASSWORD }),
    })
  ).json();
  const token = login.tokens.accessToken as string;
  return async (method: string, path: string, body?: unknown) =>
    (
      await fetch(DOUBLE_URL + path, {
        method,
        headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG, ...(body === undefined ? {} : { "content-type": "application/json" }) },
        body: body === undefined ? undefined : JSON.stringify(body),
      })
    ).json();
}

/**
 * The desktop notifications the host sends, read on the session bus. A stand-in server holds the
 * notification name (the bus drops calls to a name nobody holds); the apps of other test files
 * share the bus, so tests look for their own titles.
 */
export async function watchNotifications(): Promise<{ seen(): Array<{ title: string; body: string }>; stop(): void }> {
  const out = join(mkdtempSync(join(tmpdir(), "corvanta-notifier-")), "fake_notifier");
  const flags = execFileSync("pkg-config", ["--cflags", "--libs", "gio-2.0"], { encoding: "utf8" }).trim().split(/\s+/);
  execFileSync("cc", [join(import.meta.dirname, "fake_notifier.c"), ...flags, "-o", out]);
  const server: ChildProcess = spawn(out, [], { stdio: ["ignore", "pipe", "inherit"] });
  let ready = false;
  createInterface({ input: server.stdout! }).on("line", () => (ready = true));
  const monitor: ChildProcess = spawn("stdbuf", ["-oL", "dbus-monitor", "--session", "interface='org.freedesktop.Notifications',member='Notify'"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  let text = "";
  monitor.stdout!.on("data", (b: Buffer) => (text += b.toString()));
  await until("the notification server and the bus monitor", () => ready && text.includes("NameAcquired"));
  return {
    seen: () =>
      // Notify(app_name, replaces_id, icon, summary, body, …): the 3rd and 4th strings of each call.
      text
        .split(/^method call /m)
        .slice(1)
        .map((call) => {
          // dbus-monitor prints a string's text between quotes as it is, without escaping.
          const strings = [...call.matchAll(/^\s*string "(.*)"$/gm)].map((m) => m[1]!);
          return { title: strings[2] ?? "", body: strings[3] ?? "" };
        }),
    stop: () => {
      monitor.kill();
      server.kill();
    },
  };
}

export async function openMeetings(page: Page): Promise<void> {
  await page.getByTestId("layout").waitFor({ timeout: 20_000 });
  await page.locator('button[data-view="meeting"][aria-label="Meetings"]').click();
  await page.locator('[data-testid="page"][data-view="meeting"]').getByRole("heading", { name: "Meetings", exact: true }).waitFor({ timeout: 20_000 });
}

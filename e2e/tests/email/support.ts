// What the mail suites share: the signed-in app of a file whose home records the links it opens
// and whose Save dialog answers a folder, the way into the mail view, and the seed's names.
import { after } from "node:test";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { keepApp, launchApp, type RunningApp } from "../../lib/app.js";
import { DOUBLE_URL, keepSessionsOnReset } from "../../lib/double.js";
import { homeRecordingLinks } from "../../lib/links.js";
import { PASSWORD, signIn } from "../../lib/signin.js";
import { ORG } from "../projects/support.js";

export { shots } from "../home/helpers.js";

export const ADA = "ada@corvanta.test";
export const MILO = "milo@corvanta.test";
const fixed = (kind: number, n: number) => `${kind.toString(16).padStart(8, "0")}-0000-4000-8000-${n.toString().padStart(12, "0")}`;
export const MAIL = {
  mailboxAda: fixed(0xe4a1, 1),
  mailboxMilo: fixed(0xe4a1, 2),
  hostileStyled: fixed(0xe4a3, 1),
  hostileActive: fixed(0xe4a3, 2),
  inlineImage: fixed(0xe4a4, 1),
  invoiceMessage: fixed(0xe4a3, 3),
  invoicePdf: fixed(0xe4a4, 4),
};

export function useMailApp(email = ADA) {
  keepSessionsOnReset();
  const links = homeRecordingLinks();
  const saveDir = mkdtempSync(join(tmpdir(), "corvanta-mail-")) + "/";
  let app: RunningApp | undefined;
  after(() => app?.close());
  const get = async (): Promise<RunningApp> => {
    if (app && app.proc.exitCode === null) {
      await app.page.reload();
      await app.page.getByTestId("layout").waitFor({ timeout: 20_000 });
    } else {
      app = await launchApp({ home: links.home, env: { CORVANTA_TEST_SAVE_PATH: saveDir } });
      keepApp(app);
      await signIn(app.page, email);
    }
    return app;
  };
  return { app: get, openedLinks: links.openedLinks, home: links.home, saveDir };
}

/** Opens the mail view by its sidebar entry and waits for the Inbox's first page. */
export async function openMail(page: Page): Promise<void> {
  await page.getByRole("button", { name: "Email", exact: true }).first().click();
  await page.locator('[data-testid="page"][data-view="email"]').waitFor({ timeout: 20_000 });
}

export const row = (page: Page, subject: string) => page.getByTestId("thread-row").filter({ hasText: subject });
export const folder = (page: Page, name: string) => page.getByRole("navigation", { name: "Folders" }).getByRole("button", { name: new RegExp(`^${name}`) });

/** A call to the double as a signed-in member: the raw response. */
export async function asMember(email: string, method: string, path: string, body?: unknown): Promise<Response> {
  const login = await fetch(DOUBLE_URL + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email, password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  return fetch(DOUBLE_URL + path, {
    method,
    headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG, "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
}

export const bytesAs = async (email: string, path: string) => Buffer.from(await (await asMember(email, "GET", path)).arrayBuffer());

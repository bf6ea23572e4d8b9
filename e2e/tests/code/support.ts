// What the code workspace suites share: the seeded workspaces, showing the area in the sidebar,
// connecting the payments repository, opening a workspace and a file, the editor's text and the
// double's copy of a file.
import type { Page } from "playwright-core";
import { beforeEach } from "node:test";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";

export { apiAs };
export const PAYMENTS = "0000007c-0000-4000-8000-000000000001";
export const REVIEW = "0000007c-0000-4000-8000-000000000002";

/** Connects Payments API to the simulated provider's acme/payments-api, as its owner, over REST. */
export async function connectPayments(): Promise<void> {
  const owner = "ada@corvanta.test";
  const conn = (await apiAs(owner, "POST", "/code/connections", { provider: "github", name: "Acme", token: "ghp_corvanta_test_token" })) as { id: string };
  await apiAs(owner, "POST", `/code/workspaces/${PAYMENTS}/repository`, { connectionId: conn.id, repoFullName: "acme/payments-api" });
}

/** The Code item is an opt-in of the sidebar: switch it on for the user before the app loads. */
export const showCode = (email: string) => apiAs(email, "PATCH", "/auth/preferences", { showCodeWorkspace: true });

export async function openWorkspace(page: Page, name: string) {
  await page.getByRole("button", { name: "Code", exact: true }).first().click();
  await page.getByRole("article", { name }).getByRole("button", { name, exact: true }).click();
  await page.getByRole("complementary", { name: "Explorer" }).waitFor();
}

export async function openFile(page: Page, path: string) {
  await page.getByRole("complementary", { name: "Explorer" }).getByRole("button", { name: path, exact: true }).click();
  await page.locator(`[data-testid=code-editor][data-path="${path}"] .cm-content`).waitFor();
}

export const editorOf = (page: Page, path: string) => page.locator(`[data-testid=code-editor][data-path="${path}"]`);
export const textOf = (page: Page, path: string) =>
  editorOf(page, path)
    .locator(".cm-content")
    .evaluate((el) => (el as HTMLElement & { cmView?: unknown }).innerText);

export const fileOnServer = async (workspaceId: string, path: string): Promise<{ content: string; version: number }> =>
  control("GET", `/__control/code/file?workspaceId=${workspaceId}&path=${encodeURIComponent(path)}`);

export const saveState = (page: Page) => page.getByTestId("save-state");

/** Waits until the editor shows `want` (CodeMirror renders lines as blocks). */
export async function editorShows(page: Page, path: string, want: (t: string) => boolean, what = "the editor's text") {
  let t = "";
  return until(what, async () => {
    const lines = await editorOf(page, path).locator(".cm-line").allInnerTexts();
    t = lines.join("\n");
    return want(t) ? t : undefined;
  }).catch((e: Error) => {
    e.message += "; the editor shows: " + JSON.stringify(t);
    throw e;
  });
}

/** One signed-in app for a test file, with the Code area shown and files edited over REST (no collaboration tickets). */
export function useRestCodeApp(email: string) {
  useServiceDouble();
  const app = useSignedInApp(email);
  beforeEach(async () => {
    await showCode(email);
    await control("POST", "/__control/code/collab-tokens", { refuse: true });
  });
  return app;
}

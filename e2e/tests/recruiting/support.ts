// What the recruiting suites share: one signed-in recruiter app per file whose home records the
// links it opens and whose Save dialog answers a folder, pages by their sidebar entry, and the
// double's records as the recruiter reads them.
import { after } from "node:test";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { keepApp, launchApp, type RunningApp } from "../../lib/app.js";
import { keepSessionsOnReset } from "../../lib/double.js";
import { homeRecordingLinks } from "../../lib/links.js";
import { signIn } from "../../lib/signin.js";
import { apiAs } from "../projects/support.js";

export const RECRUITER = "rhea@corvanta.test";

export function useRecruiterApp(email = RECRUITER) {
  keepSessionsOnReset();
  const links = homeRecordingLinks();
  const saveDir = mkdtempSync(join(tmpdir(), "corvanta-recruiting-")) + "/";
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
  return { app: get, openedLinks: links.openedLinks, saveDir };
}

/** Opens a page by its sidebar entry. */
export async function openPage(page: Page, entry: "Jobs" | "Talent Pool" | "Interviews" | "Interview Workspace", testId: string): Promise<void> {
  await page.getByRole("button", { name: entry, exact: true }).first().click();
  await page.getByTestId(testId).waitFor({ timeout: 20_000 });
}

export const asRecruiter = (method: string, path: string, body?: unknown) => apiAs(RECRUITER, method, path, body);

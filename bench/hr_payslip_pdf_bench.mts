// A payslip PDF from My Payroll in the real app against the double: the click on "Download" to the
// saved file (the page's notice, shown once the host has written it), against the same bytes fetched
// alone with curl plus a bare save of them through the page's save operation. Prints figures; never
// fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_payslip_pdf_bench.mts
import { execFile } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const RUNS = Number(process.env.RUNS ?? 15);
// The double answers from this process: curl must run beside its event loop, never block it.
const run = promisify(execFile);
const ORG = "000000a1-0000-4000-8000-000000000001";
const USER = "sam@corvanta.test";
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);
const saveDir = mkdtempSync(join(tmpdir(), "payslip-bench-"));

const app = await launchApp({ env: { CORVANTA_TEST_SAVE_PATH: saveDir + "/" }, normalPriority: true });
try {
  const { page } = app;
  await signIn(page, USER);
  await page.getByRole("button", { name: "My Payroll", exact: true }).first().click({ timeout: 30_000 });
  const view = page.locator('[data-testid="page"][data-view="my-payroll"]');
  const rows = view.getByTestId("payslip-row");
  await rows.first().waitFor({ timeout: 60_000 });
  const count = await rows.count();
  if (count < 2) throw new Error("the runs take turns over at least two payslips");

  // Click to saved, timed in the page; the rows take turns so each run's notice is new text.
  const clicks: number[] = [];
  for (let k = 0; k < RUNS; k++) {
    for (const f of readdirSync(saveDir)) rmSync(join(saveDir, f));
    clicks.push(
      await page.evaluate(
        (n) =>
          new Promise<number>((resolve, reject) => {
            const view = document.querySelector('[data-testid="page"][data-view="my-payroll"]')!;
            const row = view.querySelectorAll('[data-testid="payslip-row"]')[n]!;
            const label = row.querySelector(".font-medium")!.textContent!.trim();
            const button = [...row.querySelectorAll("button")].find((b) => b.textContent?.trim() === "Download")!;
            const want = `${label} payslip downloaded.`;
            const t0 = performance.now();
            const obs = new MutationObserver(() => {
              if (view.querySelector('[data-testid="payslip-notice"]')?.textContent?.includes(want)) {
                obs.disconnect();
                clearTimeout(late);
                resolve(performance.now() - t0);
              }
            });
            // A save that never reports fails the run with what was on screen.
            const late = setTimeout(() => {
              obs.disconnect();
              reject(new Error(`"${want}" never shown: ${document.body.innerText.slice(0, 300)}`));
            }, 60_000);
            obs.observe(view, { childList: true, subtree: true, characterData: true });
            button.click();
          }),
        k % count,
      ),
    );
    // The next run starts from a quiet row: its button back to "Download".
    await rows
      .nth(k % count)
      .getByRole("button", { name: "Download" })
      .waitFor();
  }
  const saved = readdirSync(saveDir);
  const file = join(saveDir, saved[0]!);
  const size = readFileSync(file).length;

  // The same bytes alone: curl of the payslip's PDF, then a bare save of those bytes in the page.
  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: USER, password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  const own = (await (
    await fetch(d.url + "/hrms/payroll/payslips", { headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG } })
  ).json()) as Array<{
    id: string;
  }>;
  const fetches: number[] = [];
  for (let k = 0; k < RUNS; k++) {
    const { stdout } = await run(
      "curl",
      [
        "-s",
        "-o",
        "/dev/null",
        "-w",
        "%{time_total}",
        "-H",
        `authorization: Bearer ${token}`,
        "-H",
        `x-organisation-id: ${ORG}`,
        "-H",
        "accept: application/pdf",
        `${d.url}/hrms/payroll/payslips/${own[k % own.length]!.id}/pdf`,
      ],
      { encoding: "utf8" },
    );
    fetches.push(Number(stdout) * 1000);
  }
  const bytes = [...readFileSync(file)];
  const saves: number[] = [];
  for (let k = 0; k < RUNS; k++) {
    rmSync(file, { force: true });
    saves.push(
      await page.evaluate(
        async ([data, name]) => {
          const hooks = (window as unknown as { __corvantaTest: { saveFile(b: Blob, n: string): Promise<string | null> } }).__corvantaTest;
          const blob = new Blob([new Uint8Array(data)], { type: "application/pdf" });
          const t0 = performance.now();
          await hooks.saveFile(blob, name);
          return performance.now() - t0;
        },
        [bytes, saved[0]!] as const,
      ),
    );
  }
  const median = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;
  const page_ = median(clicks);
  const ref = median(fetches) + median(saves);
  console.log(`payslip PDF (${size} bytes): click to saved file median ${page_.toFixed(1)} ms over ${RUNS} runs`);
  console.log(`the same bytes with curl ${median(fetches).toFixed(1)} ms + a bare save ${median(saves).toFixed(1)} ms = ${ref.toFixed(1)} ms`);
  console.log(`ratio ${(page_ / ref).toFixed(2)}× (goal ≤ 1.3×)`);
} finally {
  await app.close();
  await d.close();
}
process.exit(0);

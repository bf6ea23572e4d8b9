// A payslip PDF from My Payroll in the real app against the double: the click on "Download" to the
// saved file (the page's notice, shown once the host has written it), against the same bytes fetched
// alone with curl plus a bare save of them through the page's save operation, the three taken in
// turns so each meets the same load. Prints medians with their spread and the load average at start
// and end; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_payslip_pdf_bench.mts
import { execFile } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const RUNS = Number(process.env.RUNS ?? 15);
const load = () =>
  loadavg()
    .map((x) => x.toFixed(1))
    .join(" ");
console.log(`load average at start: ${load()}`);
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
  const click = async (k: number) => {
    for (const f of readdirSync(saveDir)) rmSync(join(saveDir, f));
    const ms = await page.evaluate(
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
    );
    // The next run starts from a quiet row: its button back to "Download".
    await rows
      .nth(k % count)
      .getByRole("button", { name: "Download" })
      .waitFor();
    return ms;
  };
  // A first click warms the page's path and gives the bytes the reference saves; it is not counted.
  await click(0);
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
  const curl = async (k: number) => {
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
    return Number(stdout) * 1000;
  };
  const bytes = [...readFileSync(file)];
  const bare = async () => {
    rmSync(file, { force: true });
    return page.evaluate(
      async ([data, name]) => {
        const hooks = (window as unknown as { __corvantaTest: { saveFile(b: Blob, n: string): Promise<string | null> } }).__corvantaTest;
        const blob = new Blob([new Uint8Array(data)], { type: "application/pdf" });
        const t0 = performance.now();
        await hooks.saveFile(blob, name);
        return performance.now() - t0;
      },
      [bytes, saved[0]!] as const,
    );
  };
  const clicks: number[] = [];
  const fetches: number[] = [];
  const saves: number[] = [];
  const ratios: number[] = [];
  for (let k = 0; k < RUNS; k++) {
    clicks.push(await click(k + 1));
    fetches.push(await curl(k));
    saves.push(await bare());
    ratios.push(clicks[k]! / (fetches[k]! + saves[k]!));
  }
  const sorted = (a: number[]) => [...a].sort((x, y) => x - y);
  const median = (a: number[]) => sorted(a)[Math.floor(a.length / 2)]!;
  const spread = (a: number[]) => `${sorted(a)[0]!.toFixed(1)}-${sorted(a).at(-1)!.toFixed(1)}`;
  const page_ = median(clicks);
  const ref = median(fetches) + median(saves);
  console.log(`payslip PDF (${size} bytes): click to saved file median ${page_.toFixed(1)} ms (${spread(clicks)}) over ${RUNS} turns`);
  console.log(
    `the same bytes with curl ${median(fetches).toFixed(1)} ms (${spread(fetches)}) + a bare save ${median(saves).toFixed(1)} ms (${spread(saves)}) = ${ref.toFixed(1)} ms`,
  );
  console.log(`ratio ${(page_ / ref).toFixed(2)}× (goal ≤ 1.3×; per turn median ${median(ratios).toFixed(2)}×, ${spread(ratios)})`);
} finally {
  console.log(`load average at end: ${load()}`);
  await app.close();
  await d.close();
}
process.exit(0);

// The payroll page over periods of 5,000 payslips each, in the real app against the double: a period
// switch to the cards, the department ring and the first table page painted, against the same request
// (the period's payslips; periods, summary and overview are already held) timed alone with curl.
// Every switch goes to a period the page has not loaded yet. Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_payroll_period_bench.mts
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { startDouble } from "../testing/service/src/server.ts";
import { hrData } from "../testing/service/src/hrms/store.ts";
import { blankEmployee } from "../testing/service/src/hrms/records.ts";
import { payState } from "../testing/service/src/hrms/payroll.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const EMPLOYEES = Number(process.env.PAYSLIPS ?? 5_000);
const SWITCHES = Number(process.env.SWITCHES ?? 12);
const ORG = "000000a1-0000-4000-8000-000000000001";
const DEPTS = ["dep-eng", "dep-design", "dep-ops", "dep-people", "dep-research"];
// A run that stalls says where and stops, rather than holding `make bench`.
let stage = "starting";
setTimeout(() => {
  console.log(`payroll period bench did not finish (stalled at: ${stage})`);
  process.exit(1);
}, 6 * 60_000).unref();
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

// Straight into the double's records before the app starts: no sync events reach a page.
const FIRST = ["Asha", "Ravi", "Lena", "Omar", "Priya", "Jonas", "Mira", "Kenji", "Sofia", "Idris"];
const LAST = ["Rao", "Menon", "Vogel", "Haddad", "Nair", "Weber", "Okafor", "Mori", "Rossi", "Farouk"];
const hr = hrData(d.ctx);
const pay = payState(d.ctx);
const created = new Date().toISOString();
for (let i = 0; i < EMPLOYEES; i++) {
  const e = blankEmployee(`bench-e${i}`, ORG, FIRST[i % 10]!, `${LAST[(i * 7) % 10]}${i}`, created);
  e.employeeNumber = String(20_000 + i);
  e.departmentId = DEPTS[i % DEPTS.length]!;
  hr.employees.push(e);
}
// Old months, so the page opens on the seeded newest period; the first row's net pay names its period.
const netOf = (k: number, i: number) => 30_000 + 1_000 * k + (i % 50) * 10;
const periods = Array.from({ length: SWITCHES }, (_, k) => {
  const month = String((k % 12) + 1).padStart(2, "0");
  const year = 2010 + Math.floor(k / 12);
  const id = `bench-p${k}`;
  pay.periods.push({
    id,
    organisationId: ORG,
    name: `Bench ${year}-${month}`,
    startDate: `${year}-${month}-01`,
    endDate: `${year}-${month}-28`,
    status: "paid",
    createdAt: created,
  });
  for (let i = 0; i < EMPLOYEES; i++) {
    const net = netOf(k, i);
    const gross = net + 6_000;
    pay.payslips.push({
      id: `bench-s${k}-${i}`,
      organisationId: ORG,
      employeeId: `bench-e${i}`,
      employeeName: `${FIRST[i % 10]} ${LAST[(i * 7) % 10]}${i}`,
      payrollPeriodId: id,
      currency: "INR",
      status: "paid",
      createdAt: created,
      earnings: { base: gross * 0.5, hra: gross * 0.2, specialAllowance: gross * 0.3, payableDays: 28, scheduledDays: 28 },
      deductions: { tds: 3_000, employeePf: 1_800, professionalTax: 200, employeeEsi: 1_000 },
      gross,
      net,
    });
  }
  return { id, firstNet: netOf(k, 0) };
});

stage = "launching the app";
const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  stage = "signing in";
  await signIn(page, "hana@corvanta.test");
  stage = "opening the payroll page";
  await page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Payroll", exact: true }).first().click({ timeout: 30_000 });
  const view = page.locator('[data-testid="page"][data-view="payroll"]');
  // The periods, the summary and the overview are held before the first switch.
  await view.getByLabel("Payroll period").waitFor({ timeout: 60_000 });
  await view.getByTestId("trend-bar").first().waitFor({ timeout: 60_000 });
  // The overview counts the bench's employees (beside the seeded ones) before the first switch.
  await page.waitForFunction(
    (n) => Number(document.querySelector('[data-view="payroll"] [data-testid="card-employees-value"]')?.textContent?.replace(/\D/g, "")) >= n,
    EMPLOYEES,
    { timeout: 60_000 },
  );

  stage = "switching periods";
  const figures = (await page.evaluate(
    `(async () => {
      const periods = ${JSON.stringify(periods)};
      const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
      const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
      const painted = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const view = document.querySelector('[data-testid="page"][data-view="payroll"]');
      const select = view.querySelector('select[aria-label="Payroll period"]');
      // The period's figures are on screen: its payslip count in "Processed", the ring drawn and the
      // first row carrying this period's net pay.
      const shown = (p) => {
        const card = view.querySelector('[data-testid="card-processed-value"]');
        const row = view.querySelector('[data-testid="payslip-row"]');
        return card?.textContent?.replace(/\\D/g, "") === "${EMPLOYEES}" &&
          !!view.querySelector('[data-testid="department-ring"]') &&
          !!row && row.children[6]?.textContent?.includes(p.firstNet.toLocaleString("en-IN"));
      };
      const times = [];
      for (const p of periods) {
        const t0 = performance.now();
        // A switch that never shows its period fails the run with what was on screen.
        const done = new Promise((resolve, reject) => {
          const obs = new MutationObserver(() => {
            if (shown(p)) {
              obs.disconnect();
              clearTimeout(late);
              resolve();
            }
          });
          const late = setTimeout(() => {
            obs.disconnect();
            const row = view.querySelector('[data-testid="payslip-row"]');
            reject(new Error("period " + p.id + " not shown: processed " + view.querySelector('[data-testid="card-processed-value"]')?.textContent +
              ", ring " + !!view.querySelector('[data-testid="department-ring"]') + ", first row " + (row ? row.textContent : view.textContent.slice(0, 400))));
          }, 60000);
          obs.observe(view, { childList: true, subtree: true, characterData: true });
        });
        setter.call(select, p.id);
        select.dispatchEvent(new Event("change", { bubbles: true }));
        await done;
        await painted();
        times.push(performance.now() - t0);
      }
      return { page: median(times), rows: view.querySelectorAll('[data-testid="payslip-row"]').length };
    })()`,
  )) as { page: number; rows: number };

  // The same request alone: the period's payslips, with the same sign-in and organisation.
  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "hana@corvanta.test", password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  // The double answers from this process: curl must run beside its event loop, never block it.
  const run = promisify(execFile);
  const curl = async (url: string) =>
    (
      await run(
        "curl",
        ["-s", "-o", "/dev/null", "-w", "%{time_total} %{size_download}", "-H", `authorization: Bearer ${token}`, "-H", `x-organisation-id: ${ORG}`, url],
        {
          encoding: "utf8",
        },
      )
    ).stdout
      .trim()
      .split(" ")
      .map(Number);
  const alone: number[] = [];
  let bytes = 0;
  for (const p of periods) {
    const [seconds, size] = await curl(`${d.url}/hrms/payroll/payslips?periodId=${p.id}`);
    alone.push(seconds! * 1000);
    bytes = size!;
  }
  alone.sort((a, b) => a - b);
  const ref = alone[Math.floor(alone.length / 2)]!;
  // Where the page's time goes: the same request through the host's HTTP bridge and parsed, in the
  // page, with nothing drawn. The rest of a switch is the page's own work.
  const bridged = (await page.evaluate(
    async ({ urls, token, org }) => {
      const hooks = (window as unknown as { __corvantaTest: { hostFetch(u: string, i?: RequestInit): Promise<Response> } }).__corvantaTest;
      const times: number[] = [];
      for (const url of urls) {
        const t0 = performance.now();
        const res = await hooks.hostFetch(url, { headers: { accept: "application/json", authorization: `Bearer ${token}`, "x-organisation-id": org } });
        await res.json();
        times.push(performance.now() - t0);
      }
      times.sort((a, b) => a - b);
      return times[Math.floor(times.length / 2)]!;
    },
    { urls: periods.map((p) => `${d.url}/hrms/payroll/payslips?periodId=${p.id}`), token, org: ORG },
  )) as number;
  // The least any page of this browser pays for the same bytes: its own fetch, parsed.
  const ownFetch = (await page.evaluate(
    async ({ urls, token, org }) => {
      const times: number[] = [];
      for (const url of urls) {
        const t0 = performance.now();
        await (await fetch(url, { headers: { accept: "application/json", authorization: `Bearer ${token}`, "x-organisation-id": org } })).json();
        times.push(performance.now() - t0);
      }
      times.sort((a, b) => a - b);
      return times[Math.floor(times.length / 2)]!;
    },
    { urls: periods.map((p) => `${d.url}/hrms/payroll/payslips?periodId=${p.id}`), token, org: ORG },
  )) as number;
  console.log(
    `payroll page, ${EMPLOYEES} payslips a period: switch to cards, ring and first page painted median ${figures.page.toFixed(1)} ms (${figures.rows} rows)`,
  );
  console.log(`the same request alone with curl (${(bytes / 1e6).toFixed(1)} MB): median ${ref.toFixed(1)} ms`);
  console.log(`ratio ${(figures.page / ref).toFixed(2)}× (goal ≤ 1.5×)`);
  console.log(`of the switch: the request through the host's bridge and parsed, nothing drawn, median ${bridged.toFixed(1)} ms`);
  console.log(
    `the same request by the page's own fetch, parsed: median ${ownFetch.toFixed(1)} ms (${(ownFetch / ref).toFixed(2)}× curl); ratio ${(figures.page / ownFetch).toFixed(2)}×`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);

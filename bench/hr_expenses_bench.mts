// The expenses page over 10,000 claims, in the real app against the double: a search keystroke to the
// repainted table, cards and charts, against a bare filter of the same objects in the same page; and
// the export of the filtered claims from the click to the saved file, against the core CSV writer alone
// on the same rows plus a bare save of its bytes. Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_expenses_bench.mts
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { startDouble } from "../testing/service/src/server.ts";
import { expenseState } from "../testing/service/src/hrms/expenses.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const CLAIMS = 10_000;
const KEYS = Number(process.env.KEYS ?? 30);
// Exports are taken in turns with the reference; fewer than about twenty turns gave medians that moved
// by a third from run to run under the shared machine's load.
const EXPORTS = Number(process.env.EXPORTS ?? 25);
const ORG = "000000a1-0000-4000-8000-000000000001";
const STATUSES = ["submitted", "manager_approved", "approved", "paid", "rejected", "cancelled"];
const WORDS = ["Cab", "Hotel", "Lunch", "Flight", "Train", "Dinner", "Monitor", "Taxi", "Conference", "Metro"];
const PEOPLE = ["e-sam", "e-member", "e-tara", "e-aisha", "e-lena"];
const DAY = 86_400_000;
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);
const saveDir = mkdtempSync(join(tmpdir(), "expenses-bench-"));

// Straight into the double's records before the app starts.
const S = expenseState(d.ctx);
const cats = S.categories.filter((c) => c.organisationId === ORG);
for (let i = 0; i < CLAIMS; i++) {
  const at = new Date(Date.now() - (i % 400) * DAY).toISOString();
  S.claims.push({
    id: `bench-c${i}`,
    organisationId: ORG,
    employeeId: PEOPLE[i % PEOPLE.length]!,
    categoryId: i % 7 === 0 ? null : cats[i % cats.length]!.id,
    title: `${WORDS[i % WORDS.length]} ${i}`,
    description: i % 3 ? `Trip leg ${i % 50}` : null,
    amount: 100 + ((i * 37) % 9000),
    currency: "INR",
    expenseDate: at.slice(0, 10),
    receiptFileId: null,
    reimbursementMethod: i % 4 ? "manual" : "payroll",
    status: STATUSES[i % STATUSES.length]!,
    approvals: [],
    paymentReference: null,
    paidAt: null,
    createdAt: at,
    updatedAt: at,
  });
}

const app = await launchApp({ normalPriority: true, env: { CORVANTA_TEST_SAVE_PATH: saveDir + "/" } });
try {
  const { page } = app;
  await signIn(page, "hana@corvanta.test");
  await page.keyboard.press("Control+k");
  const dialog = page.getByRole("dialog", { name: "Search" });
  await dialog.getByPlaceholder("Search").fill("Admin: People");
  await dialog
    .getByRole("button", { name: /^Admin: People/ })
    .first()
    .click();
  await page.getByRole("button", { name: /Employee directory/ }).click({ timeout: 30_000 });
  await page.getByTestId("directory-table").waitFor({ timeout: 60_000 });
  await page.getByRole("navigation", { name: "HR sections" }).getByRole("button", { name: "Expenses", exact: true }).click();
  await page.getByTestId("claims-table").waitFor({ timeout: 60_000 });

  const queries = Array.from({ length: KEYS }, (_, i) => ["cab", "hotel 1", "lunch", "", "trip leg 4", "taxi 9", "flight", "exp-"][i % 8]!);
  const figures = (await page.evaluate(
    `(async () => {
      const queries = ${JSON.stringify(queries)};
      const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const input = document.querySelector('[data-testid="expenses-admin"] input[aria-label="Search claims"]');
      const table = document.querySelector('[data-testid="claims-table"]');
      const page = [];
      for (const q of queries) {
        const t0 = performance.now();
        setter.call(input, q);
        input.dispatchEvent(new Event("input", { bubbles: true }));
        await frame();
        page.push(performance.now() - t0);
      }
      return { page: median(page) };
    })()`,
  )) as { page: number };

  // The bare filter: the same claims the page holds, filtered by the same words and painted.
  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "hana@corvanta.test", password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  const got = await fetch(d.url + "/hrms/expenses/claims", { headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG } });
  const objects = (await got.json()) as unknown[];
  await page.evaluate((o) => {
    (window as unknown as { __claims: unknown }).__claims = o;
  }, objects);
  const bare = (await page.evaluate(
    `(async () => {
      const queries = ${JSON.stringify(queries)};
      const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const objs = window.__claims;
      const out = document.createElement("div");
      document.body.appendChild(out);
      const alone = [];
      for (const q of queries) {
        const t0 = performance.now();
        const s = q.toLowerCase();
        const kept = objs.filter((c) => !s || [c.title, c.description || "", c.category ? c.category.name : "", c.employee ? c.employee.firstName + " " + c.employee.lastName : ""].some((x) => x.toLowerCase().includes(s)));
        out.textContent = kept.slice(0, 10).map((c) => c.title).join(" ");
        await frame();
        alone.push(performance.now() - t0);
      }
      out.remove();
      return { alone: median(alone), n: objs.length };
    })()`,
  )) as { alone: number; n: number };
  console.log(`expenses search keystroke to repainted table, cards and charts: median ${figures.page.toFixed(1)} ms`);
  console.log(
    `same search over ${bare.n} objects alone, painted: median ${bare.alone.toFixed(1)} ms; ratio ${(figures.page / bare.alone).toFixed(2)}× (goal ≤ 3×, under 100 ms)`,
  );

  // Export: the click to the "Saved to" toast, timed in the page. The same toast is not shown twice
  // while it stands, so any standing toast is dismissed first.
  await page.getByLabel("Search claims").fill("");
  const clearToasts = async () => {
    for (const b of await page.locator('[data-kind] button[aria-label="Dismiss"]').all()) await b.click().catch(() => {});
    await page.locator("[data-kind]").first().waitFor({ state: "detached" });
  };
  const clearSaved = () => {
    for (const f of readdirSync(saveDir)) rmSync(join(saveDir, f));
  };
  // Resolves when a "Saved to" toast shows; `start` runs once the watch is armed.
  const SAVED = `(start) => new Promise((resolve) => {
    const t0 = performance.now();
    const obs = new MutationObserver(() => {
      if ([...document.querySelectorAll('[data-kind="success"] span')].some((e) => e.textContent.startsWith("Saved to "))) {
        obs.disconnect();
        resolve(performance.now() - t0);
      }
    });
    obs.observe(document.body, { childList: true, subtree: true, characterData: true });
    start();
  })`;
  // The reference: the core writer alone on the same rows (the export's nine columns, every field
  // quoted), then a bare save of its bytes through the page's save operation, to the same toast.
  // Taken in turns with the app's export, so both see the same load.
  const REFERENCE = `(async () => {
    const hooks = window.__corvantaTest;
    let write = 0;
    const total = await (${SAVED})(async () => {
      const w0 = performance.now();
      const name = (p) => (p ? p.firstName + " " + p.lastName : "");
      const rows = window.__claims.map((c) => [c.id, name(c.employee), c.category ? c.category.name : "", c.title, c.amount, c.currency, c.expenseDate, c.reimbursementMethod === "payroll" ? "Payroll" : "Manual", c.status.replace(/_/g, " ")]);
      const text = await hooks.toCsv(["ID", "Employee", "Category", "Title", "Amount", "Currency", "Date", "Reimbursement", "Status"], rows, { quoting: "always" });
      write = performance.now() - w0;
      await hooks.saveFile(new Blob([text], { type: "text/csv" }), "expense-claims.csv");
    });
    return [total, write];
  })()`;
  const APP = `(${SAVED})(() => {
    const button = [...document.querySelectorAll('[data-testid="expenses-admin"] button')].find((b) => b.textContent.trim() === "Export");
    button.click();
  })`;
  const exports: number[] = [];
  const writer: number[] = [];
  const reference: number[] = [];
  let lines = 0;
  for (let i = 0; i < EXPORTS; i++) {
    clearSaved();
    await clearToasts();
    exports.push((await page.evaluate(APP)) as number);
    lines = readFileSync(join(saveDir, readdirSync(saveDir)[0]!), "utf8").split("\n").length - 1;
    clearSaved();
    await clearToasts();
    const [total, write] = (await page.evaluate(REFERENCE)) as [number, number];
    reference.push(total);
    writer.push(write);
  }
  const med = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;
  const quartiles = (a: number[]) => {
    const s = [...a].sort((x, y) => x - y);
    return [s[Math.floor((s.length - 1) / 4)]!, s[Math.ceil(((s.length - 1) * 3) / 4)]!];
  };
  const load = loadavg()
    .map((x) => x.toFixed(2))
    .join(" ");
  // Each turn's own ratio (the app's export over the reference taken just after it): their spread
  // shows how steady the median ratio is.
  const turns = exports.map((t, i) => t / reference[i]!);
  const [q1, q3] = quartiles(turns);
  console.log(
    `export of ${lines} claims, click to the saved file's toast: median ${med(exports).toFixed(1)} ms; the core writer on the same rows plus a bare save of its bytes: ${med(reference).toFixed(1)} ms ` +
      `(the writer ${med(writer).toFixed(1)} ms); ratio ${(med(exports) / med(reference)).toFixed(2)}× (goal 1.3×)`,
  );
  console.log(
    `  turns' own ratios: median ${med(turns).toFixed(2)}×, middle half ${q1.toFixed(2)}-${q3.toFixed(2)}×, all ${Math.min(...turns).toFixed(2)}-${Math.max(...turns).toFixed(2)}×`,
  );
  console.log(`medians of ${KEYS} keystrokes and ${EXPORTS} exports in turns; load average ${load}`);
} finally {
  await app.close();
  await d.close();
}

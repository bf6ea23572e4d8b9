// The document vault with 5,000 documents over 1,000 employees, in the real app against the double:
// a search keystroke to the repainted table, against the same search over the same objects run alone
// in the same page (a bare filter painting the first ten names). Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_vault_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { hrData } from "../testing/service/src/hrms/store.ts";
import { blankEmployee } from "../testing/service/src/hrms/records.ts";
import { vault } from "../testing/service/src/routes/hrms-documents.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const EMPLOYEES = 1_000;
const DOCUMENTS = 5_000;
const ORG = "000000a1-0000-4000-8000-000000000001";
const CATEGORIES = ["identity", "contract", "certificate", "payslip", "other", "medical"];
const DAY = 86_400_000;
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

// Straight into the double's records before the app starts: no sync events reach a page.
const hr = hrData(d.ctx);
const at = new Date().toISOString();
for (let i = hr.employees.length; i < EMPLOYEES; i++) {
  const e = blankEmployee(`bench-v${i}`, ORG, `Person${i}`, `Vault${i % 97}`, at);
  Object.assign(e, { departmentId: "dep-eng", workEmail: `person${i}@corvanta.test` });
  hr.employees.push(e);
}
const staff = hr.employees.filter((e) => e.organisationId === ORG);
const v = vault(d.ctx);
const sample = v.documents[0]!;
for (let i = v.documents.length; i < DOCUMENTS; i++)
  v.documents.push({
    ...sample,
    id: `bench-doc${i}`,
    employeeId: staff[i % staff.length]!.id,
    name: `Document ${i}.pdf`,
    category: CATEGORIES[i % CATEGORIES.length]!,
    expiresAt: i % 3 ? new Date(Date.now() + ((i % 400) - 100) * DAY).toISOString().slice(0, 10) : null,
    createdAt: new Date(Date.now() - (i % 300) * DAY).toISOString(),
    updatedAt: at,
  });

const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "hana@corvanta.test");
  await page.evaluate(`window.__corvantaTest.openView("documents")`);
  const view = page.locator('[data-testid="page"][data-view="documents"]');
  await view.getByTestId("document-row").first().waitFor({ timeout: 120_000 });

  // The same records the page holds.
  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "hana@corvanta.test", password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  const got = await fetch(d.url + "/hrms/documents", { headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG } });
  const objects = (await got.json()) as unknown[];
  await page.evaluate((o) => {
    (window as unknown as { __docs: unknown }).__docs = o;
  }, objects);
  // Typing "person12", then "document 4", a key at a time, then clearing.
  const typed = (w: string) => Array.from({ length: w.length }, (_, i) => w.slice(0, i + 1));
  const values = [...typed("person12"), "", ...typed("document 4"), ""];
  const figures = await page.evaluate(
    `(async () => {
      const values = ${JSON.stringify(values)};
      const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const input = document.querySelector('input[aria-label="Search documents"]');
      const table = document.querySelector('[data-testid="documents-table"]');

      // The page: keystroke to the repainted table.
      const page = [];
      for (const v of values) {
        const t0 = performance.now();
        setter.call(input, v);
        input.dispatchEvent(new Event("input", { bubbles: true }));
        await frame();
        page.push(performance.now() - t0);
      }
      const rows = document.querySelectorAll('[data-testid="document-row"]').length;

      // The same search over the same objects alone: name, category and the employee's names and
      // e-mail, the first ten painted.
      const objs = window.__docs;
      const bare = document.createElement("div");
      document.body.appendChild(bare);
      const alone = [];
      for (const v of values) {
        const t0 = performance.now();
        const q = v.trim().toLowerCase();
        const kept = objs.filter((d) => {
          const e = d.employee || {};
          return !q || [d.name, d.category, e.firstName, e.lastName, e.workEmail].join(" ").toLowerCase().includes(q);
        });
        bare.textContent = kept.slice(0, 10).map((d) => d.name).join(" ");
        await frame();
        alone.push(performance.now() - t0);
      }
      bare.remove();
      return { page: median(page), alone: median(alone), rows, total: objs.length };
    })()`,
  );
  const f = figures as { page: number; alone: number; rows: number; total: number };
  console.log(`vault search keystroke to repainted table: median ${f.page.toFixed(1)} ms over ${values.length} keystrokes`);
  console.log(`same search over ${f.total} documents alone, painted: median ${f.alone.toFixed(1)} ms`);
  console.log(`ratio ${(f.page / f.alone).toFixed(2)}× (goal ≤ 3×, under 100 ms); rows shown at the end: ${f.rows}`);
} finally {
  await app.close();
  await d.close();
}

// The requisitions page over 2,000 requisitions and 500 approval requests, in the real app against
// the double: a status-filter change to the repainted table (the cards and the three insight panels
// drawn beside it), against the same filter over the same objects run alone in the same page (a bare
// filter). Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_requisitions_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { designData } from "../testing/service/src/hrms/design-store.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const REQUISITIONS = 2_000;
const REQUESTS = 500;
const CHANGES = Number(process.env.CHANGES ?? 40);
const ORG = "000000a1-0000-4000-8000-000000000001";
const STATUSES = ["draft", "submitted", "approved", "open", "on_hold", "rejected", "closed", "cancelled"] as const;
const DEPTS = ["dep-eng", "dep-design", "dep-ops", "dep-people", "dep-research"];
const DAY = 86_400_000;
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

// Straight into the double's records before the app starts: no sync events reach a page.
const D = designData(d.ctx);
const template = D.requisitions.find((r) => r.id === "req-open")!;
const at = (days: number) => new Date(Date.now() - days * DAY).toISOString();
for (let i = 0; i < REQUISITIONS; i++)
  D.requisitions.push({
    ...template,
    id: `bench-r${i}`,
    title: `Role ${i}`,
    status: STATUSES[i % STATUSES.length]!,
    departmentId: DEPTS[i % DEPTS.length]!,
    headcount: 1 + (i % 4),
    filledCount: i % 3,
    jobOpeningId: null,
    approvedAt: i % 5 === 0 ? at(i % 90) : null,
    targetStartDate: i % 7 === 0 ? null : new Date(Date.now() + ((i % 200) - 50) * DAY).toISOString().slice(0, 10),
    createdAt: at(i % 400),
    updatedAt: at(i % 120),
  });
const seeded = D.instances.find((x) => x.id === "apr-seed-0002")!;
for (let i = 0; i < REQUESTS; i++)
  D.instances.push({
    ...seeded,
    id: `bench-a${i}`,
    entityId: `bench-r${i * 4}`,
    status: i % 3 === 0 ? "pending" : "approved",
    currentStep: i % 2,
    actions: seeded.actions.map((a, n) => ({ ...a, id: `bench-a${i}-${n}`, createdAt: at((i % 60) + n) })),
    createdAt: at(i % 60),
  });

const app = await launchApp({ normalPriority: true });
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
  await page.getByRole("navigation", { name: "HR sections" }).getByRole("button", { name: "Requisitions", exact: true }).click();
  await page.getByTestId("requisition-table").waitFor({ timeout: 60_000 });
  await page.getByTestId("recent-activity").getByRole("row").nth(6).waitFor({ timeout: 60_000 });

  // The same records the page holds.
  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "hana@corvanta.test", password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  const got = await fetch(d.url + "/hrms/requisitions", { headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG } });
  const objects = (await got.json()) as unknown[];
  await page.evaluate((o) => {
    (window as unknown as { __reqs: unknown }).__reqs = o;
  }, objects);
  const values = Array.from({ length: CHANGES }, (_, i) => (i % 9 === 8 ? "" : STATUSES[i % 9]!));
  const figures = await page.evaluate(
    `(async () => {
      const values = ${JSON.stringify(values)};
      const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
      const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const select = document.querySelector('[data-testid="requisition-filters"] select[aria-label="Status"]');
      const tbody = document.querySelector('[data-testid="requisition-table"] tbody');

      // The page: filter change to the repainted table.
      const page = [];
      for (const v of values) {
        const t0 = performance.now();
        setter.call(select, v);
        select.dispatchEvent(new Event("change", { bubbles: true }));
        await frame();
        page.push(performance.now() - t0);
      }
      const rows = document.querySelectorAll('[data-testid="requisition-row"]').length;

      // The same filter over the same objects alone: kept by status, newest first, the first ten painted.
      const objs = window.__reqs;
      const bare = document.createElement("tbody");
      tbody.parentElement.appendChild(bare);
      const alone = [];
      for (const v of values) {
        const t0 = performance.now();
        const kept = objs.filter((r) => !v || r.status === v).sort((a, b) => b.createdAt.localeCompare(a.createdAt));
        bare.textContent = kept.slice(0, 10).map((r) => r.title).join(" ");
        await frame();
        alone.push(performance.now() - t0);
      }
      bare.remove();
      return { page: median(page), alone: median(alone), rows };
    })()`,
  );
  const f = figures as { page: number; alone: number; rows: number };
  console.log(`requisitions filter change to repainted table and panels: median ${f.page.toFixed(1)} ms`);
  console.log(`same filter over ${REQUISITIONS + 9} objects alone, painted: median ${f.alone.toFixed(1)} ms`);
  console.log(`ratio ${(f.page / f.alone).toFixed(2)}× (goal ≤ 3×, under 150 ms); rows shown for the last value: ${f.rows}`);
} finally {
  await app.close();
  await d.close();
}

// The org chart of 2,000 employees in eight reporting levels, in the real app against the double:
// the hub's Org Chart tab opened (its reply already read) to every card drawn, against the same tree
// drawn as plain nested elements with the same texts in the same page. Prints figures; never fails
// on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_org_chart_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { hrData } from "../testing/service/src/hrms/store.ts";
import { blankEmployee } from "../testing/service/src/hrms/records.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const EMPLOYEES = 2_000;
const RUNS = Number(process.env.RUNS ?? 15);
const ORG = "000000a1-0000-4000-8000-000000000001";
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

// Three reports each: levels of 1, 3, 9, 27, 81, 243, 729 and the last 907 people, eight in all.
const hr = hrData(d.ctx);
const now = new Date().toISOString();
for (let i = 0; i < EMPLOYEES; i++) {
  const e = blankEmployee(`bench-e${i}`, ORG, "Staff", `Member${i}`, now);
  e.managerEmployeeId = i === 0 ? null : `bench-e${Math.floor((i - 1) / 3)}`;
  e.departmentId = ["dep-eng", "dep-design", "dep-ops", "dep-people", "dep-research"][i % 5]!;
  e.designationId = "des-eng";
  hr.employees.push(e);
}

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
  const nav = page.getByRole("navigation", { name: "HR sections" });
  await nav.getByRole("button", { name: "Org Chart", exact: true }).click();
  await page.locator('[data-testid="org-node"][data-name="Staff Member1999"]').waitFor({ timeout: 60_000 });
  // Another tab's code is loaded too, so that switching back and forth draws from what is held.
  await nav.getByRole("button", { name: "Automation", exact: true }).click();
  await page.getByText(/^Automation rules \(/).waitFor({ timeout: 30_000 });

  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "hana@corvanta.test", password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  const got = await fetch(d.url + "/hrms/org-chart", { headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG } });
  const tree = (await got.json()) as unknown[];
  await page.evaluate((t) => {
    (window as unknown as { __chart: unknown }).__chart = t;
  }, tree);
  const figures = await page.evaluate(
    `(async () => {
      const runs = ${RUNS};
      const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const count = (nodes) => nodes.reduce((s, n) => s + 1 + count(n.children), 0);
      const total = count(window.__chart);
      const tab = (id) => document.querySelector('nav[aria-label="HR sections"] button[data-tab="' + id + '"]');
      const drawn = () => document.querySelectorAll('[data-testid="org-node"]').length === total;

      // The same tree as plain nested lists with the same texts, in the tab's place.
      const build = (nodes) => {
        const ul = document.createElement("ul");
        for (const n of nodes) {
          const li = document.createElement("li");
          const a = document.createElement("div");
          a.textContent = n.name;
          const b = document.createElement("div");
          b.textContent = [n.designation, n.department].filter(Boolean).join(" · ") || "—";
          li.append(a, b);
          if (n.children.length) li.append(build(n.children));
          ul.append(li);
        }
        return ul;
      };
      // Taken in turns, so that both meet the same load on a shared machine.
      const chart = [];
      const plain = [];
      for (let i = 0; i < runs; i++) {
        // The chart: the tab pressed to every card drawn and painted.
        tab("automation").click();
        while (document.querySelector('[data-testid="org-chart"]')) await frame();
        await frame();
        let t0 = performance.now();
        tab("org-chart").click();
        while (!drawn()) await new Promise((r) => requestAnimationFrame(r));
        await frame();
        chart.push(performance.now() - t0);

        tab("automation").click();
        while (document.querySelector('[data-testid="org-chart"]')) await frame();
        await frame();
        const main = document.querySelector('[data-testid="hr-tab"]');
        t0 = performance.now();
        const el = build(window.__chart);
        main.append(el);
        await frame();
        plain.push(performance.now() - t0);
        el.remove();
        await frame();
      }
      return { chart: median(chart), plain: median(plain), total };
    })()`,
  );
  const f = figures as { chart: number; plain: number; total: number };
  console.log(`org chart of ${f.total} people (8 levels for the 2,000 added) drawn: median ${f.chart.toFixed(1)} ms`);
  console.log(`same tree as plain nested elements, painted: median ${f.plain.toFixed(1)} ms`);
  console.log(`ratio ${(f.chart / f.plain).toFixed(2)}× (goal ≤ 2×)`);
} finally {
  await app.close();
  await d.close();
}

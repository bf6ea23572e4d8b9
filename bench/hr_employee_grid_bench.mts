// The employees grid over 5,000 employees and 500 members without a record, in the real app against
// the double: a filter change (a search text, a status) to the first page of cards drawn, against
// the same filter and sort of the same objects run alone in the same page, its ten names painted (a
// bare filter and sort). Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_employee_grid_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { hrData } from "../testing/service/src/hrms/store.ts";
import { blankEmployee } from "../testing/service/src/hrms/records.ts";
import { newUser } from "../testing/service/src/invitations.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const EMPLOYEES = 5_000;
const DRAFTS = 500;
const CHANGES = Number(process.env.CHANGES ?? 40);
const ORG = "000000a1-0000-4000-8000-000000000001";
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

// Straight into the double's records before the app starts: no sync events reach a page.
const FIRST = ["Asha", "Ravi", "Lena", "Omar", "Priya", "Jonas", "Mira", "Kenji", "Sofia", "Idris"];
const LAST = ["Rao", "Menon", "Vogel", "Haddad", "Nair", "Weber", "Okafor", "Mori", "Rossi", "Farouk"];
const hr = hrData(d.ctx);
const now = Date.now();
for (let i = 0; i < EMPLOYEES; i++) {
  const e = blankEmployee(`bench-e${i}`, ORG, FIRST[i % 10]!, `${LAST[(i * 7) % 10]}${i}`, new Date(now - i * 3_600_000).toISOString());
  e.employeeNumber = String(20_000 + i);
  e.joiningDate = i % 9 ? new Date(now - i * 86_400_000).toISOString().slice(0, 10) : null;
  e.status = i % 13 ? "active" : "inactive";
  e.departmentId = ["dep-eng", "dep-design", "dep-ops", "dep-people", "dep-research"][i % 5]!;
  hr.employees.push(e);
}
const memberRole = [...d.ctx.store.roles.values()].find((r) => r.organisationId === ORG && r.name === "Member")!;
for (let i = 0; i < DRAFTS; i++) {
  const u = newUser(`draft${i}@corvanta.test`, FIRST[(i * 3) % 10]!, `Draft${i}`, PASSWORD, false);
  d.ctx.store.users.set(u.id, u);
  d.ctx.store.memberships.set(`bench-m${i}`, {
    id: `bench-m${i}`,
    organisationId: ORG,
    userId: u.id,
    roleId: memberRole.id,
    createdAt: new Date(now).toISOString(),
  });
}

const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "hana@corvanta.test");
  await page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Employees", exact: true }).click();
  const grid = page.locator('[data-testid="page"][data-view="employees"]');
  await grid.getByTestId("employee-card").first().waitFor({ timeout: 60_000 });
  await grid
    .getByTestId("fig-total-value")
    .filter({ hasText: String(EMPLOYEES + DRAFTS + 44) })
    .waitFor({ timeout: 60_000 });

  // Each change: a search text or a status, as a user narrows and widens the grid.
  const changes = Array.from({ length: CHANGES }, (_, i) =>
    i % 4 === 3 ? { search: "", status: i % 8 === 3 ? "inactive" : "all" } : { search: ["asha", "ra", "menon1", "o"][i % 4]!, status: "all" },
  );
  // The same records the page holds: the service's employee list and the drafts' names.
  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "hana@corvanta.test", password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  const got = await fetch(d.url + "/hrms/employees", { headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG } });
  const employees = (await got.json()) as Array<Record<string, unknown>>;
  const linked = new Set(employees.map((e) => e.userId));
  const drafts = [...d.ctx.store.memberships.values()]
    .filter((m) => m.organisationId === ORG && !linked.has(m.userId))
    .map((m) => d.ctx.store.users.get(m.userId)!)
    .map((u) => ({ firstName: u.firstName, lastName: u.lastName, draft: true }));
  await page.evaluate(
    (o) => {
      (window as unknown as { __hrObjects: unknown }).__hrObjects = o;
    },
    [employees, drafts],
  );
  const figures = await page.evaluate(
    `(async () => {
      const changes = ${JSON.stringify(changes)};
      const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
      const inputSet = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      const selectSet = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const page = document.querySelector('[data-testid="page"][data-view="employees"]');
      const input = page.querySelector('input[aria-label="Search by name"]');
      const status = page.querySelector('select[aria-label="Status"]');
      let last = { search: "", status: "all" };
      const apply = (c) => {
        if (c.search !== last.search) {
          inputSet.call(input, c.search);
          input.dispatchEvent(new Event("input", { bubbles: true }));
        }
        if (c.status !== last.status) {
          selectSet.call(status, c.status);
          status.dispatchEvent(new Event("change", { bubbles: true }));
        }
        last = c;
      };

      // The grid: a change to its first page of cards drawn.
      const drawn = [];
      for (const c of changes) {
        const t0 = performance.now();
        apply(c);
        await frame();
        drawn.push(performance.now() - t0);
      }
      const cards = page.querySelectorAll('[data-testid="employee-card"]').length;

      // The same filter and sort over the same objects alone, its first ten names painted beside the grid.
      const [emps, drs] = window.__hrObjects;
      const bare = document.createElement("div");
      page.appendChild(bare);
      const alone = [];
      for (const c of changes) {
        const t0 = performance.now();
        const q = c.search.trim().toLowerCase();
        const hit = (o) => !q || ((o.firstName || "") + " " + (o.lastName || "")).toLowerCase().includes(q);
        const cut = (o) => o.status === "terminated" || (o.offboardingCases || []).some((x) => x.status === "initiated" || x.status === "in_progress") ? "terminated" : (o.status || "active");
        const kept = emps.filter((o) => hit(o) && (c.status === "all" || cut(o) === c.status));
        const keyed = kept.map((o, i) => ({ o, i, k: ((o.lastName || "") + " " + (o.firstName || "")).toLowerCase() }));
        keyed.sort((a, b) => (a.k < b.k ? -1 : a.k > b.k ? 1 : a.i - b.i));
        const list = keyed.map((x) => x.o);
        if (c.status === "all") for (const o of drs) if (hit(o)) list.push(o);
        bare.textContent = list.slice(0, 10).map((o) => o.firstName + " " + o.lastName).join(", ");
        await frame();
        alone.push(performance.now() - t0);
      }
      bare.remove();
      return { drawn: median(drawn), alone: median(alone), cards };
    })()`,
  );
  const f = figures as { drawn: number; alone: number; cards: number };
  console.log(`grid filter change to the first page of cards drawn: median ${f.drawn.toFixed(1)} ms`);
  console.log(`same filter and sort over ${EMPLOYEES + DRAFTS} objects alone, painted: median ${f.alone.toFixed(1)} ms`);
  console.log(`ratio ${(f.drawn / f.alone).toFixed(2)}× (goal ≤ 3×, under 100 ms); cards on the last page drawn: ${f.cards}`);
} finally {
  await app.close();
  await d.close();
}

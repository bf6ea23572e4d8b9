// The HR directory over 5,000 employees and 500 members without a record, in the real app against
// the double: a search keystroke to the repainted table, against the same search over the same
// objects run alone in the same page (a bare filter). Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_directory_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { hrData } from "../testing/service/src/hrms/store.ts";
import { blankEmployee } from "../testing/service/src/hrms/records.ts";
import { newUser } from "../testing/service/src/invitations.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const EMPLOYEES = 5_000;
const DRAFTS = 500;
const KEYS = Number(process.env.KEYS ?? 40);
const ORG = "000000a1-0000-4000-8000-000000000001";
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

// Straight into the double's records before the app starts: no sync events reach a page.
const FIRST = ["Asha", "Ravi", "Lena", "Omar", "Priya", "Jonas", "Mira", "Kenji", "Sofia", "Idris"];
const LAST = ["Rao", "Menon", "Vogel", "Haddad", "Nair", "Weber", "Okafor", "Mori", "Rossi", "Farouk"];
const hr = hrData(d.ctx);
const now = new Date().toISOString();
for (let i = 0; i < EMPLOYEES; i++) {
  const e = blankEmployee(`bench-e${i}`, ORG, FIRST[i % 10]!, `${LAST[(i * 7) % 10]}${i}`, now);
  e.workEmail = `staff${i}@corvanta.test`;
  e.employeeNumber = String(20_000 + i);
  e.departmentId = ["dep-eng", "dep-design", "dep-ops", "dep-people", "dep-research"][i % 5]!;
  hr.employees.push(e);
}
const memberRole = [...d.ctx.store.roles.values()].find((r) => r.organisationId === ORG && r.name === "Member")!;
for (let i = 0; i < DRAFTS; i++) {
  const u = newUser(`draft${i}@corvanta.test`, FIRST[(i * 3) % 10]!, `Draft${i}`, PASSWORD, false);
  d.ctx.store.users.set(u.id, u);
  d.ctx.store.memberships.set(`bench-m${i}`, { id: `bench-m${i}`, organisationId: ORG, userId: u.id, roleId: memberRole.id, createdAt: now });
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
  const table = page.getByTestId("directory-table");
  await table.waitFor({ timeout: 60_000 });
  await page.getByTestId("directory-row").filter({ hasText: "Draft499" }).waitFor({ timeout: 60_000 });

  const word = "asha rao1";
  const texts = Array.from({ length: KEYS }, (_, i) => {
    const k = i % (2 * word.length);
    return word.slice(0, k < word.length ? k + 1 : 2 * word.length - k);
  });
  // The same records the page holds: the service's employee list and the members' user records.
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
    .map((u) => ({ firstName: u.firstName, lastName: u.lastName, workEmail: u.email, employeeNumber: null }));
  await page.evaluate(
    (o) => {
      (window as unknown as { __hrObjects: unknown }).__hrObjects = o;
    },
    [...employees, ...drafts],
  );
  const figures = await page.evaluate(
    `(async () => {
      const texts = ${JSON.stringify(texts)};
      const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const input = document.querySelector('input[aria-label="Search employees"]');
      const tbody = document.querySelector('[data-testid="directory-table"] tbody');

      // The directory: keystroke to the repainted table.
      const table = [];
      for (const t of texts) {
        const t0 = performance.now();
        setter.call(input, t);
        input.dispatchEvent(new Event("input", { bubbles: true }));
        await frame();
        table.push(performance.now() - t0);
      }

      // The same search over the same objects alone, beside the table as the last text left it: employees then drafts, by the same fields.
      const people = document.querySelectorAll('[data-testid="directory-row"]').length;
      const objs = window.__hrObjects;
      const bare = document.createElement("tbody");
      tbody.parentElement.appendChild(bare);
      const alone = [];
      for (const t of texts) {
        const t0 = performance.now();
        const q = t.trim().toLowerCase();
        const kept = objs.filter((o) => [o.firstName, o.lastName, o.workEmail, o.employeeNumber ?? ""].join(" ").toLowerCase().includes(q));
        bare.textContent = kept.length + " " + (kept[0] ? kept[0].lastName : "");
        await frame();
        alone.push(performance.now() - t0);
      }
      bare.remove();
      setter.call(input, "");
      input.dispatchEvent(new Event("input", { bubbles: true }));
      await frame();
      return { table: median(table), alone: median(alone), rows: people };
    })()`,
  );
  const f = figures as { table: number; alone: number; rows: number };
  console.log(`directory keystroke to repainted table: median ${f.table.toFixed(1)} ms`);
  console.log(`same search over ${EMPLOYEES + DRAFTS} objects alone, painted: median ${f.alone.toFixed(1)} ms`);
  console.log(`ratio ${(f.table / f.alone).toFixed(2)}× (goal ≤ 3×, under 100 ms); rows shown for the last text: ${f.rows}`);
} finally {
  await app.close();
  await d.close();
}

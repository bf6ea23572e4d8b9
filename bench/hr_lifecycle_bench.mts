// The lifecycle pages over large lists, in the real app against the double:
// - Employee Onboarding with 1,000 instances of 20 tasks: a click on an entry to its checklist drawn,
//   against computing the same stepper and sections over the same objects alone in the page;
// - Employee Offboarding with 1,000 cases: a search keystroke to the list updated, against a bare
//   filter of the same objects. Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_lifecycle_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { hrData } from "../testing/service/src/hrms/store.ts";
import { blankEmployee } from "../testing/service/src/hrms/records.ts";
import { newCase } from "../testing/service/src/hrms/offboarding.ts";
import { newOnboarding } from "../testing/service/src/hrms/onboarding.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const N = 1_000;
const CLICKS = Number(process.env.CLICKS ?? 40);
const KEYS = Number(process.env.KEYS ?? 40);
const ORG = "000000a1-0000-4000-8000-000000000001";
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

const FIRST = ["Asha", "Ravi", "Lena", "Omar", "Priya", "Jonas", "Mira", "Kenji", "Sofia", "Idris"];
const LAST = ["Rao", "Menon", "Vogel", "Haddad", "Nair", "Weber", "Okafor", "Mori", "Rossi", "Farouk"];
const CATS = ["Paperwork", "IT Setup", "Accounts", "Orientation", "Training"];
const hr = hrData(d.ctx);
const now = new Date().toISOString();
const template = {
  id: "bench-tpl",
  organisationId: ORG,
  name: "Twenty steps",
  description: null,
  isActive: true,
  createdAt: now,
  tasks: Array.from({ length: 20 }, (_, i) => ({
    title: `Step ${i + 1} laptop access`,
    description: null,
    category: CATS[i % 5]!,
    dueDaysOffset: i,
    sortOrder: i,
  })),
};
hr.onboardingTemplates.push(template);
for (let i = 0; i < N; i++) {
  const on = blankEmployee(`bench-on${i}`, ORG, FIRST[i % 10]!, `${LAST[(i * 7) % 10]}${i}`, now);
  on.departmentId = "dep-eng";
  on.designationId = "des-eng";
  hr.employees.push(on);
  const x = newOnboarding(hr, ORG, "2026-01-05", { sourceType: "new_hire", employeeId: on.id, status: "in_progress" }, template);
  for (const t of x.tasks.slice(0, i % 20)) t.status = "completed";
  const off = blankEmployee(`bench-off${i}`, ORG, FIRST[(i * 3) % 10]!, `${LAST[i % 10]}x${i}`, now);
  off.designationId = "des-ops";
  hr.employees.push(off);
  const c = newCase(hr, ORG, off.id, { status: "in_progress", lastWorkingDate: "2026-12-31" });
  c.tasks[0]!.status = "completed";
}

const openView = (page: import("playwright-core").Page, v: string) =>
  page.evaluate((view) => (window as unknown as { __corvantaTest: { openView(v: string): Promise<void> } }).__corvantaTest.openView(view), v);

const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "hana@corvanta.test");
  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "hana@corvanta.test", password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  const read = async (path: string) => (await fetch(d.url + path, { headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG } })).json();

  await openView(page, "onboarding");
  await page
    .getByTestId("onboarding-entry")
    .nth(N - 1)
    .waitFor({ timeout: 60_000 });
  await page.evaluate((o) => ((window as unknown as { __onboarding: unknown }).__onboarding = o), await read("/hrms/onboarding"));
  const onboarding = (await page.evaluate(`(async () => {
    const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
    const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    const entries = () => document.querySelectorAll('[data-testid="onboarding-entry"]');
    const page = [];
    for (let i = 0; i < ${CLICKS}; i++) {
      const k = (i * 37) % entries().length;
      const t0 = performance.now();
      entries()[k].click();
      await frame();
      page.push(performance.now() - t0);
    }
    // The same stepper and sections over the same objects, painted alone.
    const list = window.__onboarding;
    const box = document.createElement("div");
    document.body.appendChild(box);
    const bare = [];
    for (let i = 0; i < ${CLICKS}; i++) {
      const x = list[(i * 37) % list.length];
      const t0 = performance.now();
      const cats = [];
      for (const t of x.tasks) if (t.category && !cats.includes(t.category)) cats.push(t.category);
      const cur = cats.findIndex((c) => x.tasks.some((t) => t.category === c && t.status !== "completed"));
      const rows = x.tasks.map((t) => t.title + " " + t.category + " " + t.status + " " + t.dueDate).join("\\n");
      box.textContent = cats.join(" ") + " " + cur + " " + rows;
      await frame();
      bare.push(performance.now() - t0);
    }
    box.remove();
    return { page: median(page), bare: median(bare) };
  })()`)) as { page: number; bare: number };

  await openView(page, "offboarding");
  await page
    .getByTestId("case-entry")
    .nth(N - 1)
    .waitFor({ timeout: 60_000 });
  await page.evaluate((o) => ((window as unknown as { __cases: unknown }).__cases = o), await read("/hrms/offboarding"));
  const word = "asha rao1";
  const texts = Array.from({ length: KEYS }, (_, i) => {
    const k = i % (2 * word.length);
    return word.slice(0, k < word.length ? k + 1 : 2 * word.length - k);
  });
  const offboarding = (await page.evaluate(`(async () => {
    const texts = ${JSON.stringify(texts)};
    const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
    const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    const input = document.querySelector('input[aria-label="Search employee"]');
    const page = [];
    for (const t of texts) {
      const t0 = performance.now();
      setter.call(input, t);
      input.dispatchEvent(new Event("input", { bubbles: true }));
      await frame();
      page.push(performance.now() - t0);
    }
    const objs = window.__cases;
    const box = document.createElement("div");
    document.body.appendChild(box);
    const bare = [];
    for (const t of texts) {
      const t0 = performance.now();
      const q = t.trim().toLowerCase();
      const kept = objs.filter((x) => ((x.employee.firstName + " " + x.employee.lastName).toLowerCase().includes(q) || (x.employee.designationName || "").toLowerCase().includes(q)));
      box.textContent = kept.length + " " + (kept[0] ? kept[0].employee.lastName : "");
      await frame();
      bare.push(performance.now() - t0);
    }
    box.remove();
    return { page: median(page), bare: median(bare) };
  })()`)) as { page: number; bare: number };

  console.log(`onboarding: entry click to its checklist drawn (1,000 × 20 tasks): median ${onboarding.page.toFixed(1)} ms`);
  console.log(
    `onboarding: same stepper and sections alone, painted: median ${onboarding.bare.toFixed(1)} ms; ratio ${(onboarding.page / onboarding.bare).toFixed(2)}× (goal ≤ 2×, under 50 ms)`,
  );
  console.log(`offboarding: search keystroke to the list updated (1,000 cases): median ${offboarding.page.toFixed(1)} ms`);
  console.log(
    `offboarding: bare filter of the same objects, painted: median ${offboarding.bare.toFixed(1)} ms; ratio ${(offboarding.page / offboarding.bare).toFixed(2)}× (goal ≤ 3×, under 100 ms)`,
  );
} finally {
  await app.close();
  await d.close();
}

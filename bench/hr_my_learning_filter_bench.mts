// My Learning with 1,000 assignments, in the real app against the double: a sort change and a status
// filter change, each from the select's change to the list repainted, against a bare filter and sort
// of the same objects in the same page with its first page painted as plain elements. Prints figures;
// never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_my_learning_filter_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { learningState } from "../testing/service/src/hrms/learning.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const ASSIGNMENTS = 1_000;
const RUNS = Number(process.env.RUNS ?? 15);
const ORG = "000000a1-0000-4000-8000-000000000001";
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

// Sam's list: 1,000 assignments over the seeded courses, in every state, with and without due dates.
const L = learningState(d.ctx);
const courses = L.courses.filter((c) => c.organisationId === ORG);
const now = Date.now();
const statuses = ["assigned", "in_progress", "completed"] as const;
for (let i = 0; i < ASSIGNMENTS; i++) {
  const status = statuses[i % 3]!;
  L.assignments.push({
    id: `bench-a${i}`,
    organisationId: ORG,
    courseId: courses[i % courses.length]!.id,
    employeeId: "e-sam",
    status,
    progress: status === "completed" ? 100 : status === "assigned" ? 0 : (i * 37) % 100,
    dueDate: i % 9 === 0 ? null : new Date(now + (((i * 7919) % 400) - 100) * 86_400_000).toISOString().slice(0, 10),
    score: null,
    passed: null,
    startedAt: null,
    completedAt: null,
    createdAt: new Date(now).toISOString(),
  });
}

// The list as the page reads it, handed to the page for the reference.
const login = await fetch(d.url + "/auth/login", {
  method: "POST",
  headers: { "content-type": "application/json" },
  body: JSON.stringify({ email: "sam@corvanta.test", password: PASSWORD }),
});
const token = (await login.json()).tokens.accessToken as string;
const list = await (
  await fetch(d.url + "/hrms/learning/assignments?employeeId=e-sam", { headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG } })
).json();

const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "sam@corvanta.test");
  await page.getByRole("button", { name: "My Learning", exact: true }).first().click();
  const mine = page.locator('[data-testid="page"][data-view="my-learning"]');
  await mine
    .getByText(/ of 10\d\d$/)
    .first()
    .waitFor({ timeout: 60_000 });
  await page.evaluate((l) => {
    (window as unknown as { __list: unknown }).__list = l;
  }, list);
  const figures = (await page.evaluate(
    `(async () => {
      const runs = ${RUNS};
      const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const root = document.querySelector('[data-testid="my-learning"]');
      const shown = () => (root.querySelector('[data-testid="training-list"]')?.textContent ?? "") + root.textContent.match(/Showing [^S]*? of \\d+/)?.[0];
      // A change through the select as a user makes it, timed to the list repainted.
      const change = async (label, value) => {
        const el = root.querySelector('select[aria-label="' + label + '"]');
        const before = shown();
        const t0 = performance.now();
        el.value = value;
        el.dispatchEvent(new Event("change", { bubbles: true }));
        while (shown() === before) {
          if (performance.now() - t0 > 5000) throw new Error("the list did not change for " + label + " " + value);
          await new Promise((r) => requestAnimationFrame(r));
        }
        await frame();
        return performance.now() - t0;
      };
      // The reference: the same filter and sort of the same objects with no framework, and its first
      // ten rows painted as plain elements in the same place.
      const today = new Date().toLocaleDateString("en-CA", { timeZone: "Europe/Berlin" });
      const bare = async (status, sort) => {
        const t0 = performance.now();
        const late = (a) => a.status !== "completed" && !!a.dueDate && a.dueDate.slice(0, 10) < today;
        const rows = window.__list.filter((a) => status === "all" || (status === "overdue" ? late(a) : !late(a) && a.status === status));
        const due = (a) => (a.dueDate ? a.dueDate.slice(0, 10) : "~");
        rows.sort(sort === "progress-desc" ? (a, b) => b.progress - a.progress : (a, b) => (due(a) < due(b) ? -1 : due(a) > due(b) ? 1 : 0));
        const ul = document.createElement("ul");
        for (const a of rows.slice(0, 10)) {
          const li = document.createElement("li");
          const t = document.createElement("div");
          t.textContent = a.course.title;
          const m = document.createElement("div");
          m.textContent = a.course.type + " · Due " + (a.dueDate ?? "—") + " · " + a.progress + "%";
          li.append(t, m);
          ul.append(li);
        }
        root.append(ul);
        await frame();
        const ms = performance.now() - t0;
        ul.remove();
        await frame();
        return ms;
      };
      // Taken in turns, so that both meet the same load on a shared machine.
      const app = { sort: [], filter: [] };
      const ref = { sort: [], filter: [] };
      for (let i = 0; i < runs; i++) {
        app.sort.push(await change("Sort", "progress-desc"));
        ref.sort.push(await bare("all", "progress-desc"));
        app.sort.push(await change("Sort", "due-asc"));
        ref.sort.push(await bare("all", "due-asc"));
        app.filter.push(await change("Status", "in_progress"));
        ref.filter.push(await bare("in_progress", "due-asc"));
        app.filter.push(await change("Status", "all"));
        ref.filter.push(await bare("all", "due-asc"));
      }
      return { appSort: median(app.sort), refSort: median(ref.sort), appFilter: median(app.filter), refFilter: median(ref.filter), n: window.__list.length };
    })()`,
  )) as { appSort: number; refSort: number; appFilter: number; refFilter: number; n: number };
  const f = figures;
  console.log(
    `My Learning over ${f.n} assignments, a sort change to the list repainted: median ${f.appSort.toFixed(1)} ms; bare sort and paint ${f.refSort.toFixed(1)} ms; ratio ${(f.appSort / f.refSort).toFixed(2)}× (goal ≤ 3×, under 100 ms)`,
  );
  console.log(
    `a status filter change to the list repainted: median ${f.appFilter.toFixed(1)} ms; bare filter and paint ${f.refFilter.toFixed(1)} ms; ratio ${(f.appFilter / f.refFilter).toFixed(2)}×`,
  );
} finally {
  await app.close();
  await d.close();
}

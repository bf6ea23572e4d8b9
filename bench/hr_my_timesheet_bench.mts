// My Timesheet with 300 entries in the week, in the real app against the double: a cell's hours saved
// in the cell editor to the grid showing the new figure, against the same view as a plain page making
// the same save through the host's HTTP bridge and the same text changes, then a frame. Also prints the
// save's request alone and that request followed by a frame. Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_my_timesheet_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { homeData } from "../testing/service/src/home-store.ts";
import { orgDay, plusDays } from "../testing/service/src/hrms/day.ts";
import { IDS } from "../testing/service/src/seed.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const ENTRIES = 300;
const ROUNDS = Number(process.env.ROUNDS ?? 10);
const ORG = IDS.orgMain;
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

const today = orgDay(d.ctx, ORG);
const weekday = (new Date(`${today}T12:00:00Z`).getUTCDay() + 6) % 7;
const monday = plusDays(today, -weekday);
const home = homeData(d.ctx);
const at = new Date().toISOString();
// Milo holds a grant for this week; his entries spread over the days up to today and forty labels.
home.timeEntries = home.timeEntries.filter((e) => e.userId !== IDS.users.member);
for (let n = 0; n < ENTRIES; n++) {
  home.timeEntries.push({
    id: `bench-${n}`,
    userId: IDS.users.member,
    organisationId: ORG,
    startedAt: at,
    date: plusDays(monday, n % (weekday + 1)),
    minutes: 15 + (n % 8) * 5,
    durationMinutes: 15 + (n % 8) * 5,
    billable: n % 3 !== 0,
    label: `Work item ${n % 40}`,
    description: null,
    projectId: null,
    project: null,
    taskId: null,
    task: null,
    createdAt: at,
    updatedAt: at,
  });
}
// The edited entry is alone in its cell, so the cell shows its minutes.
home.timeEntries.push({
  ...home.timeEntries[home.timeEntries.length - 1]!,
  id: "bench-edit",
  label: "Edited item",
  date: monday,
  minutes: 60,
  durationMinutes: 60,
});

const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "milo@corvanta.test");
  await page.getByRole("button", { name: "My Timesheet", exact: true }).first().click();
  const v = page.locator('[data-testid="page"][data-view="my-timesheet"]');
  const cell = v.locator('[data-testid="task-row"][data-name="Edited item"] [data-testid="entry-cell"]');
  await cell.waitFor({ timeout: 60_000 });
  await cell.click();
  const editor = page.getByRole("dialog", { name: /^Edited item — / });
  await editor.waitFor();

  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "milo@corvanta.test", password: "Corvanta-Demo-2024" }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  // Rounds alternate between the app and the fair reference, so both see the same load: the same view
  // as a plain page (a static copy of its elements, shown in the app view's place), the same save sent
  // through the host's bridge, the texts that differ between the two states set directly, then a frame.
  const figures = (await page.evaluate(
    `(async () => {
      const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      const dialog = () => document.querySelector('[role="dialog"]');
      const live = document.querySelector('[data-testid="page"][data-view="my-timesheet"]');
      const cellText = () => live.querySelector('[data-testid="task-row"][data-name="Edited item"] [data-testid="entry-cell"]')?.textContent;
      const texts = (root) => {
        const out = [];
        const walk = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
        while (walk.nextNode()) out.push(walk.currentNode);
        return out;
      };
      const appRound = async (i) => {
        const hours = i % 2 ? "1" : "2";
        const want = i % 2 ? "1h" : "2h";
        const input = dialog().querySelector('input[aria-label="Hours"]');
        setter.call(input, hours);
        input.dispatchEvent(new Event("input", { bubbles: true }));
        await frame();
        const save = [...dialog().querySelectorAll("button")].find((b) => b.textContent === "Save");
        const t0 = performance.now();
        save.click();
        while (cellText() !== want) await new Promise((r) => setTimeout(r, 0));
        await frame();
        return performance.now() - t0;
      };
      // Two rounds first: the view in both states, for the plain page to make the same changes.
      await appRound(0);
      const a = live.cloneNode(true);
      await appRound(1);
      const b = live.cloneNode(true);
      a.removeAttribute("data-testid");
      const mine = texts(a);
      const other = texts(b);
      if (mine.length !== other.length) throw new Error("the two states differ in shape");
      const changes = mine.flatMap((t, i) => (t.data !== other[i].data ? [{ node: t, values: [t.data, other[i].data] }] : []));
      a.style.display = "none";
      live.after(a);
      const show = async (plain) => {
        live.style.display = plain ? "none" : "";
        a.style.display = plain ? "" : "none";
        await frame();
        await frame();
      };
      const app = [];
      const plain = [];
      try {
        for (let i = 0; i < ${ROUNDS}; i++) {
          app.push(await appRound(i));
          await show(true);
          const t0 = performance.now();
          const r = await window.__corvantaTest.hostFetch(${JSON.stringify(d.url + "/time-entries/bench-edit")}, {
            method: "PATCH",
            headers: { authorization: "Bearer ${token}", "x-organisation-id": "${ORG}", "content-type": "application/json" },
            body: JSON.stringify({ minutes: i % 2 ? 120 : 60 }),
          });
          await r.json();
          for (const c of changes) c.node.data = c.values[(i + 1) % 2];
          await frame();
          plain.push(performance.now() - t0);
          await show(false);
        }
      } finally {
        a.remove();
        live.style.display = "";
      }
      return { app: median(app), plain: median(plain), changed: changes.length };
    })()`,
  )) as { app: number; plain: number; changed: number };
  // The same save alone: the request the editor sends, through the host's HTTP bridge the app uses.
  const bare = await page.evaluate(
    async ({ url, token, org, rounds }) => {
      const out: number[] = [];
      const framed: number[] = [];
      for (let i = 0; i < rounds; i++) {
        const t0 = performance.now();
        const hooks = (window as unknown as { __corvantaTest: { hostFetch(u: string, i: RequestInit): Promise<Response> } }).__corvantaTest;
        const r = await hooks.hostFetch(`${url}/time-entries/bench-edit`, {
          method: "PATCH",
          headers: { authorization: `Bearer ${token}`, "x-organisation-id": org, "content-type": "application/json" },
          body: JSON.stringify({ minutes: i % 2 ? 60 : 120 }),
        });
        await r.json();
        out.push(performance.now() - t0);
        // The same answer with a frame drawn after it: the least any page showing the new figure waits.
        await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
        framed.push(performance.now() - t0);
      }
      out.sort((x, y) => x - y);
      framed.sort((x, y) => x - y);
      return { alone: out[Math.floor(out.length / 2)]!, framed: framed[Math.floor(framed.length / 2)]! };
    },
    { url: d.url, token, org: ORG, rounds: ROUNDS },
  );
  console.log(`cell edit saved to the grid updated (${ENTRIES + 1} entries in the week): median ${figures.app.toFixed(1)} ms`);
  console.log(`the same save's request alone: median ${bare.alone.toFixed(1)} ms`);
  console.log(`the same save's request then a frame: median ${bare.framed.toFixed(1)} ms`);
  console.log(
    `the same view as a plain page: the save's request, its ${figures.changed} changed texts set, then a frame: median ${figures.plain.toFixed(1)} ms`,
  );
  console.log(`ratio ${(figures.app / figures.plain).toFixed(2)}× against the plain page (goal ≤ 1.5×)`);
  console.log(
    `ratio ${(figures.app / bare.alone).toFixed(2)}× against the request alone (goal ≤ 1.5×), ${(figures.app / bare.framed).toFixed(2)}× against the request then a frame`,
  );
} finally {
  await app.close();
  await d.close();
}

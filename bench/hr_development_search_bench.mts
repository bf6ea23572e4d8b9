// The development tab over 2,000 1:1s and 5,000 feedback items, in the real app against the double: a
// keystroke in the feedback search to the repainted list (its first page of 20), against the same
// search over the same objects run alone in the same page (a bare filter painting the first 20 kept
// messages). Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_development_search_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { devState } from "../testing/service/src/hrms/development.ts";
import { hrData } from "../testing/service/src/hrms/store.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const ONE_ON_ONES = 2_000;
const FEEDBACK = 5_000;
const PAGE = 20;
const ORG = "000000a1-0000-4000-8000-000000000001";
const DAY = 86_400_000;
const WORDS = ["release", "handover", "review", "mentoring", "incident", "planning", "design", "support"];
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

// Straight into the double's records before the app starts.
const people = hrData(d.ctx).employees.filter((e) => e.organisationId === ORG && e.status !== "terminated");
const S = devState(d.ctx);
const at = (days: number) => new Date(Date.now() + days * DAY).toISOString();
const pick = (i: number) => people[i % people.length]!;
for (let i = 0; i < ONE_ON_ONES; i++) {
  const report = pick(i);
  const manager = pick(i + 1);
  S.oneOnOnes.push({
    id: `bench-o${i}`,
    organisationId: ORG,
    employeeId: report.id,
    managerEmployeeId: manager.id,
    scheduledAt: at((i % 120) - 60),
    durationMinutes: 30,
    recurrence: "none",
    meetingId: null,
    meetingLink: null,
    status: i % 3 === 0 ? "completed" : "scheduled",
    summary: null,
    agendaItems: [{ id: `bench-o${i}-a`, text: `Topic ${i}`, isDone: i % 2 === 0 }],
    actionItems: [],
    notes: [],
    createdAt: at(-90),
  });
}
for (let i = 0; i < FEEDBACK; i++) {
  const author = pick(i + 2);
  S.feedback.push({
    id: `bench-f${i}`,
    organisationId: ORG,
    employeeId: pick(i).id,
    authorEmployeeId: author.id,
    authorUserId: author.userId ?? "none",
    kind: (["praise", "constructive", "request"] as const)[i % 3]!,
    visibility: "public",
    isAnonymous: i % 7 === 0,
    message: `Thanks for the ${WORDS[i % WORDS.length]} work, round ${i}`,
    createdAt: at(-(i % 60)),
  });
}

const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "hana@corvanta.test");
  await page.getByTestId("layout").waitFor();
  await page.keyboard.press("Control+k");
  const dialog = page.getByRole("dialog", { name: "Search" });
  await dialog.getByPlaceholder("Search").fill("Admin: People");
  await dialog
    .getByRole("button", { name: /^Admin: People/ })
    .first()
    .click();
  await page.getByRole("button", { name: /Employee directory/ }).click({ timeout: 30_000 });
  await page.getByTestId("directory-table").waitFor({ timeout: 60_000 });
  await page.getByRole("navigation", { name: "HR sections" }).getByRole("button", { name: "Development", exact: true }).click();
  await page.getByTestId("development").getByRole("tab", { name: "Feedback & Recognition" }).click({ timeout: 60_000 });
  // Every item is in: the pager counts them all.
  await page.waitForFunction(
    (n) => Number(/ of (\d+)/.exec(document.querySelector('[data-testid="development"] [data-testid="pager"]')?.textContent ?? "")?.[1] ?? 0) >= n,
    FEEDBACK,
    { timeout: 60_000 },
  );

  // The same records the page holds.
  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "hana@corvanta.test", password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  const got = await fetch(d.url + "/hrms/feedback", { headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG } });
  const objects = (await got.json()) as unknown[];
  await page.evaluate((o) => {
    (window as unknown as { __feedback: unknown }).__feedback = o;
  }, objects);
  // A person typing a word and taking it back, twice.
  const word = "handover";
  const typed = [...word].map((_, i) => word.slice(0, i + 1));
  const values = [...typed, ...typed.slice(0, -1).reverse(), "", ...typed, ""];
  const figures = await page.evaluate(
    `(async () => {
      const values = ${JSON.stringify(values)};
      const pageSize = ${PAGE};
      const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const input = document.querySelector('input[aria-label="Search feedback"]');
      const list = document.querySelector('[data-testid="feedback-list"]');

      const page = [];
      for (const v of values) {
        const t0 = performance.now();
        setter.call(input, v);
        input.dispatchEvent(new Event("input", { bubbles: true }));
        await frame();
        page.push(performance.now() - t0);
      }
      const shown = list.children.length;

      // The same search over the same objects alone: one element per kept item of the first page,
      // with its author, recipient and message.
      const name = (p) => (p ? p.firstName + " " + p.lastName : "");
      const objs = window.__feedback;
      const bare = document.createElement("div");
      list.parentElement.appendChild(bare);
      const alone = [];
      for (const v of values) {
        const t0 = performance.now();
        const q = v.trim().toLowerCase();
        const kept = objs.filter((f) => !q || ((f.isAnonymous ? "" : name(f.author)) + "\\n" + name(f.employee) + "\\n" + f.message).toLowerCase().includes(q));
        bare.replaceChildren(...kept.slice(0, pageSize).map((f) => {
          const el = document.createElement("article");
          el.textContent = (f.isAnonymous ? "Anonymous" : name(f.author)) + " → " + name(f.employee) + " " + f.message;
          return el;
        }));
        await frame();
        alone.push(performance.now() - t0);
      }
      bare.remove();
      return { page: median(page), alone: median(alone), pageMax: Math.max(...page), aloneMax: Math.max(...alone), shown, n: objs.length };
    })()`,
  );
  const f = figures as { page: number; alone: number; pageMax: number; aloneMax: number; shown: number; n: number };
  console.log(
    `feedback search keystroke to repainted list (${f.n} items, ${ONE_ON_ONES} 1:1s loaded): median ${f.page.toFixed(1)} ms, slowest ${f.pageMax.toFixed(1)} ms`,
  );
  console.log(`same search over the same objects alone, painted: median ${f.alone.toFixed(1)} ms, slowest ${f.aloneMax.toFixed(1)} ms`);
  console.log(`ratio ${(f.page / f.alone).toFixed(2)}× (goal ≤ 3×, under 100 ms); items shown after the last value: ${f.shown}`);
} finally {
  await app.close();
  await d.close();
}

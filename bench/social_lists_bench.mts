// All Posts over 5,000 posts: opening it to the first painted page against its 25 page requests
// made alone through the host's HTTP bridge, and a search keystroke to the updated table against a
// bare filter over the same objects. In the real app against the double; prints medians, never
// fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/social_lists_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const RUNS = Number(process.env.RUNS ?? 5);
const d = await startDouble({ port: 0 });
setServiceOrigin(`http://localhost:${d.port}`);
const post = (path: string, body: unknown) =>
  fetch(`${d.url}${path}`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(body) }).then((r) => r.json());
// Up to exactly 5,000: the most the list loads (25 pages of 200).
const seeded = (await post("/__control/social-engage", {})).posts as number;
await post("/__control/social-engage", { generatePosts: 5000 - seeded });
const login = await post("/auth/login", { email: "sofia@corvanta.test", password: d.seed.password });
const token: string = login.tokens.accessToken;
const org = d.seed.ids.orgSecond;
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

const opened: number[] = [];
const pages: number[] = [];
const typed: number[] = [];
const bare: number[] = [];
for (let run = 0; run < RUNS; run++) {
  // A fresh window each run: the list's read is kept in memory once made.
  const app = await launchApp();
  try {
    const page = app.page;
    await signIn(page, "sofia@corvanta.test");
    await page.getByRole("button", { name: "Social", exact: true }).click();
    await page.getByRole("heading", { name: "Social Engine Workspace" }).waitFor();
    opened.push(
      (await page.evaluate(`(async () => {
        const button = [...document.querySelectorAll('nav[aria-label="Social sections"] button')].find((b) => b.textContent.trim() === "All Posts");
        const t0 = performance.now();
        button.click();
        for (;;) {
          await new Promise((r) => requestAnimationFrame(r));
          if (document.querySelectorAll('table[aria-label="All Posts"] tbody tr').length === 10) {
            await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
            return performance.now() - t0;
          }
          if (performance.now() - t0 > 60000) throw new Error("the list never showed");
        }
      })()`)) as number,
    );
    // The same 25 requests one after another (each needs the last page's last id), parsed, nothing drawn.
    pages.push(
      (await page.evaluate(`(async () => {
        const hooks = window.__corvantaTest;
        const t0 = performance.now();
        let cursor = "";
        for (let i = 0; i < 25; i++) {
          const res = await hooks.hostFetch(${JSON.stringify(`http://localhost:${d.port}`)} + "/social/posts?take=200" + (cursor ? "&cursor=" + cursor : ""), {
            headers: { authorization: "Bearer ${token}", "x-organisation-id": "${org}" },
          });
          const list = await res.json();
          if (list.length < 200) break;
          cursor = list[list.length - 1].id;
        }
        return performance.now() - t0;
      })()`)) as number,
    );
    // One keystroke in the search to the repainted table.
    typed.push(
      (await page.evaluate(`(async () => {
        const input = document.querySelector('input[aria-label="Search posts"]');
        const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
        const before = document.querySelector('[data-testid="pager"] span').textContent;
        const t0 = performance.now();
        setter.call(input, "Generated post 12");
        input.dispatchEvent(new Event("input", { bubbles: true }));
        for (;;) {
          await new Promise((r) => requestAnimationFrame(r));
          if (document.querySelector('[data-testid="pager"] span').textContent !== before) {
            await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
            return performance.now() - t0;
          }
          if (performance.now() - t0 > 10000) throw new Error("the table never changed");
        }
      })()`)) as number,
    );
    // The bare filter: the same test over 5,000 plain objects of the same shape.
    bare.push(
      (await page.evaluate(`(() => {
        const posts = Array.from({ length: 5000 }, (_, i) => ({ title: "Generated post " + i, versions: [{ caption: "Post " + i + ": notes" }], campaign: null }));
        const t0 = performance.now();
        const q = "generated post 12";
        const kept = posts.filter((p) => [p.title, p.versions[0].caption, ""].some((t) => t.toLowerCase().includes(q)));
        return performance.now() - t0 + (kept.length < 0 ? 1 : 0);
      })()`)) as number,
    );
  } finally {
    await app.close();
  }
}
const [o, p, t, b] = [median(opened), median(pages), median(typed), median(bare)];
console.log(
  `social All Posts, 5,000 posts: opening to the first painted page ${o.toFixed(1)} ms vs the 25 page requests alone ${p.toFixed(1)} ms; ratio ${(o / p).toFixed(2)}× (goal ≤ 1.2×)\n` +
    `search keystroke to the updated table ${t.toFixed(1)} ms vs a bare filter over the same objects ${b.toFixed(2)} ms (goal ≤ 5×, under 100 ms); medians of ${RUNS}`,
);
await d.close();
process.exit(0);

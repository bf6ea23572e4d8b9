// My Bugs with 2,000 bugs: a search keystroke to painted tables, against filtering and sorting the
// same array and drawing a bare DOM table in the same page, in the real app against the double.
// Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/qa_my_bugs_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const KEYS = Number(process.env.KEYS ?? 30);
const d = await startDouble({ port: 3000 });
await fetch(d.url + "/__control/qa/bench", { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ count: 2000 }) });
const app = await launchApp();
try {
  await signIn(app.page, "ada@corvanta.test");
  await app.page.getByRole("button", { name: "QA", exact: true }).first().click();
  await app.page.locator("tr[data-bug]").nth(1000).waitFor({ state: "attached", timeout: 60_000 });
  const figures = (await app.page.evaluate(
    `(async () => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const until = async (ok) => { for (;;) { if (ok()) return; await new Promise((r) => requestAnimationFrame(r)); } };
      const input = document.querySelector('input[aria-label="Search bugs"]');
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      const type = (v) => { setter.call(input, v); input.dispatchEvent(new Event("input", { bubbles: true })); };
      const rows = () => document.querySelectorAll("tr[data-bug]").length;
      const all = rows();
      // The same data as the page holds it, read from its rows, for the bare path.
      const data = [...document.querySelectorAll("tr[data-bug]")].map((tr) => [...tr.querySelectorAll("td")].map((td) => td.textContent));
      const words = ["l", "lo", "log", "logi", "login"];
      const app = [], bare = [];
      for (let k = 0; k < ${KEYS}; k++) {
        const text = words[k % words.length];
        type("");
        await until(() => rows() === all);
        await frame();
        let t0 = performance.now();
        type(text);
        await until(() => rows() < all);
        await frame();
        app.push(performance.now() - t0);
        t0 = performance.now();
        const rank = { urgent: 0, high: 1, medium: 2, low: 3 };
        const hit = data.filter((r) => (r[1] + " " + r[2] + " " + r[3]).toLowerCase().includes(text)).sort((a, b) => (rank[a[5]] ?? 9) - (rank[b[5]] ?? 9));
        const table = document.createElement("table");
        for (const r of hit) {
          const tr = document.createElement("tr");
          for (const c of r) { const td = document.createElement("td"); td.textContent = c; tr.appendChild(td); }
          table.appendChild(tr);
        }
        document.querySelector('section[aria-label="Open"]').appendChild(table);
        await frame();
        bare.push(performance.now() - t0);
        table.remove();
      }
      const med = (a) => a.sort((x, y) => x - y)[Math.floor(a.length / 2)];
      return { all, app: med(app), bare: med(bare) };
    })()`,
  )) as { all: number; app: number; bare: number };
  console.log(
    `My Bugs, ${figures.all} bugs: search keystroke → painted tables ${figures.app.toFixed(1)} ms, ` +
      `filter + sort + bare DOM table ${figures.bare.toFixed(1)} ms, ratio ${(figures.app / figures.bare).toFixed(2)}× (goal ≤ 3× and < 50 ms)`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);

// Recruiting figures. Talent pool with 5,000 candidates: a search keystroke to the updated table
// against a bare filter over the same objects in the same page, in the real app against the
// double. CSV export of 5,000 rows against papaparse's unparse of the same rows in the same run.
// Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/recruiting_figures.mts
import Papa from "../web/node_modules/papaparse/papaparse.js";
import { toCsv } from "../web/files/csv.ts";
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const N = 5000;
const KEYS = Number(process.env.KEYS ?? 20);
const med = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;

// CSV: the same rows through both writers, alternating, several rounds.
{
  const header = ["Name", "Email", "Phone", "Location", "Status", "Role", "Stage", "Engagement"];
  const rows = Array.from({ length: N }, (_, i) => [
    `Person ${i}`,
    `p${i}@example.com`,
    i % 7 ? "" : "+91 98765 43210",
    i % 3 ? "Austin, TX" : "Berlin",
    "active",
    i % 5 ? 'Engineer "Go"' : "=cmd",
    "Applied",
    "Low",
  ]);
  const ours: number[] = [];
  const theirs: number[] = [];
  for (let round = 0; round < 15; round++) {
    let t0 = performance.now();
    toCsv(header, rows);
    ours.push(performance.now() - t0);
    t0 = performance.now();
    Papa.unparse({ fields: header, data: rows }, { newline: "\n", escapeFormulae: true });
    theirs.push(performance.now() - t0);
  }
  console.log(
    `CSV export, ${N} rows: ours ${med(ours).toFixed(2)} ms, papaparse unparse ${med(theirs).toFixed(2)} ms, ratio ${(med(ours) / med(theirs)).toFixed(2)}× (goal ≤ 1×)`,
  );
}

const d = await startDouble({ port: 3000 });
await fetch(d.url + "/__control/interview/bench", { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ count: N }) });
const app = await launchApp();
try {
  await signIn(app.page, "rhea@corvanta.test");
  await app.page.getByRole("button", { name: "Talent Pool", exact: true }).first().click();
  await app.page.getByTestId("talent-row").first().waitFor({ timeout: 60_000 });
  const figures = (await app.page.evaluate(
    `(async () => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const until = async (ok) => { for (;;) { if (ok()) return; await new Promise((r) => requestAnimationFrame(r)); } };
      const input = document.querySelector('input[aria-label="Search candidates"]');
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      const type = (v) => { setter.call(input, v); input.dispatchEvent(new Event("input", { bubbles: true })); };
      const shown = () => document.querySelector('[data-testid="pager"] span')?.textContent ?? "";
      const all = shown();
      // The same candidates as plain objects, for the bare path.
      const data = Array.from({ length: ${N} }, (_, i) => ({ name: "Bench Person " + i, email: "bench" + i + "@example.com", location: ["Berlin, Germany", "Pune, India", "Austin, TX"][i % 3], role: "Senior Backend Engineer", source: "bench", skills: [] }));
      const words = ["pun", "pune", "austin", "bench1", "bench12"];
      const app = [], bare = [];
      for (let k = 0; k < ${KEYS}; k++) {
        const text = words[k % words.length];
        type("");
        await until(() => shown() === all);
        await frame();
        let t0 = performance.now();
        type(text);
        await until(() => shown() !== all);
        await frame();
        app.push(performance.now() - t0);
        t0 = performance.now();
        const hit = data.filter((c) => [c.name, c.email, c.location, c.role, c.source, ...c.skills].some((t) => t.toLowerCase().includes(text)));
        const table = document.createElement("table");
        for (const c of hit.slice(0, 10)) {
          const tr = document.createElement("tr");
          for (const v of [c.name, c.role, c.location]) { const td = document.createElement("td"); td.textContent = v; tr.appendChild(td); }
          table.appendChild(tr);
        }
        document.querySelector('[data-testid="talent-pool-page"]').appendChild(table);
        await frame();
        bare.push(performance.now() - t0);
        table.remove();
      }
      const med = (a) => a.sort((x, y) => x - y)[Math.floor(a.length / 2)];
      return { all, app: med(app), bare: med(bare) };
    })()`,
  )) as { all: string; app: number; bare: number };
  console.log(
    `Talent pool (${figures.all}): search keystroke → updated table ${figures.app.toFixed(1)} ms, ` +
      `bare filter + table ${figures.bare.toFixed(1)} ms, ratio ${(figures.app / figures.bare).toFixed(2)}× (goal ≤ 5× and < 100 ms)`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);

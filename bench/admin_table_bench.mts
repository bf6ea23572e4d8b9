// The administration table over 10,000 rows (the organisation's clients), in the real app against
// the double: a search keystroke (sorted by name) to the repainted page, against the same filter
// and sort run alone in the same page; and "Export" to the saved file, against writing the same
// CSV text alone. Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/admin_table_bench.mts
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const ROWS = 10_000;
const KEYS = Number(process.env.KEYS ?? 60);
const RUNS = Number(process.env.RUNS ?? 7);
const ORG = "000000a1-0000-4000-8000-000000000001";
// A port of its own: other benchmarks may hold the default one.
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

// The rows go in before the app starts, so their sync events reach no page.
const login = await fetch(d.url + "/auth/login", {
  method: "POST",
  headers: { "content-type": "application/json" },
  body: JSON.stringify({ email: "ada@corvanta.test", password: PASSWORD }),
});
const token = (await login.json()).tokens.accessToken as string;
const WORDS = ["Acme", "Globex", "Initech", "Umbrella", "Hooli", "Vandelay", "Stark", "Wayne", "Tyrell", "Cyberdyne"];
for (let i = 0; i < ROWS; i += 100) {
  await Promise.all(
    Array.from({ length: Math.min(100, ROWS - i) }, (_, k) => {
      const n = i + k;
      return fetch(`${d.url}/organisations/${ORG}/clients`, {
        method: "POST",
        headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG, "content-type": "application/json" },
        body: JSON.stringify({ name: `${WORDS[n % WORDS.length]} ${WORDS[(n * 7) % WORDS.length]} ${n}`, email: `client${n}@example.com` }),
      });
    }),
  );
}

const made = await fetch(`${d.url}/organisations/${ORG}/clients`, { headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG } });
// The seed has clients of its own.
const total = ((await made.json()) as unknown[]).length;
const saveDir = mkdtempSync(join(tmpdir(), "corvanta-admin-bench-")) + "/";
const app = await launchApp({ env: { CORVANTA_TEST_SAVE_PATH: saveDir }, normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "ada@corvanta.test");
  await page.keyboard.press("Control+k");
  const dialog = page.getByRole("dialog", { name: "Search" });
  await dialog.getByPlaceholder("Search").fill("Admin: Organisation");
  await dialog
    .getByRole("button", { name: /^Admin: Organisation/ })
    .first()
    .click();
  const table = page.getByTestId("table-clients");
  await table
    .getByText(`Showing 1–10 of ${total}`)
    .waitFor({ timeout: 60_000 })
    .catch(async (e) => {
      await page.screenshot({ path: "/tmp/w51w-bench-fail.png" });
      throw e;
    });
  await table.getByRole("button", { name: "Name", exact: true }).click();

  const word = "acme globex 12";
  const texts = Array.from({ length: KEYS }, (_, i) => {
    const k = i % (2 * word.length);
    return word.slice(0, k < word.length ? k + 1 : 2 * word.length - k);
  });
  const figures = await page.evaluate(
    `(async () => {
      const texts = ${JSON.stringify(texts)};
      const rows = await (await fetch(${JSON.stringify(`${d.url}/organisations/${ORG}/clients`)}, {
        headers: { authorization: "Bearer " + ${JSON.stringify(token)}, "x-organisation-id": ${JSON.stringify(ORG)} },
      })).json();
      const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const box = document.querySelector('[data-testid="table-clients"]');
      const input = box.querySelector('input[aria-label="Search"]');

      // The table: keystroke to the repainted page.
      const table = [];
      for (const t of texts) {
        const t0 = performance.now();
        setter.call(input, t);
        input.dispatchEvent(new Event("input", { bubbles: true }));
        await frame();
        table.push(performance.now() - t0);
      }
      setter.call(input, "");
      input.dispatchEvent(new Event("input", { bubbles: true }));
      await frame();

      // The floor of a keystroke to a painted frame: a bare input beside the table's.
      const bare = document.createElement("input");
      input.parentElement.appendChild(bare);
      const frameOnly = [];
      for (const t of texts) {
        const t0 = performance.now();
        setter.call(bare, t);
        bare.dispatchEvent(new Event("input", { bubbles: true }));
        await frame();
        frameOnly.push(performance.now() - t0);
      }
      bare.remove();

      // The same search text, filter and sort alone.
      const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
      const alone = [];
      for (const t of texts) {
        const t0 = performance.now();
        const n = t.trim().toLowerCase();
        const text = new Map(rows.map((r) => [r, r.name + " " + (r.email ?? "")]));
        const kept = rows.filter((r) => text.get(r).toLowerCase().includes(n));
        const keyed = kept.map((r, i) => ({ r, i, v: r.name }));
        keyed.sort((x, y) => collator.compare(x.v, y.v) || x.i - y.i);
        keyed.slice(0, 10).map((k) => k.r);
        alone.push(performance.now() - t0);
      }

      // The same CSV text alone (the core writer's rule: formula guard, quotes when needed).
      const PHONE = /^[\\d\\s+\\-.()]+$/;
      const field = (v) => {
        let s = v == null ? "" : String(v);
        if (s && "=@+-\\t\\r".includes(s[0]) && !PHONE.test(s)) s = "'" + s;
        return /[",\\n\\r]/.test(s) ? '"' + s.replace(/"/g, '""') + '"' : s;
      };
      // The rows in the table's order (by name), as the table already holds them.
      const sorted = rows.map((r, i) => ({ r, i })).sort((x, y) => collator.compare(x.r.name, y.r.name) || x.i - y.i).map((x) => x.r);
      const csv = [];
      for (let k = 0; k < ${RUNS}; k++) {
        const t0 = performance.now();
        const lines = ["Name,Email,Created"];
        for (const r of sorted) lines.push([r.name, r.email, r.createdAt].map(field).join(","));
        const text = lines.join("\\n");
        new Blob([text], { type: "text/csv" });
        csv.push(performance.now() - t0);
      }
      return { table: median(table), alone: median(alone), frame: median(frameOnly), csv: median(csv) };
    })()`,
  );
  const f = figures as { table: number; alone: number; frame: number; csv: number };

  // Export: the click to the "Saved to" toast, timed in the page; the same toast is not shown
  // twice while it stands, so the last one is dismissed first.
  const file = join(saveDir, "clients.csv");
  const exports: number[] = [];
  for (let k = 0; k < RUNS; k++) {
    for (const b of await page.locator('[data-kind] button[aria-label="Dismiss"]').all()) await b.click().catch(() => {});
    await page.locator("[data-kind]").first().waitFor({ state: "detached" });
    exports.push(
      await page.evaluate(
        () =>
          new Promise<number>((resolve) => {
            const button = [...document.querySelectorAll('[data-testid="table-clients"] button')].find(
              (b) => b.textContent?.trim() === "Export",
            ) as HTMLButtonElement;
            const t0 = performance.now();
            const obs = new MutationObserver(() => {
              if ([...document.querySelectorAll('[data-kind="success"] span')].some((e) => e.textContent?.startsWith("Saved to "))) {
                obs.disconnect();
                resolve(performance.now() - t0);
              }
            });
            obs.observe(document.body, { childList: true, subtree: true, characterData: true });
            button.click();
          }),
      ),
    );
  }
  // The floor: the host's save of the same bytes alone, through the page's save operation.
  const bytes = readFileSync(file, "utf8");
  const saves: number[] = [];
  for (let k = 0; k < RUNS; k++) {
    rmSync(file, { force: true });
    saves.push(
      await page.evaluate(async (text) => {
        const hooks = (window as unknown as { __corvantaTest: { saveFile(b: Blob, n: string): Promise<string | null> } }).__corvantaTest;
        const t0 = performance.now();
        await hooks.saveFile(new Blob([text], { type: "text/csv" }), "clients.csv");
        return performance.now() - t0;
      }, bytes),
    );
  }
  saves.sort((a, b) => a - b);
  exports.sort((a, b) => a - b);
  const exp = exports[Math.floor(exports.length / 2)]!;
  console.log(
    `admin table, ${total} rows sorted by name: search keystroke → repainted page median ${f.table.toFixed(1)} ms, the same filter and sort alone ${f.alone.toFixed(1)} ms; ` +
      `ratio ${(f.table / f.alone).toFixed(2)}× (goal ≤ 1.5×); a bare input's keystroke to the next frame ${f.frame.toFixed(1)} ms`,
  );
  console.log(
    `admin table export of ${total} rows → saved file median ${exp.toFixed(1)} ms, the same CSV text alone ${f.csv.toFixed(1)} ms; ratio ${(exp / f.csv).toFixed(2)}× (goal ≤ 1.2×); the host's save of the same ${bytes.length} bytes alone ${saves[Math.floor(saves.length / 2)]!.toFixed(1)} ms`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);

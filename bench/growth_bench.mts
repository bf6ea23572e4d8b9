// Growth figures in the real app against the double: on Companies with a filter and a sort set,
// "Next" to the painted rows against the same page request alone in the same page; on Pipeline over
// 2,000 companies, the first paint of the board against the board request plus a bare DOM of the
// same cards, and a drop to the card painted in its new column against the move request alone.
// Prints medians; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/growth_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const COMPANIES = 2000;
const ORG = "000000a1-0000-4000-8000-000000000001";
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);
await fetch(`${d.url}/__control/growth/seed`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ count: COMPANIES }) });
const login = await fetch(d.url + "/auth/login", {
  method: "POST",
  headers: { "content-type": "application/json" },
  body: JSON.stringify({ email: "ada@corvanta.test", password: PASSWORD }),
});
const token = (await login.json()).tokens.accessToken as string;
const median = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;
const fmt = (n: number) => n.toFixed(1);

const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "ada@corvanta.test");
  await page.getByRole("button", { name: "Growth", exact: true }).first().click();
  const nav = page.getByRole("navigation", { name: "Growth sections" });
  await nav.getByRole("button", { name: "Companies" }).click();
  await page.getByRole("table", { name: "Companies" }).waitFor({ timeout: 60_000 });
  await page.getByLabel("Country").selectOption("India");
  await page.getByLabel("Sort by").selectOption("name");
  await page.getByText(/^Page 1 of \d+$/).waitFor();

  const paging = (await page.evaluate(
    `(async () => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const first = () => document.querySelector('table[aria-label="Companies"] tbody tr td:nth-child(2) button')?.textContent ?? "";
      const next = () => [...document.querySelectorAll("button")].find((b) => b.textContent === "Next");
      const order = () => [...document.querySelectorAll("button")].find((b) => b.getAttribute("aria-label") === "Descending" || b.getAttribute("aria-label") === "Ascending");
      const status = () => [...document.querySelectorAll("span")].find((s) => /^Page \\d+ of \\d+/.test(s.textContent ?? ""))?.textContent ?? "";
      const wait = async (ok) => { while (!ok()) await new Promise((r) => setTimeout(r, 0)); };
      const app = [];
      const urls = [];
      for (let run = 0; run < 2; run++) {
        // A fresh order each run, so no page comes from the cache.
        if (run > 0) {
          const was = first();
          order().click();
          await wait(() => first() !== was && /^Page 1 of/.test(status()));
        }
        const pages = Number(status().match(/of (\\d+)/)[1]);
        for (let p = 1; p < Math.min(pages, 16); p++) {
          const was = first();
          const t0 = performance.now();
          next().click();
          await wait(() => first() !== was && status() === "Page " + (p + 1) + " of " + pages);
          await frame();
          app.push(performance.now() - t0);
          urls.push("/growth/companies?country=India&sort=name&order=" + (run === 0 ? "asc" : "desc") + "&page=" + (p + 1) + "&pageSize=25");
        }
      }
      // Pages already read: the same click to painted rows without a request (the cache answers).
      const prev = () => [...document.querySelectorAll("button")].find((b) => b.textContent === "Previous");
      const cached = [];
      for (let p = Number(status().match(/^Page (\\d+)/)[1]); p > 1; p--) {
        const was = first();
        const t0 = performance.now();
        prev().click();
        await wait(() => first() !== was && status().startsWith("Page " + (p - 1) + " of"));
        await frame();
        cached.push(performance.now() - t0);
      }
      const alone = [];
      for (const u of urls) {
        const t0 = performance.now();
        const r = await fetch(${JSON.stringify(d.url)} + u, { headers: { authorization: "Bearer " + ${JSON.stringify(token)}, "x-organisation-id": ${JSON.stringify(ORG)} } });
        await r.json();
        alone.push(performance.now() - t0);
      }
      return { app, alone, cached };
    })()`,
  )) as { app: number[]; alone: number[]; cached: number[] };
  const pa = median(paging.app);
  const pr = median(paging.alone);
  console.log(
    `companies next page (filters set), ${paging.app.length} pages: app ${fmt(pa)} ms, request alone ${fmt(pr)} ms, ratio ${(pa / pr).toFixed(2)} (goal ≤ 1.3)`,
  );
  console.log(`companies page already read (no request): ${fmt(median(paging.cached))} ms`);

  const board = (await page.evaluate(
    `(async () => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const wait = async (ok) => { while (!ok()) await new Promise((r) => setTimeout(r, 0)); };
      const navButton = (name) => [...document.querySelectorAll('nav[aria-label="Growth sections"] button')].find((b) => b.textContent.startsWith(name));
      const cards = () => document.querySelectorAll("[data-company-id]").length;
      const paint = [];
      const bare = [];
      const drop = [];
      const move = [];
      const headers = { authorization: "Bearer " + ${JSON.stringify(token)}, "x-organisation-id": ${JSON.stringify(ORG)}, "content-type": "application/json" };
      const stages = ["DISCOVERED","QUALIFIED","RESEARCHING","READY","CONTACTED","REPLIED","INTERESTED","DEMO","TRIAL","ACTIVATED","CUSTOMER","NOT_NOW","NOT_INTERESTED","DISQUALIFIED"];
      for (let i = 0; i < 5; i++) {
        navButton("Companies").click();
        await wait(() => cards() === 0 && document.querySelector('table[aria-label="Companies"]'));
        await frame();
        const t0 = performance.now();
        navButton("Pipeline").click();
        await wait(() => cards() === ${COMPANIES});
        await frame();
        paint.push(performance.now() - t0);

        // The floor: the same board read and the same cards built as bare elements.
        const host = document.createElement("div");
        host.style.cssText = "position:fixed;inset:0;display:flex;gap:12px;overflow:auto;z-index:-1";
        document.body.appendChild(host);
        const t1 = performance.now();
        const data = await (await fetch(${JSON.stringify(d.url)} + "/growth/pipeline/board", { headers })).json();
        for (const s of stages) {
          const col = document.createElement("div");
          col.className = "flex w-60 shrink-0 flex-col rounded-md border";
          const h = document.createElement("h2");
          h.textContent = s + " " + data.columns[s].length;
          col.appendChild(h);
          for (const c of data.columns[s]) {
            const el = document.createElement("div");
            el.draggable = true;
            el.className = "rounded-md border p-2 text-sm";
            const b = document.createElement("button");
            b.textContent = c.name;
            const m = document.createElement("div");
            m.textContent = c.industry + " · " + c.city;
            const f = document.createElement("span");
            f.textContent = String(c.icpScore);
            m.appendChild(f);
            el.append(b, m);
            col.appendChild(el);
          }
          host.appendChild(col);
        }
        await frame();
        bare.push(performance.now() - t1);
        host.remove();
      }
      // Drops: a card from each column's top to the next column.
      for (let i = 0; i < 12; i++) {
        const from = document.querySelector('[data-stage="' + stages[i] + '"] [data-company-id]');
        const to = document.querySelector('[data-stage="' + stages[i + 1] + '"]');
        if (!from || !to) continue;
        const id = from.getAttribute("data-company-id");
        const dt = new DataTransfer();
        dt.setData("text/company-id", id);
        const t0 = performance.now();
        to.dispatchEvent(new DragEvent("dragover", { bubbles: true, cancelable: true, dataTransfer: dt }));
        to.dispatchEvent(new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: dt }));
        await wait(() => to.querySelector('[data-company-id="' + id + '"]'));
        await frame();
        drop.push(performance.now() - t0);
        const t1 = performance.now();
        await (await fetch(${JSON.stringify(d.url)} + "/growth/pipeline/companies/" + id + "/move", { method: "POST", headers, body: JSON.stringify({ toStage: stages[i] }) })).json();
        move.push(performance.now() - t1);
      }
      return { paint, bare, drop, move };
    })()`,
  )) as { paint: number[]; bare: number[]; drop: number[]; move: number[] };
  const bp = median(board.paint);
  const bb = median(board.bare);
  console.log(`pipeline first paint, ${COMPANIES} cards: app ${fmt(bp)} ms, board request + bare DOM ${fmt(bb)} ms, ratio ${(bp / bb).toFixed(2)} (goal ≤ 2)`);
  const dp = median(board.drop);
  const dm = median(board.move);
  console.log(
    `pipeline drop to painted card, ${board.drop.length} drops: app ${fmt(dp)} ms, move request alone ${fmt(dm)} ms, ratio ${(dp / dm).toFixed(2)} (goal ≤ 1.3)`,
  );
} finally {
  await app.close();
  await d.close();
}

// The audit log's next page (50 admin actions): a click on "Older" to the painted page, against the
// same request's round trip through the host's bridge in the same page, and against the floor of
// any click to paint (that request, its rows written bare, and the frame that paints them). Prints
// figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/admin_audit_page_bench.mts
import { loadavg } from "node:os";
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { PASSWORD, signIn } from "../e2e/lib/signin.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 15);
const ORG = "000000a1-0000-4000-8000-000000000001";
const d = await startDouble({ port: 0 });
setServiceOrigin(`http://localhost:${d.port}`);
// Enough pages that every round moves to one not yet loaded.
await fetch(`${d.url}/__control/audit/admin-actions`, {
  method: "POST",
  headers: { "content-type": "application/json" },
  body: JSON.stringify({ count: 50 * (ROUNDS + 2), organisationId: ORG }),
});
const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "ada@corvanta.test");
  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "ada@corvanta.test", password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  await page.keyboard.press("Control+k");
  const dialog = page.getByRole("dialog", { name: "Search" });
  await dialog.getByPlaceholder("Search").fill("Admin: Audit Logs");
  await dialog
    .getByRole("button", { name: /^Admin: Audit Logs/ })
    .first()
    .click();
  const card = page.getByTestId("audit-card");
  await card.getByRole("tab", { name: "Admin actions" }).click();
  await card.getByText("Showing 50 records (offset 0)").waitFor({ timeout: 20_000 });
  const clicks: number[] = [];
  const trips: number[] = [];
  const floors: number[] = [];
  for (let k = 1; k <= ROUNDS; k++) {
    const offset = 50 * k;
    const url = `http://localhost:${d.port}/organisations/${ORG}/audit-logs?take=50&skip=${offset}`;
    const f = (await page.evaluate(
      `(async () => {
        const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        const card = document.querySelector('[data-testid="audit-card"]');
        const pager = card.querySelector('[data-testid="audit-pager"]');
        const older = [...pager.querySelectorAll("button")].find((b) => b.textContent.trim() === "Older");
        const firstRow = () => card.querySelector('[data-testid="table-row"]')?.textContent;
        const before = firstRow();
        await frame();
        let t0 = performance.now();
        older.click();
        // The new page is in once its rows replaced the last page's and the pager counts it.
        const ready = () => pager.textContent.includes("(offset ${offset})") && firstRow() !== before && !older.disabled;
        await new Promise((resolve) => {
          if (ready()) return resolve();
          const mo = new MutationObserver(() => ready() && (mo.disconnect(), resolve()));
          mo.observe(card, { childList: true, subtree: true, characterData: true, attributes: true });
        });
        await frame();
        const click = performance.now() - t0;
        t0 = performance.now();
        const res = await window.__corvantaTest.hostFetch(${JSON.stringify(url)}, { headers: { authorization: "Bearer ${token}", "x-organisation-id": "${ORG}" } });
        const rows = await res.json();
        const trip = performance.now() - t0;
        // The floor of any click to paint: the same request, its rows written into the page bare,
        // and the frame that paints them.
        t0 = performance.now();
        const again = await (await window.__corvantaTest.hostFetch(${JSON.stringify(url)}, { headers: { authorization: "Bearer ${token}", "x-organisation-id": "${ORG}" } })).json();
        const bare = document.createElement("pre");
        bare.textContent = again.slice(0, 10).map((r) => r.action + " " + r.resourceId).join(" / ");
        document.body.appendChild(bare);
        await frame();
        const floor = performance.now() - t0;
        bare.remove();
        return { click, trip, floor, rows: rows.length };
      })()`,
    )) as { click: number; trip: number; floor: number; rows: number };
    if (f.rows !== 50) throw new Error(`page ${k} held ${f.rows} rows`);
    clicks.push(f.click);
    trips.push(f.trip);
    floors.push(f.floor);
  }
  const med = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;
  console.log(
    `audit log next page (50 admin actions): click → painted page ${med(clicks).toFixed(1)} ms, the same request through the bridge ${med(trips).toFixed(1)} ms, ` +
      `ratio ${(med(clicks) / med(trips)).toFixed(2)}× (goal ≤ 1.5×); floor (the request, its rows written bare, one frame) ${med(floors).toFixed(1)} ms, ` +
      `click over floor ${(med(clicks) / med(floors)).toFixed(2)}×; load ${loadavg()[0]!.toFixed(2)}`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);

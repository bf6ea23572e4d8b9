// A folder switch to 50 rows: a click on "All Mail" (not yet loaded) to the painted list, against the
// same request's round trip through the host's bridge in the same page. Each round starts from a
// fresh page, so the folder is never cached. Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/email_folder_bench.mts
import { loadavg } from "node:os";
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { PASSWORD, signIn } from "../e2e/lib/signin.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 9);
const ORG = "000000a1-0000-4000-8000-000000000001";
const MAILBOX = "0000e4a1-0000-4000-8000-000000000001";
const d = await startDouble({ port: 0 });
setServiceOrigin(`http://localhost:${d.port}`);
const app = await launchApp();
try {
  const { page } = app;
  await signIn(page, "ada@corvanta.test");
  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "ada@corvanta.test", password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  const url = `http://localhost:${d.port}/email/threads?mailboxId=${MAILBOX}&folder=all&take=50`;
  const clicks: number[] = [];
  const trips: number[] = [];
  for (let k = 0; k < ROUNDS; k++) {
    await page.reload();
    await page.getByTestId("layout").waitFor({ timeout: 20_000 });
    await page.getByRole("button", { name: "Email", exact: true }).first().click();
    await page.getByTestId("thread-row").nth(49).waitFor({ timeout: 20_000 });
    const f = (await page.evaluate(
      `(async () => {
        const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        const first = () => document.querySelector('[data-testid="thread-row"]')?.getAttribute("data-thread-id");
        const inboxFirst = first();
        await frame();
        const all = [...document.querySelectorAll('nav[aria-label="Folders"] button')].find((b) => b.textContent.startsWith("All Mail"));
        let t0 = performance.now();
        all.click();
        // The rows are seen as they are committed (not at the next frame), then painted at the next one.
        const ready = () => document.querySelectorAll('[data-testid="thread-row"]').length === 50 && all.getAttribute("aria-current") === "page" && !document.querySelector('[data-testid="page"][data-view="email"]').textContent.includes("Loading mail…");
        await new Promise((resolve) => {
          const mo = new MutationObserver(() => ready() && (mo.disconnect(), resolve()));
          mo.observe(document.querySelector('[data-testid="page"][data-view="email"]'), { childList: true, subtree: true, characterData: true });
        });
        await frame();
        const click = performance.now() - t0;
        t0 = performance.now();
        const res = await window.__corvantaTest.hostFetch(${JSON.stringify(url)}, { headers: { authorization: "Bearer ${token}", "x-organisation-id": "${ORG}" } });
        const page = await res.json();
        const trip = performance.now() - t0;
        return { click, trip, rows: page.threads.length, inboxFirst };
      })()`,
    )) as { click: number; trip: number; rows: number };
    clicks.push(f.click);
    trips.push(f.trip);
  }
  const med = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;
  console.log(
    `folder switch to 50 rows (All Mail): click → painted list ${med(clicks).toFixed(1)} ms, the same request through the bridge ${med(trips).toFixed(1)} ms, ` +
      `ratio ${(med(clicks) / med(trips)).toFixed(2)}× (goal ≤ 1.5×); load ${loadavg()[0]!.toFixed(2)}`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);

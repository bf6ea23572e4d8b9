// The Administration tab over 10,000 deliveries and 10,000 audit rows: the main thread's time for
// the deliveries' 20-s refetch when nothing changed, against the same request through the host's
// bridge with its JSON parsed and nothing else, in the same page. Both are read as the page's task
// time over equal windows that open just before the request (the refetch's own interval tells when),
// so little else falls inside them. Also counts the list's DOM changes during the refetch (none
// expected: unchanged rows are not drawn again). Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/email_admin_refetch_bench.mts
import { loadavg } from "node:os";
import { setTimeout as sleep } from "node:timers/promises";
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp } from "../e2e/lib/app.ts";
import { PASSWORD, signIn } from "../e2e/lib/signin.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 9);
const ORG = "000000a1-0000-4000-8000-000000000001";
const SETTLE_MS = 400;
// How long before the refetch is due its window opens.
const LEAD_MS = 300;
const d = await startDouble({ port: 3000 });
const control = (method: string, path: string, body?: unknown) =>
  fetch(d.url + path, { method, headers: { "content-type": "application/json" }, body: body === undefined ? undefined : JSON.stringify(body) }).then((r) =>
    r.json(),
  );
await control("POST", "/__control/email/admin-rows", { deliveries: 10_000, audit: 10_000 });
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
  const url = `http://localhost:${d.port}/email/admin/deliveries`;
  await page.getByRole("button", { name: "Email", exact: true }).first().click();
  await page.getByRole("navigation", { name: "Mail setup" }).getByRole("button", { name: "Administration", exact: true }).click();
  await page.getByTestId("delivery-row").nth(9_999).waitFor({ timeout: 60_000 });
  await page.getByTestId("audit-row").nth(9_999).waitFor({ timeout: 60_000 });

  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const busy = async () => {
    const { metrics } = (await cdp.send("Performance.getMetrics")) as { metrics: Array<{ name: string; value: number }> };
    return metrics.find((m) => m.name === "TaskDuration")!.value * 1000;
  };
  const fetched = async () => ((await control("GET", "/__control/requests?path=" + encodeURIComponent("/email/admin/deliveries"))) as unknown[]).length;
  const settle = () => page.evaluate(`new Promise((r) => setTimeout(() => requestAnimationFrame(() => setTimeout(r, 0)), ${SETTLE_MS}))`);
  await page.evaluate(`(() => {
    window.__listChanges = 0;
    const list = [...document.querySelectorAll('section')].find((s) => s.getAttribute('aria-label') === 'Delivery monitoring');
    new MutationObserver((m) => { window.__listChanges += m.length; }).observe(list, { childList: true, subtree: true, characterData: true, attributes: true });
  })()`);

  const refetch: number[] = [];
  const alone: number[] = [];
  const parseOnly: number[] = [];
  const windows: number[] = [];
  let changes = 0;
  for (let k = 0; k < ROUNDS; k++) {
    // The refetch comes every 20 s on the page's own interval: see one pass, then open the window
    // just before the next, so the window holds the refetch and little else.
    const n0 = await fetched();
    while ((await fetched()) === n0) await sleep(20);
    const seen = Date.now();
    await sleep(Math.max(0, 20_000 - LEAD_MS - (Date.now() - seen)));
    const n1 = await fetched();
    const before = (await page.evaluate("window.__listChanges")) as number;
    const b0 = await busy();
    const t0 = Date.now();
    while ((await fetched()) === n1) await sleep(20);
    await settle();
    refetch.push((await busy()) - b0);
    const windowMs = Date.now() - t0;
    changes += ((await page.evaluate("window.__listChanges")) as number) - before;

    // The same request and its parse, nothing else, in a window as long that opens as far ahead
    // (the page's other timers weigh on both alike).
    const a0 = await busy();
    const u0 = Date.now();
    await sleep(Math.min(LEAD_MS, windowMs));
    const parse = (await page.evaluate(
      `(async () => {
        const res = await window.__corvantaTest.hostFetch(${JSON.stringify(url)}, { headers: { authorization: "Bearer ${token}", "x-organisation-id": "${ORG}" } });
        const text = await res.text();
        const t0 = performance.now();
        const rows = JSON.parse(text);
        return { ms: performance.now() - t0, rows: rows.length };
      })()`,
    )) as { ms: number; rows: number };
    await settle();
    await sleep(Math.max(0, windowMs - (Date.now() - u0)));
    alone.push((await busy()) - a0);
    parseOnly.push(parse.ms);
    windows.push(windowMs);
  }
  const med = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;
  console.log(
    `Administration, 10,000 deliveries + 10,000 audit rows, deliveries refetch with nothing changed: main thread ${med(refetch).toFixed(1)} ms; ` +
      `the same request through the bridge parsed alone ${med(alone).toFixed(1)} ms (JSON.parse itself ${med(parseOnly).toFixed(1)} ms); ` +
      `ratio ${(med(refetch) / med(alone)).toFixed(2)}× (goal ≤ 2×); windows ${med(windows)} ms; list DOM changes during refetches ${changes}; load ${loadavg()[0]!.toFixed(2)}`,
  );
  const list = (a: number[]) => a.map((x) => x.toFixed(0)).join(", ");
  console.log(`rounds: refetch ${list(refetch)}; alone ${list(alone)}`);
} finally {
  await app.close();
  await d.close();
}
process.exit(0);

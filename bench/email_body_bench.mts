// A received mail with a 1 MB HTML body (2,000 styled table rows): a click on the collapsed message
// to its painted body, against DOMPurify sanitising the same HTML and inserting it alone in the same
// page. Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_E2E_CONCURRENCY=1 CORVANTA_EXE=../build/corvanta node --import tsx ../bench/email_body_bench.mts
import { readFileSync } from "node:fs";
import { loadavg } from "node:os";
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 9);
const row = (i: number) =>
  `<tr><td style="padding: 4px 8px; border-bottom: 1px solid #dde3ea; color: #1f2d3d">Invoice line ${i}</td>` +
  `<td style="padding: 4px 8px; text-align: right; font-weight: 600; color: #27ae60">${(i * 13.37).toFixed(2)} EUR</td>` +
  `<td style="padding: 4px 8px; background-color: #fdf2e9; font-family: Georgia, serif">Category ${i % 17} — shipped to warehouse ${i % 9} on schedule with tracking ${i}</td>` +
  `<td style="padding: 4px 8px; color: #8e44ad; font-style: italic">Note ${i}: ${"·".repeat(i % 40)}</td></tr>`;
let html = `<table style="border-collapse: collapse; width: 100%">`;
for (let i = 0; html.length < 1_000_000 || i < 2000; i++) html += row(i);
html += "</table>";
const rows = (html.match(/<tr>/g) ?? []).length;

const d = await startDouble({ port: 0 });
setServiceOrigin(`http://localhost:${d.port}`);
const post = (path: string, body: unknown) =>
  fetch(d.url + path, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(body) }).then((r) => r.json());
// The large message first, then a short answer in the same thread, so the large one shows collapsed.
await post("/__control/email/incoming", {
  mailbox: "ada@corvanta.test",
  from: "ledger@finance.example",
  fromName: "Ledger",
  subject: "Annual ledger",
  bodyHtml: html,
  now: true,
});
const purify = readFileSync(new URL("../web/node_modules/dompurify/dist/purify.min.js", import.meta.url), "utf8");
const app = await launchApp();
try {
  const { page } = app;
  await signIn(page, "ada@corvanta.test");
  await page.getByRole("button", { name: "Email", exact: true }).first().click();
  await page.getByTestId("thread-row").filter({ hasText: "Annual ledger" }).click();
  await page.getByTestId("mail-body").waitFor();
  // The thread's id from the list, for the follow-up message.
  await page.getByRole("button", { name: "Back" }).click();
  const id = await page.getByTestId("thread-row").filter({ hasText: "Annual ledger" }).getAttribute("data-thread-id");
  await post("/__control/email/incoming", {
    mailbox: "ada@corvanta.test",
    from: "ledger@finance.example",
    fromName: "Ledger",
    subject: "Re: Annual ledger",
    bodyText: "One more line.",
    threadId: id,
    now: true,
  });
  await page.getByTestId("thread-row").filter({ hasText: "Annual ledger" }).click();
  await page.getByTestId("message-collapsed").first().waitFor();
  await page.evaluate(purify);
  const f = (await page.evaluate(
    `(async () => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const until = async (ok) => { for (;;) { if (ok()) return; await new Promise((r) => requestAnimationFrame(r)); } };
      const html = ${JSON.stringify(html)};
      const bodyRows = () => { const b = document.querySelector('[data-testid="mail-body"]'); return b && b.shadowRoot ? b.shadowRoot.querySelectorAll("tr").length : 0; };
      const app = [], bare = [], plain = [];
      for (let k = 0; k < ${ROUNDS}; k++) {
        await until(() => document.querySelector('[data-testid="message-collapsed"]'));
        await frame();
        let t0 = performance.now();
        document.querySelector('[data-testid="message-collapsed"]').click();
        await until(() => bodyRows() >= ${rows});
        await frame();
        app.push(performance.now() - t0);
        // Fold it again for the next round.
        document.querySelector('[data-testid="message"] > button').click();
        await until(() => bodyRows() === 0);
        await frame();
        t0 = performance.now();
        const box = document.createElement("div");
        box.append(DOMPurify.sanitize(html, { RETURN_DOM_FRAGMENT: true }));
        document.querySelector('[data-testid="thread-view"]').append(box);
        await frame();
        bare.push(performance.now() - t0);
        box.remove();
        // The same without style attributes: the page's policy reports each one the parser meets.
        t0 = performance.now();
        const box2 = document.createElement("div");
        box2.append(DOMPurify.sanitize(html.replace(/ style="/g, ' data-s="'), { RETURN_DOM_FRAGMENT: true }));
        document.querySelector('[data-testid="thread-view"]').append(box2);
        await frame();
        plain.push(performance.now() - t0);
        box2.remove();
      }
      const med = (a) => a.sort((x, y) => x - y)[Math.floor(a.length / 2)];
      return { app: med(app), bare: med(bare), plain: med(plain) };
    })()`,
  )) as { app: number; bare: number; plain: number };
  console.log(
    `mail body of ${(html.length / 1e6).toFixed(2)} MB, ${rows} styled rows: click → painted body ${f.app.toFixed(1)} ms, ` +
      `DOMPurify + insert alone ${f.bare.toFixed(1)} ms, ratio ${(f.app / f.bare).toFixed(2)}× (goal ≤ 1.5×); ` +
      `against the same without style attributes ${f.plain.toFixed(1)} ms, ${(f.app / f.plain).toFixed(2)}×; load ${loadavg()[0]!.toFixed(2)}`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);

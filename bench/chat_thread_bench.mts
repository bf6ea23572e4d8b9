// Opening a thread of 200 replies in the real app against the double: from the click on the reply
// count to the painted panel with the newest reply, against the panel's own requests (the newest
// page of replies and the followers) through the app's own transport in the same page plus one
// frame, and timed alone from this process. Prints figures; never fails.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/chat_thread_bench.mts
import { IDS } from "../testing/service/src/seed.ts";
import { postMessage } from "../testing/service/src/routes/messages.ts";
import { launchApp } from "../e2e/lib/app.ts";
import { startServiceDouble } from "../e2e/lib/double.ts";
import { signIn } from "../e2e/lib/signin.ts";
import { openChat } from "../e2e/tests/chat/helpers.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 12);
const REPLIES = 200;
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[xs.length >> 1]!;
// A double on a port of its own (another run may hold the default one), the app pointed at it.
const d = await startServiceDouble();
const ada = d.ctx.store.users.get(IDS.users.admin)!;
const milo = d.ctx.store.users.get(IDS.users.member)!;
const general = d.ctx.store.channels.get(IDS.channelGeneral)!;
const parent = postMessage(d.ctx, general, milo, { content: "Where do we stand on the launch?" });
if ("error" in parent) throw new Error(parent.error);
for (let i = 0; i < REPLIES; i++)
  postMessage(d.ctx, general, i % 2 ? ada : milo, { content: `**Reply ${i}**: checked \`item ${i}\`, *looks fine*`, parentMessageId: parent.id });

const app = await launchApp();
const page = app.page;
try {
  await signIn(page, "ada@corvanta.test");
  await openChat(page, "Channels", "general");
  const row = page.locator(`[data-testid="message"][data-message-id="${parent.id}"]`);
  await row.getByRole("button", { name: `${REPLIES} replies` }).waitFor();

  const token = d.ctx.auth.issue(IDS.users.admin).accessToken;
  const headers = { authorization: `Bearer ${token}`, "x-organisation-id": IDS.orgMain, accept: "application/json" };
  const opens: number[] = [];
  const raws: number[] = [];
  const bridged: number[] = [];
  const origin = d.url.replace("127.0.0.1", "localhost");
  for (let i = 0; i < ROUNDS; i++) {
    opens.push(
      (await page.evaluate(`new Promise((ok) => {
        const button = [...document.querySelectorAll('[data-message-id="${parent.id}"] button')].find((b) => b.textContent.trim() === "${REPLIES} replies");
        const t0 = performance.now();
        button.click();
        const check = () => {
          const panel = document.querySelector('[data-testid="thread-panel"]');
          if (panel && panel.textContent.includes("Reply ${REPLIES - 1}")) requestAnimationFrame(() => setTimeout(() => ok(performance.now() - t0), 0));
          else requestAnimationFrame(check);
        };
        check();
      })`)) as number,
    );
    await page.getByRole("button", { name: "Close thread" }).click();
    await page.getByTestId("thread-panel").waitFor({ state: "detached" });
    // The cached thread would open without asking: drop it, as a first opening has none.
    await page.evaluate("new Promise((r) => setTimeout(r, 50))");
    await page.reload();
    await page.getByTestId("layout").waitFor({ timeout: 30_000 });
    await openChat(page, "Channels", "general");
    await row.getByRole("button", { name: `${REPLIES} replies` }).waitFor();

    const t0 = performance.now();
    await Promise.all([
      fetch(`${d.url}/messages/${parent.id}/thread?limit=50`, { headers }).then((r) => r.text()),
      fetch(`${d.url}/messages/${parent.id}/thread/participants`, { headers }).then((r) => r.text()),
    ]);
    raws.push(performance.now() - t0);
    bridged.push(
      (await page.evaluate(`(async () => {
        const headers = ${JSON.stringify(headers)};
        const t0 = performance.now();
        await Promise.all(["/messages/${parent.id}/thread?limit=50", "/messages/${parent.id}/thread/participants"].map(async (p) =>
          JSON.parse(await (await window.__corvantaTest.hostFetch(${JSON.stringify(origin)} + p, { headers })).text())));
        await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        return performance.now() - t0;
      })()`)) as number,
    );
  }
  const o = median(opens);
  const r = median(raws);
  const b = median(bridged);
  console.log(
    `opening a thread of ${REPLIES} replies: ${o.toFixed(1)} ms to the painted panel; its requests through the app's transport plus one frame ${b.toFixed(1)} ms, ` +
      `ratio ${(o / b).toFixed(2)}× (goal ≤ 1.5×); its requests alone from Node ${r.toFixed(1)} ms`,
  );
  console.log(
    `load: ${(await import("node:os"))
      .loadavg()
      .map((l) => l.toFixed(2))
      .join(" ")}`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);

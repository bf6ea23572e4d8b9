// Chat list figures in the real app against the double. Prints figures; never fails on time.
// 1. An incoming message: from the double's emit to the row painted, against the same event's
//    arrival at a bare Socket.IO client (a WebSocket speaking the protocol) in the same page.
// 2. Opening a channel whose 1,000 messages (20 pages) are already loaded: click to the painted
//    list, against the same contents drawn as plain text rows.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/chat_list_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { IDS } from "../testing/service/src/seed.ts";
import { messagesOf, postMessage } from "../testing/service/src/routes/messages.ts";
import { launchApp } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 40);
// Page-side polling without string evaluation (the page's policy forbids it).
async function waitIn(page: import("playwright-core").Page, expr: string) {
  while (!(await page.evaluate(expr))) await new Promise((r) => setTimeout(r, 20));
}
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[xs.length >> 1]!;
const d = await startDouble({ port: 3000 });
const ada = d.ctx.store.users.get(IDS.users.admin)!;
const milo = d.ctx.store.users.get(IDS.users.member)!;
const general = d.ctx.store.channels.get(IDS.channelGeneral)!;
const random = d.ctx.store.channels.get(IDS.channelRandom)!;
// 1,000 messages in #random, a little markup in each.
const start = Date.now() - 1000 * 60_000;
for (let i = 0; i < 1000; i++)
  postMessage(
    d.ctx,
    random,
    i % 2 ? ada : milo,
    { content: `**Update ${i}**: the build on \`main\` is *green* again, see the board` },
    new Date(start + i * 60_000).toISOString(),
  );

const app = await launchApp();
const page = app.page;
try {
  await signIn(page, "ada@corvanta.test");
  await page.evaluate('Object.defineProperty(Navigator.prototype, "onLine", { configurable: true, get() { return true; } }); true');
  await page.getByRole("button", { name: "Channels", exact: true }).first().click();
  await page.getByTestId("channel-title").filter({ hasText: "#general" }).waitFor();

  // ---- 1. incoming message ----
  const token = d.ctx.auth.issue(IDS.users.admin).accessToken;
  await page.evaluate(`new Promise((ok, fail) => {
    const ws = new WebSocket("ws://localhost:3000/socket.io/?EIO=4&transport=websocket");
    window.__bare = { arrivals: new Map() };
    ws.onmessage = (e) => {
      const s = String(e.data);
      if (s.startsWith("0")) ws.send('40/realtime,' + JSON.stringify({ token: ${JSON.stringify(token)} }));
      else if (s === "2") ws.send("3");
      else if (s.startsWith("40/realtime")) { ws.send('42/realtime,["join",${JSON.stringify(IDS.channelGeneral)}]'); setTimeout(ok, 200); }
      else if (s.startsWith("42/realtime,")) {
        const [name, body] = JSON.parse(s.slice("42/realtime,".length));
        if (name === "message.created") window.__bare.arrivals.set(body.content, performance.now());
      }
    };
    ws.onerror = () => fail(new Error("bare socket failed"));
  })`);
  const diffs: number[] = [];
  for (let i = 0; i < ROUNDS; i++) {
    const marker = `bench-${i}-${Math.random().toString(36).slice(2)}`;
    const seen = page.evaluate(`new Promise((ok) => {
      const list = document.querySelector('[data-testid="message-list"]');
      const done = () => requestAnimationFrame(() => setTimeout(() => ok(performance.now()), 0));
      const mo = new MutationObserver(() => { if (list.textContent.includes(${JSON.stringify(marker)})) { mo.disconnect(); done(); } });
      mo.observe(list, { childList: true, subtree: true, characterData: true });
    })`) as Promise<number>;
    await new Promise((r) => setTimeout(r, 30));
    postMessage(d.ctx, general, milo, { content: marker });
    const painted = await seen;
    // The bare client's time is when its message event ran; the app's, the frame after its row.
    const bare = (await page.evaluate(`window.__bare.arrivals.get(${JSON.stringify(marker)})`)) as number;
    diffs.push(painted - bare);
  }
  console.log(`incoming message: row painted ${median(diffs).toFixed(1)} ms after the bare client's arrival at the median (goal ≤ 16.7 ms)`);

  // ---- 2. opening a channel with 1,000 loaded messages ----
  await page.getByTestId("channel-entry").filter({ hasText: "random" }).click();
  const load = page.getByRole("button", { name: "Load older messages" });
  for (let i = 0; i < 19; i++) {
    await load.click();
    await waitIn(page, `Number(document.querySelector('[data-testid="message-list"]')?.dataset.count) >= ${(i + 2) * 50}`);
  }
  const opens: number[] = [];
  const plains: number[] = [];
  for (let i = 0; i < Math.max(5, ROUNDS >> 3); i++) {
    await page.getByTestId("channel-entry").filter({ hasText: "general" }).click();
    await page.getByTestId("channel-title").filter({ hasText: "#general" }).waitFor();
    await waitIn(page, `!!document.querySelector('[data-testid="message-list"]')`);
    opens.push(
      (await page.evaluate(`new Promise((ok) => {
        const entry = [...document.querySelectorAll('[data-testid="channel-entry"]')].find((e) => e.textContent.includes("random"));
        const t0 = performance.now();
        entry.click();
        const check = () => {
          const pane = document.querySelector('[data-testid="message-pane"]');
          // The list draws the rows in view (and some around); it holds all 1,000.
          const list = document.querySelector('[data-testid="message-list"]');
          if (pane && pane.dataset.channelId === ${JSON.stringify(IDS.channelRandom)} && list && Number(list.dataset.count) >= 1000 && list.querySelector('[data-testid="message"]'))
            requestAnimationFrame(() => setTimeout(() => ok(performance.now() - t0), 0));
          else requestAnimationFrame(check);
        };
        check();
      })`)) as number,
    );
    const contents = [...messagesOf(d.ctx).values()].filter((m) => m.channelId === IDS.channelRandom).map((m) => m.content);
    plains.push(
      (await page.evaluate(`new Promise((ok) => {
        const contents = ${JSON.stringify(contents)};
        const t0 = performance.now();
        const box = document.createElement("div");
        box.style.cssText = "position:fixed;inset:0;overflow:auto;background:white;z-index:99";
        for (const c of contents) { const row = document.createElement("div"); row.textContent = c; box.appendChild(row); }
        document.body.appendChild(box);
        box.scrollTop = box.scrollHeight;
        requestAnimationFrame(() => setTimeout(() => { const t = performance.now() - t0; box.remove(); ok(t); }, 0));
      })`)) as number,
    );
  }
  const o = median(opens);
  const p = median(plains);
  console.log(
    `opening a channel with 1,000 loaded messages: ${o.toFixed(1)} ms to the painted list, plain text rows ${p.toFixed(1)} ms; ratio ${(o / p).toFixed(2)}× (goal ≤ 2×)`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);

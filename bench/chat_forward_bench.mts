// Forwarding 10 messages to 5 targets in the real app against the double: from the click on
// "Forward" to the toast, against the same 50 requests sent one after another on one kept-alive
// connection from this process (the floor that sending them in order sets). Prints figures; never fails.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/chat_forward_bench.mts
import { Agent, request } from "node:http";
import { startDouble } from "../testing/service/src/server.ts";
import { IDS } from "../testing/service/src/seed.ts";
import { historyId } from "../testing/service/src/routes/chat-history.ts";
import { launchApp } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";
import { openChat } from "../e2e/tests/chat/helpers.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 5);
const MESSAGES = 10;
const TARGETS = 5;
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[xs.length >> 1]!;
const d = await startDouble({ port: 3000 });

// Enough targets besides #general: three more channels of Ada's.
const token = d.ctx.auth.issue(IDS.users.admin).accessToken;
const headers = { authorization: `Bearer ${token}`, "x-organisation-id": IDS.orgMain, "content-type": "application/json" };
const targets = [IDS.channelRandom, IDS.channelEngineering];
for (const name of ["launch", "design", "support"]) {
  const res = await fetch("http://127.0.0.1:3000/channels", { method: "POST", headers, body: JSON.stringify({ name }) });
  targets.push(((await res.json()) as { id: string }).id);
}

const app = await launchApp();
const page = app.page;
try {
  await signIn(page, "ada@corvanta.test");
  await openChat(page, "Channels", "general");
  const row = (n: number) => page.locator(`[data-testid="message"][data-message-id="${historyId(n)}"]`);
  const ids = Array.from({ length: MESSAGES }, (_, i) => 298 - i);

  // One request as the app sends it, for the floor.
  const agent = new Agent({ keepAlive: true, maxSockets: 1 });
  const post = (body: string) =>
    new Promise<void>((ok, fail) => {
      const req = request(
        { host: "127.0.0.1", port: 3000, path: "/messages", method: "POST", agent, headers: { ...headers, "content-length": Buffer.byteLength(body) } },
        (res) => {
          res.resume();
          res.on("end", () => (res.statusCode! < 300 ? ok() : fail(new Error(`status ${res.statusCode}`))));
        },
      );
      req.on("error", fail);
      req.end(body);
    });

  const runs: number[] = [];
  const floors: number[] = [];
  for (let r = 0; r < ROUNDS; r++) {
    await row(ids[0]!).hover();
    await row(ids[0]!).getByRole("button", { name: "More options" }).click();
    await row(ids[0]!).getByRole("menuitem", { name: "Forward" }).click();
    for (const n of ids.slice(1)) await row(n).getByRole("checkbox", { name: "Select message" }).check();
    await page
      .getByTestId("selection-count")
      .filter({ hasText: new RegExp(`^${MESSAGES} /`) })
      .waitFor();
    await page.getByRole("button", { name: "Forward to" }).click();
    const dialog = page.getByRole("dialog", { name: "Forward messages to" });
    const boxes = dialog.getByRole("checkbox");
    for (let i = 0; i < TARGETS; i++) await boxes.nth(i).check();
    const total = MESSAGES * TARGETS;
    runs.push(
      (await page.evaluate(`new Promise((ok) => {
        const dialog = document.querySelector('[role="dialog"]');
        const button = [...dialog.querySelectorAll("button")].find((b) => b.textContent.trim() === "Forward");
        const t0 = performance.now();
        button.click();
        const check = () => {
          if (document.body.textContent.includes("Forwarded ${total} messages")) ok(performance.now() - t0);
          else requestAnimationFrame(check);
        };
        check();
      })`)) as number,
    );
    await page.getByTestId("selection-bar").waitFor({ state: "detached" });

    const t0 = performance.now();
    for (let i = 0; i < total; i++)
      await post(
        JSON.stringify({
          channelId: targets[i % targets.length],
          content: `floor ${i}`,
          attachmentIds: [],
          metadata: { forwarded: { channelId: IDS.channelGeneral, messageId: historyId(298) } },
        }),
      );
    floors.push(performance.now() - t0);
    await page.reload();
    await page.getByTestId("layout").waitFor({ timeout: 30_000 });
    await openChat(page, "Channels", "general");
  }
  const a = median(runs);
  const f = median(floors);
  console.log(
    `forwarding ${MESSAGES} messages to ${TARGETS} targets: ${a.toFixed(1)} ms in the app, ${f.toFixed(1)} ms for the ${MESSAGES * TARGETS} requests alone; ratio ${(a / f).toFixed(2)}× (goal ≤ 1.3×)`,
  );
  agent.destroy();
} finally {
  await app.close();
  await d.close();
}

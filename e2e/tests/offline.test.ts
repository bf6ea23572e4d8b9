// The offline queue in the real app: a message queued while the realtime host is unreachable is kept
// in the local database across a restart, sent once after the connection comes back, and removed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { launchApp, newHome, type RunningApp } from "../lib/app.js";
import { double, DOUBLE_URL, useServiceDouble } from "../lib/double.js";
import { signIn } from "../lib/signin.js";
import { until } from "../lib/until.js";
import { IDS } from "../../testing/service/src/seed.js";

// The part of the page's test hooks (window.__corvantaTest) used here.
type Hooks = {
  __corvantaTest: { enqueueMessage(payload: object): Promise<{ id: string; organisationId: string }>; persistedGet(key: string): Promise<unknown> };
};

let app: RunningApp | undefined;
useServiceDouble();

const realtime = (path: string, body: unknown) =>
  fetch(DOUBLE_URL + "/__control/realtime/" + path, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(body) });

function sql(dbFile: string, statement: string): string {
  return execFileSync("sqlite3", [dbFile, statement], { encoding: "utf8" }).trim();
}

test("a message queued while connections drop survives a restart and is sent once after reconnect", async () => {
  const channelId: string = IDS.channelGeneral;
  const home = newHome();
  const dbFile = join(home.env.XDG_CONFIG_HOME!, "com.vorlumex.corvanta", "corvanta.db");

  // First run: signed in, then the realtime host goes away and a message is queued through the
  // app's own queue, which must land in the local database file.
  app = await launchApp({ home });
  await signIn(app.page, "ada@corvanta.test");
  await realtime("refuse", { on: true });
  const record = await app.page.evaluate(
    (channelId) =>
      (window as unknown as Hooks).__corvantaTest.enqueueMessage({
        channelId,
        content: "queued while offline",
        attachmentIds: [],
        parentMessageId: null,
        replyToMessageId: null,
      }),
    channelId,
  );
  // The selected organisation is kept in the host database, not in web storage.
  const selected = await app.page.evaluate(() => (window as unknown as Hooks).__corvantaTest.persistedGet("corvanta:organisationId"));
  assert.ok(selected);
  assert.equal(record.organisationId, selected);
  assert.equal(sql(dbFile, `SELECT organisation_id FROM offline_queue WHERE id = '${record.id}'`), selected);
  await app.close();
  app = undefined;

  // Second run while the realtime host still refuses: nothing may be sent.
  app = await launchApp({ home });
  await app.page.getByTestId("layout").waitFor({ timeout: 20_000 });
  await sleep(1500);
  assert.equal((await double.requests("/messages")).filter((r) => r.method === "POST").length, 0);

  // The connection comes back: the record is replayed exactly once and removed.
  await realtime("refuse", { on: false });
  await until("the replay", async () => (await double.requests("/messages")).find((r) => r.method === "POST" && r.status === 201));
  // Force a few more connects: the record must not be sent again.
  for (let i = 0; i < 3; i++) {
    await realtime("disconnect", {});
    await sleep(1300);
  }
  const posts = (await double.requests("/messages")).filter((r) => r.method === "POST");
  assert.equal(posts.length, 1);
  const stored = await (await fetch(DOUBLE_URL + "/__control/messages?channelId=" + channelId)).json();
  assert.equal(stored.filter((m: { content: string }) => m.content === "queued while offline").length, 1);
  assert.equal(sql(dbFile, `SELECT COUNT(*) FROM offline_queue WHERE id = '${record.id}'`), "0");
});

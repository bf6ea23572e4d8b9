// Call figures with two real apps against the double. Prints figures; never fails on time.
// "Answer call" click to the first decoded frame of the caller's tile in the answering app, against
// the call peer's own join to its first decoded frame of the same caller in the same run (both
// polled from here every 100 ms; median of rounds, a new call each round).
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/calls_answer_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";
import { startCallPeer } from "../e2e/lib/call-peer.ts";
import { USERS } from "../e2e/tests/meetings/helpers.ts";
import { until } from "../e2e/lib/until.ts";
import { call, joinNow, participantOf, startInstantMeeting, tileFrames } from "../e2e/tests/calls/helpers.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 3);
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[xs.length >> 1]!;
const d = await startDouble({ port: 3000 });

const ada = await launchApp();
const milo = await launchApp();
const answers: number[] = [];
const peers: number[] = [];
try {
  await signIn(ada.page, "ada@corvanta.test");
  await signIn(milo.page, "milo@corvanta.test");
  for (let r = 0; r < ROUNDS; r++) {
    const id = await startInstantMeeting(ada.page);
    await joinNow(ada.page);
    const room = call(ada.page);
    const adaId = await participantOf(id, USERS.ada);

    // The call peer's own join to its first frame of the caller.
    let t0 = Date.now();
    const peer = await startCallPeer(id, { name: "Call Peer", userId: "peer-user", silent: true });
    await peer.until("the caller's first frame", (rep) => rep.tracks.some((t) => t.kind === "video" && t.streamId === adaId && t.frames > 0), 60_000);
    peers.push(Date.now() - t0);
    await peer.close();

    await room.getByRole("button", { name: "Add Participant" }).click();
    await room.getByRole("combobox", { name: "Add organisation member" }).selectOption({ label: "Milo Fischer" });
    const incoming = milo.page.getByRole("dialog", { name: "Incoming call" });
    await incoming.getByRole("button", { name: "Answer call" }).waitFor({ timeout: 30_000 });
    t0 = Date.now();
    await incoming.getByRole("button", { name: "Answer call" }).click();
    await until("the caller's first frame in the answering app", async () => (await tileFrames(milo.page, adaId)) > 0, 60_000);
    answers.push(Date.now() - t0);

    await call(milo.page).getByRole("button", { name: "Leave" }).click();
    await call(milo.page).waitFor({ state: "detached" });
    await room.getByRole("button", { name: "End Call" }).click();
    await room.waitFor({ state: "detached" });
  }
  const a = median(answers);
  const p = median(peers);
  console.log(
    `answer to first frame: ${a} ms (rounds ${answers.join(", ")}), call peer's own join ${p} ms (rounds ${peers.join(", ")}); ratio ${(a / p).toFixed(2)}× (goal ≤ 2×)`,
  );
} finally {
  await milo.close();
  await ada.close();
  await d.close();
}
process.exit(0);

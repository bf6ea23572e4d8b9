// Guest join figures in the real app against the double. Prints figures; never fails on time.
// "Join Now" to the first decoded frame of a remote participant (a call peer publishing video):
// a guest joining from a guest link against a signed-in member joining the same meeting, in the
// same run, alternating.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/guest_join_bench.mts
import { spawn } from "node:child_process";
import type { Page } from "playwright-core";
import { startDouble } from "../testing/service/src/server.ts";
import { EXE, launchApp, type RunningApp } from "../e2e/lib/app.ts";
import { startCallPeer } from "../e2e/lib/call-peer.ts";
import { control } from "../e2e/lib/double.ts";
import { signIn } from "../e2e/lib/signin.ts";
import { openFromCard, participantOf, startedMeeting } from "../e2e/tests/calls/helpers.ts";
import { USERS } from "../e2e/tests/meetings/helpers.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 3);
const ID = "m-guest-bench";
const TITLE = "Guest bench";
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[xs.length >> 1]!;
const d = await startDouble({ port: 3000 });

/** Milliseconds from the click on "Join Now" to the peer's tile decoding its first frame. */
async function joinToFrame(page: Page, peerId: string): Promise<number> {
  return (await page.evaluate(`new Promise((ok) => {
    const join = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Join Now");
    const t0 = performance.now();
    join.click();
    const check = () => {
      const v = document.querySelector('[data-tile="${peerId}"] video');
      if (v && v.videoWidth > 0) ok(performance.now() - t0);
      else requestAnimationFrame(check);
    };
    check();
  })`)) as number;
}

const member: RunningApp = await launchApp();
const guest: RunningApp = await launchApp();
try {
  await signIn(member.page, "ada@corvanta.test");
  // Created by someone else, so the member leaves rather than ends the meeting.
  await startedMeeting(ID, TITLE, USERS.milo, [USERS.ada]);
  const peer = await startCallPeer(ID, { name: "Peer", userId: "peer-1" });
  const peerId = await participantOf(ID, "peer-1");
  const memberTimes: number[] = [];
  const guestTimes: number[] = [];
  for (let r = 0; r < ROUNDS; r++) {
    await openFromCard(member.page, TITLE);
    memberTimes.push(await joinToFrame(member.page, peerId));
    await member.page.getByRole("dialog", { name: "Call" }).getByRole("button", { name: "Leave" }).click();
    await member.page.getByRole("dialog", { name: "Call" }).waitFor({ state: "detached" });

    const { token } = (await control("POST", `/__control/meetings/${ID}/guest-token`, {})) as { token: string };
    await new Promise((ok) => spawn(EXE, ["--test-mode", "corvanta://join/" + token], { env: guest.home.env, stdio: "ignore" }).on("exit", ok));
    await guest.page.getByRole("textbox", { name: "Your name" }).fill("Bench Guest", { timeout: 30_000 });
    await guest.page.getByRole("textbox", { name: "Email address" }).fill("bench@example.com");
    guestTimes.push(await joinToFrame(guest.page, peerId));
    await guest.page.getByRole("region", { name: "Guest call" }).getByRole("button", { name: "Leave" }).click();
    await guest.page.getByRole("button", { name: "Join as guest" }).waitFor({ timeout: 30_000 });
  }
  await peer.close();
  const m = median(memberTimes);
  const g = median(guestTimes);
  console.log(
    `Join Now to first remote frame: guest ${g.toFixed(0)} ms, member ${m.toFixed(0)} ms (medians of ${ROUNDS}); ratio ${(g / m).toFixed(2)}× (goal ≤ 1.2×)`,
  );
} finally {
  await member.close();
  await guest.close();
  await d.close();
}

// Moderation as a participant: the host's orders come by the media server's envelope, so a call
// peer naming the host in `by` is ignored; switching off is obeyed with a toast, switching on
// only asks, and nothing changes until the user accepts.
import { afterEach, test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { startCallPeer, type CallPeer } from "../../lib/call-peer.js";
import { USERS } from "../meetings/helpers.js";
import { call, joinNow, openFromCard, packetsFrom, participantOf, startedMeeting } from "./helpers.js";

useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test");
let peer: CallPeer | undefined;
afterEach(async () => {
  await peer?.close();
  peer = undefined;
});

const ID = "m-moderated";

async function roomMessages(): Promise<Array<{ from: string; type: string; data?: { kind?: string } }>> {
  return ((await control("GET", `/__control/media/rooms/${ID}`)) as { messages: Array<{ from: string; type: string; data?: { kind?: string } }> }).messages;
}

/** A room event with the host's envelope, as the media server would deliver the host's own. */
const fromHost = (data: Record<string, unknown>) =>
  control("POST", "/__control/media/room-event", {
    room: ID,
    from: "host-participant",
    display_name: "Milo Fischer",
    user_id: USERS.milo,
    data: { kind: "moderate_media", by: USERS.milo, ...data },
  });

test("a forged order is ignored; the host's mute is obeyed; asking for the camera changes nothing until Turn on", async () => {
  // Before the page loads, so that the meetings list it fetches holds it.
  await startedMeeting(ID, "Moderated sync", USERS.milo, [USERS.ada]);
  const { page } = await signedIn();
  await openFromCard(page, "Moderated sync");
  await joinNow(page, false);
  const room = call(page);
  const appId = await participantOf(ID, USERS.ada);
  await until("the app's microphone at the server", async () => (await packetsFrom(ID, USERS.ada, "microphone")) > 20);

  // The peer is not the host; it names the host in `by` and asks to turn the camera off.
  peer = await startCallPeer(ID, { name: "Forger", userId: "peer-user", silent: true });
  const peerId = (await peer.until("own id", (r) => !!r.id)).id!;
  await peer.page.evaluate((d) => (window as unknown as { peer: { send(m: unknown): void } }).peer.send({ type: "room_event", data: d }), {
    kind: "moderate_media",
    targetUserId: USERS.ada,
    participantId: appId,
    media: "video",
    enabled: false,
    by: USERS.milo,
  });
  await until("the forged order at the server", async () => (await roomMessages()).some((m) => m.from === peerId && m.data?.kind === "moderate_media"));

  // The host's own order after it, on the same socket to the app: only this one counts.
  await fromHost({ targetUserId: USERS.ada, participantId: appId, media: "audio", enabled: false });
  await page.getByText("The host muted your microphone").waitFor({ timeout: 20_000 });
  await room.getByRole("button", { name: "Unmute", exact: true }).first().waitFor();
  assert.equal(await page.getByText("The host turned off your camera").count(), 0);
  await room.getByRole("button", { name: "Stop video" }).waitFor();

  // No more microphone packets reach the server while the peer keeps receiving the app's video.
  const muted = await packetsFrom(ID, USERS.ada, "microphone");
  const framesNow = (await peer.report()).tracks.find((t) => t.kind === "video" && t.streamId === appId)?.frames ?? 0;
  await peer.until("more of the app's video", (r) => (r.tracks.find((t) => t.kind === "video" && t.streamId === appId)?.frames ?? 0) > framesNow + 30, 60_000);
  assert.ok((await packetsFrom(ID, USERS.ada, "microphone")) - muted <= 5, "the microphone stopped at the server");

  // Asking for the camera by participant id: a prompt, and the camera stays as it is until accepted.
  await fromHost({ participantId: appId, media: "video", enabled: false });
  await page.getByText("The host turned off your camera").waitFor({ timeout: 20_000 });
  await room.getByRole("button", { name: "Start video" }).waitFor();
  await fromHost({ targetUserId: USERS.ada, media: "video", enabled: true });
  const prompt = page.getByRole("alertdialog", { name: "Host request" });
  await prompt.getByText("The host asks you to turn on your camera").waitFor({ timeout: 20_000 });
  assert.equal(await room.getByRole("button", { name: "Start video" }).count(), 1);
  await prompt.getByRole("button", { name: "Not now" }).click();
  await prompt.waitFor({ state: "detached" });
  assert.equal(await room.getByRole("button", { name: "Start video" }).count(), 1);

  await fromHost({ targetUserId: USERS.ada, media: "audio", enabled: true });
  await prompt.getByText("The host asks you to unmute your microphone").waitFor({ timeout: 20_000 });
  await prompt.getByRole("button", { name: "Unmute" }).click();
  await page.getByText("The host unmuted your microphone").waitFor();
  await room.getByRole("button", { name: "Mute", exact: true }).first().waitFor();
  await until("the microphone back at the server", async () => (await packetsFrom(ID, USERS.ada, "microphone")) > muted + 20);
});

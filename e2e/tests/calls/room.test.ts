// The call screens in the real app with a call peer through the double's media server: an instant
// meeting from pre-join to a room where both sides decode each other's live video, the host's
// moderation and a forged order from the peer, chat relayed to the room, a second meeting holding
// the first, and the media server dropping the socket.
import { afterEach, test } from "node:test";
import assert from "node:assert/strict";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { startCallPeer, type CallPeer } from "../../lib/call-peer.js";
import { USERS } from "../meetings/helpers.js";
import { call, decodes, joinNow, packetsFrom, participantOf, startInstantMeeting } from "./helpers.js";

useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test");
let peer: CallPeer | undefined;
afterEach(async () => {
  await peer?.close();
  peer = undefined;
});

test("an instant meeting: pre-join, join, and the app and a call peer decode each other's live video", async () => {
  const { page } = await signedIn();
  const id = await startInstantMeeting(page);
  const pre = page.getByRole("region", { name: "Pre-join" });
  await pre.getByText("You're about to join").waitFor();
  await pre.getByText("Hosted by Ada Lindqvist").waitFor({ timeout: 20_000 });
  await pre.getByText("Starting now · 1 participant").waitFor();
  await pre.getByText("Camera is on").waitFor();
  await joinNow(page);
  const room = call(page);
  await room.getByText("You're the only one here").waitFor();
  await room.getByText("Share the meeting link to invite participants.").waitFor();

  peer = await startCallPeer(id, { name: "Call Peer", userId: "peer-user", silent: true });
  const peerId = (await peer.until("own id", (r) => !!r.id)).id!;
  const appId = await participantOf(id, USERS.ada);
  await decodes(page, peerId);
  await peer.until("the app's video", (r) => r.tracks.some((t) => t.kind === "video" && t.streamId === appId && t.frames > 10));
  await room.getByRole("group", { name: "Call Peer" }).waitFor();
  assert.ok((await double.requests(`/meetings/${id}/join`)).some((r) => r.method === "POST" && r.status === 200));

  // Leaving as the host ends the meeting and closes the call page.
  await room.getByRole("button", { name: "End Call" }).click();
  await room.waitFor({ state: "detached" });
  await until("the meeting ended", async () => (await double.requests(`/meetings/${id}/end`)).some((r) => r.status === 200));
});

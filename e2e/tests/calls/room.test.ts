// The call screens in the real app with a call peer through the double's media server: an instant
// meeting from pre-join to a room where both sides decode each other's live video, the host's
// moderation and a forged order from the peer, chat relayed to the room, a second meeting holding
// the first, the media server dropping the socket, and the details panel beside a running call.
import { afterEach, test } from "node:test";
import assert from "node:assert/strict";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { startCallPeer, type CallPeer } from "../../lib/call-peer.js";
import { asUser, openMeetings, USERS } from "../meetings/helpers.js";
import { messageAction, openChat } from "../chat/helpers.js";
import { PROJECT_IDS } from "../../../testing/service/src/projects-seed.js";
import {
  call,
  decodes,
  recordInstantMeeting,
  explained,
  joinNow,
  openFromCard,
  packetsFrom,
  participantOf,
  roomParticipants,
  startedMeeting,
  startInstantMeeting,
} from "./helpers.js";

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
  await pre.getByLabel("Camera preview").waitFor();
  // The device panel: the microphone's test loop and meter, the speakers with the system default first.
  await pre.getByRole("tab", { name: "Audio" }).click();
  await pre.getByRole("meter", { name: "Microphone level" }).waitFor();
  await pre.getByRole("button", { name: "Test", exact: true }).click();
  await pre.getByRole("button", { name: "Stop", exact: true }).click();
  assert.equal(await pre.getByRole("combobox", { name: "Speaker" }).locator("option").first().textContent(), "System default");
  await pre.getByRole("tab", { name: "Advanced" }).click();
  await pre.getByText("Reduce background noise for a clearer call.").waitFor();
  // "Background" opens the virtual backgrounds; Blur blurs the preview only.
  await pre.getByRole("button", { name: "Background" }).click();
  // The panel turns to its video tab on the render after the click.
  await pre.getByRole("tab", { name: "Video", selected: true }).waitFor();
  await pre.getByRole("group", { name: "Virtual background" }).getByRole("button", { name: "Blur" }).click();
  await until("the blurred preview", async () => (await pre.getByLabel("Camera preview").evaluate((v) => getComputedStyle(v).filter)) === "blur(8px)");
  await pre.getByRole("group", { name: "Virtual background" }).getByRole("button", { name: "None" }).click();
  await pre.getByRole("button", { name: "Camera On" }).click();
  await pre.getByText("Camera is off").waitFor();
  await pre.getByRole("button", { name: "Camera Off" }).click();
  await pre.getByText("Camera is on").waitFor();
  await joinNow(page);
  const room = call(page);
  await room.getByText("You're the only one here").waitFor();
  await room.getByText("Share the meeting link to invite participants.").waitFor();

  peer = await startCallPeer(id, { name: "Call Peer", userId: "peer-user", silent: true });
  const peerId = (await peer.until("own id", (r) => !!r.id)).id!;
  const appId = await participantOf(id, USERS.ada);
  await decodes(page, peerId, id);
  await explained(
    id,
    peer.until("the app's video", (r) => r.tracks.some((t) => t.kind === "video" && t.streamId === appId && t.frames > 10)),
  );
  await room.getByRole("group", { name: "Call Peer" }).waitFor();
  assert.ok((await double.requests(`/meetings/${id}/join`)).some((r) => r.method === "POST" && r.status === 200));
  // The silent peer is nobody's active speaker, yet its tile is the large one: it gets the full layer.
  await explained(
    id,
    until("the full layer of the featured peer", async () => {
      const app = (await roomParticipants(id)).find((x) => x.userId === USERS.ada) as unknown as {
        subscriptions?: Array<{ streamId: string; kind: string; layer: string }>;
      };
      return app?.subscriptions?.some((x) => x.streamId === peerId && x.kind === "video" && x.layer === "f");
    }),
  );

  // Leaving as the host ends the meeting and closes the call page.
  await room.getByRole("button", { name: "End Call" }).click();
  await room.waitFor({ state: "detached" });
  await until("the meeting ended", async () => (await double.requests(`/meetings/${id}/end`)).some((r) => r.status === 200));
});

test("in the room: the host's mute reaches the peer, chat is relayed to the room, and a dropped socket shows Reconnecting…", async () => {
  const { page } = await signedIn();
  const id = await startInstantMeeting(page);
  await joinNow(page);
  const room = call(page);
  peer = await startCallPeer(id, { name: "Call Peer", userId: "peer-user", silent: true });
  const peerId = (await peer.until("own id", (r) => !!r.id)).id!;
  await room.getByRole("group", { name: "Call Peer" }).waitFor({ timeout: 30_000 });

  // The host's row action sends the order with the row's participant id.
  const row = room.getByRole("list", { name: "Participants" }).getByRole("listitem", { name: "Call Peer" });
  await row.getByRole("button", { name: /Mute participant|Unmute participant/ }).waitFor({ timeout: 20_000 });
  await row.getByRole("button", { name: "Turn off camera" }).click();
  await row.getByRole("button", { name: "Turn on camera" }).waitFor();
  const order = await peer.until("the moderation event", (r) => r.events.some((e) => (e.data as { kind?: string }).kind === "moderate_media"));
  const ev = order.events.find((e) => (e.data as { kind?: string }).kind === "moderate_media")!;
  assert.equal(ev.user_id, USERS.ada);
  assert.deepEqual(ev.data, { kind: "moderate_media", targetUserId: "peer-user", participantId: peerId, media: "video", enabled: false, by: USERS.ada });

  // Chat: sent through the service, relayed to everyone in the room.
  await room.getByRole("tab", { name: /Chats/ }).click();
  await room.getByText("Meeting chat is available to everyone in the call.").waitFor();
  await room.getByRole("textbox", { name: "Message" }).fill("Hello from the room www.example.com");
  await room.getByRole("button", { name: "Send message" }).click();
  await room.getByRole("listitem", { name: "Message from You" }).getByRole("link", { name: "www.example.com" }).waitFor({ timeout: 20_000 });
  const chat = await peer.until("the chat room event", (r) => r.events.some((e) => (e.data as { kind?: string }).kind === "chat"));
  const relayed = chat.events.find((e) => (e.data as { kind?: string }).kind === "chat")!.data as {
    message: { content: string; userId: string; name: string };
  };
  assert.equal(relayed.message.content, "Hello from the room www.example.com");
  assert.equal(relayed.message.userId, USERS.ada);
  assert.equal(relayed.message.name, "Ada Lindqvist");

  // Reactions float once, with the sender's name.
  await room.getByRole("toolbar", { name: "Call controls" }).getByRole("button", { name: "React" }).click();
  await room.getByRole("menuitem", { name: "🎉" }).click();
  await room.getByText("🎉 Ada Lindqvist").waitFor({ timeout: 20_000 });
  await peer.until("the reaction room event", (r) => r.events.some((e) => (e.data as { kind?: string }).kind === "reaction"));
  await room.getByText("🎉 Ada Lindqvist").waitFor({ state: "detached", timeout: 10_000 });

  // The media server drops the app's socket: the header says so until the engine is back.
  const appId = await participantOf(id, USERS.ada);
  await control("POST", "/__control/media/drop", { room: id, participant: appId });
  await room.getByText("Reconnecting…").waitFor({ timeout: 20_000 });
  await room.getByText("Reconnecting…").waitFor({ state: "detached", timeout: 30_000 });
  // Back in the room under a new participant id, whose video the peer decodes.
  const again = await until("the app back in the room", async () => (await roomParticipants(id)).find((p) => p.userId === USERS.ada && p.id !== appId)?.id);
  await explained(
    id,
    peer.until("the app's video after reconnecting", (r) => r.tracks.some((t) => t.kind === "video" && t.streamId === again && t.frames > 10)),
  );
});

test("a meeting chat message: Create task lands in the chosen project and names the message, and a reaction is counted under it", async () => {
  const { page } = await signedIn();
  const id = await startInstantMeeting(page);
  await joinNow(page);
  const room = call(page);
  await room.getByRole("tab", { name: /Chats/ }).click();
  await room.getByRole("textbox", { name: "Message" }).fill("  Review the launch checklist  ");
  await room.getByRole("button", { name: "Send message" }).click();
  const row = room.getByRole("listitem", { name: "Message from You" });
  await row.getByText("Review the launch checklist").waitFor({ timeout: 20_000 });
  await messageAction(row, "Create task");
  const dialog = page.getByRole("dialog", { name: "Create task" });
  await dialog.getByText("Turn this message into a task.").waitFor();
  assert.equal(await dialog.getByLabel("Title").inputValue(), "Review the launch checklist");
  await until("the projects listed", async () => (await dialog.getByLabel("Project").locator("option").count()) > 1);
  await dialog.getByLabel("Project").selectOption({ label: "Beacon" });
  await dialog.getByLabel("Status").selectOption({ label: "In Progress" });
  await dialog.getByRole("button", { name: "Create task" }).click();
  await page.getByText("Task created in Beacon").waitFor();
  await messageAction(row, "Add reaction");
  await row.getByRole("button", { name: "👍", exact: true }).click();
  await row.getByRole("button", { name: "👍 1" }).waitFor();
  const [message] = ((await (await asUser("ada@corvanta.test"))("GET", `/meetings/${id}/messages`)) as { items: Array<{ id: string }> }).items;
  const tasks = (await control("GET", "/__control/chat/tasks")) as Array<Record<string, unknown>>;
  const task = tasks.find((t) => t.messageId === message!.id);
  assert.deepEqual(
    { projectId: task?.projectId, title: task?.title, status: task?.status },
    { projectId: PROJECT_IDS.beacon, title: "Review the launch checklist", status: "in_progress" },
  );
});

// Transcription mints a speech token only where the organisation's AI policy allows it.
for (const c of [
  { policy: {}, minted: true },
  { policy: { aiEnabled: true, meetingTranscription: false }, minted: false },
  { policy: { externalProcessingAllowed: false }, minted: false },
]) {
  test(`live transcription under the AI policy ${JSON.stringify(c.policy)}: ${c.minted ? "runs" : "does not run"}`, async () => {
    await control("POST", "/__control/interview/ai-policy", c.policy);
    const { page } = await signedIn();
    const id = await startInstantMeeting(page);
    await joinNow(page);
    await until("the app's microphone at the server", async () => (await packetsFrom(id, USERS.ada, "microphone")) > 50);
    const minted = async () => (await double.requests("/ai/scribe-token")).some((r) => r.method === "POST" && r.auth.userId === USERS.ada);
    if (c.minted) await until("a speech token for the room", minted);
    else assert.equal(await minted(), false);
  });
}

test("opening a second meeting holds the first, muted both ways, and Resume brings it back", async () => {
  // Before the page loads, so that the meetings list it fetches holds it.
  await startedMeeting("m-second", "Second sync", USERS.milo, [USERS.ada]);
  const { page } = await signedIn();
  const first = await startInstantMeeting(page);
  await joinNow(page);
  const room = call(page);
  await until("the app's microphone at the server", async () => (await packetsFrom(first, USERS.ada, "microphone")) > 20);

  // Back minimises; the second meeting opens from its card and the first goes on hold.
  await room.getByRole("button", { name: "Back" }).click();
  await page.getByRole("dialog", { name: "Minimised call" }).waitFor();
  await openFromCard(page, "Second sync");
  const bar = page.getByRole("region", { name: "Calls on hold" });
  await bar.getByText("Ada's meeting on hold").waitFor({ timeout: 20_000 });
  const held = await packetsFrom(first, USERS.ada, "microphone");
  await joinNow(page, false);
  await until("the second meeting's microphone", async () => (await packetsFrom("m-second", USERS.ada, "microphone")) > 50);
  assert.ok((await packetsFrom(first, USERS.ada, "microphone")) - held <= 5, "nothing is sent in the held call");

  await bar.getByRole("button", { name: "Resume" }).click();
  await bar.getByText("Second sync on hold").waitFor({ timeout: 20_000 });
  await call(page).getByRole("button", { name: "End Call" }).waitFor();
  await until("the first meeting's microphone again", async () => (await packetsFrom(first, USERS.ada, "microphone")) > held + 20);

  // Ending the held call from the bar leaves it.
  await bar.getByRole("button", { name: "End" }).click();
  await bar.waitFor({ state: "detached", timeout: 20_000 });
  await until("left the second meeting", async () => (await double.requests("/meetings/m-second/leave")).some((r) => r.status === 200));
});

test("the host records and stops: the file is uploaded for the meeting; the back gesture minimises the joined call", async () => {
  const { page } = await signedIn();
  const { id, room } = await recordInstantMeeting(page);
  await room.getByRole("button", { name: "Stop recording" }).click();
  await page.getByText("Meeting recording saved").waitFor({ timeout: 30_000 });
  const files = ((await control("GET", "/__control/files")) as Array<{ resourceType: string; resourceId: string; originalName: string }>).filter(
    (f) => f.resourceType === "meeting" && f.resourceId === id,
  );
  assert.equal(files.length, 1);
  assert.match(files[0]!.originalName, /^meeting-recording-/);

  await page.goBack();
  const mini = page.getByRole("dialog", { name: "Minimised call" });
  await mini.waitFor({ timeout: 10_000 });
  await mini.getByRole("button", { name: "Back to call" }).click();
  await room.getByRole("button", { name: "End Call" }).waitFor();
});

test("nine tiles: the gallery shows eight, four columns wide, and a second page; pinning features a tile", async () => {
  const { page } = await signedIn();
  const id = await startInstantMeeting(page);
  await joinNow(page);
  const room = call(page);
  peer = await startCallPeer(id, { name: "Call Peer", userId: "peer-user", silent: true });
  const peerId = (await peer.until("own id", (r) => !!r.id)).id!;
  await room.getByRole("group", { name: "Call Peer" }).waitFor({ timeout: 30_000 });
  // Gallery first, then seven more participants that re-forward the peer's media.
  await room.getByRole("button", { name: "Gallery view" }).click();
  await control("POST", "/__control/media/synthetic", { room: id, of: peerId, count: 7, namePrefix: "Guest" });
  const pages = room.getByRole("navigation", { name: "Gallery pages" });
  await pages.getByText("1–8 of 9").waitFor({ timeout: 60_000 });
  assert.equal(await room.getByTestId("gallery").getAttribute("data-columns"), "4");
  assert.equal(await room.getByTestId("gallery").getByRole("group").count(), 8);
  await pages.getByRole("button", { name: "2" }).click();
  await pages.getByText("9–9 of 9").waitFor();
  assert.equal(await room.getByTestId("gallery").getByRole("group").count(), 1);

  // Pinning in the gallery features that tile in speaker view.
  const tile = room.getByTestId("gallery").getByRole("group").first();
  const name = await tile.getAttribute("aria-label");
  // The tile's buttons show on hover; the gallery re-laying out can move the tile from under the
  // pointer. Pinned is read from the view (a click can land after its own time ran out).
  const pinned = room.getByRole("button", { name: "Gallery view" });
  await until("the tile pinned", async () => {
    if (await pinned.isVisible()) return true;
    await tile.hover({ timeout: 2_000 }).catch(() => {});
    await tile
      .getByRole("button", { name: "Pin" })
      .click({ timeout: 2_000 })
      .catch(() => {});
    return pinned.isVisible();
  });
  await room.getByRole("group", { name: name! }).getByRole("button", { name: "Unpin" }).waitFor();
});

test("sharing the screen features it and the peer decodes it; leaving reports the share ended before the leave", async () => {
  const { page } = await signedIn();
  const id = await startInstantMeeting(page);
  await joinNow(page);
  const room = call(page);
  peer = await startCallPeer(id, { name: "Call Peer", userId: "peer-user", silent: true });
  await room.getByRole("group", { name: "Call Peer" }).waitFor({ timeout: 30_000 });
  const appId = await participantOf(id, USERS.ada);
  await room.getByRole("button", { name: "Share screen" }).click();
  await room.getByText("You are sharing your screen").waitFor({ timeout: 30_000 });
  await until("the share reported", async () => (await double.requests(`/meetings/${id}/screen-share`)).some((r) => r.status === 200));
  // The screen goes out as a stream of its own ("screen-" and the sharer's id), at the screen's size.
  // A few frames show it flowing: a share is sent for detail, so a machine short of CPU lowers its
  // frame rate (one frame a second was seen on two busy cores), not its size.
  const seen = await explained(
    id,
    peer.until("the app's screen", (r) => r.tracks.some((t) => t.kind === "video" && t.streamId === `screen-${appId}` && t.frames >= 3), 60_000),
  );
  assert.ok(seen.tracks.find((t) => t.streamId === `screen-${appId}` && t.kind === "video")!.width >= 1280);

  await room.getByRole("button", { name: "End Call" }).click();
  await room.waitFor({ state: "detached", timeout: 20_000 });
  const order = await until("the leave", async () => {
    const all = (await double.requests()).filter(
      (r) => r.method === "POST" && [`/meetings/${id}/screen-share`, `/meetings/${id}/leave`].includes(r.path.split("?")[0]!),
    );
    return all.some((r) => r.path.endsWith("/leave")) ? all.map((r) => r.path.split("/").pop()) : undefined;
  });
  assert.deepEqual(order, ["screen-share", "screen-share", "leave"]);
});

test("the details panel: no meeting on the meetings page, then the running meeting with who is in it", async () => {
  const { page } = await signedIn();
  await openChat(page, "Channels", "general");
  await page.getByRole("button", { name: "Channel details" }).click();
  await openMeetings(page);
  const panel = page.getByTestId("details-panel");
  await panel.getByRole("heading", { name: "Meeting details" }).waitFor();
  await panel.getByText("No meeting").waitFor();
  await panel.getByText("Select a meeting to see its details.").waitFor();

  const id = await startInstantMeeting(page);
  await joinNow(page);
  await call(page).getByRole("button", { name: "Back" }).click();
  await page.getByRole("dialog", { name: "Minimised call" }).waitFor();
  const meeting = panel.getByRole("region", { name: "Meeting" });
  await meeting.getByText("Ada's meeting").waitFor({ timeout: 20_000 });
  await meeting.getByText("Participants (1)").waitFor({ timeout: 20_000 });
  await meeting.getByRole("listitem").filter({ hasText: "Ada Lindqvist" }).waitFor();
  assert.equal(await meeting.getByText("Off", { exact: true }).count(), 1);
  await page.getByRole("dialog", { name: "Minimised call" }).getByRole("button", { name: "Back to call" }).click();
  await call(page).getByRole("button", { name: "End Call" }).click();
  await until("the meeting ended", async () => (await double.requests(`/meetings/${id}/end`)).some((r) => r.status === 200));
});

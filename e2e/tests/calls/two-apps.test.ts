// Two real apps signed in as two members: "Add Participant" rings the second app from inside the
// room (without the caller's outgoing screen), "Answer call" joins at once without the pre-join
// screen, both rooms decode each other's live video, and the host's row actions mute the other app
// and ask for its camera.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { USERS } from "../meetings/helpers.js";
import { call, decodes, joinNow, packetsFrom, participantOf, startInstantMeeting } from "./helpers.js";

useServiceDouble();
const adaApp = useSignedInApp("ada@corvanta.test");
const miloApp = useSignedInApp("milo@corvanta.test");

test("Add Participant rings the other app, Answer call joins at once, and both rooms decode each other", async () => {
  const ada = await adaApp();
  const milo = await miloApp();
  await until("both apps on their user rooms", async () => {
    const clients = (await control("GET", "/__control/realtime/clients")) as Array<{ userId: string; rooms: string[] }>;
    return [USERS.ada, USERS.milo].every((id) => clients.some((c) => c.userId === id && c.rooms.includes("user:" + id)));
  });
  const id = await startInstantMeeting(ada.page);
  await joinNow(ada.page);
  const room = call(ada.page);

  await room.getByRole("button", { name: "Add Participant" }).click();
  await room.getByRole("combobox", { name: "Add organisation member" }).selectOption({ label: "Milo Fischer" });
  await ada.page.getByText("Invited Milo Fischer to join the call").waitFor({ timeout: 20_000 });
  const waiting = room.getByRole("list", { name: "Not yet joined" });
  await waiting.getByRole("listitem", { name: "Milo Fischer" }).getByText("Ringing…").waitFor({ timeout: 20_000 });
  assert.equal(await ada.page.getByRole("dialog", { name: "Outgoing call" }).count(), 0);

  const incoming = milo.page.getByRole("dialog", { name: "Incoming call" });
  await incoming.getByText("Ada Lindqvist").waitFor({ timeout: 20_000 });
  await incoming.getByRole("button", { name: "Answer call" }).click();
  await call(milo.page).getByRole("button", { name: "Leave" }).waitFor({ timeout: 30_000 });
  assert.equal(await milo.page.getByRole("region", { name: "Pre-join" }).count(), 0);

  const adaId = await participantOf(id, USERS.ada);
  const miloId = await participantOf(id, USERS.milo);
  await decodes(ada.page, miloId, id);
  await decodes(milo.page, adaId, id);
  await room.getByRole("group", { name: "Milo Fischer" }).waitFor();
  await waiting.waitFor({ state: "detached", timeout: 20_000 });

  // The host mutes the other app: its toast, and no more of its microphone at the server.
  const row = room.getByRole("list", { name: "Participants" }).getByRole("listitem", { name: "Milo Fischer" });
  await until("Milo's microphone at the server", async () => (await packetsFrom(id, USERS.milo, "microphone")) > 20);
  await row.getByRole("button", { name: "Mute participant" }).click();
  await milo.page.getByText("The host muted your microphone").waitFor({ timeout: 20_000 });
  await row.getByRole("button", { name: "Unmute participant" }).waitFor();
  const muted = await packetsFrom(id, USERS.milo, "microphone");
  const cameraNow = await packetsFrom(id, USERS.milo, "camera");
  await until("more of Milo's camera", async () => (await packetsFrom(id, USERS.milo, "camera")) > cameraNow + 100, 60_000);
  assert.ok((await packetsFrom(id, USERS.milo, "microphone")) - muted <= 5, "the muted microphone stopped at the server");

  // Camera off is obeyed; asking for it back only prompts, and the camera returns on "Turn on".
  await row.getByRole("button", { name: "Turn off camera" }).click();
  await milo.page.getByText("The host turned off your camera").waitFor({ timeout: 20_000 });
  const miloRoom = call(milo.page);
  await miloRoom.getByRole("button", { name: "Start video" }).waitFor();
  await row.getByRole("button", { name: "Turn on camera" }).click();
  const prompt = milo.page.getByRole("alertdialog", { name: "Host request" });
  await prompt.getByText("The host asks you to turn on your camera").waitFor({ timeout: 20_000 });
  assert.equal(await miloRoom.getByRole("button", { name: "Start video" }).count(), 1);
  const off = await packetsFrom(id, USERS.milo, "camera");
  await prompt.getByRole("button", { name: "Turn on" }).click();
  await milo.page.getByText("The host turned on your camera").waitFor();
  await miloRoom.getByRole("button", { name: "Stop video" }).waitFor();
  await until("Milo's camera back at the server", async () => (await packetsFrom(id, USERS.milo, "camera")) > off + 100, 60_000);

  // The other leaves: the host stays in the room alone.
  await call(milo.page).getByRole("button", { name: "Leave" }).click();
  await call(milo.page).waitFor({ state: "detached" });
  await room.getByText("You're the only one here").waitFor({ timeout: 30_000 });
});

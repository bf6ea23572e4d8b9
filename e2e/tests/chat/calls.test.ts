// Calls from chat in the real app: "Start video call" in a channel creates the call with everyone
// else invited, rings them (the double sees "call.ring" with its payload) and opens the meeting
// page; "Call" in a conversation's details makes a voice call; "Call back" on a call record.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { IDS } from "../../../testing/service/src/seed.js";
import { asUser, listening } from "../meetings/helpers.js";
import { ADA, MILO, messageRow, openChat, until } from "./helpers.js";

useServiceDouble();
const signedIn = useSignedInApp(ADA);
// The callee's app must be online, or the ring ends at once as unavailable.
const miloApp = useSignedInApp(MILO);
const U = IDS.users;

type Ring = {
  userId: string;
  event: string;
  payload: { meetingId: string; kind: string; title: string; channelId: string; callerName: string; userIds: string[] };
};
const rings = async (): Promise<Ring[]> => ((await control("GET", "/__control/realtime/received")) as Ring[]).filter((e) => e.event === "call.ring");

async function meetingTitled(title: string): Promise<{ id: string; type: string; invitees: Array<{ userId: string }>; channelId: string | null }> {
  const ada = await asUser(ADA);
  return until(`the call "${title}"`, async () =>
    ((await ada("GET", "/meetings")) as Array<{ id: string; title: string; type: string; invitees: Array<{ userId: string }>; channelId: string | null }>).find(
      (m) => m.title === title,
    ),
  );
}

test("Start video call in a channel invites and rings everyone else, then opens the meeting page", async () => {
  const { page } = await signedIn();
  const milo = await miloApp();
  await listening([U.admin, U.member]);
  await openChat(page, "Channels", "general");
  await page.getByRole("button", { name: "Start video call" }).click();
  const m = await meetingTitled("general video call");
  assert.equal(m.type, "call");
  const channels = (await (await asUser(ADA))("GET", "/channels")) as Array<{ id: string; members: Array<{ userId: string }> }>;
  const others = channels
    .find((c) => c.id === IDS.channelGeneral)!
    .members.map((x) => x.userId)
    .filter((id) => id !== U.admin)
    .sort();
  assert.deepEqual(m.invitees.map((i) => i.userId).sort(), others);
  const ring = await until("the ring at the double", async () => (await rings()).find((r) => r.payload.meetingId === m.id));
  assert.equal(ring.userId, U.admin);
  assert.deepEqual(
    { ...ring.payload, userIds: [...ring.payload.userIds].sort() },
    {
      meetingId: m.id,
      kind: "video",
      title: "general video call",
      channelId: IDS.channelGeneral,
      callerName: "Ada Lindqvist",
      userIds: others,
    },
  );
  await page.locator('[data-testid="page"][data-view="meeting"]').waitFor({ timeout: 20_000 });
  await page.getByRole("dialog", { name: "Outgoing call" }).waitFor({ timeout: 20_000 });
  await milo.page.getByRole("dialog", { name: "Incoming call" }).getByText("Ada Lindqvist", { exact: true }).waitFor({ timeout: 20_000 });
});

test("Call in a conversation's details starts a voice call with the partner", async () => {
  const { page } = await signedIn();
  const milo = await miloApp();
  await listening([U.admin, U.member]);
  await openChat(page, "Messages", "Milo Fischer");
  await page.getByRole("button", { name: "Conversation details" }).click();
  await page.getByTestId("conversation-details").getByRole("button", { name: "Call", exact: true }).click();
  const m = await meetingTitled("Milo Fischer voice call");
  assert.equal(m.type, "voice_call");
  assert.deepEqual(
    m.invitees.map((i) => i.userId),
    [U.member],
  );
  const ring = await until("the ring at the double", async () => (await rings()).find((r) => r.payload.meetingId === m.id));
  assert.equal(ring.payload.kind, "audio");
  assert.deepEqual(ring.payload.userIds, [U.member]);
  await page.locator('[data-testid="page"][data-view="voice"]').waitFor({ timeout: 20_000 });
  // The callee sees the caller, and the call titled after the partner as the caller sees them.
  const incoming = milo.page.getByRole("dialog", { name: "Incoming call" });
  await incoming.getByText("Ada Lindqvist", { exact: true }).waitFor({ timeout: 20_000 });
  await incoming.getByText("Ada Lindqvist voice call", { exact: true }).waitFor();
});

test("Call back on a missed video call record calls the conversation again", async () => {
  const milo = await asUser(MILO);
  await milo("POST", "/messages", {
    channelId: IDS.channelDm,
    content: "Missed video call",
    type: "call",
    metadata: { meetingId: "old-call", kind: "video", status: "missed" },
  });
  const { page } = await signedIn();
  await openChat(page, "Messages", "Milo Fischer");
  const row = messageRow(page, "Missed video call");
  await row.getByRole("button", { name: "Call back" }).click();
  const m = await meetingTitled("Milo Fischer video call");
  assert.equal(m.type, "call");
  await until("the ring at the double", async () => (await rings()).find((r) => r.payload.meetingId === m.id && r.payload.kind === "video"));
});

// Ringing between two real apps with their own homes, signed in as two members: the outgoing
// screen with a live camera preview, the incoming screen and its desktop notification, "Answer
// call" opening the meeting on both sides, the callee seeing the caller named where a conversation's
// call title names the callee, a decline ending the call at once with the caller told
// by the member's name, the caller hanging up, an unanswered ring ending after 30 s with a
// "Missed video call" record in the channel, and answering a call that has already ended.
import { after, test } from "node:test";
import assert from "node:assert/strict";
import type { RunningApp } from "../../lib/app.js";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { asUser, GENERAL, listening, USERS, watchNotifications } from "./helpers.js";

useServiceDouble();
const notifications = await watchNotifications();
const adaApp = useSignedInApp("ada@corvanta.test");
const miloApp = useSignedInApp("milo@corvanta.test");
let ada: RunningApp;
let milo: RunningApp;
after(() => notifications.stop());

async function ring(meetingId: string, title: string, meeting: { status?: string } = {}): Promise<void> {
  ada = await adaApp();
  milo = await miloApp();
  await control("POST", "/__control/meetings", { id: meetingId, title, type: "call", createdBy: USERS.ada, inviteeIds: [USERS.milo], ...meeting });
  await listening([USERS.ada, USERS.milo]);
  await ada.page.evaluate((r) => (window as unknown as { __corvantaTest: { sendCallRing(x: unknown): Promise<void> } }).__corvantaTest.sendCallRing(r), {
    meetingId,
    kind: "video",
    title,
    channelId: GENERAL,
    callerName: "Ada Lindqvist",
    userIds: [USERS.milo],
  });
}

test("the callee answers: the outgoing screen shows a live preview, the incoming screen and notification appear, and both open the meeting", async () => {
  await ring("call-answer", "Quick call");
  const outgoing = ada.page.getByRole("dialog", { name: "Outgoing call" });
  await outgoing.getByText("Calling Milo Fischer…").waitFor({ timeout: 20_000 });
  await outgoing.getByText("1:1 Call").waitFor();
  assert.equal(await outgoing.getByText("End-to-end encrypted").count(), 0);
  // The screen offers both "Cancel" and "End Call"; either hangs up.
  assert.deepEqual(await outgoing.getByRole("button", { name: /^(Cancel|End Call)$/ }).allTextContents(), ["Cancel", "End Call"]);
  const preview = outgoing.getByLabel("Your preview");
  await until("decoded preview frames", async () => (await preview.evaluate((v: HTMLVideoElement) => v.videoWidth)) > 0);

  const incoming = milo.page.getByRole("dialog", { name: "Incoming call" });
  await incoming.getByText("Ada Lindqvist").waitFor({ timeout: 20_000 });
  await incoming.getByText("is calling you").waitFor();
  await until("the incoming call notification", () =>
    notifications.seen().find((n) => n.title === "Incoming video call" && n.body === "Ada Lindqvist is calling · Quick call"),
  );

  await incoming.getByRole("button", { name: "Answer call" }).click();
  await incoming.waitFor({ state: "detached" });
  await outgoing.waitFor({ state: "detached", timeout: 20_000 });
  // The answer opens the call's meeting view; the call layer joins from there.
  await milo.page.locator('[data-testid="page"][data-view="meeting"]').waitFor({ timeout: 20_000 });
  const got = (await control("GET", "/__control/realtime/received")) as Array<{
    userId: string;
    event: string;
    payload: { response?: string; meetingId?: string };
  }>;
  assert.ok(
    got.some((e) => e.userId === USERS.milo && e.event === "call.response" && e.payload.response === "accepted" && e.payload.meetingId === "call-answer"),
  );
  assert.ok((await double.requests("/meetings/call-answer")).some((r) => r.method === "GET" && r.status === 200));
  assert.equal((await double.requests("/meetings/call-answer/end")).length, 0);
});

test("a conversation's call names the other party on each side: the callee's ring and room show the caller", async () => {
  // Titled as Ada's conversation with Milo titles it, and already started by her, as a chat call is.
  const title = "Milo Fischer video call";
  await ring("call-party", title, { status: "started" });
  await ada.page.getByRole("dialog", { name: "Outgoing call" }).getByText("Calling Milo Fischer…").waitFor({ timeout: 20_000 });
  const incoming = milo.page.getByRole("dialog", { name: "Incoming call" });
  await incoming.getByText("Ada Lindqvist video call").waitFor({ timeout: 20_000 });
  assert.equal(await incoming.getByText(title).count(), 0);
  await until("the incoming call notification naming the caller", () =>
    notifications.seen().find((n) => n.title === "Incoming video call" && n.body === "Ada Lindqvist is calling · Ada Lindqvist video call"),
  );
  await incoming.getByRole("button", { name: "Answer call" }).click();
  const room = milo.page.getByRole("dialog", { name: "Call" });
  await room.getByRole("heading", { name: "Ada Lindqvist video call" }).waitFor({ timeout: 30_000 });
  await room.getByRole("button", { name: "Leave" }).click();
  await room.waitFor({ state: "detached" });
});

async function callRecord(meetingId: string): Promise<[string?, string?]> {
  const page = (await (
    await asUser("ada@corvanta.test")
  )("GET", `/channels/${GENERAL}/messages`)) as { items: Array<{ content: string; type: string; metadata: Record<string, string> | null }> };
  const record = page.items.find((m) => m.type === "call" && m.metadata?.meetingId === meetingId);
  return [record?.content, record?.metadata?.status];
}

test("a decline ends the call at once: the caller is told by the member's name and a declined record is written", async () => {
  await ring("call-declined", "Can we talk");
  const outgoing = ada.page.getByRole("dialog", { name: "Outgoing call" });
  const incoming = milo.page.getByRole("dialog", { name: "Incoming call" });
  await outgoing.waitFor({ timeout: 20_000 });
  await incoming.getByRole("button", { name: "Decline call" }).click({ timeout: 20_000 });
  await incoming.waitFor({ state: "detached" });
  await outgoing.waitFor({ state: "detached", timeout: 10_000 });
  await until("the declined notification", () => notifications.seen().find((n) => n.title === "Call declined" && n.body === "Milo Fischer declined the call"));
  await until("the declined record", async () => (await callRecord("call-declined"))[1] === "declined");
  assert.deepEqual(await callRecord("call-declined"), ["Call declined", "declined"]);
});

test("the caller goes to the chat while it rings, then hangs up: the callee's screen closes and a missed record is written", async () => {
  await ring("call-cancelled", "Wrong number");
  const outgoing = ada.page.getByRole("dialog", { name: "Outgoing call" });
  const incoming = milo.page.getByRole("dialog", { name: "Incoming call" });
  await incoming.waitFor({ timeout: 20_000 });
  await outgoing.getByRole("button", { name: "Chat" }).click();
  const bar = ada.page.getByRole("region", { name: "Outgoing call" });
  await bar.getByText("Calling Milo Fischer").waitFor();
  await ada.page.getByTestId("channel-title").filter({ hasText: "#general" }).waitFor({ timeout: 20_000 });
  await bar.getByRole("button", { name: "Expand call" }).click();
  await outgoing.getByRole("button", { name: "Chat" }).click();
  await bar.getByRole("button", { name: "End call" }).click();
  await bar.waitFor({ state: "detached" });
  await incoming.waitFor({ state: "detached", timeout: 10_000 });
  await until("the missed record", async () => (await callRecord("call-cancelled"))[1] === "missed");
  await until("the meeting ended", async () => (await (await asUser("ada@corvanta.test"))("GET", "/meetings/call-cancelled")).status === "ended");
});

test("an unanswered ring ends after 30 s with a Missed video call record and the meeting ended", async () => {
  await ring("call-missed", "Nobody home");
  const outgoing = ada.page.getByRole("dialog", { name: "Outgoing call" });
  const incoming = milo.page.getByRole("dialog", { name: "Incoming call" });
  await outgoing.waitFor({ timeout: 20_000 });
  await incoming.waitFor({ timeout: 20_000 });
  await outgoing.waitFor({ state: "detached", timeout: 45_000 });
  await incoming.waitFor({ state: "detached", timeout: 10_000 });
  assert.deepEqual(await callRecord("call-missed"), ["Missed video call", "missed"]);
  await until("the meeting ended", async () => (await (await asUser("ada@corvanta.test"))("GET", "/meetings/call-missed")).status === "ended");
});

test("answering a call that ended meanwhile says so and opens nothing", async () => {
  milo = await miloApp();
  await control("POST", "/__control/meetings", {
    id: "m-gone",
    title: "Gone call",
    type: "call",
    status: "ended",
    createdBy: USERS.ada,
    inviteeIds: [USERS.milo],
  });
  await listening([USERS.milo]);
  // The ring as the service relays it, for a meeting that has already ended.
  const incoming = { meetingId: "m-gone", kind: "video", title: "Gone call", channelId: null, callerId: USERS.ada, callerName: "Ada Lindqvist" };
  await control("POST", "/__control/realtime/emit", { event: "call.incoming", payload: incoming, room: `user:${USERS.milo}` });
  const screen = milo.page.getByRole("dialog", { name: "Incoming call" });
  await screen.getByRole("button", { name: "Answer call" }).click();
  await milo.page.getByText("This call has ended").waitFor({ timeout: 20_000 });
  await screen.waitFor({ state: "detached" });
  assert.ok((await double.requests("/meetings/m-gone")).some((r) => r.method === "GET" && r.status === 200));
  assert.equal(await milo.page.getByRole("region", { name: "Pre-join" }).count(), 0);
  assert.equal(await milo.page.getByRole("dialog", { name: "Call" }).count(), 0);
});

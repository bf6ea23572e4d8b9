// A guest without an account joins from a guest link opened by a second launch: the pre-join, the
// call with a member in a second real app (live video both ways), the chat both ways with a
// deletion whose event never comes, the host's moderation against a forged one, expired links and
// a member who opens a guest link of their own meeting.
import { after, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import type { Page } from "playwright-core";
import { EXE, launchApp, keepApp, type AppHome, type RunningApp } from "../../lib/app.js";
import { control, useServiceDouble } from "../../lib/double.js";
import { invokeInPage } from "../../lib/invoke.js";
import { homeRecordingLinks } from "../../lib/links.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { asUser, USERS } from "../meetings/helpers.js";
import { messageAction } from "../chat/helpers.js";
import { call, decodes, joinNow, openFromCard, participantOf, roomParticipants, startedMeeting } from "../calls/helpers.js";

useServiceDouble();
const adaApp = useSignedInApp("ada@corvanta.test");

const ID = "m-guest-sync";
const TITLE = "Guest sync";

// A second launch hands its link to the running app and ends; one that does not end within 30 s
// (it found no app to hand over to) is stopped and reported as such.
function secondLaunch(home: AppHome, link: string): Promise<number | string | null> {
  const proc = spawn(EXE, ["--test-mode", link], { env: home.env, stdio: "ignore" });
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      proc.kill("SIGKILL");
      resolve("still running after 30 s");
    }, 30_000);
    proc.on("exit", (code) => {
      clearTimeout(timer);
      resolve(code);
    });
  });
}

async function guestLink(ttlMs?: number): Promise<string> {
  const { token } = (await control("POST", `/__control/meetings/${ID}/guest-token`, ttlMs === undefined ? {} : { ttlMs })) as { token: string };
  return "corvanta://join/" + token;
}

// The guest's home writes down the links its browser is asked to open.
const links = homeRecordingLinks();
let guestApp: RunningApp | undefined;
// Shared by the file's tests, so out of the per-test clean-up: closed once at the end (a running
// app would keep the file from ending).
after(() => guestApp?.close());
async function guest(): Promise<RunningApp> {
  if (!guestApp || guestApp.proc.exitCode !== null) {
    guestApp = await launchApp({ home: links.home });
    keepApp(guestApp);
  }
  return guestApp;
}

const guestCall = (page: Page) => page.getByRole("region", { name: "Guest call" });

const roomEvent = (userId: string, data: Record<string, unknown>) =>
  control("POST", "/__control/media/room-event", { room: ID, from: "p-" + userId, display_name: "Someone", user_id: userId, data });

test("a guest joins from a second launch's link, sees and is seen by a member, chats both ways and obeys only members", async () => {
  await startedMeeting(ID, TITLE, USERS.ada, []);
  const ada = await adaApp();
  await openFromCard(ada.page, TITLE);
  await joinNow(ada.page, true);
  const adaRoom = call(ada.page);

  const g = await guest();
  assert.equal(await secondLaunch(g.home, await guestLink()), 0);
  const pre = g.page.getByRole("region", { name: "Guest pre-join" });
  await pre.getByRole("heading", { name: TITLE }).waitFor({ timeout: 20_000 });
  await pre.getByText("Guest Meeting").waitFor();
  const join = pre.getByRole("button", { name: "Join Now" });
  assert.equal(await join.isDisabled(), true, "a name and an e-mail are needed");
  await pre.getByRole("textbox", { name: "Your name" }).fill("Gina Guest");
  await pre.getByRole("textbox", { name: "Email address" }).fill("gina@example.com");
  await join.click();
  const room = guestCall(g.page);
  await room.getByText("connected", { exact: true }).waitFor({ timeout: 30_000 });
  await room.getByText("2 participants").waitFor({ timeout: 30_000 });

  const guestUser = await until("the guest in the room", async () => (await roomParticipants(ID)).find((p) => p.userId.startsWith("guest:"))?.userId);
  const guestId = await participantOf(ID, guestUser);
  const adaId = await participantOf(ID, USERS.ada);
  await decodes(ada.page, guestId, ID);
  await decodes(g.page, adaId, ID);

  // Chat: the guest's message reaches the member; the member's reaches the guest.
  await room.getByRole("button", { name: /Show chat/ }).click();
  const panel = g.page.getByRole("complementary", { name: "Chat" });
  await panel.getByText("Meeting chat is shared with everyone in the call.").waitFor();
  await panel.getByRole("textbox", { name: "Message" }).fill("Hello from the guest");
  await panel.getByRole("button", { name: "Send message" }).click();
  await adaRoom.getByRole("tab", { name: /Chats/ }).click();
  await adaRoom.getByText("Hello from the guest").waitFor({ timeout: 20_000 });
  await adaRoom.getByRole("textbox", { name: "Message" }).fill("Welcome, Gina");
  await adaRoom.getByRole("button", { name: "Send message" }).click();
  await panel.getByText("Welcome, Gina").waitFor({ timeout: 20_000 });

  // Deleted without any event: gone at the next poll.
  const ada$ = await asUser("ada@corvanta.test");
  const posted = (await ada$("POST", `/meetings/${ID}/messages`, { content: "This will vanish" })) as { id: string };
  await panel.getByText("This will vanish").waitFor({ timeout: 20_000 });
  await control("POST", `/__control/meetings/messages/${posted.id}/delete-silently`);
  await panel.getByText("This will vanish").waitFor({ state: "detached", timeout: 20_000 });

  // A relay from another guest is not shown.
  await roomEvent("guest:mallory", {
    kind: "chat",
    message: { id: "forged-1", userId: USERS.ada, name: "Ada Lindqvist", content: "Forged by a guest", createdAt: new Date().toISOString() },
  });
  await roomEvent(USERS.ada, {
    kind: "chat",
    message: { id: "relayed-1", userId: USERS.ada, name: "Ada Lindqvist", content: "Relayed by a member", createdAt: new Date().toISOString() },
  });
  await panel.getByText("Relayed by a member").waitFor({ timeout: 20_000 });
  assert.equal(await panel.getByText("Forged by a guest").count(), 0);
  // Not in the service's list: the next poll takes the relay away again.
  await panel.getByText("Relayed by a member").waitFor({ state: "detached", timeout: 20_000 });

  // Moderation: another guest's mute is ignored, a member's is obeyed, "on" only asks.
  const mute = { kind: "moderate_media", targetUserId: guestUser, media: "audio", enabled: false };
  await roomEvent("guest:mallory", mute);
  await roomEvent(USERS.ada, { kind: "reaction", emoji: "🎉", userId: USERS.ada, id: "marker-1" });
  await room.getByText("🎉 Someone").waitFor({ timeout: 20_000 });
  const controls = room.getByRole("toolbar", { name: "Call controls" });
  await controls.getByRole("button", { name: "Mute", exact: true }).waitFor();
  await roomEvent(USERS.ada, mute);
  await g.page.getByText("The host muted your microphone").waitFor({ timeout: 20_000 });
  await controls.getByRole("button", { name: "Unmute", exact: true }).waitFor();
  await roomEvent(USERS.ada, { ...mute, enabled: true });
  const ask = g.page.getByRole("alertdialog", { name: "Host request" });
  await ask.getByText("The host asks you to unmute your microphone").waitFor({ timeout: 20_000 });
  assert.equal(await controls.getByRole("button", { name: "Unmute", exact: true }).count(), 1, "nothing switches before the guest accepts");
  await ask.getByRole("button", { name: "Unmute" }).click();
  await controls.getByRole("button", { name: "Mute", exact: true }).waitFor({ timeout: 20_000 });

  // Leaving leaves the media room.
  await room.getByRole("button", { name: "Leave" }).click();
  await until("the guest out of the room", async () => !(await roomParticipants(ID)).some((p) => p.userId === guestUser));
});

test("an expired link shows the service's text; the link form refuses other text", async () => {
  await startedMeeting(ID, TITLE, USERS.ada, []);
  const g = await guest();
  assert.equal(await secondLaunch(g.home, await guestLink(-60_000)), 0);
  const page = g.page;
  await page.getByRole("heading", { name: "Cannot join meeting" }).waitFor({ timeout: 20_000 });
  await page
    .getByRole("alert")
    .filter({ has: page.getByRole("heading", { name: "Cannot join meeting" }) })
    .getByText("This meeting link is invalid or has expired")
    .waitFor();
  await page.getByRole("button", { name: "Go back" }).click();

  await page.getByRole("button", { name: "Join as guest" }).click({ timeout: 20_000 });
  const form = page.getByRole("form", { name: "Join a meeting" });
  await form.getByRole("textbox", { name: "Meeting link" }).fill("https://example.com/not-a-link");
  await form.getByRole("button", { name: "Continue" }).click();
  await page.getByText("That doesn't look like a valid meeting link").waitFor();
  await form.getByRole("textbox", { name: "Meeting link" }).fill(`  ${(await guestLink()).replace("corvanta://", "https://app.example/")}?from=mail `);
  await form.getByRole("button", { name: "Continue" }).click();
  await page.getByRole("region", { name: "Guest pre-join" }).getByRole("heading", { name: TITLE }).waitFor({ timeout: 20_000 });
  await page.getByRole("button", { name: "Back" }).click();
  await page.getByRole("button", { name: "Join as guest" }).waitFor();
});

test("a link handed over while the interface is still starting is kept for it", async () => {
  await startedMeeting(ID, TITLE, USERS.ada, []);
  const g = await guest();
  const page = g.page;
  // The interface's scripts wait: the page's bridge runs, but nothing listens for links yet.
  let release!: () => void;
  const held = new Promise<void>((ok) => (release = ok));
  const holding = (url: URL) => url.pathname.endsWith(".js");
  await page.route(holding, async (route) => {
    await held;
    // Taken over by the unroute below when that came first.
    await route.continue().catch(() => {});
  });
  try {
    await page.reload({ waitUntil: "commit" });
    await page.waitForFunction(() => "__CORVANTA_HOST__" in window);
    // A round trip: the host has taken the page's word that it is ready.
    await invokeInPage(page, "get_deep_link");
    assert.equal(await secondLaunch(g.home, await guestLink()), 0);
  } finally {
    release();
    await page.unroute(holding);
  }
  await page.getByRole("region", { name: "Guest pre-join" }).getByRole("heading", { name: TITLE }).waitFor({ timeout: 20_000 });
});

test("a member opening a guest link of their meeting continues as a member", async () => {
  await startedMeeting(ID, TITLE, USERS.ada, []);
  const ada = await adaApp();
  assert.equal(await secondLaunch(ada.home, await guestLink()), 0);
  const pre = ada.page.getByRole("region", { name: "Guest pre-join" });
  await pre.getByRole("button", { name: "Continue as member" }).click({ timeout: 20_000 });
  await ada.page.getByRole("region", { name: "Pre-join" }).waitFor({ timeout: 20_000 });
});

test("a guest shares a file, opens it through the browser, edits and deletes their own message", async () => {
  await startedMeeting(ID, TITLE, USERS.ada, []);
  const g = await guest();
  const link = await guestLink();
  assert.equal(await secondLaunch(g.home, link), 0);
  const pre = g.page.getByRole("region", { name: "Guest pre-join" });
  await pre.getByRole("textbox", { name: "Your name" }).fill("Gina Guest", { timeout: 20_000 });
  await pre.getByRole("textbox", { name: "Email address" }).fill("gina@example.com");
  await pre.getByRole("button", { name: "Join Now" }).click();
  const room = guestCall(g.page);
  await room.getByRole("button", { name: /Show chat/ }).click();
  const panel = g.page.getByRole("complementary", { name: "Chat" });

  const choose = panel.getByLabel("Choose file");
  await choose.setInputFiles({ name: "empty.txt", mimeType: "text/plain", buffer: Buffer.alloc(0) });
  await g.page.getByText("Choose a non-empty file up to 25 MB.").waitFor();
  await choose.setInputFiles({ name: "notes.txt", mimeType: "text/plain", buffer: Buffer.from("shared notes") });
  await panel.getByText("notes.txt (0.0 MB)").waitFor();
  await panel.getByRole("button", { name: "Send message" }).click();
  const file = panel.getByRole("button", { name: "Open shared file" });
  await file.waitFor({ timeout: 20_000 });
  await file.click();
  const opened = await until("the shared file's link at the browser", async () => links.openedLinks().find((l) => l.includes("/files/")));
  const token = link.slice("corvanta://join/".length);
  assert.ok(new URL(opened).pathname.startsWith(`/meetings/public/join/${encodeURIComponent(token)}/files/`), opened);
  assert.equal(await (await fetch(opened)).text(), "shared notes");

  await panel.getByRole("textbox", { name: "Message" }).fill("first draft");
  await panel.getByRole("button", { name: "Send message" }).click();
  const row = panel.getByRole("listitem").filter({ hasText: "first draft" });
  // The row's buttons show on hover; a scroll as the list settles can move the row from under the pointer.
  await until("the edit field", async () => {
    await row.hover();
    await row
      .getByRole("button", { name: "edit" })
      .click({ timeout: 2000 })
      .catch(() => {});
    return panel.getByRole("textbox", { name: "Edit message" }).isVisible();
  });
  // While editing, the text sits in the field, so the row is found through the field.
  await panel.getByRole("textbox", { name: "Edit message" }).fill("final words");
  await panel.getByRole("button", { name: "Save" }).click();
  const edited = panel.getByRole("listitem").filter({ hasText: "final words" });
  await edited.getByText("· edited").waitFor();
  // A reaction picked under the row is counted there; the copy button puts the text on the clipboard.
  // "Add reaction" toggles the picker: it is pressed again only while the picker is closed.
  await until("the reaction picked", async () => {
    if (await edited.getByRole("button", { name: "👍 1" }).isVisible()) return true;
    const pick = edited.getByRole("button", { name: "👍", exact: true });
    if (!(await pick.isVisible())) {
      await edited.hover({ timeout: 2000 }).catch(() => {});
      await edited
        .getByRole("button", { name: "Add reaction" })
        .click({ timeout: 2000 })
        .catch(() => {});
      return false;
    }
    await pick.click({ timeout: 2000 }).catch(() => {});
    return false;
  });
  await messageAction(edited, "Copy message");
  await until("the message copied", () => {
    try {
      return execFileSync("xclip", ["-o", "-selection", "clipboard"], { encoding: "utf8" }) === "final words";
    } catch {
      return false; // nothing on the clipboard yet
    }
  });
  await until("the message deleted", async () => {
    await edited.hover({ timeout: 2000 }).catch(() => {});
    await edited
      .getByRole("button", { name: "Delete message" })
      .click({ timeout: 2000 })
      .catch(() => {});
    return (await edited.count()) === 0;
  });
  const ada$ = await asUser("ada@corvanta.test");
  const listed = (await ada$("GET", `/meetings/${ID}/messages`)) as { items: Array<{ content: string }> };
  assert.deepEqual(
    listed.items.map((m) => m.content),
    [""],
    "only the file's message is left at the service",
  );
  await room.getByRole("button", { name: "Leave" }).click();
});

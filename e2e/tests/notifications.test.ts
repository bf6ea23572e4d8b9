// Realtime events in the real app: a notification toast that leads to its view, and a sync event
// that makes the app fetch the affected list again.
import { test } from "node:test";
import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";
import type { RunningApp } from "../lib/app.js";
import { double, DOUBLE_URL, useServiceDouble } from "../lib/double.js";
import { useSignedInApp } from "../lib/shared.js";

let app: RunningApp | undefined;
useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test");

async function emit(event: string, payload: unknown, room?: string) {
  await fetch(DOUBLE_URL + "/__control/realtime/emit", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ event, payload, room }),
  });
}

async function connectedClients(): Promise<Array<{ userId: string; rooms: string[] }>> {
  return (await fetch(DOUBLE_URL + "/__control/realtime/clients")).json();
}

async function signedInAndConnected(): Promise<{ userId: string; orgId: string }> {
  app = await signedIn();
  for (let i = 0; i < 100; i++) {
    const c = (await connectedClients()).find((x) => x.rooms.some((r) => r.startsWith("organisation:")));
    if (c) return { userId: c.userId, orgId: c.rooms.find((r) => r.startsWith("organisation:"))!.slice("organisation:".length) };
    await sleep(100);
  }
  throw new Error("the app did not join its organisation room");
}

test("a notification toast opens the view it links to", async () => {
  const { userId, orgId } = await signedInAndConnected();
  await emit(
    "notification.created",
    { id: "n-e2e-1", title: "Leave approved", body: "Your leave was approved", resourceType: "leave-request", link: `/organisations/${orgId}/hrms/leaves` },
    "user:" + userId,
  );
  const toast = app!.page.getByTestId("notification-toast").filter({ hasText: "Leave approved" });
  await toast.waitFor({ timeout: 10_000 });
  await toast.click();
  await app!.page.locator('[data-testid="page"][data-view="hrms"]').waitFor({ timeout: 10_000 });
  assert.equal(await toast.count(), 0);
});

test("a sync event makes the app fetch the affected list again", async () => {
  const { orgId } = await signedInAndConnected();
  await sleep(500);
  const before = (await double.requests("/organisations")).length;
  await emit("sync", { tag: "organisation.updated" }, "organisation:" + orgId);
  for (let i = 0; i < 50; i++) {
    if ((await double.requests("/organisations")).length > before) return;
    await sleep(100);
  }
  assert.fail("the organisation list was not fetched again after the sync event");
});

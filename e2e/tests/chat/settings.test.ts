// Channel members and settings in the real app: search and add participants; rename, make private,
// untick a member while the creator stays ticked; delete the channel and land on the home page.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { IDS } from "../../../testing/service/src/seed.js";
import { ADA, openChat, until } from "./helpers.js";

useServiceDouble();
const signedIn = useSignedInApp(ADA);

test("members dialog: search by name or e-mail, then add a participant from outside the channel", async () => {
  const { page } = await signedIn();
  await openChat(page, "Channels", "engineering");
  await page.getByRole("button", { name: "View and add channel participants" }).click();
  const dialog = page.getByRole("dialog", { name: "Channel members" });
  await dialog.getByText("Members of engineering — search the list or add participants.").waitFor();
  await dialog.getByLabel("Search by name or email address").fill("milo@");
  await until(
    "only Milo listed",
    async () =>
      (await dialog.getByTestId("channel-member").allTextContents()).join("|").startsWith("Milo") && (await dialog.getByTestId("channel-member").count()) === 1,
  );
  await dialog.getByLabel("Search by name or email address").fill("nobody-here");
  await dialog.getByText("No members found.").waitFor();
  await dialog.getByLabel("Search by name or email address").fill("");
  await dialog.getByRole("button", { name: "Add Participants" }).click();
  await dialog.getByRole("checkbox", { name: /^Hana/ }).check();
  await dialog.getByRole("button", { name: "Add", exact: true }).click();
  await page.getByText("private channel · 4 members").waitFor();
});

test("settings: rename, make private, untick a member (not the creator), then delete the channel", async () => {
  const { page } = await signedIn();
  await openChat(page, "Channels", "random");
  await page.getByRole("button", { name: "Add people" }).click();
  const dialog = page.getByRole("dialog", { name: "Channel settings" });
  await dialog.getByLabel("Channel name").fill("  town-square ");
  await dialog.getByText("Private channel").click();
  const creator = dialog.getByRole("checkbox", { name: /^Ada/ });
  assert.ok((await creator.isChecked()) && (await creator.isDisabled()));
  await dialog.getByRole("checkbox", { name: /^Milo/ }).uncheck();
  await dialog.getByRole("button", { name: "Save" }).click();
  await page.getByTestId("channel-title").filter({ hasText: "#town-square" }).waitFor();
  await page.getByText(/^private channel · \d+ members$/).waitFor();
  const channels = await control("GET", "/__control/chat/channels");
  const random = channels.find((c: { id: string }) => c.id === IDS.channelRandom);
  assert.equal(random.name, "town-square");
  assert.ok(random.memberIds.includes(IDS.users.admin) && !random.memberIds.includes(IDS.users.member));

  await page.getByRole("button", { name: "Add people" }).click();
  await dialog.getByRole("button", { name: "Delete channel" }).click();
  await until("the channel gone", async () => !(await control("GET", "/__control/chat/channels")).some((c: { id: string }) => c.id === IDS.channelRandom));
  await page.getByTestId("message-pane").waitFor({ state: "detached" });
});

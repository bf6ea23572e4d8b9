// Link previews in the real app: a fixture page's card with its image from the returned bytes, no
// card for a site that cannot be reached, and a click on the card handed to the system's opener.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { control, DOUBLE_URL, useServiceDouble } from "../../lib/double.js";
import { IDS } from "../../../testing/service/src/seed.js";
import { homeRecordingLinks } from "../../lib/links.js";
import { ADA, chatApp, messageRow, openChat, postAs, until } from "./helpers.js";

useServiceDouble();

test("a fixture link shows its card and image, an unreachable one none; the card opens the link outside", async () => {
  const { home, opened } = homeRecordingLinks();
  const ada = await chatApp(ADA, { home });
  const page = ada.page;
  await openChat(page, "Channels", "general");
  const fixture = DOUBLE_URL + "/__fixtures/link/release-notes";
  await postAs("milo@corvanta.test", IDS.channelGeneral, "gone: https://unreachable.example/page.");
  await postAs("milo@corvanta.test", IDS.channelGeneral, `notes at ${fixture}, have a look!`);

  const card = messageRow(page, "notes at").getByTestId("link-preview");
  await card.filter({ hasText: "Release notes & fixes" }).filter({ hasText: "What changed in this release." }).filter({ hasText: "Corvanta Docs" }).waitFor();
  const img = card.getByTestId("link-preview-image");
  await until("the preview image decoded", async () => (await img.evaluate((el: HTMLImageElement) => el.complete && el.naturalWidth)) === 1);
  assert.match((await img.getAttribute("src")) ?? "", /^blob:/);
  // Both previews were asked for (the fixture's and the unreachable one's); only one shows.
  await until("both previews asked for", async () => (await control("GET", "/__control/requests?path=/link-preview")).length >= 2);
  assert.equal(await messageRow(page, "gone:").getByTestId("link-preview").count(), 0);

  await card.click();
  await until("the link handed to the opener", async () => existsSync(opened) && readFileSync(opened, "utf8").includes(fixture));
  assert.deepEqual(ada.violations, []);
  await ada.close();
});

// Several people on one deck: a Node peer on slide 2 shown as a chip and a thumbnail dot; a slide
// dragged to another place while the peer edits another slide keeps every id and the peer's edit;
// the seeded picture drawn from its file; a viewer without editing tools.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { peer, Y } from "./peer.js";
import { apiAs } from "./support.js";
import { element, newDeck, openDeck, roomSlides } from "./slides-support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");
const userId = async (email: string) => (await control("GET", `/__control/users?email=${encodeURIComponent(email)}`)).id as string;

test("a peer shows on its slide; dragging a thumbnail moves one slide while the peer's edit survives", async () => {
  const id = await newDeck("Team deck", true);
  await apiAs("ada@corvanta.test", "POST", `/office/documents/${id}/permissions`, {
    principalType: "user",
    principalId: await userId("milo@corvanta.test"),
    role: "editor",
  });
  const { page } = await app();
  await openDeck(page, "Team deck");
  const milo = await peer("milo@corvanta.test", "Milo Fischer", id);
  try {
    milo.p.awareness.setLocalStateField("slide", "deck-s2");
    const thumb = (i: number) => page.getByRole("button", { name: `Slide ${i}`, exact: true });
    await thumb(2).getByTestId("peer-dot").waitFor();
    assert.equal(await page.getByTestId("presence-chip").count(), 0, "no chip on slide 1");
    await thumb(2).click();
    await page.getByTestId("presence-chip").filter({ hasText: "Milo Fischer" }).waitFor();

    // Slide 1 dragged onto slide 3 while Milo retitles slide 4.
    const ids = (await roomSlides(id)).map((s) => s.id);
    const list = milo.doc.getArray<Y.Map<unknown>>("slides.list");
    const from = (await thumb(1).boundingBox())!;
    const to = (await thumb(3).boundingBox())!;
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await page.mouse.down();
    const title = (list.get(3).get("elements") as Y.Array<Y.Map<unknown>>).get(0);
    milo.doc.transact(() => title.set("text", "Our people"));
    await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 5 });
    await page.mouse.up();
    await until("the slide moved in the room, with the peer's edit", async () => {
      const slides = await roomSlides(id);
      return slides.map((s) => s.id).join() === [ids[1], ids[2], ids[0], ids[3]].join() && slides[3]!.elements[0]!.text === "Our people";
    });
    assert.deepEqual(
      (await roomSlides(id))[2]!.elements.map((e) => e.id),
      ["deck-e1", "deck-e2"],
    );
    await until(
      "the peer sees the same order",
      async () =>
        list
          .toArray()
          .map((m) => m.get("id"))
          .join() === [ids[1], ids[2], ids[0], ids[3]].join(),
    );
    await page.getByTestId("slide-canvas").getByText("All-hands").waitFor();
    assert.equal(await page.getByTestId("slide-position").innerText(), "3 / 4");
  } finally {
    milo.close();
  }
});

test("the seeded picture is drawn from its file; a viewer gets no editing tools", async () => {
  const { page } = await app();
  await openDeck(page, "All-hands deck");
  await page.getByRole("button", { name: "Slide 4", exact: true }).click();
  const img = element(page, "deck-e10").locator("img");
  await img.waitFor();
  assert.match((await img.getAttribute("src")) ?? "", /^blob:/);

  const { id } = await apiAs("milo@corvanta.test", "POST", "/office/documents", { kind: "slides", title: "Milo's deck" });
  await control("POST", "/__control/office", { deck: id });
  await apiAs("milo@corvanta.test", "POST", `/office/documents/${id}/permissions`, {
    principalType: "user",
    principalId: await userId("ada@corvanta.test"),
    role: "viewer",
  });
  const before = await roomSlides(id);
  await page.getByRole("button", { name: "Back" }).click();
  await openDeck(page, "Milo's deck");
  await page.getByTestId("slide-canvas").getByText("All-hands").waitFor();
  for (const name of ["Add text box", "Add shape", "Delete slide", "Undo (Ctrl/Cmd+Z)", "Move slide down"]) {
    assert.equal(await page.getByRole("button", { name, exact: true }).count(), 0, name);
  }
  assert.equal(await page.getByLabel("Speaker notes").getAttribute("readonly"), "");
  await element(page, "deck-e1").click();
  await page.keyboard.press("Delete");
  await page.keyboard.press("Control+m");
  assert.equal(await page.getByRole("toolbar", { name: "Element" }).count(), 0);
  assert.equal(await page.getByTestId("slide-position").innerText(), "1 / 4");
  assert.deepEqual(await roomSlides(id), before);
});
